#include "document/tilvax_doc.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "document/memory_check.h"

Segmenter* CurrentSegmenter() { return CurrentDocument ? &CurrentDocument->Seg : nullptr; }

CTilvaxDoc::CTilvaxDoc() {
  Clear(Seg);
  Seg.OwnerDocument = this;
}

// Whichever document was current, none is until a view is drawn or used again: the panels
// must not act on a document the user did not just touch.
CTilvaxDoc::~CTilvaxDoc() {
  CurrentDocument = nullptr;
  BitmapBlock = {};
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

// Two reads: the 14-byte file header, then the rest of the file in one piece. The block is
// the rest alone, so no slack after the rows can hide a read past their end.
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
  in.seekg(std::streamoff(BitmapFileHeaderSize), std::ios::beg);
  std::vector<std::uint8_t> block;
  try {
    block.resize(std::size_t(length) - BitmapFileHeaderSize);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
  in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
  if (in.gcount() != std::streamsize(block.size())) return {};
  return {std::move(block), std::nullopt};
}

std::optional<BitmapRefusal> CTilvaxDoc::AcceptBitmapBlock(std::vector<std::uint8_t>& block) {
  if (auto refusal = CheckInfoHeader(block)) return refusal;
  if (ReadBitmapInfo(block)->BitCount != 24) return BitmapRefusal{ColourDepthText, ColourDepthCaption};
  BitmapLayout layout;
  if (auto refusal = LocatePixelRows(block, layout)) return refusal;
  if (auto refusal = CheckAnalysisMemory(layout.Width, layout.Height, PhysicalMemoryBytes())) return refusal;
  MakeRowsBottomUp(block, layout);
  return std::nullopt;
}

// Every source releases the analysis of the old image, so no array sized for it survives
// into the new one (a reused document, a pasted image of another size).
void CTilvaxDoc::ReplaceBitmap(std::vector<std::uint8_t>&& block) {
  BitmapBlock = std::move(block);
  ReleaseArrays(Seg);
}
