/*
 * Holds one replaceable grabber and forwards frame requests to it, emptying the block first.
 */
#include "document/camera_source.h"

namespace {
CameraFrameGrabber Installed;
}

void InstallCameraGrabber(CameraFrameGrabber grabber) { Installed = std::move(grabber); }

bool GrabCameraFrame(std::vector<std::uint8_t>& block) {
  block.clear();
  return Installed && Installed(block);
}
