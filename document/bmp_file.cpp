/*
 * Turns a 24-bit BMP file into one packed block, headers first and rows directly behind them.
 * ReadBitmapFileBlock drives the work: it reads the file header, measures the file, reads at most
 * 40 bytes of info header and hands them to CheckBitmapHeaders. Only an accepted layout reaches
 * ReadBitmapRows, so the allocation there is sized from checked fields.
 */
#include "document/bmp_file.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <stdexcept>

#include "document/memory_check.h"

std::optional<BitmapRefusal> CheckBitmapHeaders(std::span<const std::uint8_t> head, std::uint64_t blockSize,
                                                std::optional<std::uint64_t> storedRowOffset, std::uint64_t memory,
                                                BitmapLayout& layout) {
  if (auto refusal = CheckInfoHeader(head, blockSize)) return refusal;
  // CheckInfoHeader has refused a head under 40 bytes, so the optional holds a value here; in the
  // other order an empty one would be dereferenced.
  const BitmapInfo info = *ReadBitmapInfo(head);
  if (info.BitCount != 24) return BitmapRefusal{ColourDepthText, ColourDepthCaption};
  if (auto refusal = LocatePixelRows(info, blockSize, storedRowOffset, layout)) return refusal;
  return CheckAnalysisMemory(layout.Width, layout.Height, memory);
}

bool ReadFileBytes(std::ifstream& in, std::uint64_t at, std::uint8_t* into, std::size_t count) {
  in.seekg(std::streamoff(at), std::ios::beg);
  in.read(reinterpret_cast<char*>(into), std::streamsize(count));
  return in && in.gcount() == std::streamsize(count);
}

std::vector<std::uint8_t> ReadBitmapRows(std::ifstream& in, std::span<const std::uint8_t> head,
                                         const BitmapLayout& layout, const char*& failure) {
  const std::size_t tableEnd = PixelRowOffset(head);
  const std::size_t rowBytes = layout.RowStride * layout.Height;
  std::vector<std::uint8_t> block;
  try {
    block.resize(tableEnd + rowBytes);
  } catch (const std::bad_alloc&) {
    failure = "there is not enough memory to hold it";
    return {};
  } catch (const std::length_error&) {
    failure = "there is not enough memory to hold it";
    return {};
  }
  // Two reads drop a gap between table and rows. With a 40-byte header, no table and
  // layout.PixelOffset 50, the rows land at byte 40 of the block, where PixelRowOffset finds them;
  // layout.PixelOffset describes the file, not this block.
  if (!ReadFileBytes(in, BitmapFileHeaderSize, block.data(), tableEnd) ||
      !ReadFileBytes(in, BitmapFileHeaderSize + layout.PixelOffset, block.data() + tableEnd, rowBytes)) {
    failure = "the file cannot be read";
    return {};
  }
  return block;
}

SourceBlock ReadBitmapFileBlock(const char* path, std::array<std::uint8_t, BitmapFileHeaderSize>& fileHeader,
                                std::uint64_t memory) {
  if (path == nullptr) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(fileHeader.data()), std::streamsize(fileHeader.size()));
  if (in.gcount() != std::streamsize(fileHeader.size())) return {};
  if (FileHeaderType(fileHeader) != BitmapFileType) {
    return {std::nullopt, BitmapRefusal{UnsupportedFormatText, UnsupportedFormatCaption}};
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < std::streamoff(BitmapFileHeaderSize)) return {};
  const std::uint64_t blockSize = std::uint64_t(length) - BitmapFileHeaderSize;
  // A file that stops inside its info header gives a shorter head, which CheckInfoHeader then
  // refuses as damaged.
  std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(blockSize, BitmapInfoHeaderSize)));
  if (!ReadFileBytes(in, BitmapFileHeaderSize, head.data(), head.size())) return {};
  BitmapLayout layout;
  if (auto refusal = CheckBitmapHeaders(head, blockSize, FileHeaderRowOffset(fileHeader), memory, layout))
    return {std::nullopt, std::move(refusal)};
  const char* failure = nullptr;
  std::vector<std::uint8_t> block = ReadBitmapRows(in, head, layout, failure);
  // An accepted picture has at least a 40-byte header and one 4-byte row, so an empty vector can
  // only mean that ReadBitmapRows failed.
  if (block.empty()) return {};
  return {std::move(block), std::nullopt};
}
