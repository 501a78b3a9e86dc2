// Where the document's Acquire commands get a camera frame. The camera object installs a
// grabber when it exists; until then every grab fails and the document keeps its image.
// A grabber returns the frame as a bitmap block (see bmp_reader.h), which the document
// checks like any other outside image before it trusts it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Fills `block` with one frame; false when no frame arrived within the camera's time limit.
using CameraFrameGrabber = std::function<bool(std::vector<std::uint8_t>& block)>;

void InstallCameraGrabber(CameraFrameGrabber grabber);
// One frame from the installed grabber; false (and an empty block) without one.
bool GrabCameraFrame(std::vector<std::uint8_t>& block);
