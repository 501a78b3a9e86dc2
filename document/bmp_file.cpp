#include "document/bmp_file.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <stdexcept>

#include "document/memory_check.h"

std::optional<BitmapRefusal> CheckBitmapHeaders(std::span<const std::uint8_t> head, std::uint64_t blockSize,
                                                std::optional<std::uint64_t> storedRowOffset, BitmapLayout& layout) {
  if (auto refusal = CheckInfoHeader(head, blockSize)) return refusal;
  const BitmapInfo info = *ReadBitmapInfo(head);
  if (info.BitCount != 24) return BitmapRefusal{ColourDepthText, ColourDepthCaption};
  if (auto refusal = LocatePixelRows(info, blockSize, storedRowOffset, layout)) return refusal;
  return CheckAnalysisMemory(layout.Width, layout.Height, AvailableMemoryBytes());
}

namespace {

bool ReadAt(std::ifstream& in, std::uint64_t at, std::uint8_t* into, std::size_t count) {
  in.seekg(std::streamoff(at), std::ios::beg);
  in.read(reinterpret_cast<char*>(into), std::streamsize(count));
  return in && in.gcount() == std::streamsize(count);
}

}  // namespace

SourceBlock ReadBitmapFileBlock(const char* path, std::array<std::uint8_t, BitmapFileHeaderSize>& fileHeader) {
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
  std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(blockSize, BitmapInfoHeaderSize)));
  if (!ReadAt(in, BitmapFileHeaderSize, head.data(), head.size())) return {};
  BitmapLayout layout;
  if (auto refusal = CheckBitmapHeaders(head, blockSize, FileHeaderRowOffset(fileHeader), layout))
    return {std::nullopt, std::move(refusal)};
  const std::size_t tableEnd = PixelRowOffset(head);
  const std::size_t rowBytes = layout.RowStride * layout.Height;
  std::vector<std::uint8_t> block;
  try {
    block.resize(tableEnd + rowBytes);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  if (!ReadAt(in, BitmapFileHeaderSize, block.data(), tableEnd)) return {};
  if (!ReadAt(in, BitmapFileHeaderSize + layout.PixelOffset, block.data() + tableEnd, rowBytes)) return {};
  return {std::move(block), std::nullopt};
}
