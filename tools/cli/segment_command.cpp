// tilvax-cli segment IMAGE [options]
//
// Opens the image as Open does, segments it with the chosen method and settings (the GUI's
// start values unless told otherwise) through the full analysis, and prints "segments N",
// "inner-contours M", "selected K" and "selected-area A", after any --connect and --merge
// steps have joined segments. Optional files: the feature table (CSV for a ".csv" name), the
// label map (raw, or as an image), the topology rows, the rendered display as an image (PNG,
// TIFF, JPEG or BMP by the name's ending), every segment's outline as GeoJSON, the HTML or SVG
// code, and the statistics report of the selected segments with the features --shown names.
// A scale (--unit-length or --pixels-per-unit) calibrates the report, and with --calibrated
// the feature table; --measure prints the three mouse distances of two picks in units.
// Before segmenting, the transform options turn, crop or change the perspective of the
// image in the order given; --write-image keeps the transformed image, in any of the
// formats --render writes. The steps themselves are tools/cli/image_run.h, which `batch`
// runs for many images.
#include <cstdio>
#include <string>
#include <vector>

#include "model/settings.h"
#include "tools/cli/commands.h"
#include "tools/cli/image_run.h"
#include "tools/cli/segment_options.h"

namespace {

int RunSegment(const std::vector<std::string>& args) {
  SegmentOptions options;
  if (!ParseSegmentOptions(args, options)) return 1;
  ImageRunHooks hooks;
  hooks.Threads = WorkerThreads();
  hooks.PrintLines = true;
  hooks.Message = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  return RunImage(options, hooks).Status;
}

}  // namespace

extern const CliCommand SegmentCommand = {"segment", RunSegment};
