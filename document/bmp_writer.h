// Writing a display buffer (bottom-up BGR rows, each padded to a multiple of 4 bytes) as a
// 24-bit BMP file with a 40-byte info header: the form every image viewer reads.
#pragma once

#include <cstdint>
#include <string>

// Writes Height rows of RowStride = 3*Width + (Width & 3) bytes from rows. Returns false
// when the file cannot be written completely; what was there before is kept.
bool WriteBmp24(const std::string& path, const std::uint8_t* rows, std::uint32_t width, std::uint32_t height);
