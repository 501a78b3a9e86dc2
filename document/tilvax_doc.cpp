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
