#include "document/tilvax_doc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <span>

#include "base/release_storage.h"
#include "document/memory_check.h"

CTilvaxDoc::CTilvaxDoc() {
  Clear(Seg);
  Seg.OwnerDocument = this;
}

CTilvaxDoc::~CTilvaxDoc() {
  ReleaseStorage(BitmapBlock);
  ReleaseArrays(Seg);
}

void CTilvaxDoc::SetSourcePath(const std::string& path) {
  SourcePathText = path;
  Seg.SourcePath = SourcePathText.c_str();
}

std::optional<BitmapRefusal> CTilvaxDoc::TakeBitmapBlock(std::vector<std::uint8_t>&& block) {
  if (auto refusal = AcceptBitmapBlock(block)) return refusal;
  ReplaceBitmap(std::move(block));
  const BitmapInfo info = *ReadBitmapInfo(BitmapBlock);
  Seg.Width = std::uint32_t(info.Width);
  Seg.Height = std::uint32_t(info.Height);
  Seg.DisplayBuffer = BitmapBlock.data() + PixelRowOffset(BitmapBlock);
  MakePackedImage(Seg);
  return std::nullopt;
}

std::string DocumentFilePath(const CTilvaxDoc* doc) {
  if (doc == nullptr) return {};
  if (!doc->PathName.empty()) return doc->PathName;
  return doc->Seg.SourcePath != nullptr ? std::string(doc->Seg.SourcePath) : std::string();
}

namespace {

// The checks every block gets before its rows are trusted, in the order the user's messages
// expect: a complete header, the colour depth, the layout of the rows, the memory the analysis
// needs. `head` holds at least the info header when the block of blockSize bytes has one.
std::optional<BitmapRefusal> CheckHeaders(std::span<const std::uint8_t> head, std::uint64_t blockSize,
                                          std::optional<std::uint64_t> storedRowOffset, BitmapLayout& layout) {
  if (auto refusal = CheckInfoHeader(head, blockSize)) return refusal;
  const BitmapInfo info = *ReadBitmapInfo(head);
  if (info.BitCount != 24) return BitmapRefusal{ColourDepthText, ColourDepthCaption};
  if (auto refusal = LocatePixelRows(info, blockSize, storedRowOffset, layout)) return refusal;
  return CheckAnalysisMemory(layout.Width, layout.Height, AvailableMemoryBytes());
}

bool ReadAt(std::ifstream& in, std::uint64_t at, std::uint8_t* into, std::size_t count) {
  in.seekg(std::streamoff(at), std::ios::beg);
  in.read(reinterpret_cast<char*>(into), std::streamsize(count));
  return in && in.gcount() == std::streamsize(count);
}

}  // namespace

// The headers are read and checked first, from the file's length alone; then only the bytes
// the rows need. The block holds the headers, masks and colour table followed directly by the
// rows: a gap before them and anything after them stay on disk.
SourceBlock CTilvaxDoc::ReadBitmapFile() {
  if (!Seg.SourcePath) return {};
  std::ifstream in(Seg.SourcePath, std::ios::binary);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(FileHeader.data()), std::streamsize(FileHeader.size()));
  if (in.gcount() != std::streamsize(FileHeader.size())) return {};
  if (FileHeaderType(FileHeader) != BitmapFileType) {
    return {std::nullopt, BitmapRefusal{UnsupportedFormatText, UnsupportedFormatCaption}};
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < std::streamoff(BitmapFileHeaderSize)) return {};
  const std::uint64_t blockSize = std::uint64_t(length) - BitmapFileHeaderSize;
  std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(blockSize, BitmapInfoHeaderSize)));
  if (!ReadAt(in, BitmapFileHeaderSize, head.data(), head.size())) return {};
  BitmapLayout layout;
  if (auto refusal = CheckHeaders(head, blockSize, FileHeaderRowOffset(FileHeader), layout))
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

std::optional<BitmapRefusal> CTilvaxDoc::AcceptBitmapBlock(std::vector<std::uint8_t>& block) {
  BitmapLayout layout;
  if (auto refusal = CheckHeaders(block, block.size(), std::nullopt, layout)) return refusal;
  MakeRowsBottomUp(block, layout);
  return std::nullopt;
}

// Every source releases the analysis of the old image, so no array sized for it survives
// into the new one (a reused document, a pasted image of another size).
void CTilvaxDoc::ReplaceBitmap(std::vector<std::uint8_t>&& block) {
  BitmapBlock = std::move(block);
  ReleaseArrays(Seg);
}
