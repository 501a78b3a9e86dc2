/*
 * Checks the float planes that pixels are turned into before segmentation, the value range
 * measured over them, and the smoothing and brightness steps that work on raw planes and bytes.
 * Most tests write the global settings first, then attach a few hand-picked pixels, because
 * attaching takes a snapshot of the settings and already builds the planes from it. Some then
 * build again to see what a rebuild keeps and what it replaces. Later tests lay a hand-written
 * segmentation over the image and paint one value per segment, and the last drives the same
 * rebuild through the distance radios of the current document.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "operations/distance_panel.h"
#include "operations/image_setup.h"
#include "operations/session.h"
#include "segment/channels.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// A segmenter holding these pixels as one row per `width` pixels, attached.
void AttachPixels(Segmenter& s, std::uint32_t width, std::uint32_t height, const std::vector<Bgr>& pixels) {
  s.Width = width, s.Height = height;
  std::vector<std::uint8_t> bytes;
  for (const Bgr& p : pixels) bytes.insert(bytes.end(), {p.B, p.G, p.R});
  s.PackedImage = std::move(bytes);
  // The options are read from the global settings at this moment, so a test must change the
  // settings before calling this helper, or build the channels again afterwards.
  AttachImage(s, CurrentAnalysisOptions());
}

class ChannelsTest : public testing::Test {
 protected:
  RecordingShell shell;
};

using Plane = std::optional<std::vector<float>>;  // nullopt: the plane must not exist

// A missing plane is expressed as an empty vector, so nullopt demands emptiness rather than zeros.
// The size assertion leaves this helper before the loop could index past the shorter vector, but
// the calling test carries on.
void ExpectPlane(const std::vector<float>& actual, const Plane& expected, const std::string& what) {
  if (!expected) {
    EXPECT_TRUE(actual.empty()) << what << " should not exist";
    return;
  }
  ASSERT_EQ(actual.size(), expected->size()) << what;
  for (std::size_t p = 0; p < actual.size(); ++p) EXPECT_NEAR(actual[p], (*expected)[p], 2e-4) << what << " pixel " << p;
}

// Pixels (10, 4, 1), white, and (2, 8, 9); values worked out by hand:
//   grey (B+G+R)/3, hue (B-G)/sqrt2, saturation (B+G)/sqrt6 - R*sqrt(2/3), projection (B+G+R)/(3 sqrt3).
const std::vector<Bgr> ThreePixels = {{10, 4, 1}, {255, 255, 255}, {2, 8, 9}};
const std::vector<float> Grey = {5, 255, 6.333333f};
const std::vector<float> Blue = {10, 255, 2}, Green = {4, 255, 8}, Red = {1, 255, 9};
// White has equal channels, which cancel in hue and in saturation, hence the exact zeros. The
// first pixel gives (10 - 4) / 1.41421 = 4.2426.
const std::vector<float> Hue = {4.242641f, 0, -4.242641f};
// First pixel: 14 / 2.44949 - 1 * 0.81650 = 5.71548 - 0.81650 = 4.89898.
const std::vector<float> Saturation = {4.898979f, 0, -3.265986f};
// These are a third of the projection whose range is tested further down: the first pixel gives 15
// / 5.19615 = 2.88675 here and 15 / 1.73205 = 8.66025 there.
const std::vector<float> Projection = {2.886751f, 147.224319f, 3.656551f};

// When one channel of several is compared against a threshold, it moves to the decision plane and
// its own slot stays empty, while the others keep their slots: One Group with RGB has blue in the
// decision plane, nothing in channel 0, green in 1 and red in 2. Binarize gets a decision plane
// even with pixels mode off; Threshold in that mode needs segments for one and until then falls
// back to channels.
TEST_F(ChannelsTest, EachMethodAndSettingBuildsItsPlanes) {
  struct Case {
    const char* Name;
    int Method, Type, Measure;
    bool Pixels;
    Plane Decision, C0, C1, C2;
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {"Threshold Intensity", MethodThreshold, ThresholdIntensity, DistanceRgb, true, Grey, none, none, none},
      {"Threshold One Group RGB compares blue", MethodThreshold, ThresholdOneGroup, DistanceRgb, true, Blue, none,
       Green, Red},
      {"Threshold One Group Gray", MethodThreshold, ThresholdOneGroup, DistanceGray, true, Grey, none, none, none},
      {"Threshold One Group Hue", MethodThreshold, ThresholdOneGroup, DistanceHueSat, true, Hue, none, Saturation,
       none},
      {"Threshold Two groups", MethodThreshold, ThresholdTwoGroups, DistanceHueSat, true, Projection, none, none,
       none},
      {"Threshold without pixels, no segments yet", MethodThreshold, ThresholdIntensity, DistanceRgb, false, none,
       Grey, none, none},
      {"Binarize Intensity", MethodBinarize, ThresholdIntensity, DistanceGray, false, Grey, none, none, none},
      {"Binarize One Group RGB compares blue", MethodBinarize, ThresholdOneGroup, DistanceRgb, true, Blue, none,
       Green, Red},
      {"Label Gray", MethodLabel, ThresholdIntensity, DistanceGray, true, none, Grey, none, none},
      {"Label RGB, whatever the type", MethodLabel, ThresholdTwoGroups, DistanceRgb, true, none, Blue, Green, Red},
      {"Watershed Hue", MethodWatershed, ThresholdIntensity, DistanceHueSat, true, none, Hue, Saturation, none},
      {"Edge Dif RGB", MethodEdgeDif, ThresholdIntensity, DistanceRgb, true, none, Blue, Green, Red},
  };
  for (const Case& c : cases) {
    // The settings outlive a loop pass, so each case starts from the defaults and sets only the
    // fields it is about.
    ResetSettings();
    Settings& set = AppSettings();
    set.SegmentMethod = c.Method, set.ThresholdType = c.Type, set.DistanceMeasure = c.Measure;
    set.PixelsMode = c.Pixels;
    Segmenter s;
    AttachPixels(s, 3, 1, ThreePixels);
    // Attaching has already built the planes once. A filled gradient plane, one value for each of
    // the 3 pixels, makes the emptiness check below prove that the next build discards it.
    s.GradientPlane.assign(3, 1.0f);
    BuildChannels(s, CurrentAnalysisOptions());
    ExpectPlane(s.DecisionPlane, c.Decision, std::string(c.Name) + ": decision plane");
    ExpectPlane(s.Channel[0], c.C0, std::string(c.Name) + ": channel 0");
    ExpectPlane(s.Channel[1], c.C1, std::string(c.Name) + ": channel 1");
    ExpectPlane(s.Channel[2], c.C2, std::string(c.Name) + ": channel 2");
    EXPECT_TRUE(s.GradientPlane.empty()) << c.Name;
  }
}

// Where a decision plane exists, the range is that of grey, 5 to 255; otherwise it is that of the
// projection, about 8.66 to 441.67.
TEST_F(ChannelsTest, RangeAfterAttachingIsTheDecisionPlanesForThresholdAndBinarize) {
  struct Case { const char* Name; int Method; bool Pixels; double Min, Max; };
  const Case cases[] = {
      {"Threshold", MethodThreshold, true, 5, 255},
      {"Binarize", MethodBinarize, false, 5, 255},
      // No segments yet, so no decision plane: the projection's range, (B+G+R)*sqrt(1/3).
      {"Threshold without pixels", MethodThreshold, false, 15 / std::sqrt(3.0), 765 / std::sqrt(3.0)},
      {"Label", MethodLabel, true, 15 / std::sqrt(3.0), 765 / std::sqrt(3.0)},
  };
  for (const Case& c : cases) {
    ResetSettings();
    AppSettings().SegmentMethod = c.Method, AppSettings().PixelsMode = c.Pixels;
    // A fresh segmenter for each case, since a range once found is kept by later builds and would
    // carry over.
    Segmenter s;
    AttachPixels(s, 3, 1, ThreePixels);
    EXPECT_NEAR(s.DecisionMin, c.Min, 1e-4) << c.Name;
    EXPECT_NEAR(s.DecisionMax, c.Max, 1e-3) << c.Name;
    const float min = s.DecisionMin, max = s.DecisionMax;
    BuildChannels(s, CurrentAnalysisOptions());
    EXPECT_EQ(s.DecisionMin, min) << c.Name << ": a later build keeps the range it found";
    EXPECT_EQ(s.DecisionMax, max) << c.Name;
  }
}

// The maximum starts at 1e-35 instead of 0 and moves only for a larger value, so a black image
// still ends with its maximum above its minimum. Hues (2 - 8) / sqrt2 = -4.243 and (0 - 10) /
// sqrt2 = -7.071 lower the minimum and leave the maximum at its start. With a single pixel, the
// same value has to move both ends.
TEST_F(ChannelsTest, RangeStartsAtItsSentinels) {
  struct Case { const char* Name; int Type, Measure; std::vector<Bgr> Pixels; float Min, Max; };
  const Case cases[] = {
      {"all black", ThresholdIntensity, DistanceRgb, {{0, 0, 0}, {0, 0, 0}}, 0.0f, 1e-35f},
      {"one value is both ends", ThresholdIntensity, DistanceRgb, {{10, 4, 1}}, 5.0f, 5.0f},
      {"negative hues keep the maximum", ThresholdOneGroup, DistanceHueSat, {{2, 8, 9}, {0, 10, 0}}, -7.071068f,
       1e-35f},
  };
  for (const Case& c : cases) {
    // Only type and measure are set; the cases count on the default method and pixels mode giving
    // a decision plane.
    AppSettings().ThresholdType = c.Type, AppSettings().DistanceMeasure = c.Measure;
    Segmenter s;
    AttachPixels(s, std::uint32_t(c.Pixels.size()), 1, c.Pixels);
    BuildChannels(s, CurrentAnalysisOptions());
    EXPECT_NEAR(s.DecisionMin, c.Min, 1e-5) << c.Name;
    // Compared exactly, because any usable tolerance would take 1e-35 for 0.
    EXPECT_EQ(s.DecisionMax, c.Max) << c.Name;
  }
  // The settings are still those of the last case, One Group by hue, where black also gives 0.
  // This time the range is read straight after attaching, with no second build.
  Segmenter black;
  AttachPixels(black, 2, 2, std::vector<Bgr>(4, Bgr{0, 0, 0}));
  EXPECT_EQ(black.DecisionMin, 0.0f);
  EXPECT_EQ(black.DecisionMax, 1e-35f) << "range of a black image";
}

TEST_F(ChannelsTest, BlurStartsAboveATenth) {
  // An impulse in the middle of a dark 5 x 5 image.
  std::vector<Bgr> pixels(25, Bgr{0, 0, 0});
  // Index 12 is column 2 of row 2, the centre of the 5 x 5 image.
  pixels[12] = {255, 255, 255};
  // Label with Gray puts the grey values in channel 0 and builds no decision plane, so the blur
  // can be read there directly.
  AppSettings().SegmentMethod = MethodLabel, AppSettings().DistanceMeasure = DistanceGray;
  for (const float sigma : {0.0f, 0.1f, 0.11f}) {
    AppSettings().BlurSigma = sigma;
    Segmenter s;
    AttachPixels(s, 5, 5, pixels);
    std::vector<float> sharp(25, 0.0f);
    sharp[12] = 255;
    // A sigma of exactly 0.1 still counts as no blur, and the plane must then be bit for bit the
    // input.
    if (sigma <= 0.1f) {
      EXPECT_EQ(s.Channel[0], sharp) << "sigma " << sigma;
    } else {
      EXPECT_NE(s.Channel[0], sharp) << "sigma " << sigma;
      EXPECT_NEAR(s.Channel[0][12], 255, 0.5) << "a small scale hardly blurs";
    }
  }
}

TEST_F(ChannelsTest, BlurBlursEveryPlaneItBuilt) {
  std::vector<Bgr> pixels(25, Bgr{0, 0, 0});
  pixels[12] = {200, 100, 50};
  // The measure stays at its default, RGB, which gives Watershed three channels to blur.
  AppSettings().SegmentMethod = MethodWatershed, AppSettings().BlurSigma = 1.5f;
  Segmenter s;
  AttachPixels(s, 5, 5, pixels);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_GT(s.Channel[k][11], 0.0f) << "channel " << k;
    // 200 >> k is 200, 100 and 50, the centre's own blue, green and red: each must lose height at
    // pixel 12 and spill into its left neighbour, pixel 11, which was 0.
    EXPECT_LT(s.Channel[k][12], float(200 >> k)) << "channel " << k;
  }
}

TEST(RecursiveGaussian, ConstantPlaneStaysConstantUpToItsBorders) {
  struct Size { std::uint32_t W, H; };
  // The sizes include single rows, columns and pixels, and a sigma of 30 exceeds most of them, so
  // the values the filter assumes beyond a border decide the result. If it started from 0 there,
  // the constant would sag towards the edges.
  for (const Size size : {Size{1, 1}, Size{1, 9}, Size{7, 1}, Size{6, 5}, Size{64, 48}})
    for (const float sigma : {0.2f, 1.0f, 4.0f, 30.0f}) {
      std::vector<float> plane(std::size_t(size.W) * size.H, 117.25f);
      RecursiveGaussian(plane, size.W, size.H, sigma);
      for (std::size_t p = 0; p < plane.size(); ++p)
        ASSERT_NEAR(plane[p], 117.25f, 117.25f * 1e-5f)
            << size.W << " x " << size.H << " sigma " << sigma << " pixel " << p;
    }
}

// The blurred impulse far from the borders: its weights sum to 1, it is symmetric about the
// impulse, falls off from it, and spreads like a Gaussian of the scale asked for.
TEST(RecursiveGaussian, ImpulseSpreadsLikeAGaussianOfTheScale) {
  for (const float sigma : {1.0f, 2.5f, 6.0f}) {
    // The impulse sits 60 pixels from the nearest border, ten times the largest sigma, so
    // practically no weight is lost there.
    const std::uint32_t w = 241, h = 121, cx = 120, cy = 60;
    std::vector<float> plane(std::size_t(w) * h, 0.0f);
    plane[cx + std::size_t(w) * cy] = 1.0f;
    RecursiveGaussian(plane, w, h, sigma);
    double sum = 0, varianceX = 0, varianceY = 0;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const double v = plane[x + std::size_t(w) * y];
        sum += v;
        varianceX += v * (double(x) - cx) * (double(x) - cx);
        varianceY += v * (double(y) - cy) * (double(y) - cy);
      }
    EXPECT_NEAR(sum, 1.0, 2e-3) << "sigma " << sigma;
    // The recursive filter approximates the Gaussian to within about 2% in its spread and
    // 0.2% in its peak; a wrong pole or centre weight moves one of them further.
    EXPECT_NEAR(std::sqrt(varianceX / sum), sigma, 0.025 * sigma) << "sigma " << sigma;
    EXPECT_NEAR(std::sqrt(varianceY / sum), sigma, 0.025 * sigma) << "sigma " << sigma;
    // Peak of a two-dimensional Gaussian, 1 / (2 pi sigma^2): about 0.159 for sigma 1 and 0.0044
    // for sigma 6.
    const double gaussianPeak = 1 / (2 * 3.14159265358979 * double(sigma) * sigma);
    EXPECT_NEAR(plane[cx + std::size_t(w) * cy], gaussianPeak, 0.003 * gaussianPeak) << "sigma " << sigma;
    // Stops short of 3 sigma, where a Gaussian is down to about 1% of its peak; for sigma 2.5 the
    // distances are 1 to 7.
    for (std::uint32_t d = 1; float(d) < 3 * sigma; ++d) {
      const float right = plane[cx + d + std::size_t(w) * cy], left = plane[cx - d + std::size_t(w) * cy];
      const float up = plane[cx + std::size_t(w) * (cy + d)], down = plane[cx + std::size_t(w) * (cy - d)];
      EXPECT_NEAR(left, right, 1e-6f) << "sigma " << sigma << " distance " << d;
      EXPECT_NEAR(up, down, 1e-6f) << "sigma " << sigma << " distance " << d;
      EXPECT_NEAR(up, right, 1e-6f) << "the same scale across and along";
      EXPECT_LT(right, plane[cx + d - 1 + std::size_t(w) * cy]) << "sigma " << sigma << " distance " << d;
    }
  }
}

// Each channel becomes channel * 255 / sum with the fraction dropped, so the sum can fall slightly
// short: (10, 20, 30) gives 42.5, 85 and 127.5, stored as 42, 85 and 127, which add up to 254.
// Black has the sum 0 and must stay black instead of being divided.
TEST(NormaliseColours, EveryPixelGetsTheBrightnessSum255) {
  struct Case { Bgr In, Out; };
  const Case cases[] = {
      {{255, 255, 255}, {85, 85, 85}},  {{0, 0, 0}, {0, 0, 0}},       {{1, 2, 2}, {51, 102, 102}},
      {{200, 0, 0}, {255, 0, 0}},       {{10, 20, 30}, {42, 85, 127}}, {{3, 3, 9}, {51, 51, 153}},
  };
  // Only the packed bytes are filled in, no width or pixel count, so the function has to work from
  // the buffer itself.
  Segmenter s;
  std::vector<std::uint8_t> bytes;
  for (const Case& c : cases) bytes.insert(bytes.end(), {c.In.B, c.In.G, c.In.R});
  s.PackedImage = std::move(bytes);
  NormaliseColours(s);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Bgr out = cases[i].Out;
    EXPECT_EQ(s.PackedImage[3 * i], out.B) << "case " << i;
    EXPECT_EQ(s.PackedImage[3 * i + 1], out.G) << "case " << i;
    EXPECT_EQ(s.PackedImage[3 * i + 2], out.R) << "case " << i;
  }
}

// Two segments on a 2 x 2 image: pixels 0 and 3 form segment 0, pixels 1 and 2 segment 1.
// Written by hand, as no tracing joins diagonal pixels, and the means are chosen apart from
// the pixels so that a painted value shows where it came from.
void MakeTwoSegments(Segmenter& s) {
  AttachPixels(s, 2, 2, std::vector<Bgr>(4, Bgr{9, 9, 9}));
  s.SegmentCount = 2;
  s.SegmentPixels = {0, 3, 1, 2};
  // Segment k owns the entries of SegmentPixels from start k up to, not including, start k + 1.
  // Segment 0 takes entries 0 and 1, segment 1 entries 2 and 3, and the closing 4 equals the pixel
  // count.
  s.SegmentPixelStart = {0, 2, 4};
  s.Features.assign(2, SegmentFeatures{});
  s.Features[0][FeatureBlueMean] = 30, s.Features[0][FeatureGreenMean] = 60, s.Features[0][FeatureRedMean] = 90;
  s.Features[1][FeatureBlueMean] = 0, s.Features[1][FeatureGreenMean] = 0, s.Features[1][FeatureRedMean] = 3;
}

TEST_F(ChannelsTest, SegmentValuesArePaintedOverTheirSegments) {
  Segmenter s;
  MakeTwoSegments(s);
  ComputeSegmentValues(s);
  // The mean of the three colour means: (30 + 60 + 90) / 3 = 60 and (0 + 0 + 3) / 3 = 1. The
  // pixels themselves would have given 9.
  EXPECT_EQ(s.SegmentValue, (std::vector<float>{60, 1}));
  // A range that does not fit the values 60 and 1, so measuring it again while painting would
  // show.
  s.DecisionMin = -7, s.DecisionMax = 9;
  PaintSegmentValues(s);
  EXPECT_EQ(s.DecisionPlane, (std::vector<float>{60, 1, 1, 60}));
  EXPECT_EQ(s.DecisionMin, -7) << "painting keeps the range";
  EXPECT_EQ(s.DecisionMax, 9);

  AppSettings().PixelsMode = false;
  BuildChannels(s, CurrentAnalysisOptions());
  EXPECT_EQ(s.DecisionPlane, (std::vector<float>{60, 1, 1, 60})) << "Threshold without pixels uses segment values";
}

TEST_F(ChannelsTest, SegmentValuesWaitForASegmentationOfThisImage) {
  Segmenter s;
  AttachPixels(s, 2, 2, std::vector<Bgr>(4, Bgr{9, 9, 9}));
  const std::vector<float> plane = s.DecisionPlane;
  // Without segments both calls must do nothing, whichever comes first.
  PaintSegmentValues(s);
  ComputeSegmentValues(s);
  EXPECT_EQ(s.DecisionPlane, plane) << "no segmentation yet";
  EXPECT_TRUE(s.SegmentValue.empty());

  // The segmentation of a 2 x 2 image must not be painted into a 3 x 2 one.
  MakeTwoSegments(s);
  ComputeSegmentValues(s);
  // The image is changed by hand, without attaching, so the old segmentation stays and lists 4
  // pixels for an image of 6. The filler 5 differs from both segment values, so a single painted
  // pixel would be noticed.
  s.Width = 3, s.PixelCount = 6;
  s.PackedImage.assign(18, 0);
  s.DecisionPlane.assign(6, 5.0f);
  PaintSegmentValues(s);
  EXPECT_EQ(s.DecisionPlane, std::vector<float>(6, 5.0f));
}

TEST_F(ChannelsTest, DistanceRadiosStoreTheSettingAndRebuildTheCurrentDocument) {
  ChooseDistanceSetting(DistanceRadio::HueSaturation);
  EXPECT_EQ(AppSettings().DistanceMeasure, DistanceHueSat) << "stored without a document";
  ChooseDistanceSetting(DistanceRadio::TwoGroups);
  EXPECT_EQ(AppSettings().ThresholdType, ThresholdTwoGroups);
  // The radios form two independent groups, one for the measure and one for the threshold type, so
  // one of each is checked at the same time.
  EXPECT_TRUE(IsDistanceRadioChecked(DistanceRadio::HueSaturation));
  EXPECT_TRUE(IsDistanceRadioChecked(DistanceRadio::TwoGroups));
  EXPECT_FALSE(IsDistanceRadioChecked(DistanceRadio::RgbFull));
  EXPECT_FALSE(IsDistanceRadioChecked(DistanceRadio::Intensity));

  ResetSettings();
  CurrentDoc doc;
  AttachPixels(doc.Seg, 3, 1, ThreePixels);
  ChooseDistanceSetting(DistanceRadio::OneGroup);
  ExpectPlane(doc.Seg.DecisionPlane, Blue, "One Group with RGB (Full)");
  // Attaching under the default settings found grey's range, 5 to 255. The minimum of 2 is blue's,
  // so a radio has the range measured afresh, unlike a plain rebuild.
  EXPECT_EQ(doc.Seg.DecisionMin, 2);
  EXPECT_EQ(doc.Seg.DecisionMax, 255);

  // Label builds no decision plane, so the projection measured first stays the range.
  AppSettings().SegmentMethod = MethodLabel;
  ChooseDistanceSetting(DistanceRadio::GrayIntensity);
  ExpectPlane(doc.Seg.Channel[0], Grey, "Label with Gray");
  // One Group had left green in this channel; Gray needs only channel 0, so the rebuild has to
  // empty it.
  EXPECT_TRUE(doc.Seg.Channel[1].empty());
  EXPECT_NEAR(doc.Seg.DecisionMax, 765 / std::sqrt(3.0), 1e-3);
  EXPECT_TRUE(doc.Seg.LabelMap.empty()) << "a radio does not segment";
}

}  // namespace
