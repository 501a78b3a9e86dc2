// The camera the headless commands use: the real devices, or, when the environment variable
// TILVAX_FAKE_CAMERA is set, a fake one that delivers the BMP files it lists (':'-separated;
// empty for a computer without cameras).
#pragma once

#include <optional>
#include <string>

#include "document/camera_backend.h"

// Nothing, with the reason in `error`, when a listed file is not a usable bitmap.
std::optional<CameraBackendFactory> ChooseCameraBackend(std::string& error);
