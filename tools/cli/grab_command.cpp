// tilvax-cli grab OUT.bmp|.png|.tif|.jpg [--device N] [--frames K]: opens the camera as
// Acquire does, grabs K frames (1 unless told) from the N-th device found (0 unless told) and
// writes the last in the format of OUT's name: PNG, TIFF, JPEG, or else a 24-bit BMP. Exit 2
// with the reason when there is no camera, no frame or no file.
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "document/bmp_reader.h"
#include "document/camera_capture.h"
#include "document/image_encoder.h"
#include "tools/cli/camera_choice.h"
#include "tools/cli/commands.h"
#include "tools/cli/option_text.h"

namespace {

int Usage() {
  std::fputs("usage: tilvax-cli grab OUT.bmp|.png|.tif|.jpg [--device N] [--frames K]\n", stderr);
  return 1;
}

bool ReadCount(const std::string& text, int lowest, int& value) {
  const std::optional<int> v = ReadNumber(text, lowest, std::numeric_limits<int>::max());
  if (v) value = *v;
  return v.has_value();
}

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  return 2;
}

int RunGrab(const std::vector<std::string>& args) {
  std::string out;
  int device = 0, frames = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--device" && i + 1 < args.size()) {
      if (!ReadCount(args[++i], 0, device)) return Usage();
    } else if (args[i] == "--frames" && i + 1 < args.size()) {
      if (!ReadCount(args[++i], 1, frames)) return Usage();
    } else if (out.empty() && !args[i].starts_with("--")) {
      out = args[i];
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();

  std::string error;
  const auto factory = ChooseCameraBackend(error);
  if (!factory) return Refuse(error);
  CameraCapture camera(*factory);
  if (!camera.OpenCamera(device)) {
    if (camera.ErrorCode == 20 && CameraDriverList().empty()) return Refuse("no camera found");
    return Refuse(camera.ErrorText);
  }
  std::vector<std::uint8_t> block;
  for (int i = 0; i < frames; ++i) {
    block.clear();
    if (!camera.GrabFrame(block)) return Refuse(camera.ErrorText);
  }
  camera.ShutdownCamera();
  BitmapLayout layout;
  if (CheckInfoHeader(block) || LocatePixelRows(block, layout)) return Refuse("tilvax-cli: the frame is not a bitmap");
  if (!WriteColourImage(out, block.data() + layout.PixelOffset, layout.Width, layout.Height))
    return Refuse("tilvax-cli: cannot write " + out);
  return 0;
}

}  // namespace

extern const CliCommand GrabCommand = {"grab", RunGrab};
