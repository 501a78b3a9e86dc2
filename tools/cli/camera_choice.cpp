/*
 * Tests whether TILVAX_FAKE_CAMERA is set, not whether it holds text, so an empty value still
 * selects the fake camera over V4L2.
 */
#include "tools/cli/camera_choice.h"

#include <cstdlib>

#include "document/fake_camera.h"

std::optional<CameraBackendFactory> ChooseCameraBackend(std::string& error) {
  const char* fake = std::getenv("TILVAX_FAKE_CAMERA");
  if (!fake) return CameraBackendFactory(MakeV4l2Camera);
  std::string bad;
  auto factory = FakeCameraFromFileList(fake, bad);
  if (!factory) error = "tilvax-cli: TILVAX_FAKE_CAMERA: " + bad;
  return factory;
}
