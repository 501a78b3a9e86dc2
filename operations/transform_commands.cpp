#include "operations/transform_commands.h"

#include <cmath>

#include "display/render.h"
#include "document/tilvax_doc.h"
#include "model/shell.h"
#include "operations/image_setup.h"
#include "operations/memory_guard.h"
#include "operations/publish.h"
#include "operations/session.h"

namespace {

// After a crop every array sized for the old image goes, as for a pasted image; only the
// untransformed copy stays for Reload. Rotation and perspective keep the size, and keeping the
// arrays spares a rotation drag a fresh allocation of every plane on each mouse movement.
void FinishTransform(Segmenter& s, bool sizeChanged) {
  // The pixels have changed: whatever fails from here leaves the new picture unsegmented.
  const SegmentationRebuild rebuild(s);
  if (sizeChanged) {
    ImageBytes untransformed = std::move(s.UntransformedImage);
    ReleaseArrays(s);
    s.UntransformedImage = std::move(untransformed);
  } else {
    // The old segments' labels would name segments of a picture no longer shown; the
    // capacity stays for the next segmentation.
    s.LabelMap.clear();
  }
  AttachImage(s, CurrentAnalysisOptions());
  FillDisplayFromImage(s);
  Publish(s, PublishSegments);
}

bool ApplyPerspective(Segmenter& s, const Perspective& p, bool inverse) {
  if (const auto fault = PerspectiveFault(p)) {
    ShowMessage(*fault, PerspectiveCaption);
    return false;
  }
  if (IsCropped(s)) {
    ShowMessage(PerspectiveAfterCropText, UnsupportedCaption);
    return false;
  }
  if (!ResamplePerspective(s, p, inverse)) return false;
  FinishTransform(s, false);
  return true;
}

}  // namespace

double DragAngle(int cx, int cy, int dw, int dh) { return std::atan2(double(cx - dw / 2), double(cy - dh / 2)); }

void RotateImage(Segmenter& s, double angle) {
  if (!std::isfinite(angle) || IsCropped(s)) return;
  ResampleRotation(s, angle);
  FinishTransform(s, false);
}

bool CropImage(Segmenter& s, const ImageRect& r) {
  if (!s.OwnerDocument || !CropPackedImage(*s.OwnerDocument, r.X, r.Y, r.Width, r.Height)) return false;
  FinishTransform(s, true);
  return true;
}

bool WarpPerspective(Segmenter& s, const Perspective& p) { return ApplyPerspective(s, p, false); }
bool UnwarpPerspective(Segmenter& s, const Perspective& p) { return ApplyPerspective(s, p, true); }

bool RotateInView(ViewState& v, Segmenter& s, double angle) {
  if (v.Cropped) {
    v.LeftHeld = false;
    Session().ViewLeftButtonHeld = false;
    ShowMessage(RotateAfterCropText, UnsupportedCaption);
    return false;
  }
  RotateImage(s, angle);
  return true;
}

bool CropInView(ViewState& v, Segmenter& s, const ImageRect& r) {
  if (!CropImage(s, r)) return false;
  // The origin follows the zoom centre at the next layout: a centre at the corner puts the
  // shown part at the new image's origin.
  v.ZoomCentreX = v.ZoomCentreY = 0;
  v.SourceRect.X = v.SourceRect.Y = 0;
  v.Cropped = true;
  RepaintViews(s.OwnerDocument);
  return true;
}
