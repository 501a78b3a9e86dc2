// The GeoJSON export: the text of hand-drawn segmentations, and for photographs and for
// 1920x1080 uniform noise, a file read back by a JSON parser whose every polygon must cover
// exactly its segment's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "analysis/group_classifier.h"
#include "codegen/geojson_writer.h"
#include "model/settings.h"
#include "operations/pipeline.h"
#include "operations/segment_exports.h"
#include "operations/session.h"
#include "tests/image_kit.h"
#include "tests/json_reader.h"
#include "tests/ring_checks.h"
#include "tests/test_support.h"

namespace {

// Renders segmentations to GeoJSON text, parses that text back and holds it against the
// segmenter's own arrays. GeoJsonText gathers the writer's output in memory, Features turns it
// into parsed features, and CheckFeature compares one of them with one segment, using RingPoints
// to get plain integer vertices. The small cases state their coordinates and values by hand, while
// the noise case goes through the exporter and a real file. The command tests run the program
// itself and let other parsers judge its output.
std::string GeoJsonText(const Segmenter& s, const GeoJsonOptions& options = {}) {
  std::string text;
  // The writer hands its text over in blocks. Each is appended as it comes, so the pieces must
  // arrive in document order to form valid JSON.
  GeoJsonWriter().Write(s, options, [&text](std::string_view block) { text += block; });
  return text;
}

// The document's features, read by the JSON reader (the whole text must parse).
std::vector<JsonValue> Features(const std::string& text, JsonValue& collection) {
  std::vector<JsonValue> features;
  std::string problem;
  // A parse failure is recorded but does not stop the test, so callers assert on the number of
  // features before they index into the result.
  EXPECT_TRUE(ReadJson(text, "", {}, collection, problem)) << problem;
  for (const JsonValue& f : collection["features"].Items) features.push_back(f);
  return features;
}

// A coordinate that is not an integer becomes -1, which lies outside an image whose corners start
// at 0, so it cannot pass for a real vertex. A point with fewer than two numbers makes at() throw,
// which fails the test.
std::vector<RingPoint> RingPoints(const JsonValue& ring) {
  std::vector<RingPoint> points;
  for (const JsonValue& p : ring.Items) points.push_back({p.Items.at(0).Integer.value_or(-1), p.Items.at(1).Integer.value_or(-1)});
  return points;
}

// One Feature as the README describes it, for segment `seg` of s: its polygon closed, simple,
// oriented and of exactly the segment's area, its properties the segment's.
void CheckFeature(const Segmenter& s, std::uint32_t seg, const JsonValue& feature) {
  // The assertions below return from this function only. The trace names the segment, since a
  // caller loops over many and carries on after a failure.
  SCOPED_TRACE(::testing::Message() << "segment " << seg);
  ASSERT_EQ(feature["type"].Text, "Feature");
  ASSERT_EQ(feature["id"].Integer, std::int64_t{seg});
  const JsonValue& geometry = feature["geometry"];
  ASSERT_EQ(geometry["type"].Text, "Polygon");
  const std::vector<JsonValue>& rings = geometry["coordinates"].Items;
  ASSERT_FALSE(rings.empty());
  // Sums twice the signed area of the rings, which stays an integer for integer vertices.
  std::int64_t area = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    std::vector<RingPoint> ring = RingPoints(rings[k]);
    // The smallest outline is one pixel's square: four corners and the first one repeated make
    // five points.
    ASSERT_GE(ring.size(), 5u);
    ASSERT_EQ(ring.front(), ring.back()) << "ring " << k << " is not closed";
    // The repeated point is dropped because the ring checks take each vertex once.
    ring.pop_back();
    ASSERT_EQ(RingProblem(ring, s.Width, s.Height), "") << "ring " << k;
    const std::int64_t a = TwiceArea(ring);
    // The first ring is the outline and runs counter-clockwise with y upwards, giving a positive
    // area. Later rings are holes and run the other way, so adding them subtracts them. A 3 x 3
    // outline with a one-pixel hole gives 18 - 2 = 16, twice its 8 pixels.
    ASSERT_TRUE(k == 0 ? a > 0 : a < 0) << "ring " << k << " runs the wrong way";
    area += a;
  }
  // SegmentPixelStart holds running offsets with one entry past the last segment, so seg + 1 is
  // valid for the last one too.
  const std::uint32_t pixels = s.SegmentPixelStart[seg + 1] - s.SegmentPixelStart[seg];
  ASSERT_EQ(area, 2 * std::int64_t{pixels});
  const JsonValue& p = feature["properties"];
  ASSERT_EQ(p["index"].Integer, std::int64_t{seg});
  ASSERT_EQ(p["area"].Integer, std::int64_t{pixels});
  // A parent number at or beyond SegmentCount means that the segment has no parent, which the
  // export writes as null.
  const std::uint32_t parent = s.ParentSegment[seg];
  if (parent < s.SegmentCount)
    ASSERT_EQ(p["parent"].Integer, std::int64_t{parent});
  else
    ASSERT_TRUE(p["parent"].IsNull());
  ASSERT_EQ(p["touches_border"].Bool, s.TouchesBorder[seg] != 0);
  ASSERT_EQ(p["selected"].Bool, s.Selected[seg] != 0);
}

TEST(GeoJson, ARingAndItsHoleWorkedOutByHand) {
  // a, a ring of 8 pixels, encloses b. Rows are written top first: vertex row r is y = 3 - r.
  Segmenter s = Analysed({"aaa", "aba", "aaa"});
  // One flag for each segment: a is selected and b is not, so CheckFeature sees both values of
  // "selected".
  s.Selected = {1, 0};
  const std::string text = GeoJsonText(s);
  EXPECT_EQ(text.substr(0, text.find('\n')), R"({"type":"FeatureCollection","unit":"pixel","unit_length":1,"features":[)");
  // Four line ends: one after the header, one after each of the two features and one after the
  // closing brackets.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "one feature a line";
  EXPECT_EQ(text.substr(text.size() - 4), "\n]}\n");
  JsonValue collection;
  const std::vector<JsonValue> features = Features(text, collection);
  ASSERT_EQ(features.size(), 2u);
  const auto coordinates = [](const JsonValue& f) {
    std::vector<std::vector<RingPoint>> rings;
    for (const JsonValue& ring : f["geometry"]["coordinates"].Items) rings.push_back(RingPoints(ring));
    return rings;
  };
  // With vertex row r at y = 3 - r, the outline starts at the bottom left and runs
  // counter-clockwise. The hole covers the same square as b but runs clockwise.
  EXPECT_EQ(coordinates(features[0]), (std::vector<std::vector<RingPoint>>{
                                          {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
                                          {{2, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 2}}}));
  EXPECT_EQ(coordinates(features[1]), (std::vector<std::vector<RingPoint>>{{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}}));
  for (std::uint32_t seg = 0; seg < 2; ++seg) CheckFeature(s, seg, features[seg]);
  // The properties in their order: the relations, then the features under their keys.
  std::vector<std::string> names;
  // Members keeps the order of the text, so this checks the order in which the properties are
  // written as well as their names.
  for (const auto& [name, value] : features[1]["properties"].Members) names.push_back(name);
  ASSERT_EQ(names.size(), 5u + FeatureCount);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"index", "parent", "touches_border", "selected", "group"}));
  for (int k = 0; k < FeatureCount; ++k) EXPECT_EQ(names[5 + std::size_t(k)], FeatureKeys[k]);
  const JsonValue& b = features[1]["properties"];
  // A single pixel has four sides, and b lies one level below a, which encloses it.
  EXPECT_EQ(b["perimeter"].Integer, 4);
  EXPECT_EQ(b["depth"].Integer, 1);
  EXPECT_EQ(b["blue_mean"].Number, double(s.Features[1][FeatureBlueMean]));
  // Compared as text because these few digits, read as a double, do not equal the float widened to
  // a double.
  EXPECT_EQ(b["squared_radius"].NumberText, "0.31830996") << "the shortest text of the float 1/pi";
  EXPECT_EQ(features[0]["properties"]["holes"].Integer, 1);
  // The default options carry no nearest groups, so the key is present with a null value.
  EXPECT_TRUE(features[0]["properties"]["group"].IsNull());
}

TEST(GeoJson, CalibratedUnitsAndValuesThatAreNoNumber) {
  // A bar one pixel high: its shape factors divide by a zero determinant.
  Segmenter s = Analysed({"aaaaaaaaaaaa"});
  s.Selected = {0};
  // These two guard the case itself: if the bar had finite shape factors, the null checks below
  // would prove nothing about infinity and NaN.
  ASSERT_FALSE(std::isfinite(s.Features[0][FeatureLength]));
  ASSERT_TRUE(std::isnan(s.Features[0][FeatureWidth]));
  s.UnitLength = 0.5f;
  // The quote inside the name must be escaped in the JSON for it to read back unchanged.
  s.UnitName = "m\"m";
  // The factors derive from the unit length, so they are rebuilt after it changes and before
  // anything is written.
  RebuildUnitFactors(s);
  const struct {
    bool Calibrated;
    const char* Unit;
    double UnitLength, Area, ColumnMean;
  } cases[] = {{false, "pixel", 1, 12, 5.5}, {true, "m\"m", 0.5, 3, 2.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Calibrated ? "calibrated" : "pixels");
    GeoJsonOptions options;
    options.Calibrated = c.Calibrated;
    JsonValue collection;
    const std::vector<JsonValue> features = Features(GeoJsonText(s, options), collection);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(collection["unit"].Text, c.Unit);
    EXPECT_EQ(collection["unit_length"].Number, c.UnitLength);
    const JsonValue& p = features[0]["properties"];
    EXPECT_EQ(p["area"].Number, c.Area);
    EXPECT_EQ(p["column_mean"].Number, c.ColumnMean);
    // The outline of the 12 x 1 bar is 2 * (12 + 1) = 26 pixel sides, or 13 units of half a pixel.
    EXPECT_EQ(p["perimeter"].Number, c.Calibrated ? 13 : 26);
    EXPECT_TRUE(p["length"].IsNull()) << "infinite";
    EXPECT_TRUE(p["width"].IsNull()) << "not a number";
  }
  s.UnitName.clear();
  GeoJsonOptions calibrated;
  calibrated.Calibrated = true;
  JsonValue collection;
  // Only the collection's header matters here, so the returned features are dropped.
  Features(GeoJsonText(s, calibrated), collection);
  EXPECT_TRUE(collection["unit"].IsNull()) << "a unit without a name";
}

TEST(GeoJson, GroupIsTheNearestOfTwoOrMoreExampleGroups) {
  // Three segments of distinct colours; groups learnt from the colours of segments 0 and 2.
  Segmenter s = Analysed({"aabbcc"}, [](std::uint32_t x, std::uint32_t) {
    return x < 2 ? Bgr{10, 10, 10} : x < 4 ? Bgr{60, 60, 60} : Bgr{250, 250, 250};
  });
  ASSERT_EQ(s.SegmentCount, 3u);
  ExampleGroupTable table;
  // The table is a flat array in which group g's feature k sits at FeatureCount * g + k, sized for
  // the full capacity and not just for the groups in use.
  table.GroupMean.assign(GroupCapacity * FeatureCount, 0.0f);
  // Equal variances of 1 leave the means as the only difference between the two groups.
  table.GroupVariance.assign(GroupCapacity * FeatureCount, 1.0f);
  // Group 0 takes its means from segment 0 and group 1 from segment 2, so those two segments lie
  // exactly on their group's mean.
  for (const auto& [g, seg] : {std::pair{0, 0}, std::pair{1, 2}})
    for (int k = 0; k < FeatureCount; ++k) table.GroupMean[std::size_t(FeatureCount * g + k)] = s.Features[std::size_t(seg)][std::size_t(k)];
  // GroupCount alone decides how many groups count: the second group's means are already filled in
  // here and must still be ignored.
  table.GroupCount = 1;
  EXPECT_TRUE(GeoJsonOptionsFor(s, table, false).NearestGroups.empty()) << "one group classifies nothing";
  table.GroupCount = 2;
  // 7 is no index of two groups, so a classification that wrote its answer into the caller's table
  // would show in the check below.
  table.NearestGroupResult = 7;
  const GeoJsonOptions options = GeoJsonOptionsFor(s, table, false);
  // Segment 1's grey of 60 is 50 away from group 0's 10 and 190 away from group 1's 250, so it
  // joins group 0.
  EXPECT_EQ(options.NearestGroups, (std::vector<std::int32_t>{0, 0, 1}));
  EXPECT_EQ(table.NearestGroupResult, 7) << "the program's table keeps its last answer";
  s.Selected = {0, 0, 0};
  JsonValue collection;
  const std::vector<JsonValue> features = Features(GeoJsonText(s, options), collection);
  ASSERT_EQ(features.size(), 3u);
  EXPECT_EQ(features[1]["properties"]["group"].Integer, 0);
  EXPECT_EQ(features[2]["properties"]["group"].Integer, 1);
}

// Bands of segments formatted on several threads give the text of one: a 160 x 160
// checkerboard's 25,600 one-pixel segments span several rounds of bands.
TEST(GeoJson, AnyNumberOfThreadsWritesTheSameText) {
  std::vector<std::string> rows(160, std::string(160, 'a'));
  for (std::size_t y = 0; y < 160; ++y)
    for (std::size_t x = 0; x < 160; ++x) rows[y][x] = (x + y) % 2 ? 'b' : 'a';
  Segmenter s = Analysed(rows);
  // Equal pixels touch only at their corners here, which does not join them, so each of the 160 *
  // 160 pixels is its own segment.
  ASSERT_EQ(s.SegmentCount, 25600u);
  s.Selected.assign(s.SegmentCount, 0);
  const std::string one = GeoJsonText(s);
  for (const int threads : {2, 3, 4, 7}) {
    GeoJsonOptions options;
    options.Threads = threads;
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing both of these very long
    // texts.
    EXPECT_TRUE(GeoJsonText(s, options) == one) << threads << " threads";
  }
  // One line for each of the 25,600 features, plus the header and the closing line.
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 25602);
}

// Every segment of uniform noise (about 270,000), read back from the file one feature at a
// time by the JSON reader.
TEST(GeoJson, EveryPolygonOfUniformNoiseCoversItsPixels) {
  CurrentDoc doc;
  std::vector<std::uint8_t> rows;
  // The standard fixes the output of this generator for a given seed, and braces evaluate their
  // entries from left to right, so the noise is the same on each run.
  std::mt19937 random(2024);
  AttachRows(doc.Seg, rows, 1920, 1080, [&random](std::uint32_t, std::uint32_t) {
    return Bgr{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
  });
  // The threshold is a program setting and must be in place before the segmentation reads it.
  AppSettings().ThresholdFraction = 0.5f;
  SegmentCurrentDocument();
  const Segmenter& s = doc.Seg;
  // Guards the size of the case, so that a segmentation that merged most of the noise could not
  // pass as a full check.
  ASSERT_GT(s.SegmentCount, 200000u);
  const std::string path = TempPath("noise.geojson");
  const ExportResult result = ExportGeoJson(s, path, {});
  ASSERT_TRUE(result.Written) << result.Text;
  EXPECT_EQ(result.Text, "Wrote the outlines of " + std::to_string(s.SegmentCount) + " segments to " + path);
  const std::string text = ReadWholeFile(path);
  // The text is in memory by now, so the file goes before the checks that might end the test
  // early.
  std::remove(path.c_str());
  std::size_t count = 0, withHoles = 0;
  JsonValue collection;
  std::string problem;
  // The callback gets each element of "features" as it is parsed, so the checks need not wait for
  // the whole document.
  const bool read = ReadJson(text, "features", [&](std::size_t k, const JsonValue& feature) {
    ++count;
    // A surplus feature has no segment to compare with and would index past the arrays. It is
    // still counted, so the count check below fails.
    if (k >= s.SegmentCount) return;
    withHoles += feature["geometry"]["coordinates"].Items.size() > 1 ? 1 : 0;
    CheckFeature(s, std::uint32_t(k), feature);
  }, collection, problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(collection["type"].Text, "FeatureCollection");
  EXPECT_EQ(count, s.SegmentCount);
  // Makes sure that polygons with holes were among those checked, not only simple outlines.
  EXPECT_GT(withHoles, 1000u);
}

// Builds the shell command that compares an export with the label file of the same run. The quotes
// keep paths with spaces in one piece, and the script is found relative to the test data
// directory.
std::string CheckerCommand(const std::string& geojson, const std::string& labels, int width, int height) {
  return "python3 '" + std::string(TILVAX_TEST_DATA) + "/../check_geojson.py' '" + geojson + "' '" + labels + "' " +
         std::to_string(width) + " " + std::to_string(height);
}

// The command line's file, read by Python's json module and, where GDAL is installed, by
// ogrinfo: three photographs under three methods.
TEST(GeoJsonCommand, PhotographsReadBackByOtherParsers) {
  // A status of 0 means that the shell found ogrinfo. Without it the second half of each case is
  // skipped and the test still counts.
  const bool gdal = std::system("command -v ogrinfo >/dev/null 2>&1") == 0;
  const struct {
    const char* Photo;
    int Width, Height;
    const char* Options;
  } cases[] = {{"astronaut.bmp", 512, 512, "--fraction 0.3"},
               {"chelsea.bmp", 451, 300, "--method watershed --passes 2"},
               {"coffee.bmp", 600, 400, "--method edgedif --fraction 0.05"}};
  // The three photographs share these names, so each run replaces the files of the one before.
  const std::string geojson = TempPath("photo.geojson"), labels = TempPath("photo.labels"), out = TempPath("check.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Photo);
    const CliRun run = RunCli("segment '" + TestDataPath(c.Photo) + "' " + c.Options + " --geojson '" + geojson +
                              "' --labels '" + labels + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The segment count starts after nine characters of the first output line and runs to its end:
    // a line end at index 13 leaves the four characters 9 to 12.
    const std::string segments = run.Out.substr(9, run.Out.find('\n') - 9);
    // The checker's output goes to a file so that a failure can show it and the next line can
    // compare its count with the program's.
    ASSERT_EQ(std::system((CheckerCommand(geojson, labels, c.Width, c.Height) + " > '" + out + "'").c_str()), 0)
        << ReadWholeFile(out);
    EXPECT_EQ(ReadWholeFile(out), "features " + segments + "\n");
    if (!gdal) continue;
    // Opens the file read-only and asks for a summary of all layers, which includes the feature
    // count. Error output is kept for the failure message.
    ASSERT_EQ(std::system(("ogrinfo -ro -al -so '" + geojson + "' > '" + out + "' 2>&1").c_str()), 0) << ReadWholeFile(out);
    EXPECT_NE(ReadWholeFile(out).find("Feature Count: " + segments + "\n"), std::string::npos) << ReadWholeFile(out);
  }
  if (!gdal) std::printf("ogrinfo (gdal-bin) is not installed: only Python's json module read the files\n");
  for (const std::string& path : {geojson, labels, out}) std::remove(path.c_str());
}

TEST(GeoJsonCommand, AFailedWriteKeepsTheOldFile) {
  const std::string image = TempPath("geojson_small.bmp"), geojson = TempPath("kept.geojson");
  ASSERT_TRUE(WriteGreyBmp(image, {{200, 10}, {10, 200}}));
  // The directory does not exist, so the export cannot create its file. The command must exit with
  // status 2 and name the path.
  const CliRun missing = RunCli("segment '" + image + "' --geojson /nonexistent-dir/out.geojson");
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("segment: cannot write /nonexistent-dir/out.geojson"), std::string::npos) << missing.Err;
  const CliRun written = RunCli("segment '" + image + "' --geojson '" + geojson + "'");
  ASSERT_EQ(written.Status, 0) << written.Err;
  JsonValue collection;
  // The two bright and the two dark pixels meet only at corners, so none of them join.
  EXPECT_EQ(Features(ReadWholeFile(geojson), collection).size(), 4u) << "a checkerboard of four pixels";
  for (const std::string& path : {image, geojson}) std::remove(path.c_str());
}

}  // namespace
