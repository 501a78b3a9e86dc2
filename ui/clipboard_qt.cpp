/*
 * Turns the clipboard's image into a packed bitmap in memory and puts text on the clipboard.
 * ReadClipboardBitmap relies on ImageToPackedBitmap returning an empty vector for a null image, so
 * a missing image and a missing clipboard look the same to the caller.
 */
#include "ui/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <string>

namespace {

void PutLittleEndian(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) block[offset + std::size_t(k)] = std::uint8_t(value >> (8 * k));
}

}  // namespace

std::vector<std::uint8_t> ImageToPackedBitmap(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
  const auto width = std::uint32_t(rgb.width()), height = std::uint32_t(rgb.height());
  // Adding width mod 4 rounds 3 * width up to a multiple of 4: width 5 gives 15 + 1 = 16 bytes.
  const std::size_t stride = 3 * std::size_t{width} + (width & 3);
  std::vector<std::uint8_t> block(40 + stride * height, 0);
  PutLittleEndian(block, 0, 40, 4);
  PutLittleEndian(block, 4, width, 4);
  PutLittleEndian(block, 8, height, 4);  // positive: bottom row first
  PutLittleEndian(block, 12, 1, 2);
  PutLittleEndian(block, 14, 24, 2);
  PutLittleEndian(block, 20, std::uint32_t(stride * height), 4);
  // Copies the pixel bytes alone, so the row padding keeps its zeros; the image's top row lands
  // last.
  for (std::uint32_t row = 0; row < height; ++row)
    std::memcpy(&block[40 + stride * row], rgb.constScanLine(int(height - 1 - row)), 3 * std::size_t{width});
  return block;
}

std::vector<std::uint8_t> ReadClipboardBitmap() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return {};
  return ImageToPackedBitmap(clipboard->image());
}

void WriteClipboardText(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}
