// tilvax-cli devices: the capture devices found, one "NUMBER /dev/videoNUMBER NAME" line each.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/camera_choice.h"
#include "tools/cli/commands.h"

namespace {

int RunDevices(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("usage: tilvax-cli devices\n", stderr);
    return 1;
  }
  std::string error;
  const auto factory = ChooseCameraBackend(error);
  if (!factory) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The factory's result is a temporary that ends with this statement; the code below needs only
  // the vector.
  const std::vector<CameraDeviceInfo> devices = (*factory)()->FindDevices();
  // An empty list exits with 2, not 0, and leaves standard output empty for scripts.
  if (devices.empty()) {
    std::fputs("no camera found\n", stderr);
    return 2;
  }
  for (const CameraDeviceInfo& d : devices) std::printf("%d /dev/video%d %s\n", d.Number, d.Number, d.Name.c_str());
  return 0;
}

}  // namespace

// Without extern a const at namespace scope has internal linkage, and the declaration in
// commands.cpp would not link.
extern const CliCommand DevicesCommand = {"devices", RunDevices};
