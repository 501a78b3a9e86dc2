#include "document/restore_untransformed.h"

#include "document/image_size.h"
#include "document/tilvax_doc.h"

bool RestoreUntransformed(CTilvaxDoc& doc) {
  Segmenter& s = doc.Seg;
  const std::size_t bytes = 3 * std::size_t(s.UntransformedWidth) * s.UntransformedHeight;
  if (s.UntransformedImage.empty() || doc.BitmapBlock.empty() || s.UntransformedImage.size() != bytes) return false;
  // The bitmap gets room for the uncropped size before any row of it is written.
  ResizeDocumentImage(doc, s.UntransformedWidth, s.UntransformedHeight);
  s.PackedImage = std::move(s.UntransformedImage);
  ReleaseArrays(s);
  s.UntransformedWidth = s.UntransformedHeight = 0;
  return true;
}
