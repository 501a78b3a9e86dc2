// A long session without a window: 2000 trackbar steps on a 512 x 512 photograph in every
// slider mode, with every panel counted as open (the code regenerated, the statistics report
// on) and the Select, Display Options and code panels' controls used between the drags; the
// drags and the criteria are steps of the document's undo history. The resident memory after
// the steps may exceed its value after the first 100 by a few MB at most: anything more is
// memory some step keeps.
//
// usage: tilvax-soak [STEPS]   exit 0 passed, 1 memory grew, 2 the photograph did not open
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "codegen/code_generator.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_panel.h"
#include "operations/code_panel_state.h"
#include "operations/display_options.h"
#include "operations/document_commands.h"
#include "operations/segment_panels.h"
#include "operations/select_panel.h"

namespace {

constexpr double AllowedGrowthMB = 4.0;
constexpr int BaselineSteps = 100;

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGE_SIZE)) / (1024.0 * 1024.0);
}

constexpr int DragSteps = 20;

// Every DragSteps steps a drag ends (the full analysis and the code follow) and the next
// starts in another slider mode; between drags one control of each panel changes.
void Step(int step) {
  const int inDrag = step % DragSteps, drag = step / DragSteps;
  if (inDrag == 0) {
    ChooseSliderMode(drag % 3 == 0 ? SliderThreshold : drag % 3 == 1 ? SliderPreBlurring : SliderGrow);
    SelectPanelToggle(drag % CriterionCount);
    const DisplayOptionButton& button = DisplayOptionButtons[std::size_t(drag) % DisplayOptionButtons.size()];
    PressDisplayOption(button);
    CodePanelSetCodeType(drag % 2 == 0);
    CodePanelSetAreaType(drag % 4);
    if (drag % 2 == 0) CodePanelMorePolyPoints();
    else CodePanelFewerPolyPoints();
  }
  // The thumb sweeps up and back, so segment counts rise and fall.
  const int position = 10 + (inDrag < DragSteps / 2 ? inDrag : DragSteps - inDrag) * 8;
  if (inDrag == DragSteps - 1) TrackbarReleased(position);
  else TrackbarDragged(position);
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 2000;
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string& text, const std::string&) { std::fprintf(stderr, "%s\n", text.c_str()); };
  hooks.IsPanelOpen = [](PanelKind) { return true; };
  InstallShell(std::move(hooks));
  ResetSettings();
  AppSettings().OutputFile = true;
  // The undo history keeps every drag's segmentation by design; held to 1 MB, its steps come
  // and go (the oldest dropped) and any growth beyond that is memory kept by mistake.
  AppSettings().UndoBudgetBytes = std::size_t(1) << 20;
  // A copy in a folder of its own: the statistics report is written beside the image.
  char folder[] = "/tmp/tilvax-soak-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  const std::string image = std::string(folder) + "/astronaut.bmp";
  {
    std::ifstream in(std::string(TILVAX_TEST_DATA) + "/astronaut.bmp", std::ios::binary);
    std::ofstream out(image, std::ios::binary);
    out << in.rdbuf();
  }
  CTilvaxDoc doc;
  if (!OpenDocumentFile(doc, image)) return 2;
  // The panels' operations act on the current document, which only a front end chooses.
  const CurrentDocumentScope current(doc);
  ChooseSegmentMethod(MethodThreshold);
  OpenCodePanel();

  const auto start = std::chrono::steady_clock::now();
  double baseline = 0;
  for (int step = 0; step < steps; ++step) {
    Step(step);
    if (step + 1 == BaselineSteps) baseline = ResidentMB();
  }
  const double final = ResidentMB();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double growth = final - baseline;
  // A run that never got as far as the code would prove nothing.
  const bool generated = !TheCodeGenerator().Code.empty();
  if (!generated) std::printf("soak: no code was generated\n");
  const bool passed = generated && growth <= AllowedGrowthMB;
  std::printf("soak: %s, %d steps in %.0f s, resident %.1f MB after %d steps, %.1f MB after %d (%+.1f MB, limit %.0f)\n",
              passed ? "passed" : "FAILED", steps, seconds, baseline, BaselineSteps, final, steps, growth,
              AllowedGrowthMB);
  CloseCodePanel();
  InstallShell(ShellHooks{});
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  return passed ? 0 : 1;
}
