// The BMP files the 24-bit reader does not take: palette pictures of 1, 2, 4 and 8 bits
// (plain, or run-length encoded at 4 and 8 bits), 16- and 32-bit pixels with or without
// colour masks, and the old OS/2 files with a 12-byte header. Each is decoded into a decoded
// block (decoded_block.h). A file with a 40-byte or larger header and 24 bits per pixel
// never comes here: the reader in bmp_reader.h takes it as it is.
//
// The file, little-endian, offsets from its first byte:
//   0    file header, 14 bytes; at 10 the offset of the pixel data
//   14   info header of S bytes (its first 4 bytes; 0 counts as 40):
//          S = 12 (OS/2): u16 width, u16 height, u16 planes, u16 bits per pixel
//          S >= 40: i32 width, i32 height (negative: top row first), u16 planes, u16 bits,
//                   u32 compression at 16, u32 colours used at 32; from S = 52 on, the red,
//                   green and blue masks at 40, 44, 48, from S = 56 on the alpha mask at 52
//   then for S = 40 with compression 3 (6): the red, green, blue (and alpha) masks
//   then the colour table: 4 bytes per entry (blue, green, red, unused), 3 for OS/2; as many
//        entries as colours used says (0, and always for OS/2: 2^bits)
//   then the pixel data: rows of ((Width*bits + 31) / 32) * 4 bytes, bottom row first unless
//        the height is negative, or the run-length codes, always bottom row first. They start
//        right after the table, or at the stored offset when that lies beyond the table (a gap)
//        or, when the table claims more than the file holds, inside it (the writer shortened
//        the table, which then ends there)
//
// How pixels become blue, green, red:
// - a palette index beyond the table is black; pixels that run-length codes skip are white
//   (nothing drawn there, as over a white page);
// - a masked channel of n bits is scaled to 8 by (v*255 + M/2) / M with M = 2^n - 1; 16-bit
//   pixels without masks are 5-5-5, 32-bit ones 8-8-8 with the top byte unused;
// - an alpha mask (in a header of 56 bytes or more with compression 3, or compression 6) is
//   composited over white once alpha and colour are 8-bit; a picture whose alpha is 0
//   everywhere was written by a program that left the byte unused, and is shown opaque.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "document/bmp_reader.h"
#include "document/decoded_block.h"

// Bytes from the start of the file that hold every header field and mask: the file header,
// the largest info header (124 bytes) and four masks.
inline constexpr std::size_t BmpVariantHeadBytes = BitmapFileHeaderSize + 124 + 16;

// Whether a file whose info header starts with these bytes (at least 4, after the file header)
// is one for this decoder rather than the 24-bit reader.
bool IsBmpVariant(std::span<const std::uint8_t> infoHead);

// What the headers of a variant say.
struct BmpVariant {
  enum class Coding { Plain, Rle8, Rle4 };
  std::uint32_t Width = 0, Height = 0;
  bool TopDown = false;
  std::uint16_t BitCount = 0;
  Coding Codes = Coding::Plain;
  std::array<std::uint32_t, 4> Masks{};  // red, green, blue, alpha; 16 and 32 bits only
  std::uint64_t TableOffset = 0;         // from the start of the file
  std::uint32_t TableEntries = 0;        // entries present in the file
  std::uint32_t EntryBytes = 4;
  std::uint64_t PixelOffset = 0;  // from the start of the file
  std::uint64_t RowStride = 0;    // of plain rows
};

// Reads and checks the headers from the file's first bytes (BmpVariantHeadBytes, or the whole
// file when it is shorter) for a file of fileSize bytes: complete headers, a compression that
// goes with the bit count, a sensible size, masks that are runs of bits, the colour table and
// plain rows inside the file, and the memory the analysis needs (`memory` bytes; 0: no limit
// known). Fills `variant` when it accepts. Nothing is allocated.
std::optional<BitmapRefusal> ParseBmpVariant(std::span<const std::uint8_t> fileHead, std::uint64_t fileSize,
                                             std::uint64_t memory, BmpVariant& variant);
// Decodes the whole file, whose headers ParseBmpVariant accepted as `variant`. Refuses
// run-length codes that end before the picture does.
DecodedImage DecodeBmpVariant(std::span<const std::uint8_t> file, const BmpVariant& variant);
// Both steps on a file in memory.
DecodedImage DecodeBmpVariantFile(std::span<const std::uint8_t> file, std::uint64_t memory);
