// The feature passes that work a row run at a time give the features of the plain passes
// that test and sum every pixel on its own: the shape counts of a run (a stretch at a time,
// and four pixels at a time) and of a row's runs sharing its stretches against the per-pixel
// tests written out here, the third-moment sums bit for bit (also where they pass 2^53), and
// all 34 features on random class maps and on the photographs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/features.h"
#include "analysis/piece_runs.h"
#include "analysis/pixel_runs.h"
#include "analysis/pixel_sums.h"
#include "analysis/segment_work.h"
#include "analysis/shape_counts.h"
#include "analysis/third_moments.h"
#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/document_commands.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "segment/methods.h"
#include "segment/trace.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// The four shape tests of every pixel of a run, as the fitting has always made them.
ShapeCounts PlainRunCounts(const ShapeLimits& L, std::uint32_t row, std::uint32_t x0, std::uint32_t n) {
  ShapeCounts c;
  const double y = float(row) - L.RowMean;
  for (std::uint32_t column = x0; column < x0 + n; ++column) {
    const double x = float(column) - L.ColumnMean;
    if (x * x + y * y < L.Radius2) ++c.Circle;
    if (L.EllipseLimit > x * x * L.RowVariance - 2 * x * y * L.Covariance + y * y * L.ColumnVariance) ++c.Ellipse;
    const auto u = static_cast<float>(double(L.Cosine) * x + double(L.Sine) * y);
    const auto v = static_cast<float>(double(L.Cosine) * y - double(L.Sine) * x);
    const double u2 = double(u) * u, v2 = double(v) * v;
    if (u2 < L.HalfSide2 && v2 < L.HalfSide2) ++c.Square;
    if (u2 < L.HalfLength2 && v2 < L.HalfWidth2) ++c.Rectangle;
  }
  return c;
}

// Shapes fitted to a random covariance, with whole-number means and limits now and then so
// that pixels fall exactly on a boundary, and the degenerate limits of a zero or negative
// determinant (NaN, infinity) or of an axis-aligned fit.
ShapeLimits RandomLimits(std::mt19937& random, float span) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto chance = [&](float p) { return unit(random) < p; };
  ShapeLimits L;
  L.ColumnMean = unit(random) * span, L.RowMean = unit(random) * span;
  if (chance(0.3f)) L.ColumnMean = std::round(L.ColumnMean), L.RowMean = std::round(L.RowMean);
  if (chance(0.1f)) L.ColumnMean += 0.5f;
  const double longSide = 0.3 + double(unit(random)) * 600, shortSide = 0.3 + double(unit(random)) * longSide;
  const double angle = double(unit(random)) * 3.14159265;
  const double c = std::cos(angle), s = std::sin(angle);
  L.ColumnVariance = float(longSide * longSide * c * c + shortSide * shortSide * s * s);
  L.RowVariance = float(longSide * longSide * s * s + shortSide * shortSide * c * c);
  L.Covariance = float((longSide * longSide - shortSide * shortSide) * c * s);
  if (chance(0.15f)) L.Covariance = 0, L.ColumnVariance = float(longSide * longSide), L.RowVariance = float(shortSide * shortSide);
  const double det = L.ColumnVariance * L.RowVariance - L.Covariance * L.Covariance;
  const double area = 4 * 3.14159265 * longSide * shortSide * (0.5 + double(unit(random)));
  L.Radius2 = chance(0.2f) ? std::round(area / 3.14159265) : area / 3.14159265;
  L.EllipseLimit = det * std::sqrt(area * area / 9.8696044 / det) * (0.8 + 0.4 * double(unit(random)));
  L.Cosine = float(chance(0.5f) ? c : -c);
  if (chance(0.1f)) L.Cosine = chance(0.5f) ? 0.0f : 1.0f;
  L.Sine = float(std::sqrt(1.0 - double(L.Cosine) * L.Cosine));
  const double k = std::sqrt(area * area / 16 / det);
  L.HalfLength2 = float(longSide * longSide * k), L.HalfWidth2 = float(shortSide * shortSide * k);
  if (chance(0.2f)) L.HalfLength2 = std::round(L.HalfLength2), L.HalfWidth2 = std::round(L.HalfWidth2);
  L.HalfSide2 = float(std::sqrt(double(L.HalfLength2) * L.HalfWidth2));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  switch (std::uniform_int_distribution<int>(0, 19)(random)) {
    case 0:  // zero determinant: infinite scale factors
      L.EllipseLimit = std::numeric_limits<double>::quiet_NaN(), L.HalfLength2 = inf, L.HalfWidth2 = nan, L.HalfSide2 = nan;
      break;
    case 1:  // negative determinant: NaN everywhere but the circle
      L.EllipseLimit = std::numeric_limits<double>::quiet_NaN(), L.HalfLength2 = L.HalfWidth2 = L.HalfSide2 = nan;
      L.Cosine = nan, L.Sine = nan;
      break;
    case 2:  // one row thick: no row variance left to bound the ellipse's errors
      L.RowVariance = 0, L.Covariance = 1e-3f;
      break;
    case 3:  // thin and long, its ellipse errors near the bound
      L.RowVariance = 1e-4f, L.ColumnVariance = 4e7f, L.Covariance = 1.5f;
      break;
    default:
      break;
  }
  return L;
}

TEST(FeatureRuns, ShapeCountsOfARunEqualThePerPixelTests) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 6000; ++trial) {
    const float span = trial % 5 == 0 ? 60000.0f : 3000.0f;
    const ShapeLimits L = RandomLimits(random, span);
    for (int r = 0; r < 4; ++r) {
      // Rows and runs through the shape, along its edge and well away from it.
      const double reach = 2.5 * std::sqrt(std::max(L.ColumnVariance, L.RowVariance)) + 4;
      std::uniform_real_distribution<double> offset(-reach, reach);
      const double rowAt = double(L.RowMean) + offset(random), columnAt = double(L.ColumnMean) + offset(random);
      const auto row = std::uint32_t(std::max(0.0, rowAt));
      const auto x0 = std::uint32_t(std::max(0.0, columnAt - offset(random) * 2));
      const std::uint32_t length = 1 + std::uniform_int_distribution<std::uint32_t>(0, r == 0 ? 40 : 1500)(random);
      ShapeCounts runs, tested;
      CountShapesInRun(L, row, x0, length, runs);
      CountShapesOnRow(L, row, x0, length, tested);
      const ShapeCounts plain = PlainRunCounts(L, row, x0, length);
      ASSERT_EQ(tested, plain) << "trial " << trial << " row " << row << " from " << x0 << " length " << length;
      ASSERT_EQ(runs, plain) << "trial " << trial << " row " << row << " from " << x0 << " length " << length
                             << ": circle " << runs.Circle << "/" << plain.Circle << " ellipse " << runs.Ellipse << "/"
                             << plain.Ellipse << " square " << runs.Square << "/" << plain.Square << " rectangle "
                             << runs.Rectangle << "/" << plain.Rectangle;
      // The same columns cut into runs with gaps between them, the row's stretches shared out:
      // each run counts what the plain tests find in it.
      std::vector<PixelRun> pieces;
      ShapeCounts plainPieces;
      for (std::uint32_t x = x0, end = x0 + length; x < end;) {
        const std::uint32_t n = std::min(end - x, 1 + std::uniform_int_distribution<std::uint32_t>(0, 60)(random));
        pieces.push_back({row, x, n, 0});
        const ShapeCounts piece = PlainRunCounts(L, row, x, n);
        plainPieces.Circle += piece.Circle, plainPieces.Ellipse += piece.Ellipse;
        plainPieces.Square += piece.Square, plainPieces.Rectangle += piece.Rectangle;
        x += n + std::uniform_int_distribution<std::uint32_t>(1, 30)(random);
      }
      ASSERT_EQ(CountShapesByRuns(pieces, L), plainPieces)
          << "trial " << trial << " row " << row << " from " << x0 << " in " << pieces.size() << " runs";
    }
  }
}

// Random blobs (discs and boxes, later ones over earlier ones, so some lie inside others as
// holes) over a background, with a sprinkle of single-pixel noise for ragged outlines.
std::vector<std::uint32_t> BlobClasses(std::uint32_t w, std::uint32_t h, std::uint32_t classCount, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> classes(std::size_t{w} * h, 0);
  const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
  for (int blob = 0; blob < 40; ++blob) {
    const std::int64_t cx = pick(w), cy = pick(h), rx = 1 + pick(w / 3 + 1), ry = 1 + pick(h / 3 + 1);
    const std::uint32_t c = pick(classCount);
    const bool disc = pick(2) == 0;
    for (std::int64_t y = std::max<std::int64_t>(0, cy - ry); y < std::min<std::int64_t>(h, cy + ry); ++y)
      for (std::int64_t x = std::max<std::int64_t>(0, cx - rx); x < std::min<std::int64_t>(w, cx + rx); ++x)
        if (!disc || (x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry)
          classes[std::size_t(x + w * y)] = c;
  }
  for (std::size_t p = 0; p < classes.size(); p += 1 + pick(40)) classes[p] = pick(classCount);
  return classes;
}

void RandomColours(Segmenter& s, unsigned seed) {
  std::mt19937 random(seed);
  s.PackedImage.resize(3 * std::size_t{s.PixelCount});
  std::uint8_t* image = s.PackedImage.MutableData();
  for (std::size_t k = 0; k < s.PackedImage.size(); ++k) image[k] = std::uint8_t(random());
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The third-moment sums as the features have always made them: every pixel in pixel order,
// its offsets from the centroid truncated toward zero, the cubes added in double.
ThirdMomentSums PlainThirdMoments(const Segmenter& s, std::uint32_t seg, float columnMean, float rowMean) {
  ThirdMomentSums m;
  for (std::uint32_t i = s.SegmentPixelStart[seg]; i < s.SegmentPixelStart[seg + 1]; ++i) {
    const std::uint32_t p = s.SegmentPixels[i];
    const double dx = std::trunc(double(p % s.Width) - double(columnMean));
    const double dy = std::trunc(double(p / s.Width) - double(rowMean));
    m.Yyy += dx * dx * dx, m.Xyy += dx * dx * dy, m.Xxy += dx * dy * dy, m.Xxx += dy * dy * dy;
  }
  return m;
}

bool SameSums(const ThirdMomentSums& a, const ThirdMomentSums& b) {
  return SameBits(a.Xxx, b.Xxx) && SameBits(a.Xxy, b.Xxy) && SameBits(a.Xyy, b.Xyy) && SameBits(a.Yyy, b.Yyy);
}

// Both ways of every pass on a traced segmentation, and all 34 features of the two analyses.
void ExpectRunPassesMatchPixelPasses(const Segmenter& traced, const char* what) {
  for (std::uint32_t seg = 0; seg < traced.SegmentCount; ++seg) {
    ASSERT_EQ(SumPixelRuns(traced, seg), SumPixelByPixel(traced, seg)) << what << " segment " << seg;
    const PixelSums t = SumPixelByPixel(traced, seg);
    const double n = traced.SegmentPixelStart[seg + 1] - traced.SegmentPixelStart[seg];
    const auto columnMean = float(double(t.X) / n), rowMean = float(double(t.Y) / n);
    const ThirdMomentSums runs = SumThirdMomentsByRuns(traced, seg, columnMean, rowMean);
    const ThirdMomentSums pixels = SumThirdMomentsByPixel(traced, seg, columnMean, rowMean);
    const ThirdMomentSums plain = PlainThirdMoments(traced, seg, columnMean, rowMean);
    ASSERT_TRUE(SameSums(pixels, plain)) << what << " segment " << seg << ": " << pixels.Yyy << " against " << plain.Yyy;
    ASSERT_TRUE(SameSums(runs, plain)) << what << " segment " << seg << ": " << runs.Yyy << " against " << plain.Yyy;
  }
  Segmenter fast = traced, plain = traced, fused = traced;
  ComputeFeatures(fast, CurrentAnalysisOptions());
  ComputeShapeFactors(fast);
  ComputeFeatures(plain, CurrentAnalysisOptions(), PixelPasses::PixelByPixel);
  ComputeShapeFactors(plain, PixelPasses::PixelByPixel);
  ComputeFeaturesAndShapes(fused, CurrentAnalysisOptions());
  for (const Segmenter* measured : {&fast, &fused}) {
    const char* way = measured == &fast ? "two passes" : "one pass";
    ASSERT_EQ(measured->Features.size(), plain.Features.size()) << way;
    for (std::size_t seg = 0; seg < plain.Features.size(); ++seg)
      for (int k = 0; k < FeatureCount; ++k) {
        const float x = measured->Features[seg][k], y = plain.Features[seg][k];
        ASSERT_TRUE(std::memcmp(&x, &y, sizeof x) == 0)
            << what << " " << way << " segment " << seg << " feature " << k << ": " << x << " against " << y;
      }
  }
}

TEST(FeatureRuns, RunLengthIsTheCountOfPixelsThatContinueTheFirst) {
  // Runs ending at every place a scan of 16 and of 4 pixels a step can end, a run cut off by
  // the limit, and a gap of one pixel or of many.
  const std::uint32_t lengths[] = {1, 2, 3, 4, 5, 15, 16, 17, 19, 20, 31, 32, 33, 47, 64, 1000};
  for (const std::uint32_t length : lengths)
    for (const std::uint32_t gap : {1u, 2u, 500u}) {
      std::vector<std::uint32_t> pixels;
      for (std::uint32_t k = 0; k < length; ++k) pixels.push_back(7 + k);
      for (std::uint32_t k = 0; k < 40; ++k) pixels.push_back(7 + length + gap + k);
      // The whole list, up to the run's end, and inside the run.
      for (const std::uint32_t limit : {std::uint32_t(pixels.size()), length, std::max(1u, length - 3)}) {
        std::uint32_t plain = 1;
        while (plain < limit && pixels[plain] == pixels[0] + plain) ++plain;
        ASSERT_EQ(RunLength(pixels.data(), limit), plain) << "run " << length << " gap " << gap << " limit " << limit;
      }
    }
}

TEST(FeatureRuns, RunPassesEqualPixelPassesOnRandomClassMaps) {
  // Odd widths, a single column and a single row, few classes for large ragged segments, and
  // rows longer than 4096 pixels (the colour sums share out their byte positions on the way).
  const struct {
    std::uint32_t W, H, Classes;
  } maps[] = {{1, 50, 2}, {97, 1, 2}, {61, 47, 2}, {200, 130, 3}, {333, 81, 4}, {128, 128, 2}, {4500, 3, 2}};
  unsigned seed = 11;
  for (const auto& m : maps) {
    Segmenter s = ClassImage(m.W, m.H, BlobClasses(m.W, m.H, m.Classes, seed));
    RandomColours(s, seed++);
    TraceSegmentation(s, CurrentAnalysisOptions());
    ExpectRunPassesMatchPixelPasses(s, "blobs");
  }
}

TEST(FeatureRuns, ThirdMomentsStayExactPast2To53AndOnVeryWideRows) {
  // A block at the left with one long row reaching far right: the row's cubed column offsets
  // take the sum past 2^53, where the double sum rounds, so the run way must hand over to
  // the per-pixel order part way. Then a row too wide for the closed forms, in full white so
  // the colour squares reach their largest.
  const std::uint32_t w = 32000, h = 20;
  Segmenter wide = ClassImage(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, 1));
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < (y == 0 ? w : 2000); ++x) wide.LabelMap[x + w * y] = 0;
  RandomColours(wide, 5);
  TraceSegmentation(wide, CurrentAnalysisOptions());
  const ThirdMomentSums plain = PlainThirdMoments(wide, 0, 8000.25f, 1.5f);
  ASSERT_GT(std::fabs(plain.Yyy), 0x1p53);
  EXPECT_TRUE(SameBits(SumThirdMomentsByRuns(wide, 0, 8000.25f, 1.5f).Yyy, plain.Yyy));
  ExpectRunPassesMatchPixelPasses(wide, "band");

  Segmenter row = ClassImage(70000, 1, std::vector<std::uint32_t>(70000, 0));
  row.PackedImage.assign(3 * std::size_t{70000}, 255);
  TraceSegmentation(row, CurrentAnalysisOptions());
  ExpectRunPassesMatchPixelPasses(row, "row");
}

// One sum at a time leaves 2^53 and comes back: a full row of 32001 pixels whose cubed
// column offsets pass 2^53 part way along (the other sums stay small), then a short column
// above its middle, where the sums are exact again; and a tall thin segment whose row
// offsets pass it. The run way must round exactly where the pixel way does.
TEST(FeatureRuns, ThirdMomentsRoundAsThePixelWayWhereOneSumLeaves2To53AndComesBack) {
  const struct {
    std::uint32_t W, H, BlockX0, BlockWidth;  // row 0 in full, then a block from row 1 up
  } cases[] = {{32001, 9, 15995, 11}, {32001, 3, 0, 5}, {3, 30000, 1, 1}};
  for (const auto& c : cases) {
    Segmenter s = ClassImage(c.W, c.H, std::vector<std::uint32_t>(std::size_t{c.W} * c.H, 1));
    for (std::uint32_t x = 0; x < c.W; ++x) s.LabelMap[x] = 0;
    for (std::uint32_t y = 1; y < c.H; ++y)
      for (std::uint32_t x = c.BlockX0; x < c.BlockX0 + c.BlockWidth; ++x) s.LabelMap[x + std::size_t{c.W} * y] = 0;
    RandomColours(s, c.H);
    TraceSegmentation(s, CurrentAnalysisOptions());
    ExpectRunPassesMatchPixelPasses(s, "row and block");
  }
  // The tall case's row sum alone: offsets up to 15000 rows, cubed, over 30000 pixels.
  Segmenter tall = ClassImage(1, 30000, std::vector<std::uint32_t>(30000, 0));
  RandomColours(tall, 2);
  TraceSegmentation(tall, CurrentAnalysisOptions());
  const ThirdMomentSums plain = PlainThirdMoments(tall, 0, 0.0f, 14999.5f);
  const ThirdMomentSums runs = SumThirdMomentsByRuns(tall, 0, 0.0f, 14999.5f);
  EXPECT_TRUE(SameBits(runs.Xxx, plain.Xxx)) << runs.Xxx << " against " << plain.Xxx;
}

TEST(FeatureRuns, BandsOfSegmentsOnFourThreadsGiveTheOneThreadFeatures) {
  // Large enough for four bands of segments.
  const GreyImage photo = ReadGreyBmp(TestDataPath("coffee.bmp"));
  ASSERT_GT(photo.Width, 0u);
  const GreyImage big = Resample(photo, 1280, 900);
  Segmenter traced = ClassImage(big.Width, big.Height, ThresholdClasses(big, 0.45f));
  RandomColours(traced, 3);
  TraceSegmentation(traced, CurrentAnalysisOptions());
  Segmenter one = traced, four = traced;
  AnalysisOptions options = CurrentAnalysisOptions();
  options.Threads = 1;
  ComputeFeatures(one, options);
  ComputeShapeFactors(one, PixelPasses::Fastest, 1);
  options.Threads = 4;
  ComputeFeatures(four, options);
  ComputeShapeFactors(four, PixelPasses::Fastest, 4);
  ASSERT_EQ(one.Features.size(), four.Features.size());
  ASSERT_GT(one.Features.size(), 100u);
  EXPECT_EQ(std::memcmp(one.Features.data(), four.Features.data(), one.Features.size() * sizeof(SegmentFeatures)), 0);
  // The features and shape factors in one pass, on bands of every size.
  for (const int threads : {1, 2, 3, 7}) {
    Segmenter fused = traced;
    options.Threads = threads;
    ComputeFeaturesAndShapes(fused, options);
    ASSERT_EQ(fused.Features.size(), one.Features.size()) << threads << " threads";
    EXPECT_EQ(std::memcmp(one.Features.data(), fused.Features.data(), one.Features.size() * sizeof(SegmentFeatures)), 0)
        << threads << " threads";
  }
}

// Pictures for the work split across threads, each of enough pixels for four threads: blobs
// over a background that holds most of the image (split into many pieces, its rows holding
// several runs), rows wider than a piece (the cuts fall on one row and must move to its start),
// and a tall one. The sprinkled noise makes many small and ragged segments.
struct SplitPicture {
  std::uint32_t W, H, Classes;
  unsigned Seed;
};
constexpr SplitPicture SplitPictures[] = {{1280, 900, 2, 21}, {70001, 16, 2, 22}, {560, 2000, 3, 23}};

Segmenter TracedSplitPicture(const SplitPicture& p) {
  Segmenter s = ClassImage(p.W, p.H, BlobClasses(p.W, p.H, p.Classes, p.Seed));
  RandomColours(s, p.Seed);
  TraceSegmentation(s, CurrentAnalysisOptions());
  return s;
}

std::uint32_t RowOf(const Segmenter& s, std::uint32_t i) { return s.SegmentPixels[i] / s.Width; }

TEST(FeatureRuns, WorkItemsCoverEverySegmentOnceAndPiecesHaveTheSegmentsRuns) {
  for (const SplitPicture& picture : SplitPictures) {
    const Segmenter s = TracedSplitPicture(picture);
    const auto splittable = [&](std::uint32_t seg) { return HasLongRuns(s, seg); };
    for (const int threads : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << picture.W << " x " << picture.H << " on " << threads << " threads");
      const SegmentWork work = PlanSegmentWork(s, s.SegmentCount, threads, splittable);
      ASSERT_EQ(work.Threads, std::uint32_t(threads));
      std::vector<int> seen(s.SegmentCount, 0);
      std::uint32_t mostPieces = 0;
      std::size_t pieceItems = 0;
      for (std::uint32_t j = 0; j < work.Splits.size(); ++j) {
        const SegmentWork::Split& split = work.Splits[j];
        const std::uint32_t seg = split.Segment;
        ++seen[seg];
        mostPieces = std::max(mostPieces, split.Pieces());
        pieceItems += split.Pieces();
        ASSERT_TRUE(splittable(seg));
        ASSERT_EQ(split.Starts.front(), s.SegmentPixelStart[seg]);
        ASSERT_EQ(split.Starts.back(), s.SegmentPixelStart[seg + 1]);
        // The pieces measured last to first, as threads may take them.
        PieceRuns parts(split.Pieces());
        for (std::uint32_t k = split.Pieces(); k-- > 0;) {
          const std::uint32_t first = split.Starts[k], end = split.Starts[k + 1];
          ASSERT_LT(first, end) << "segment " << seg << " piece " << k;
          if (k > 0) {
            ASSERT_LT(RowOf(s, first - 1), RowOf(s, first)) << "segment " << seg << " piece " << k;
          }
          parts.Measure(s, k, first, end);
        }
        std::vector<PixelRun> whole;
        CollectPixelRuns(s, seg, whole);
        ASSERT_EQ(parts.TakeRuns(), whole) << "segment " << seg;
        ASSERT_EQ(parts.Total(), SumPixelByPixel(s, seg)) << "segment " << seg;
        if (j > 0) {
          ASSERT_GE(work.Splits[j - 1].Starts.back() - work.Splits[j - 1].Starts.front(),
                    split.Starts.back() - split.Starts.front());
        }
      }
      // The pieces come first, split by split in order, then the bands.
      ASSERT_GE(work.Items.size(), pieceItems);
      SegmentWork::Item last{};
      for (std::size_t i = 0; i < work.Items.size(); ++i) {
        const SegmentWork::Item& item = work.Items[i];
        ASSERT_EQ(item.Split == SegmentWork::NoSplit, i >= pieceItems) << "item " << i;
        if (i >= pieceItems) {
          ASSERT_LT(item.First, item.End) << "item " << i;
          for (std::uint32_t seg = item.First; seg < item.End; ++seg) ++seen[seg];
          continue;
        }
        const bool next = i > 0 && item.Split == last.Split;
        ASSERT_EQ(item.Split, next ? last.Split : (i > 0 ? last.Split + 1 : 0)) << "item " << i;
        ASSERT_EQ(item.Piece, next ? last.Piece + 1 : 0) << "item " << i;
        ASSERT_LT(item.Piece, work.Splits[item.Split].Pieces()) << "item " << i;
        ASSERT_EQ(item.First, work.Splits[item.Split].Starts[item.Piece]) << "item " << i;
        ASSERT_EQ(item.End, work.Splits[item.Split].Starts[item.Piece + 1]) << "item " << i;
        last = item;
      }
      for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) ASSERT_EQ(seen[seg], 1) << "segment " << seg;
      EXPECT_GE(mostPieces, 3u) << "no segment big enough to be split";
    }
  }
}

TEST(FeatureRuns, WorkSplitAcrossThreadsGivesTheOneThreadAndPixelByPixelFeatures) {
  const auto sameRecords = [](const Segmenter& a, const Segmenter& b) {
    return a.Features.size() == b.Features.size() &&
           std::memcmp(a.Features.data(), b.Features.data(), a.Features.size() * sizeof(SegmentFeatures)) == 0;
  };
  for (const SplitPicture& picture : SplitPictures) {
    const Segmenter traced = TracedSplitPicture(picture);
    AnalysisOptions options = CurrentAnalysisOptions();
    options.Threads = 1;
    Segmenter plain = traced, one = traced;
    ComputeFeaturesAndShapes(plain, options, PixelPasses::PixelByPixel);
    ComputeFeaturesAndShapes(one, options);
    ASSERT_GT(one.Features.size(), 1000u);
    for (std::uint32_t seg = 0; seg < one.SegmentCount; ++seg)
      for (int k = 0; k < FeatureCount; ++k) {
        const float x = one.Features[seg][k], y = plain.Features[seg][k];
        ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << picture.W << " x " << picture.H << " segment " << seg
                                                   << " feature " << k << ": " << x << " against " << y;
      }
    for (const int threads : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << picture.W << " x " << picture.H << " on " << threads << " threads");
      options.Threads = threads;
      Segmenter fused = traced, features = traced, pixels = traced;
      ComputeFeaturesAndShapes(fused, options);
      EXPECT_TRUE(sameRecords(fused, one));
      ComputeFeatures(features, options);
      ComputeShapeFactors(features, PixelPasses::Fastest, threads);
      EXPECT_TRUE(sameRecords(features, one));
      ComputeFeaturesAndShapes(pixels, options, PixelPasses::PixelByPixel);
      EXPECT_TRUE(sameRecords(pixels, one));
    }
  }
}

class FeatureRunPhotographs : public ::testing::TestWithParam<const char*> {};

TEST_P(FeatureRunPhotographs, RunPassesEqualPixelPasses) {
  ClosingDoc doc;
  ASSERT_TRUE(OpenDocumentFile(doc, TestDataPath(GetParam())));
  Segmenter& s = doc.Seg;
  BuildChannels(s, CurrentAnalysisOptions());
  for (const float fraction : {0.25f, 0.5f, 0.75f}) {
    ThresholdLabels(s, fraction);
    TraceSegmentation(s, CurrentAnalysisOptions());
    ExpectRunPassesMatchPixelPasses(s, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(TestData, FeatureRunPhotographs, ::testing::Values("astronaut.bmp", "chelsea.bmp", "coffee.bmp"));

}  // namespace
