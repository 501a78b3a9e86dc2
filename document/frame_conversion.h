// Turning a camera frame into the program's own pixel layout: 24-bit blue-green-red,
// bottom row first, each row padded to a multiple of 4 bytes (the rows of a bitmap block).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/camera_backend.h"

constexpr std::uint32_t FourCharacterCode(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr std::uint32_t PixelFormatYuyv = FourCharacterCode('Y', 'U', 'Y', 'V');
inline constexpr std::uint32_t PixelFormatMjpeg = FourCharacterCode('M', 'J', 'P', 'G');
inline constexpr std::uint32_t PixelFormatRgb24 = FourCharacterCode('R', 'G', 'B', '3');
inline constexpr std::uint32_t PixelFormatBgr24 = FourCharacterCode('B', 'G', 'R', '3');

// The four characters, with anything unprintable shown as '?'.
std::string PixelFormatText(std::uint32_t code);
// Why frames of this format cannot be converted, or nothing when they can.
std::optional<std::string> UnconvertibleFormat(std::uint32_t code);
// Whether this build decodes MJPEG frames (it needs libjpeg-turbo).
bool MjpegSupported();

// Bytes from one stored row to the next: 3 per pixel plus (width & 3) of padding.
std::uint32_t BgrRowStride(std::uint32_t width);

// Converts one frame into `rows` (Height rows of BgrRowStride, bottom row first). False with
// the reason in `error` when the format cannot be converted or the frame is incomplete.
bool ConvertFrame(const RawFrameFormat& format, std::span<const std::uint8_t> frame,
                  std::vector<std::uint8_t>& rows, std::string& error);

// The JPEG part of MJPEG: decodes a JPEG of exactly width x height into bottom-up padded
// BGR rows. False with the reason in `error`.
bool DecodeMjpegFrame(std::span<const std::uint8_t> jpeg, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>& rows, std::string& error);
