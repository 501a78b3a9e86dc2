// Reading and checking bitmap blocks: the one place where outside image bytes (files, the
// clipboard, camera frames) are validated before the analysis trusts them.
//
// A bitmap block is a packed device-independent bitmap, as a BMP file holds it after its
// 14-byte file header and as the clipboard and the camera deliver it (little-endian):
//   offset 0              info header; its first 4 bytes give its size (0 counts as 40)
//   header size           three 4-byte colour masks, only for a 40-byte header with
//                         compression 3 (larger headers carry the masks inside themselves)
//   then                  ColoursUsed 4-byte colour-table entries
//   then                  Height rows of RowStride = 3*Width + (Width & 3) bytes, blue, green,
//                         red per pixel, the bottom row of the picture first
// Bytes after the last row (a colour profile, clipboard slack) are ignored. A file may leave a
// gap before its rows; its file header's pixel-data offset says where they start.
// An accepted block always has Width >= 1, Height >= 1 (top-down rows have been turned
// over), Width*Height <= MaxBitmapPixels and every row inside the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr std::size_t BitmapFileHeaderSize = 14;
inline constexpr std::size_t BitmapInfoHeaderSize = 40;
// The two characters "BM" read as a little-endian 16-bit number.
inline constexpr std::uint16_t BitmapFileType = 0x4D42;
// Contour lists hold 4 entries per pixel in signed 32-bit counts, which caps the image size.
inline constexpr std::uint64_t MaxBitmapPixels = 0x7FFFFFFF / 4;

// The info header fields the program reads.
struct BitmapInfo {
  std::uint32_t HeaderSize = 0;  // as stored; 0 is taken as 40
  std::int32_t Width = 0;
  std::int32_t Height = 0;       // negative: rows stored top row first
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = 0;  // 0 plain rows, 3 bit fields (rows read as plain BGR)
  std::uint32_t ColoursUsed = 0;
};

// Where the pixel rows of a block lie.
struct BitmapLayout {
  std::uint32_t Width = 0, Height = 0;
  std::size_t PixelOffset = 0;  // first stored row, from the start of the block
  std::size_t RowStride = 0;
  bool TopDown = false;
};

// A message box that refuses an image.
struct BitmapRefusal {
  std::string Text, Caption;
};

extern const std::string UnsupportedFormatText;
inline constexpr const char* UnsupportedFormatCaption = "Unsupported format";
extern const std::string ColourDepthText;
inline constexpr const char* ColourDepthCaption = "Graphics Colordepth";
// Caption of the refusals of damaged or unreadable bitmaps.
inline constexpr const char* UnreadableBitmapCaption = "Unreadable bitmap";
// A refusal as the end of one line for a terminal ("cannot read this image: ..."): never the
// message box's text of several lines.
std::string RefusalLine(const BitmapRefusal& refusal);

// The file header's type field: "BM" for a bitmap file. Needs 2 bytes.
std::uint16_t FileHeaderType(std::span<const std::uint8_t> fileHeader);
// The file header's pixel-data offset, counted from the start of the block (after the file
// header); nullopt when it points into the file header itself. Needs 14 bytes.
std::optional<std::uint64_t> FileHeaderRowOffset(std::span<const std::uint8_t> fileHeader);
// The info header at offset 0; nullopt when the block is shorter than 40 bytes.
std::optional<BitmapInfo> ReadBitmapInfo(std::span<const std::uint8_t> block);

// The header is complete and of the Windows kind (40 bytes or more, all inside the block).
std::optional<BitmapRefusal> CheckInfoHeader(std::span<const std::uint8_t> block);
// The same for a block of blockSize bytes of which only the first ones, `head` (the 40-byte
// info header, or all there is when the block is shorter), have been read.
std::optional<BitmapRefusal> CheckInfoHeader(std::span<const std::uint8_t> head, std::uint64_t blockSize);
// For a block whose header passed CheckInfoHeader and the colour-depth check: plain rows,
// a sensible size and every row inside the block. Fills `layout` when it accepts.
std::optional<BitmapRefusal> LocatePixelRows(std::span<const std::uint8_t> block, BitmapLayout& layout);
// The same from the info header alone, for a block of blockSize bytes. The rows start right
// after the header, masks and colour table, or at storedOffset when there is one that lies at
// or after that point and leaves room for every row.
std::optional<BitmapRefusal> LocatePixelRows(const BitmapInfo& info, std::uint64_t blockSize,
                                             std::optional<std::uint64_t> storedOffset, BitmapLayout& layout);
// Turns top-down rows over in place and makes the header's height positive, so that every
// accepted block stores its bottom row first.
void MakeRowsBottomUp(std::vector<std::uint8_t>& block, const BitmapLayout& layout);
// Offset of the first pixel row of an accepted block: the end of its header, masks and colour
// table. Needs the info header.
std::size_t PixelRowOffset(std::span<const std::uint8_t> block);
