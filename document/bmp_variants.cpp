/*
 * Reads BMP kinds beyond plain 24-bit rows under a 40-byte or longer header: palette pictures, 16-
 * and 32-bit pixels, run-length codes and files with a 12-byte header. ParseBmpVariant checks the
 * headers and records coding, masks, table and pixel start in a BmpVariant; DecodeBmpVariant then
 * indexes the file by those values, so it needs the same bytes that were parsed. The result holds
 * 24-bit rows from byte 40 on, bottom row first. Offsets in a BmpVariant count from the start of
 * the file, 14 more than the block offsets used in bmp_reader.
 */
#include "document/bmp_variants.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "document/memory_check.h"

namespace {

constexpr std::uint32_t CompressionNone = 0, CompressionRle8 = 1, CompressionRle4 = 2, CompressionBitFields = 3,
                        CompressionAlphaBitFields = 6;
constexpr std::uint32_t Os2HeaderSize = 12;

std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// `what` is a clause without capital or full stop: "its colour table is empty" gives "The bitmap
// is damaged: its colour table is empty."
BitmapRefusal Damaged(const std::string& what) { return {"The bitmap is damaged: " + what + ".", UnreadableBitmapCaption}; }

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool IsPaletteDepth(std::uint32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// A mask is empty or one run of set bits; anything else describes no channel.
bool IsRunOfBits(std::uint32_t mask) {
  // Zero must leave early: countr_zero would give 32, and shifting a 32-bit value by 32 is
  // undefined.
  if (mask == 0) return true;
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  // A run shifted down is one less than a power of two, so adding 1 clears all its bits: 0x03E0
  // becomes 0x1F, and 0x1F & 0x20 is 0. Mask 5 fails, as 5 & 6 is 4.
  return (shifted & (shifted + 1)) == 0;
}

// The compression field against the bit count: the coding, and the masks for 16 and 32 bits.
std::optional<BitmapRefusal> ChooseCoding(std::uint32_t compression, std::uint16_t bits, BmpVariant& v) {
  const bool masked = bits == 16 || bits == 32;
  if (compression == CompressionNone && (IsPaletteDepth(bits) || masked || bits == 24)) {
    // Uncompressed pictures store no masks, so fixed ones apply: five bits per colour at 16 bits
    // and eight at 32, red highest. The alpha mask is 0, so the spare bits are ignored.
    if (bits == 16) v.Masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (bits == 32) v.Masks = {0xFF0000, 0xFF00, 0xFF, 0};
    return std::nullopt;
  }
  if (compression == CompressionRle8 && bits == 8) {
    v.Codes = BmpVariant::Coding::Rle8;
    return std::nullopt;
  }
  if (compression == CompressionRle4 && bits == 4) {
    v.Codes = BmpVariant::Coding::Rle4;
    return std::nullopt;
  }
  // Accepted without masks for now; ReadMasks fills them in from the file.
  if ((compression == CompressionBitFields || compression == CompressionAlphaBitFields) && masked) return std::nullopt;
  // Here the depth is the only thing wrong, so the user gets the colour-depth message instead of
  // one about compression.
  if (compression == CompressionNone) return BitmapRefusal{ColourDepthText, ColourDepthCaption};
  return BitmapRefusal{"The bitmap uses compression type " + std::to_string(compression) + " with " +
                           std::to_string(bits) + " bits per pixel, which Tilvax does not read.",
                       UnreadableBitmapCaption};
}

// The masks of a bit-field file: inside a header of 52 bytes or more, else right after the
// 40-byte header (three, or four for compression 6). Returns the bytes they take after the header.
std::optional<BitmapRefusal> ReadMasks(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                       std::uint32_t headerSize, std::uint32_t compression, std::uint16_t bits,
                                       BmpVariant& v, std::uint64_t& maskBytes) {
  maskBytes = 0;
  if (compression != CompressionBitFields && compression != CompressionAlphaBitFields) return std::nullopt;
  // A 40-byte header ends at byte 54 of the file, and longer headers keep their masks at that same
  // position, so one offset serves both.
  const std::size_t at = BitmapFileHeaderSize + BitmapInfoHeaderSize;
  std::size_t count = 3;
  if (headerSize == BitmapInfoHeaderSize) {
    count = compression == CompressionAlphaBitFields ? 4 : 3;
    // Only masks behind the header push the colour table back. Those inside a longer header are
    // already part of headerSize, so maskBytes stays 0 for them.
    maskBytes = 4 * count;
  } else if (headerSize >= 56) {
    count = 4;
  } else if (headerSize < 52) {
    return Damaged("its colour masks are missing");
  }
  if (at + 4 * count > head.size() || at + 4 * count > fileSize) return Damaged("it ends inside its colour masks");
  for (std::size_t k = 0; k < count; ++k) v.Masks[k] = Read32(head, at + 4 * k);
  // A 16-bit pixel has nothing above bit 15; a mask bit there would raise Channel's Max and darken
  // the colour.
  if (bits == 16)
    for (std::uint32_t& mask : v.Masks) mask &= 0xFFFF;
  // Some programs write bit fields with no masks at all and mean the plain layout.
  if (v.Masks[0] == 0 && v.Masks[1] == 0 && v.Masks[2] == 0) {
    if (bits == 16) v.Masks = {0x7C00, 0x03E0, 0x001F, v.Masks[3]};
    else v.Masks = {0xFF0000, 0xFF00, 0xFF, v.Masks[3]};
  }
  if (!std::all_of(v.Masks.begin(), v.Masks.end(), IsRunOfBits)) return Damaged("its colour masks are not runs of bits");
  return std::nullopt;
}

// The colour table and where the pixel data start: right after the table, or at the stored
// pixel-data offset when that lies beyond the table (a gap before the rows) or, if the table
// claims more than the file holds, inside it (the writer shortened the table). `rowBytes`
// is what the rows need at the chosen start (0 for run-length codes).
std::optional<BitmapRefusal> LocateTableAndPixels(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                                  std::uint64_t tableOffset, std::uint64_t claimedEntries,
                                                  std::uint64_t rowBytes, BmpVariant& v) {
  v.TableOffset = tableOffset;
  const std::uint64_t tableEnd = tableOffset + claimedEntries * v.EntryBytes;
  const std::uint64_t stored = Read32(head, 10);
  // start <= fileSize comes first so that the subtraction cannot wrap. With rowBytes 0 any start
  // up to the end of the file fits, and DecodeRunLengths checks the bytes as it reads them.
  const auto fits = [&](std::uint64_t start) { return start <= fileSize && rowBytes <= fileSize - start; };
  std::uint64_t entries = claimedEntries;
  // The order of the cases decides: a stored offset inside the table counts only when the rows do
  // not fit behind the full table. In each accepted case the entries kept lie inside the file,
  // which Palette relies on.
  if (stored >= tableEnd && fits(stored)) {
    v.PixelOffset = stored;
  } else if (fits(tableEnd)) {
    v.PixelOffset = tableEnd;
  } else if (stored >= tableOffset && fits(stored)) {
    v.PixelOffset = stored;
    // A table at 54 claiming 256 four-byte entries puts the rows at 1078. If they do not fit there
    // and 118 is stored, the table has (118 - 54) / 4 = 16 entries.
    entries = (stored - tableOffset) / v.EntryBytes;
  } else if (tableEnd > fileSize) {
    return Damaged("its colour table runs past the end of the file");
  } else {
    return Damaged("its headers and pixel rows need " + std::to_string(tableEnd + rowBytes) + " bytes, but only " +
                   std::to_string(fileSize) + " are present");
  }
  if (IsPaletteDepth(v.BitCount)) {
    // Only the first 2^bits entries can be addressed.
    v.TableEntries = std::uint32_t(std::min<std::uint64_t>(entries, std::uint64_t{1} << v.BitCount));
    // Happens when the stored offset leaves no room for even one entry between tableOffset and the
    // rows.
    if (v.TableEntries == 0) return Damaged("its colour table is empty");
  }
  return std::nullopt;
}

}  // namespace

// Looks at the bytes that follow the file header. A 12-byte header qualifies at any depth, a
// header of 40 bytes or more only at 1, 2, 4, 8, 16 or 32 bits. A size of 0 counts as 40, as in
// ParseBmpVariant.
bool IsBmpVariant(std::span<const std::uint8_t> infoHead) {
  if (infoHead.size() < 4) return false;
  const std::uint32_t headerSize = Read32(infoHead, 0);
  if (headerSize == Os2HeaderSize) return infoHead.size() >= Os2HeaderSize;
  if (infoHead.size() < BitmapInfoHeaderSize || (headerSize != 0 && headerSize < BitmapInfoHeaderSize)) return false;
  const std::uint16_t bits = Read16(infoHead, 14);
  return IsPaletteDepth(bits) || bits == 16 || bits == 32;
}

// Each step needs the ones before it: the depth selects the coding, the coding tells whether masks
// follow, and the table starts after the masks. v is reset first and is complete only when nullopt
// comes back, because a refusal can leave it half filled.
std::optional<BitmapRefusal> ParseBmpVariant(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                             std::uint64_t memory, BmpVariant& v) {
  v = BmpVariant{};
  constexpr std::size_t info = BitmapFileHeaderSize;
  if (head.size() < info + 4) return Damaged("it ends inside its header");
  std::uint32_t headerSize = Read32(head, info);
  std::int64_t width = 0, height = 0;
  std::uint32_t compression = CompressionNone;
  std::uint64_t claimedEntries = 0, maskBytes = 0;
  if (headerSize == Os2HeaderSize) {
    if (head.size() < info + Os2HeaderSize) return Damaged("it ends inside its header");
    // The 12-byte header has unsigned 16-bit sizes, so its rows cannot be top-down. It has no
    // compression field or colour count either, so those keep their starting values.
    width = Read16(head, info + 4);
    height = Read16(head, info + 6);
    v.BitCount = Read16(head, info + 10);
    v.EntryBytes = 3;
  } else {
    if (headerSize == 0) headerSize = BitmapInfoHeaderSize;
    // The 64-bit sum keeps a huge stored size from wrapping past the test. The fields read below
    // lie in the first 40 bytes, so head need not hold the whole of a longer header.
    if (head.size() < info + BitmapInfoHeaderSize || info + std::uint64_t(headerSize) > fileSize)
      return Damaged("it ends inside its header");
    width = std::int32_t(Read32(head, info + 4));
    height = std::int32_t(Read32(head, info + 8));
    v.BitCount = Read16(head, info + 14);
    compression = Read32(head, info + 16);
    claimedEntries = Read32(head, info + 32);
  }
  if (auto refusal = ChooseCoding(compression, v.BitCount, v)) return refusal;
  if (headerSize != Os2HeaderSize)
    if (auto refusal = ReadMasks(head, fileSize, headerSize, compression, v.BitCount, v, maskBytes)) return refusal;
  // A count of 0 stands for the full table, 16 entries at 4 bits, and the 12-byte header has no
  // count to read.
  if (IsPaletteDepth(v.BitCount) && (claimedEntries == 0 || headerSize == Os2HeaderSize))
    claimedEntries = std::uint64_t{1} << v.BitCount;

  v.TopDown = height < 0;
  if (v.TopDown) height = -height;
  if (width <= 0 || height == 0)
    return BitmapRefusal{"The bitmap has an invalid size of " + SizeText(width, v.TopDown ? -height : height) + " pixels.",
                         UnreadableBitmapCaption};
  if (std::uint64_t(width) * std::uint64_t(height) > MaxBitmapPixels)
    return BitmapRefusal{"The bitmap of " + SizeText(width, height) + " pixels is too large to open.",
                         UnreadableBitmapCaption};
  // DecodeRunLengths fills the rows from the bottom and, unlike DecodePlainRows, never turns them
  // over.
  if (v.TopDown && v.Codes != BmpVariant::Coding::Plain)
    return Damaged("its run-length codes claim to start with the top row");
  v.Width = std::uint32_t(width);
  v.Height = std::uint32_t(height);

  // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
  // units, so 8 bytes. Run-length rows have no fixed size in the file.
  if (v.Codes == BmpVariant::Coding::Plain) v.RowStride = (std::uint64_t(v.Width) * v.BitCount + 31) / 32 * 4;
  if (auto refusal = LocateTableAndPixels(head, fileSize, info + headerSize + maskBytes, claimedEntries,
                                          v.RowStride * v.Height, v))
    return refusal;
  // Comes after the structural checks, so that a damaged file is reported as damaged, and before
  // DecodeBmpVariant asks for the picture's memory.
  return CheckAnalysisMemory(v.Width, v.Height, memory);
}

namespace {

// One mask's channel of a pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  // Largest value the mask can hold, 31 for a five-bit channel.
  std::uint64_t Max = 0;

  explicit Channel(std::uint32_t mask) : Mask(mask) {
    if (mask == 0) return;
    Shift = std::countr_zero(mask);
    Max = mask >> Shift;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    // Max is 0 for an empty mask and must not be divided by.
    if (Mask == 0) return 0;
    const std::uint64_t value = (pixel & Mask) >> Shift;
    // Adding half of Max rounds to the nearest value: a five-bit 16 gives (4080 + 15) / 31 = 132,
    // and 31 gives 255. In 64 bits the product holds even for a mask of all 32 bits.
    return std::uint8_t((value * 255 + Max / 2) / Max);
  }
};

// Copies the usable table entries out of the file, three bytes from each, so the fourth byte of a
// four-byte entry is ignored. Bounds are not checked here: LocateTableAndPixels has placed the
// table inside the file.
struct Palette {
  std::vector<std::array<std::uint8_t, 3>> Colours;  // blue, green, red

  Palette(std::span<const std::uint8_t> file, const BmpVariant& v) {
    Colours.resize(v.TableEntries);
    for (std::size_t k = 0; k < Colours.size(); ++k)
      std::memcpy(Colours[k].data(), file.data() + v.TableOffset + k * v.EntryBytes, 3);
  }
  const std::uint8_t* operator[](std::uint32_t index) const {
    static constexpr std::uint8_t Black[3] = {0, 0, 0};
    // A table shorter than 2^bits leaves some indices without a colour; they become black instead
    // of reading past Colours.
    return index < Colours.size() ? Colours[index].data() : Black;
  }
};

// Pixels are packed from the high bits down. At 4 bits, x = 5 starts at bit 20: byte 2, shift 8 -
// 4 - 4 = 0, the low half. Depths 1, 2, 4 and 8 divide a byte evenly, so an index never spans two
// bytes.
std::uint32_t PackedIndex(const std::uint8_t* row, std::uint32_t x, std::uint16_t bits) {
  const std::uint64_t bit = std::uint64_t(x) * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Pixel x of a row of 16- or 32-bit pixels.
std::uint32_t MaskedPixel(const std::uint8_t* row, std::uint32_t x, std::uint16_t bits) {
  if (bits == 16) return std::uint32_t(row[2 * std::size_t(x)]) | std::uint32_t(row[2 * std::size_t(x) + 1]) << 8;
  const std::uint8_t* p = row + 4 * std::size_t(x);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Whether any pixel of a 16- or 32-bit picture carries alpha at all.
bool AnyAlpha(std::span<const std::uint8_t> file, const BmpVariant& v) {
  if (v.Masks[3] == 0) return false;
  for (std::uint32_t r = 0; r < v.Height; ++r) {
    const std::uint8_t* row = file.data() + v.PixelOffset + r * v.RowStride;
    for (std::uint32_t x = 0; x < v.Width; ++x)
      if (MaskedPixel(row, x, v.BitCount) & v.Masks[3]) return true;
  }
  return false;
}

void DecodePlainRows(std::span<const std::uint8_t> file, const BmpVariant& v, std::vector<std::uint8_t>& block) {
  const std::size_t stride = DecodedRowStride(v.Width);
  if (IsPaletteDepth(v.BitCount)) {
    const Palette palette(file, v);
    for (std::uint32_t r = 0; r < v.Height; ++r) {
      const std::uint8_t* in = file.data() + v.PixelOffset + r * v.RowStride;
      // Output rows run bottom first, so a top-down file is turned over here: row 0 of 3 goes to
      // output row 2. The output stride depends on the width alone, the input stride on BitCount
      // too.
      std::uint8_t* out = block.data() + BitmapInfoHeaderSize + stride * (v.TopDown ? v.Height - 1 - r : r);
      for (std::uint32_t x = 0; x < v.Width; ++x) std::memcpy(out + 3 * std::size_t(x), palette[PackedIndex(in, x, v.BitCount)], 3);
    }
    return;
  }
  const Channel red(v.Masks[0]), green(v.Masks[1]), blue(v.Masks[2]);
  // When the alpha bits of all pixels are 0, they are taken as unused and the colours stay as
  // stored. One pixel with alpha is enough to send the whole picture through OverWhite8.
  const Channel alpha(AnyAlpha(file, v) ? v.Masks[3] : 0);
  for (std::uint32_t r = 0; r < v.Height; ++r) {
    const std::uint8_t* in = file.data() + v.PixelOffset + r * v.RowStride;
    std::uint8_t* out = block.data() + BitmapInfoHeaderSize + stride * (v.TopDown ? v.Height - 1 - r : r);
    for (std::uint32_t x = 0; x < v.Width; ++x, out += 3) {
      if (v.BitCount == 24) {  // OS/2 only: the rows are already blue, green, red
        std::memcpy(out, in + 3 * std::size_t(x), 3);
        // The loop head still runs out += 3 after this.
        continue;
      }
      const std::uint32_t pixel = MaskedPixel(in, x, v.BitCount);
      out[0] = blue(pixel), out[1] = green(pixel), out[2] = red(pixel);
      if (alpha.Mask != 0) {
        const std::uint8_t a = alpha(pixel);
        for (int k = 0; k < 3; ++k) out[k] = OverWhite8(out[k], a);
      }
    }
  }
}

// Run-length codes, bottom row first: (n, i) paints n pixels of index i (at 4 bits the two
// halves of i alternate); (0, 0) ends a row, (0, 1) the picture, (0, 2, dx, dy) moves the pen,
// (0, n >= 3) is followed by n literal indices padded to an even byte count. Runs past the
// right edge are clipped. Codes that end before the last row is complete are a damaged file.
std::optional<BitmapRefusal> DecodeRunLengths(std::span<const std::uint8_t> file, const BmpVariant& v,
                                              std::vector<std::uint8_t>& block) {
  const std::size_t stride = DecodedRowStride(v.Width);
  // White first, because codes may leave pixels unpainted by moving the pen or ending a row early.
  for (std::uint32_t r = 0; r < v.Height; ++r)
    std::fill_n(block.data() + BitmapInfoHeaderSize + stride * r, 3 * std::size_t(v.Width), std::uint8_t(0xFF));
  const Palette palette(file, v);
  const bool four = v.Codes == BmpVariant::Coding::Rle4;
  std::uint64_t x = 0, y = 0;
  // Needs y < v.Height, which the loop condition ensures, because a pass that changes y paints
  // nothing afterwards.
  const auto put = [&](std::uint32_t index) {
    if (x < v.Width) std::memcpy(block.data() + BitmapInfoHeaderSize + stride * y + 3 * x, palette[index], 3);
    ++x;
  };
  std::size_t at = std::size_t(v.PixelOffset);
  // Each pass that goes on takes at least two bytes, so the loop cannot outlast the file.
  while (y < v.Height) {
    if (at + 2 > file.size()) {
      if (y + 1 == v.Height && x >= v.Width) break;  // the last row is whole, only its end mark is missing
      return Damaged("its run-length codes end before the picture does");
    }
    const std::uint8_t count = file[at], value = file[at + 1];
    at += 2;
    if (count > 0) {
      // At 4 bits a count of 3 with value 0x12 paints indices 1, 2, 1. Stopping at the right edge
      // loses no position in the file, since both bytes are already consumed.
      for (std::uint32_t k = 0; k < count && x < v.Width; ++k) put(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      // Leaves the loop and succeeds even when rows remain; what was not painted stays white.
      break;
    } else if (value == 2) {
      if (at + 2 > file.size()) return Damaged("its run-length codes end before the picture does");
      // Both bytes are unsigned, so the pen moves only to the right and up the picture. A move
      // beyond the top row ends the loop as a finished picture.
      x += file[at], y += file[at + 1];
      at += 2;
    } else {
      // Five literals at 4 bits take 3 bytes, padded to 4; at 8 bits they take 5, padded to 6.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      const std::size_t padded = bytes + (bytes & 1);
      if (at + padded > file.size()) return Damaged("its run-length codes end before the picture does");
      for (std::uint32_t k = 0; k < value && x < v.Width; ++k)
        put(four ? (k % 2 == 0 ? file[at + k / 2] >> 4 : file[at + k / 2] & 15) : file[at + k]);
      // Skips the full padded length even when the right edge cut the literals short, or the next
      // code would be read from among them.
      at += padded;
    }
  }
  return std::nullopt;
}

}  // namespace

// An empty result, without block or refusal, means that NewDecodedBlock gave none. v must come
// from an accepted ParseBmpVariant of this same file, as plain rows and the table are indexed
// without further bounds checks.
DecodedImage DecodeBmpVariant(std::span<const std::uint8_t> file, const BmpVariant& v) {
  std::optional<std::vector<std::uint8_t>> block = NewDecodedBlock(v.Width, v.Height);
  if (!block) return {};
  if (v.Codes == BmpVariant::Coding::Plain) {
    DecodePlainRows(file, v, *block);
  } else if (auto refusal = DecodeRunLengths(file, v, *block)) {
    return {std::nullopt, std::move(refusal)};
  }
  return {std::move(block), std::nullopt};
}

// Only the first BmpVariantHeadBytes, or the whole of a shorter file, are parsed as headers. The
// full size goes along separately, so that table and rows are checked against the real end of the
// file.
DecodedImage DecodeBmpVariantFile(std::span<const std::uint8_t> file, std::uint64_t memory) {
  BmpVariant variant;
  if (auto refusal = ParseBmpVariant(file.first(std::min(file.size(), BmpVariantHeadBytes)), file.size(), memory, variant))
    return {std::nullopt, std::move(refusal)};
  return DecodeBmpVariant(file, variant);
}
