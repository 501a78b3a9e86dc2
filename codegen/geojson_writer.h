// Every segment as a GeoJSON Feature (RFC 7946), for the annotation, slide and map tools that
// read outlines: one FeatureCollection, one Feature per segment in segment order, selected or
// not, each on a line of its own.
//
//   {"type":"FeatureCollection","unit":"pixel","unit_length":1,"features":[
//   {"type":"Feature","id":0,"geometry":{"type":"Polygon","coordinates":[[[0,0],[5,0],...]]},
//    "properties":{"index":0,"parent":null,"touches_border":true,"selected":false,
//    "group":null,"area":13,"row_mean":1,...}},
//   ...
//   ]}
//
// Geometry: the rings of segment_rings.h in pixel-corner coordinates, x from the left edge
// and y down from the top edge (as image annotation tools place them), each ring closed by
// repeating its first corner. The exterior runs counter-clockwise (positive area) in these
// coordinates and every hole clockwise, as RFC 7946 asks; the polygon covers exactly the
// segment's pixels. Coordinates are pixels, never calibrated, so the outlines lie over the
// picture.
// Properties: index (= id), parent (the directly enclosing segment, or null), touches_border,
// selected, group (the nearest example group, or null), then the 34 features under their
// FeatureKeys names: in pixels, or in calibrated units (unit_length and unit, the unit's name
// or null when it has none) when asked. A value that is no number is written null, which JSON
// has for it. Numbers are the shortest text that reads back as the same float (calibrated
// values: the double product with nine significant digits, as in the feature table).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/segment_tables.h"
#include "codegen/segment_rings.h"
#include "model/segmenter.h"

struct GeoJsonOptions {
  bool Calibrated = false;
  // [SegmentCount]: each segment's nearest example group, NoGroup for none; empty when there
  // are no example groups to classify by, which writes null for every segment.
  std::vector<std::int32_t> NearestGroups;
  // Threads that make the text: above 1, one writes while the others format bands of
  // segments (on the band pool); any number writes the same bytes.
  int Threads = 1;
};

// What the writer reads is there: features, contours, hole owners, parents, border marks and
// selection flags for every segment.
bool HasGeoJsonInputs(const Segmenter& s);

class GeoJsonWriter {
 public:
  GeoJsonWriter();
  // The whole collection, handed to `put` in blocks that end between features. s must have
  // the inputs above.
  void Write(const Segmenter& s, const GeoJsonOptions& options, const TextBlocks& put);

  // One band's text and scratch; the storage is kept from round to round.
  struct Band {
    std::vector<char> Text;
    std::size_t Used = 0;
    SegmentRings Rings;
  };

 private:
  // Segments [first, last) of s into the band, each feature after ",\n" but the very first.
  void WriteSegments(const Segmenter& s, const GeoJsonOptions& options, std::uint32_t first, std::uint32_t last,
                     Band& band) const;

  HoleContours Holes_;
  // The bands of two rounds: one being formatted while the other is written.
  std::array<std::vector<Band>, 2> Bands_;
  // `,"area":` and the like, the text before each feature's value.
  std::vector<std::string> FeatureLabels_;
};
