#include "display/render.h"

#include <algorithm>
#include <cstring>

#include "base/release_storage.h"
#include "base/row_bands.h"
#include "display/label_palette.h"
#include "display/pixel_writer.h"
#include "segment/contour_walk.h"
#include "segment/trace.h"

namespace {

// The styles one render uses, after the drag substitutions.
struct PassStyles {
  InsideStyle SelectedInside;
  ContourStyle SelectedContour;
  InsideStyle RejectedInside;
  ContourStyle RejectedContour;
  bool AllSelected;
  bool Preview;
};

PassStyles StylesForThisPass(const RenderOptions& o) {
  PassStyles styles{o.SelectedInside, o.SelectedContour, o.RejectedInside, o.RejectedContour, o.AllSelected, o.Preview};
  // A drag re-renders on every mouse step: skip the flat fill and the white outlines,
  // which hide the image the user is aiming at. Only these two codes are substituted.
  if (o.Dragging) {
    if (styles.SelectedInside == InsideStyle::Stratify) styles.SelectedInside = InsideStyle::Original;
    if (styles.SelectedContour == ContourStyle::White) styles.SelectedContour = ContourStyle::NoContour;
  }
  return styles;
}

// The contour colour table; false for the styles that paint nothing (NoContour, None and any
// other code).
bool ContourColour(ContourStyle style, DisplayColour& colour) {
  switch (style) {
    case ContourStyle::White: colour = {255, 255, 255}; return true;
    case ContourStyle::Black: colour = {0, 0, 0}; return true;
    case ContourStyle::Red: colour = {0, 0, 255}; return true;
    case ContourStyle::Blue: colour = {255, 0, 0}; return true;
    case ContourStyle::Green: colour = {0, 255, 0}; return true;
    default: return false;
  }
}

// An analysis for outputs gives the boundary list back (start table and all) before it makes
// the feature records, which would otherwise sit beside it; its pixels are then made again
// from the outer contours, which give the same list.
bool BoundaryListReleased(const Segmenter& s) { return s.BoundaryPixelStart.empty(); }

bool CountsAsSelected(const Segmenter& s, std::uint32_t i, const PassStyles& styles) {
  return styles.AllSelected || (i < s.Selected.size() && s.Selected[i] != 0);
}

// The outline segment i is drawn with in this pass.
ContourStyle OutlineOf(const Segmenter& s, std::uint32_t i, const PassStyles& styles) {
  return CountsAsSelected(s, i, styles) ? styles.SelectedContour : styles.RejectedContour;
}

// A mean colour channel truncated toward zero; NaN or out-of-range means cannot occur for a
// real segment but must not turn into undefined conversions either.
std::uint8_t MeanByte(float mean) {
  if (!(mean >= 0.0f)) return 0;
  if (mean >= 255.0f) return 255;
  return std::uint8_t(mean);
}

// How the pixels of one segment are filled.
enum class Fill { Keep, Original, Flat, Reddish, GreyScale };

struct InsidePlan {
  Fill Kind = Fill::Keep;
  DisplayColour Colour{};  // for Flat
};

// `style` is the selected style of a selected segment, else the rejected style: Reddish and
// GreyScale share a code, as do Label and Grey.
InsidePlan PlanInside(const Segmenter& s, std::uint32_t i, InsideStyle style, bool selected) {
  InsidePlan plan;
  if (style == InsideStyle::Original) {
    plan.Kind = Fill::Original;
  } else if (style == InsideStyle::Stratify) {
    if (i >= s.Features.size()) return plan;  // no means to paint with
    const SegmentFeatures& f = s.Features[i];
    plan.Kind = Fill::Flat;
    plan.Colour = {MeanByte(f[FeatureBlueMean]), MeanByte(f[FeatureGreenMean]), MeanByte(f[FeatureRedMean])};
  } else if (style == InsideStyle::Reddish) {
    plan.Kind = selected ? Fill::Reddish : Fill::GreyScale;
  } else if (style == InsideStyle::Label) {
    plan.Kind = Fill::Flat;
    if (selected) {
      const LabelPalette& palette = TheLabelPalette();
      const std::uint8_t k = LabelPaletteEntry(s, i);
      plan.Colour = {palette.Blue[k], palette.Green[k], palette.Red[k]};
    } else {
      plan.Colour = {128, 128, 128};
    }
  }
  return plan;
}

void PaintInside(Segmenter& s, std::uint32_t i, const InsidePlan& plan) {
  if (plan.Kind == Fill::Keep) return;
  const PixelRange pixels = SegmentPixelRange(s, i);
  const PixelSink sink(s);
  const std::uint32_t* list = s.SegmentPixels.data();
  const std::uint8_t* image = s.PackedImage.data();
  for (std::size_t j = pixels.Begin; j < pixels.End; ++j) {
    const std::uint32_t p = list[j];
    if (p >= sink.PixelCount) continue;
    const std::uint8_t* bgr = image + 3 * std::size_t(p);
    switch (plan.Kind) {
      case Fill::Original: sink.Write(p, {bgr[0], bgr[1], bgr[2]}); break;
      case Fill::Flat: sink.Write(p, plan.Colour); break;
      case Fill::Reddish: sink.Write(p, {0, 0, std::uint8_t((bgr[0] + bgr[1] + bgr[2]) / 3)}); break;
      case Fill::GreyScale: {
        const auto g = std::uint8_t((bgr[0] + bgr[1] + bgr[2]) / 3);
        sink.Write(p, {g, g, g});
        break;
      }
      case Fill::Keep: break;
    }
  }
}

// Every segment drawn in its own colours.
bool InsidesInOwnColours(const PassStyles& styles) {
  return styles.SelectedInside == InsideStyle::Original && (styles.AllSelected || styles.RejectedInside == InsideStyle::Original);
}

// Every segment drawn in its own colours, and the segments tile the image: then the inside
// pass writes each pixel's own bytes exactly once, which is the same as copying the image
// row by row. That is the start display and what every trackbar preview draws, and the
// copy is several times faster than visiting the pixels segment by segment.
bool InsidesAreTheImage(const Segmenter& s, const PassStyles& styles) {
  // A preview draws a fresh trace, whose segments tile the image.
  const bool tiled = styles.Preview || (s.SegmentPixelStart.size() == std::size_t(s.SegmentCount) + 1 &&
                                        s.SegmentPixelStart.back() == s.PixelCount &&
                                        s.SegmentPixels.size() == s.PixelCount);
  return InsidesInOwnColours(styles) && tiled;
}

// The image's rows [first, end) into the display.
void CopyImageRowRange(Segmenter& s, std::uint32_t first, std::uint32_t end) {
  const std::size_t rowBytes = 3 * std::size_t(s.Width);
  for (std::uint32_t y = first; y < end; ++y)
    std::memcpy(s.DisplayBuffer + PixelOffset(s, s.Width * y), s.PackedImage.data() + rowBytes * y, rowBytes);
}

void CopyImageRows(Segmenter& s, int threads = 1) {
  ForEachRowBand(s.Height, threads, MinBandRows(s.Width),
                 [&](std::uint32_t first, std::uint32_t end) { CopyImageRowRange(s, first, end); });
}

void PaintInsides(Segmenter& s, const PassStyles& styles, int threads) {
  if (s.SegmentCount > 0 && InsidesAreTheImage(s, styles)) {
    CopyImageRows(s, threads);
    return;
  }
  ExpectLabels(s);
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i) {
    const bool selected = CountsAsSelected(s, i, styles);
    PaintInside(s, i, PlanInside(s, i, selected ? styles.SelectedInside : styles.RejectedInside, selected));
  }
}

// After all insides, so the outline always shows over the fill.
void PaintContours(Segmenter& s, const PassStyles& styles) {
  for (std::uint32_t i = 0; i < s.SegmentCount; ++i)
    PaintContour(s, i, OutlineOf(s, i, styles));
}

// The listed pixels list[begin, stop) of rows [lo, hi) in one colour, each appended to
// `painted` when it is given. A band that covers every row skips the row test.
template <bool AllRows>
void PaintListed(const PixelSink& sink, const std::uint32_t* list, std::size_t begin, std::size_t stop, std::uint32_t lo,
                 std::uint32_t hi, DisplayColour colour, std::vector<std::uint32_t>* painted) {
  for (std::size_t j = begin; j < stop; ++j) {
    const std::uint32_t p = list[j];
    if (!AllRows && (p < lo || p >= hi)) continue;
    sink.Write(p, colour);
    if (painted) painted->push_back(p);
  }
}

// The contours' pixels of rows [first, end) only, in the order PaintContours writes them;
// each pixel written is appended to `painted` when it is given.
void PaintContoursInRows(Segmenter& s, const PassStyles& styles, std::uint32_t first, std::uint32_t end,
                         std::vector<std::uint32_t>* painted = nullptr) {
  const std::uint32_t lo = first * s.Width, hi = end * s.Width;
  const bool allRows = first == 0 && end >= s.Height;
  const PixelSink sink(s);
  const std::uint32_t* list = s.BoundaryPixels.data();
  const std::size_t listSize = s.BoundaryPixels.size();
  for (std::uint32_t i = 0; i < s.SegmentCount && std::size_t(i) + 1 < s.BoundaryPixelStart.size(); ++i) {
    DisplayColour colour;
    if (!ContourColour(OutlineOf(s, i, styles), colour))
      continue;
    const std::size_t stop = std::min<std::size_t>(s.BoundaryPixelStart[i + 1], listSize);
    if (allRows)
      PaintListed<true>(sink, list, s.BoundaryPixelStart[i], stop, lo, hi, colour, painted);
    else
      PaintListed<false>(sink, list, s.BoundaryPixelStart[i], stop, lo, hi, colour, painted);
  }
}

// Copy and outlines band by band: each pixel is written by the band of its row only, in the
// order one thread would write it, so the bytes are those of PaintInsides + PaintContours.
void PaintImageAndContoursInBands(Segmenter& s, const PassStyles& styles, int threads) {
  ForEachRowBand(s.Height, threads, MinBandRows(s.Width), [&](std::uint32_t first, std::uint32_t end) {
    CopyImageRowRange(s, first, end);
    PaintContoursInRows(s, styles, first, end);
  });
}

// Whether the display is what the last drag preview left, drawn for this segmentation or for
// the one this trace replaced: nothing else has drawn since, and the image is the same.
bool DisplayIsLastPreview(const Segmenter& s) {
  const Segmenter::DrawnPreview& p = s.Preview;
  return p.Serial != 0 && p.Buffer == s.DisplayBuffer &&
         (p.Serial == s.SegmentationSerial || p.Serial == s.PreviousSegmentationSerial);
}

// The image's own bytes back at the listed pixels of rows [first, end).
void RestorePixels(Segmenter& s, const std::vector<std::uint32_t>& pixels, std::uint32_t first, std::uint32_t end) {
  const std::uint32_t lo = first * s.Width, hi = end * s.Width;
  const PixelSink sink(s);
  const std::uint8_t* image = s.PackedImage.data();
  for (const std::uint32_t p : pixels)
    if (p >= lo && p < hi) {
      const std::uint8_t* bgr = image + 3 * std::size_t{p};
      sink.Write(p, {bgr[0], bgr[1], bgr[2]});
    }
}

// What the last preview painted over rows [first, end) put back: the contour pixels of
// `listed` (every band's lists when it is null), the highlight, and the boxes round the
// markers' discs.
void RestorePreviewPixels(Segmenter& s, const std::vector<std::uint32_t>* listed, std::uint32_t first, std::uint32_t end) {
  const Segmenter::DrawnPreview& preview = s.Preview;
  if (listed) {
    RestorePixels(s, *listed, first, end);
  } else {
    for (const std::vector<std::uint32_t>& pixels : preview.BandPixels) RestorePixels(s, pixels, first, end);
  }
  RestorePixels(s, preview.Highlight, first, end);
  const std::uint8_t* image = s.PackedImage.data();
  const std::int64_t r = CornerMarkerRadius, w = s.Width;
  for (const std::array<std::uint32_t, 2>& c : preview.MarkerCentres) {
    const std::int64_t x0 = std::max<std::int64_t>(0, c[0] - r), x1 = std::min<std::int64_t>(c[0] + r, w - 1);
    const std::int64_t y0 = std::max<std::int64_t>(first, c[1] - r), y1 = std::min<std::int64_t>(c[1] + r, std::int64_t{end} - 1);
    for (std::int64_t y = y0; y <= y1 && x0 <= x1; ++y) {
      const auto p = std::uint32_t(y * w + x0);
      std::memcpy(s.DisplayBuffer + PixelOffset(s, p), image + 3 * std::size_t{p}, 3 * std::size_t(x1 - x0 + 1));
    }
  }
}

// A preview over the image, band by band: the image rows copied, or, on a display that holds
// the last preview, only what that preview painted put back; then the outlines. Every pixel
// ends as PaintInsides + PaintContours leave it. Each band lists the contour pixels it paints
// for the next preview, in the list its band had last time.
void PaintPreviewInBands(Segmenter& s, const PassStyles& styles, int threads, bool restore) {
  const std::uint32_t minRows = MinBandRows(s.Width);
  const std::uint32_t bands = RowBandCount(s.Height, threads, minRows);
  std::vector<std::uint32_t> edges(bands + 1);
  for (std::uint32_t b = 0; b <= bands; ++b) edges[b] = std::uint32_t(std::uint64_t{s.Height} * b / bands);
  Segmenter::DrawnPreview& preview = s.Preview;
  const bool sameBands = preview.BandRows == edges && preview.BandPixels.size() == bands;
  // Bands other than last time's each need every list: put everything back first.
  if (restore && !sameBands)
    ForEachRowBand(s.Height, threads, minRows,
                   [&](std::uint32_t first, std::uint32_t end) { RestorePreviewPixels(s, nullptr, first, end); });
  preview.BandPixels.resize(bands);
  ForEachRowBand(s.Height, threads, minRows, [&](std::uint32_t first, std::uint32_t end) {
    const auto band = std::uint32_t(std::upper_bound(edges.begin(), edges.end(), first) - edges.begin() - 1);
    std::vector<std::uint32_t>& painted = preview.BandPixels[band];
    if (restore && sameBands) {
      RestorePreviewPixels(s, &painted, first, end);
    } else if (!restore) {
      CopyImageRowRange(s, first, end);
    }
    painted.clear();
    PaintContoursInRows(s, styles, first, end, &painted);
  });
  preview.BandRows = std::move(edges);
}

// The rest of what this preview painted over the image, for the next one to put back.
void RememberPreview(Segmenter& s, std::vector<std::array<std::uint32_t, 2>>&& centres) {
  Segmenter::DrawnPreview& p = s.Preview;
  const PixelRange highlight = [&] {
    if (s.CurrentSegment >= s.SegmentCount || std::size_t(s.CurrentSegment) + 1 >= s.BoundaryPixelStart.size())
      return PixelRange{};
    const std::size_t end = std::min<std::size_t>(s.BoundaryPixelStart[s.CurrentSegment + 1], s.BoundaryPixels.size());
    return PixelRange{std::min<std::size_t>(s.BoundaryPixelStart[s.CurrentSegment], end), end};
  }();
  p.Highlight.assign(s.BoundaryPixels.begin() + std::ptrdiff_t(highlight.Begin),
                     s.BoundaryPixels.begin() + std::ptrdiff_t(highlight.End));
  p.MarkerCentres = std::move(centres);
  p.Buffer = s.DisplayBuffer;
  p.Serial = s.SegmentationSerial;
}

void ForgetPreviewStorage(Segmenter& s) {
  ForgetDrawnPreview(s);
  ReleaseStorage(s.Preview.BandRows);
  ReleaseStorage(s.Preview.BandPixels);
  ReleaseStorage(s.Preview.Highlight);
  ReleaseStorage(s.Preview.MarkerCentres);
}

// PaintContour without the boundary list: the same pixels, and for a dashed outline the same
// positions in the whole list, counted over the segments before.
void PaintContourFromOuterContour(Segmenter& s, std::uint32_t segment, DisplayColour colour, bool dashed) {
  std::size_t position = 0;
  if (dashed)
    for (std::uint32_t i = 0; i < segment; ++i) ForEachSegmentBoundaryPixel(s, i, [&](std::uint32_t) { ++position; });
  const PixelSink sink(s);
  ForEachSegmentBoundaryPixel(s, segment, [&](std::uint32_t p) {
    if (!dashed || position % 2 == 1) sink.Write(p, colour);
    ++position;
  });
}

// PaintContours without the boundary list. The pixels of a segment's outline are its own, so
// bands of segments paint apart.
void PaintContoursFromOuterContours(Segmenter& s, const PassStyles& styles, int threads) {
  ForgetDrawnPreview(s);
  ForEachRowBand(s.SegmentCount, threads, MinSegmentsPerBand, [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t i = first; i < end; ++i) {
      DisplayColour colour;
      if (ContourColour(OutlineOf(s, i, styles), colour))
        PaintContourFromOuterContour(s, i, colour, false);
    }
  });
}

void PaintHighlight(Segmenter& s, ContourStyle style) { PaintContour(s, s.CurrentSegment, style, true); }

// Whether the current segment's Area is above `limit`, read from its pixel list: during a
// trackbar preview the segments are traced afresh but the feature records still describe the
// previous ones. A preview asks the tracing, whose contours usually decide it without the labels.
bool CurrentSegmentAreaAbove(Segmenter& s, std::uint32_t limit, bool preview) {
  if (preview) return SegmentAreaAbove(s, s.CurrentSegment, limit);
  const PixelRange pixels = SegmentPixelRange(s, s.CurrentSegment);
  return pixels.End - pixels.Begin > limit;
}

}  // namespace

bool PreviewReadsLabels(const RenderOptions& options) { return !InsidesInOwnColours(StylesForThisPass(options)); }

void RenderDisplay(Segmenter& s, const RenderOptions& options) {
  if (!CanPaintPixels(s)) return;
  const PassStyles styles = StylesForThisPass(options);
  const bool insidesAreTheImage = s.SegmentCount > 0 && InsidesAreTheImage(s, styles);
  // Only a preview over the image is remembered: one that fills insides paints every pixel.
  const bool remembered = options.Preview && insidesAreTheImage;
  if (remembered) {
    PaintPreviewInBands(s, styles, options.Threads, DisplayIsLastPreview(s));
  } else if (options.Threads > 1 && insidesAreTheImage && !BoundaryListReleased(s)) {
    PaintImageAndContoursInBands(s, styles, options.Threads);
  } else {
    PaintInsides(s, styles, options.Threads);
    if (BoundaryListReleased(s))
      PaintContoursFromOuterContours(s, styles, options.Threads);
    else
      PaintContours(s, styles);
  }
  PaintHighlight(s, options.Highlight);
  std::vector<std::array<std::uint32_t, 2>> centres;
  // Small segments would be buried under their own markers.
  if (s.CurrentSegment < s.SegmentCount && CurrentSegmentAreaAbove(s, 20, options.Preview))
    MarkCorners(s, s.CurrentSegment, remembered ? &centres : nullptr);
  if (remembered)
    RememberPreview(s, std::move(centres));
  else
    ForgetPreviewStorage(s);
}

void PaintContour(Segmenter& s, std::uint32_t segment, ContourStyle style, bool dashed) {
  ForgetDrawnPreview(s);
  DisplayColour colour;
  if (!ContourColour(style, colour) || segment >= s.SegmentCount || !s.DisplayBuffer) return;
  if (BoundaryListReleased(s)) {
    PaintContourFromOuterContour(s, segment, colour, dashed);
    return;
  }
  if (std::size_t(segment) + 1 >= s.BoundaryPixelStart.size()) return;
  const std::size_t end = std::min<std::size_t>(s.BoundaryPixelStart[segment + 1], s.BoundaryPixels.size());
  std::size_t j = s.BoundaryPixelStart[segment];
  // Odd positions count in the whole concatenated list, not from the segment's first entry:
  // a run that starts at an odd position is dashed from its first pixel.
  const std::size_t step = dashed ? 2 : 1;
  if (dashed && j % 2 == 0) ++j;
  const PixelSink sink(s);
  const std::uint32_t* list = s.BoundaryPixels.data();
  for (; j < end; j += step) sink.Write(list[j], colour);
}

void FillDisplayFromImage(Segmenter& s) {
  ForgetPreviewStorage(s);
  if (CanPaintPixels(s)) CopyImageRows(s);
}
