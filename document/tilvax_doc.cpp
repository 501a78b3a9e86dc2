#include "document/tilvax_doc.h"

#include "base/release_storage.h"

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
  // The packed copy is made before anything of the old image goes, so memory running out
  // here leaves the document as it was; what follows only moves and frees.
  const BitmapInfo info = *ReadBitmapInfo(block);
  Segmenter packed;
  packed.Width = std::uint32_t(info.Width);
  packed.Height = std::uint32_t(info.Height);
  packed.DisplayBuffer = block.data() + PixelRowOffset(block);
  MakePackedImage(packed);
  ReplaceBitmap(std::move(block));
  Seg.Width = packed.Width;
  Seg.Height = packed.Height;
  Seg.PixelCount = packed.PixelCount;
  Seg.RowPadding = packed.RowPadding;
  Seg.RowStride = packed.RowStride;
  Seg.DisplayBuffer = BitmapBlock.data() + PixelRowOffset(BitmapBlock);
  Seg.PackedImage = std::move(packed.PackedImage);
  return std::nullopt;
}

std::string DocumentFilePath(const CTilvaxDoc* doc) {
  if (doc == nullptr) return {};
  if (!doc->PathName.empty()) return doc->PathName;
  return doc->Seg.SourcePath != nullptr ? std::string(doc->Seg.SourcePath) : std::string();
}

// The file is read as every image file is (bmp_file.h).
SourceBlock CTilvaxDoc::ReadBitmapFile() { return ReadBitmapFileBlock(Seg.SourcePath, FileHeader); }

std::optional<BitmapRefusal> CTilvaxDoc::AcceptBitmapBlock(std::vector<std::uint8_t>& block) {
  BitmapLayout layout;
  if (auto refusal = CheckBitmapHeaders(block, block.size(), std::nullopt, layout)) return refusal;
  MakeRowsBottomUp(block, layout);
  return std::nullopt;
}

// Every source releases the analysis of the old image, so no array sized for it survives
// into the new one (a reused document, a pasted image of another size).
void CTilvaxDoc::ReplaceBitmap(std::vector<std::uint8_t>&& block) {
  BitmapBlock = std::move(block);
  ReleaseArrays(Seg);
}
