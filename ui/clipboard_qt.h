// The clipboard as the loader sees it: any image the clipboard holds, handed over as a packed
// 24-bit device-independent bitmap (40-byte info header, then bottom-up BGR rows padded to
// 4 bytes); nothing when it holds no image.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ImageToPackedBitmap(const QImage& image);
std::vector<std::uint8_t> ReadClipboardBitmap();
void WriteClipboardText(const std::string& text);
