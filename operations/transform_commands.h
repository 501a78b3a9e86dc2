// Rotate, crop and perspective as the user asks for them: the view's Rotate drag and Zoom
// middle click, the Trans panel's Accept, tilvax-cli's transform options.
//
// Every transform ends the same way: the image is attached afresh (the segmentation is
// discarded, units back to pixels, the tool panels opened), the display shows the image's
// own colours and the document's views repaint. The untransformed copy taken by the first
// transform stays until Reload.
#pragma once

#include <optional>
#include <string>

#include "display/view_layout.h"
#include "document/image_transforms.h"
#include "model/segmenter.h"

inline constexpr const char* RotateAfterCropText = "You cant rotate after cropping";
inline constexpr const char* UnsupportedCaption = "Unsupported !";
// The uncropped copy the perspective reads does not fit a cropped image; making the cropped
// image the new base instead would lose what Reload restores.
inline constexpr const char* PerspectiveAfterCropText = "You cant change the perspective after cropping";
inline constexpr const char* PerspectiveCaption = "Trans";

// The angle of a Rotate drag at client position (cx, cy) of a view drawn dw x dh: 0 straight
// below the centre, pi/2 straight to its right.
double DragAngle(int cx, int cy, int dw, int dh);

// The image turned by `angle` radians from its untransformed copy, then finished.
void RotateImage(Segmenter& s, double angle);
// The image cut to `r` (image pixels from the bottom-left), then finished. False, changing
// nothing, when `r` is the whole image or not inside it, or the Segmenter has no document.
bool CropImage(Segmenter& s, const ImageRect& r);
// Warp (a flat image seen in perspective) or Unwarp (a photographed plane made flat) from the
// untransformed copy, then finished. Refused with a message box, changing nothing, when there
// is no horizon, K is not positive, or the image was cropped.
bool WarpPerspective(Segmenter& s, const Perspective& p);
bool UnwarpPerspective(Segmenter& s, const Perspective& p);

// The view's rules. A view that has cropped refuses to rotate: the message box, once, and the
// left button counts as released so the drag ends. A crop marks the view as cropped and shows
// the new image from its origin.
bool RotateInView(ViewState& v, Segmenter& s, double angle);
bool CropInView(ViewState& v, Segmenter& s, const ImageRect& r);
