#include "operations/document_commands.h"

#include "operations/pipeline.h"
#include "document/restore_untransformed.h"
#include "document/tilvax_doc.h"

void ReloadDocument(CTilvaxDoc& doc) {
  // The command acts on the document of the view it was given to.
  CurrentDocument = &doc;
  RestoreUntransformed(doc);
  if (doc.Seg.PixelCount <= ImmediateSegmentationLimit) RunSegmentation();
}
