/*
 * Decodes the little-endian fields of a bitmap's headers and decides whether its pixel rows can be
 * used. A block goes through CheckInfoHeader first, then LocatePixelRows, which fills a
 * BitmapLayout; MakeRowsBottomUp uses that layout to bring the rows into one order. FirstRowOffset
 * computes where rows start when no gap precedes them, and LocatePixelRows and PixelRowOffset both
 * rely on it, so they agree on packed blocks. Refusals travel as a text and a caption, which
 * RefusalLine shortens to one line.
 */
#include "document/bmp_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/image_decoder.h"

// The first line names what File > Open really reads; the clipboard advice below still holds
// for everything else.
const std::string UnsupportedFormatText =
    "Tilvax reads " + ReadableFormatList("and") + " files \n"
    "for file read from menu or by drag and drop. \n\n"
    "NOTE \n"
    "You may however import graphics directly via the clipboard\n"
    "from any image browser or application supporting graphic export.\n"
    "Use windows standard copy and paste procedure:\n\n"
    "1. Switch to browser and select graphics\n"
    "2. Press Ctrl-C to copy graphics \n"
    "3. Switch to tilvax and press Ctrl-V to paste\n\n"
    "Be Sure to have an image window in tilvax in focus\n"
    "If not leftclick the window before pasting.\n\n"
    "WORKS FOR ALL 24-BIT COLOR GRAPHICS\n"
    "INDEPENDANT OF FILE FORMAT\n";

const std::string ColourDepthText =
    "Tilvax only supports 24-bit rgb-graphics \n"
    "Please change colordepth before importing  \n\n";

namespace {

constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionBitFields = 3;
constexpr std::size_t ColourMaskBytes = 12;

std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

// Widening each byte before its shift keeps a top byte of 0x80 or more out of a signed int. Bounds
// are not checked here: callers need at + 4 <= b.size().
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// Stores the lowest byte first, the reverse of Read32: 300 (0x12C) becomes 2C 01 00 00.
void Write32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(value >> (8 * k));
}

std::uint64_t EffectiveHeaderSize(const BitmapInfo& info) {
  return info.HeaderSize == 0 ? BitmapInfoHeaderSize : info.HeaderSize;
}

// 64-bit so that a hostile colour count cannot wrap around.
std::uint64_t FirstRowOffset(const BitmapInfo& info) {
  const std::uint64_t header = EffectiveHeaderSize(info);
  // Only a 40-byte header has its masks behind it: with compression 3 and no colours the rows
  // start at 40 + 12 = 52. A larger header already counts them in its own size.
  const std::uint64_t masks =
      header == BitmapInfoHeaderSize && info.Compression == CompressionBitFields ? ColourMaskBytes : 0;
  return header + masks + 4 * std::uint64_t(info.ColoursUsed);
}

BitmapRefusal Unreadable(std::string text) { return {std::move(text), UnreadableBitmapCaption}; }

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::uint16_t FileHeaderType(std::span<const std::uint8_t> fileHeader) { return Read16(fileHeader, 0); }

std::optional<std::uint64_t> FileHeaderRowOffset(std::span<const std::uint8_t> fileHeader) {
  const std::uint32_t stored = Read32(fileHeader, 10);
  // A value below 14 would wrap in the unsigned subtraction. A stored 54 becomes 40, the end of a
  // 40-byte info header.
  if (stored < BitmapFileHeaderSize) return std::nullopt;
  return stored - BitmapFileHeaderSize;
}

std::optional<BitmapInfo> ReadBitmapInfo(std::span<const std::uint8_t> block) {
  if (block.size() < BitmapInfoHeaderSize) return std::nullopt;
  BitmapInfo info;
  info.HeaderSize = Read32(block, 0);
  info.Width = std::int32_t(Read32(block, 4));
  info.Height = std::int32_t(Read32(block, 8));
  info.BitCount = Read16(block, 14);
  info.Compression = Read32(block, 16);
  info.ColoursUsed = Read32(block, 32);
  return info;
}

std::optional<BitmapRefusal> CheckInfoHeader(std::span<const std::uint8_t> block) {
  return CheckInfoHeader(block, block.size());
}

std::optional<BitmapRefusal> CheckInfoHeader(std::span<const std::uint8_t> head, std::uint64_t blockSize) {
  const std::optional<BitmapInfo> info = ReadBitmapInfo(head);
  if (!info) return Unreadable("The bitmap is damaged: it ends inside its header.");
  // 12-byte OS/2 headers keep width, height and bit count at other offsets.
  if (info->HeaderSize != 0 && info->HeaderSize < BitmapInfoHeaderSize)
    return Unreadable("The bitmap has an old " + std::to_string(info->HeaderSize) +
                      "-byte header; Tilvax reads bitmaps whose header has 40 bytes or more.");
  // Compared with blockSize, not head.size(), because head may hold just the first 40 bytes of a
  // longer header.
  if (EffectiveHeaderSize(*info) > blockSize)
    return Unreadable("The bitmap is damaged: it ends inside its header.");
  return std::nullopt;
}

std::optional<BitmapRefusal> LocatePixelRows(std::span<const std::uint8_t> block, BitmapLayout& layout) {
  const std::optional<BitmapInfo> info = ReadBitmapInfo(block);
  assert(info);
  // A bare block comes without a file header and so without a stored offset; its rows must follow
  // the colour table directly.
  return LocatePixelRows(*info, block.size(), std::nullopt, layout);
}

std::optional<BitmapRefusal> LocatePixelRows(const BitmapInfo& info, std::uint64_t blockSize,
                                             std::optional<std::uint64_t> storedOffset, BitmapLayout& layout) {
  if (info.Compression != CompressionNone && info.Compression != CompressionBitFields)
    return Unreadable("The bitmap is compressed (compression type " + std::to_string(info.Compression) +
                      "); Tilvax reads only uncompressed 24-bit bitmaps.");
  const std::int64_t width = info.Width;
  // Widened before the negation, since the lowest 32-bit height has no positive counterpart in 32
  // bits.
  const std::int64_t height = info.Height < 0 ? -std::int64_t(info.Height) : info.Height;
  if (width <= 0 || height == 0)
    return Unreadable("The bitmap has an invalid size of " + SizeText(info.Width, info.Height) + " pixels.");
  // Both factors are at most 2^31, so the 64-bit product cannot wrap. Passing this check also
  // keeps rowBytes small enough for the sums below.
  if (std::uint64_t(width) * std::uint64_t(height) > MaxBitmapPixels)
    return Unreadable("The bitmap of " + SizeText(width, height) + " pixels is too large to open.");
  // Rounds a row up to a multiple of four bytes, since 3*w and w mod 4 add up to 4*w less a
  // multiple of four. Width 5 gives 15 + 1 = 16, width 2 gives 6 + 2 = 8.
  const std::uint64_t stride = 3 * std::uint64_t(width) + (std::uint64_t(width) & 3);
  const std::uint64_t rowBytes = stride * std::uint64_t(height);
  std::uint64_t offset = FirstRowOffset(info);
  // The offset is tested against blockSize before the subtraction, which would otherwise wrap. For
  // a 2 x 2 picture with 16 row bytes, offset 40 and a block of 66 bytes, a stored 50 is taken (16
  // <= 16), while 51 is ignored and the rows are expected at 40.
  if (storedOffset && *storedOffset >= offset && *storedOffset <= blockSize && rowBytes <= blockSize - *storedOffset)
    offset = *storedOffset;
  const std::uint64_t needed = offset + rowBytes;
  if (needed > blockSize)
    return Unreadable("The bitmap is damaged: its header and pixel rows need " + std::to_string(needed) +
                      " bytes, but only " + std::to_string(blockSize) + " are present.");
  layout.Width = std::uint32_t(width);
  layout.Height = std::uint32_t(height);
  layout.PixelOffset = std::size_t(offset);
  layout.RowStride = std::size_t(stride);
  layout.TopDown = info.Height < 0;
  return std::nullopt;
}

// Swaps the outermost rows and works inwards; an odd height leaves the middle row in place. Needs
// a Height of at least 1, as Height - 1 would wrap. layout.TopDown stays true, so a second call
// with the same layout would turn the rows back.
void MakeRowsBottomUp(std::vector<std::uint8_t>& block, const BitmapLayout& layout) {
  if (!layout.TopDown) return;
  std::uint8_t* rows = block.data() + layout.PixelOffset;
  for (std::size_t top = 0, bottom = layout.Height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rows + top * layout.RowStride, rows + (top + 1) * layout.RowStride,
                     rows + bottom * layout.RowStride);
  // The header must agree with the new order, or a later LocatePixelRows on this block would
  // report it as top-down again.
  Write32(block, 8, layout.Height);
}

std::size_t PixelRowOffset(std::span<const std::uint8_t> block) {
  const std::optional<BitmapInfo> info = ReadBitmapInfo(block);
  assert(info);
  return std::size_t(FirstRowOffset(*info));
}

// The caption, not the text, picks out the two messages of several lines, which get a short
// wording of their own.
std::string RefusalLine(const BitmapRefusal& refusal) {
  if (refusal.Caption == UnsupportedFormatCaption) return "it is not a " + ReadableFormatList("or") + " file";
  if (refusal.Caption == ColourDepthCaption) return "its colour depth is not one Tilvax reads";
  // Every other refusal is one sentence, which becomes the end of the line.
  std::string line = refusal.Text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  // Lowers a capital only when a small letter follows: "The bitmap" becomes "the bitmap", while a
  // word in capitals keeps its first letter.
  if (line.size() > 1 && line[0] >= 'A' && line[0] <= 'Z' && line[1] >= 'a' && line[1] <= 'z') line[0] = char(line[0] - 'A' + 'a');
  return line;
}
