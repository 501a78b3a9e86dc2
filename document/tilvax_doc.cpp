#include "document/tilvax_doc.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "model/settings.h"
#include "model/shell.h"
#include "codegen/code_generator.h"
#include "operations/pipeline.h"
#include "document/camera_source.h"
#include "document/memory_check.h"

namespace {

constexpr int SourceFile = 0;
constexpr int SourceCamera = 1;
constexpr int SourceClipboard = 2;

void ShowRefusal(const BitmapRefusal& refusal) { ShowMessage(refusal.Text, refusal.Caption); }

}  // namespace

Segmenter* CurrentSegmenter() { return CurrentDocument ? &CurrentDocument->Seg : nullptr; }

CTilvaxDoc::CTilvaxDoc() {
  Clear(Seg);
  Seg.OwnerDocument = this;
  CurrentDocument = this;
}

// Whichever document was current, none is until a view is drawn or used again: the panels
// must not act on a document the user did not just touch.
CTilvaxDoc::~CTilvaxDoc() {
  CurrentDocument = nullptr;
  BitmapBlock = {};
  ReleaseArrays(Seg);
}

bool CTilvaxDoc::OpenFromFile(const std::string& path) {
  SourcePathText = path;
  Seg.SourcePath = SourcePathText.c_str();
  if (!LoadImage()) return false;
  // Before the first segmentation: its render writes the statistics report beside the image.
  PathName = path;
  Title = std::filesystem::path(path).filename().string();
  AttachImage(Seg);
  // The code is saved next to the image; its extension follows when the code panel opens.
  TheCodeGenerator().OutputFileName = path;
  SegmentSmallImage();
  return true;
}

bool CTilvaxDoc::PasteImage() {
  AppSettings().ImageSource = SourceClipboard;
  const bool loaded = LoadImage();
  AppSettings().ImageSource = SourceFile;
  if (!loaded) return false;
  AttachImage(Seg);
  SegmentSmallImage();
  return true;
}

void CTilvaxDoc::SegmentSmallImage() {
  if (Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation();
  // The code panel follows the new image (its segments, and its current segment 0).
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

bool CTilvaxDoc::LoadImage() {
  std::optional<std::vector<std::uint8_t>> block;
  switch (AppSettings().ImageSource) {
    case SourceCamera: block = GrabCameraBitmap(); break;
    case SourceClipboard: block = PasteClipboardBitmap(); break;
    default: block = ReadBitmapFile(); break;
  }
  if (!block || !AcceptBitmapBlock(*block)) return false;
  ReplaceBitmap(std::move(*block));
  const BitmapInfo info = *ReadBitmapInfo(BitmapBlock);
  Seg.Width = std::uint32_t(info.Width);
  Seg.Height = std::uint32_t(info.Height);
  Seg.DisplayBuffer = BitmapBlock.data() + PixelRowOffset(BitmapBlock);
  MakePackedImage(Seg);
  return true;
}

// Two reads: the 14-byte file header, then the rest of the file in one piece. The block is
// the rest alone, so no slack after the rows can hide a read past their end.
std::optional<std::vector<std::uint8_t>> CTilvaxDoc::ReadBitmapFile() {
  if (!Seg.SourcePath) return std::nullopt;
  std::ifstream in(Seg.SourcePath, std::ios::binary);
  if (!in) return std::nullopt;
  in.read(reinterpret_cast<char*>(FileHeader.data()), std::streamsize(FileHeader.size()));
  if (in.gcount() != std::streamsize(FileHeader.size())) return std::nullopt;
  if (FileHeaderType(FileHeader) != BitmapFileType) {
    ShowUnsupportedFormat();
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < std::streamoff(BitmapFileHeaderSize)) return std::nullopt;
  in.seekg(std::streamoff(BitmapFileHeaderSize), std::ios::beg);
  std::vector<std::uint8_t> block;
  try {
    block.resize(std::size_t(length) - BitmapFileHeaderSize);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
  if (in.gcount() != std::streamsize(block.size())) return std::nullopt;
  return block;
}

// The whole data object is copied, even where the clipboard reports more than the bitmap
// proper; the bytes after the last row are never looked at.
std::optional<std::vector<std::uint8_t>> CTilvaxDoc::PasteClipboardBitmap() {
  if (!Shell().ReadClipboardBitmap) return std::nullopt;
  std::vector<std::uint8_t> block = Shell().ReadClipboardBitmap();
  if (block.empty()) return std::nullopt;
  return block;
}

// A late frame's block is discarded here; the document keeps its image.
std::optional<std::vector<std::uint8_t>> CTilvaxDoc::GrabCameraBitmap() {
  std::vector<std::uint8_t> block;
  if (!GrabCameraFrame(block)) return std::nullopt;
  return block;
}

bool CTilvaxDoc::CheckColourDepth(const BitmapInfo& info) {
  if (info.BitCount == 24) return true;
  ShowMessage(ColourDepthText, ColourDepthCaption);
  return false;
}

void CTilvaxDoc::ShowUnsupportedFormat() { ShowMessage(UnsupportedFormatText, UnsupportedFormatCaption); }

bool CTilvaxDoc::AcceptBitmapBlock(std::vector<std::uint8_t>& block) {
  if (const auto refusal = CheckInfoHeader(block)) {
    ShowRefusal(*refusal);
    return false;
  }
  if (!CheckColourDepth(*ReadBitmapInfo(block))) return false;
  BitmapLayout layout;
  if (const auto refusal = LocatePixelRows(block, layout)) {
    ShowRefusal(*refusal);
    return false;
  }
  if (const auto refusal = CheckAnalysisMemory(layout.Width, layout.Height, PhysicalMemoryBytes())) {
    ShowRefusal(*refusal);
    return false;
  }
  MakeRowsBottomUp(block, layout);
  return true;
}

// Every source releases the analysis of the old image, so no array sized for it survives
// into the new one (a reused document, a pasted image of another size).
void CTilvaxDoc::ReplaceBitmap(std::vector<std::uint8_t>&& block) {
  BitmapBlock = std::move(block);
  ReleaseArrays(Seg);
}
