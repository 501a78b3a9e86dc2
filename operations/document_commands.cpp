#include "operations/document_commands.h"

#include <filesystem>

#include "codegen/code_generator.h"
#include "display/render.h"
#include "document/camera_source.h"
#include "document/restore_untransformed.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "model/shell.h"
#include "operations/code_panel_state.h"
#include "operations/history.h"
#include "operations/image_setup.h"
#include "operations/pipeline.h"
#include "operations/session.h"

namespace {

SourceBlock ReadSource(CTilvaxDoc& doc, ImageSourceKind source) {
  switch (source) {
    case ImageSourceKind::Camera: {
      // A late frame is discarded by the grabber; the document keeps its image.
      std::vector<std::uint8_t> block;
      if (!GrabCameraFrame(block)) return {};
      return {std::move(block), std::nullopt};
    }
    case ImageSourceKind::Clipboard: {
      // The whole data object is taken, even where the clipboard reports more than the bitmap
      // proper; the bytes after the last row are never looked at.
      if (!Shell().ReadClipboardBitmap) return {};
      std::vector<std::uint8_t> block = Shell().ReadClipboardBitmap();
      if (block.empty()) return {};
      return {std::move(block), std::nullopt};
    }
    case ImageSourceKind::File:
      break;
  }
  return doc.ReadBitmapFile();
}

void SegmentSmallImage(CTilvaxDoc& doc, const AnalysisOptions& options) {
  if (doc.Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation(doc, options);
  // The code panel follows the new image even when it is not segmented yet.
  RefreshPanelIfOpen(PanelKind::HtmlSvgCode);
}

}  // namespace

bool LoadImage(CTilvaxDoc& doc, ImageSourceKind kind) {
  SourceBlock source = ReadSource(doc, kind);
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

bool LoadImageFile(CTilvaxDoc& doc, const std::string& path, const AnalysisOptions& options) {
  doc.SetSourcePath(path);
  if (!LoadImage(doc, ImageSourceKind::File)) return false;
  // Before the first segmentation: its render writes the statistics report beside the image.
  doc.PathName = path;
  doc.Title = std::filesystem::path(path).filename().string();
  AttachImage(doc.Seg, options);
  return true;
}

bool OpenDocumentFile(CTilvaxDoc& doc, const std::string& path) {
  if (!LoadImageFile(doc, path, CurrentAnalysisOptions())) return false;
  // The code is saved next to the image; its extension follows when the code panel opens.
  TheCodeGenerator().OutputFileName = path;
  // Read again: opening the tool panels may have segmented or changed the settings.
  SegmentSmallImage(doc, CurrentAnalysisOptions());
  // What opening did (the Segment panel segments as it opens) is where the history starts.
  ForgetHistory(doc);
  return true;
}

bool PasteIntoDocument(CTilvaxDoc& doc) {
  const RecordedStep step(&doc.Seg, EditStep::Paste);
  if (!LoadImage(doc, ImageSourceKind::Clipboard)) return false;
  AttachImage(doc.Seg, CurrentAnalysisOptions());
  SegmentSmallImage(doc, CurrentAnalysisOptions());
  return true;
}

bool ReloadDocument(CTilvaxDoc& doc) {
  if (doc.BitmapBlock.empty()) return false;
  const RecordedStep step(&doc.Seg, EditStep::Reload);
  if (RestoreUntransformed(doc)) {
    // The display rows still hold the transformed picture.
    FillDisplayFromImage(doc.Seg);
    AttachImage(doc.Seg, CurrentAnalysisOptions());
  }
  // Without a transform to undo the image stays, but it is measured afresh all the same.
  ResetUnits(doc.Seg);
  ShowNewImageReadouts(doc.Seg);
  Retrace(doc, CurrentAnalysisOptions());
  return true;
}
