#include "operations/document_commands.h"

#include <filesystem>

#include "codegen/code_generator.h"
#include "display/render.h"
#include "document/camera_source.h"
#include "document/restore_untransformed.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/code_panel_state.h"

namespace {

constexpr int SourceFile = 0;
constexpr int SourceCamera = 1;
constexpr int SourceClipboard = 2;

SourceBlock ReadSource(CTilvaxDoc& doc) {
  switch (AppSettings().ImageSource) {
    case SourceCamera: {
      // A late frame is discarded by the grabber; the document keeps its image.
      std::vector<std::uint8_t> block;
      if (!GrabCameraFrame(block)) return {};
      return {std::move(block), std::nullopt};
    }
    case SourceClipboard: {
      // The whole data object is taken, even where the clipboard reports more than the bitmap
      // proper; the bytes after the last row are never looked at.
      if (!Shell().ReadClipboardBitmap) return {};
      std::vector<std::uint8_t> block = Shell().ReadClipboardBitmap();
      if (block.empty()) return {};
      return {std::move(block), std::nullopt};
    }
    default:
      return doc.ReadBitmapFile();
  }
}

void SegmentSmallImage(CTilvaxDoc& doc) {
  if (doc.Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation();
  // The code panel follows the new image even when it is not segmented yet.
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

}  // namespace

bool LoadImage(CTilvaxDoc& doc) {
  SourceBlock source = ReadSource(doc);
  if (!source.Block) {
    if (source.Refusal) ShowMessage(source.Refusal->Text, source.Refusal->Caption);
    return false;
  }
  if (const auto refusal = doc.TakeBitmapBlock(std::move(*source.Block))) {
    ShowMessage(refusal->Text, refusal->Caption);
    return false;
  }
  return true;
}

bool OpenDocumentFile(CTilvaxDoc& doc, const std::string& path) {
  // The panels act on the document whose image is coming in, from its first segmentation on.
  CurrentDocument = &doc;
  doc.SetSourcePath(path);
  if (!LoadImage(doc)) return false;
  // Before the first segmentation: its render writes the statistics report beside the image.
  doc.PathName = path;
  doc.Title = std::filesystem::path(path).filename().string();
  AttachImage(doc.Seg);
  // The code is saved next to the image; its extension follows when the code panel opens.
  TheCodeGenerator().OutputFileName = path;
  SegmentSmallImage(doc);
  return true;
}

bool PasteIntoDocument(CTilvaxDoc& doc) {
  CurrentDocument = &doc;
  AppSettings().ImageSource = SourceClipboard;
  const bool loaded = LoadImage(doc);
  AppSettings().ImageSource = SourceFile;
  if (!loaded) return false;
  AttachImage(doc.Seg);
  SegmentSmallImage(doc);
  return true;
}

bool ReloadDocument(CTilvaxDoc& doc) {
  if (doc.BitmapBlock.empty()) return false;
  // The command acts on the document of the view it was given to.
  CurrentDocument = &doc;
  if (RestoreUntransformed(doc)) {
    // The display rows still hold the transformed picture.
    FillDisplayFromImage(doc.Seg);
    AttachImage(doc.Seg);
  }
  // Without a transform to undo the image stays, but it is measured afresh all the same.
  ResetUnits(doc.Seg);
  if (doc.Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation();
  return true;
}
