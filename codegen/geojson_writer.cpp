#include "codegen/geojson_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/row_bands.h"
#include "model/example_groups.h"

namespace {

// Segments a band formats in one round: with three bands formatting a round of noise is about
// 11 MB of text, and two rounds (one being written, one being made) are all that is held.
constexpr std::uint32_t BandSegments = 4096;
// The most text a feature needs besides its coordinates (properties at most 34 values of 24
// characters under keys of at most 20, the relations and the frame around them), and the
// most a corner needs: "[x,y]," with 20 digits each.
constexpr std::size_t FeatureFrameChars = 2048;
constexpr std::size_t CornerChars = 44;

// A JSON string's content: quotes, backslashes and control characters escaped. Unit names
// are typed by the user.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Writes at a cursor into room made beforehand; every piece is copied with its known length.
struct Cursor {
  char* At;

  void Put(std::string_view piece) {
    std::memcpy(At, piece.data(), piece.size());
    At += piece.size();
  }
  void Integer(std::int64_t value) { At = std::to_chars(At, At + 20, value).ptr; }
  // A pixel value goes out as the float it is (the shortest text of the float, so 0.1f is
  // "0.1"); a calibrated one as a double with nine significant digits. JSON has no infinity
  // or NaN: null stands for them.
  void Real(double value, bool nineDigits) {
    if (!std::isfinite(value)) return Put("null");
    At = nineDigits ? std::to_chars(At, At + 24, value, std::chars_format::general, 9).ptr
                    : WriteShortestFloat(At, float(value));
  }
  void Corner(const RingPoint& p) {
    Put("[");
    Integer(p.X);
    Put(",");
    Integer(p.Y);
    Put("]");
  }
};

// Room for `chars` more characters at the end of the band's text.
Cursor Room(GeoJsonWriter::Band& band, std::size_t chars) {
  if (band.Text.size() < band.Used + chars) band.Text.resize(std::max(2 * band.Text.size(), band.Used + chars));
  return {band.Text.data() + band.Used};
}

void Advance(GeoJsonWriter::Band& band, const Cursor& cursor) { band.Used = std::size_t(cursor.At - band.Text.data()); }

void WriteGeometry(Cursor& out, const SegmentRings& rings) {
  out.Put("{\"type\":\"Polygon\",\"coordinates\":[");
  for (std::size_t k = 0; k < rings.RingCount(); ++k) {
    if (k > 0) out.Put(",");
    const std::span<const RingPoint> ring = rings.Ring(k);
    out.Put("[");
    for (const RingPoint& p : ring) {
      out.Corner(p);
      out.Put(",");
    }
    out.Corner(ring.front());
    out.Put("]");
  }
  out.Put("]}");
}

}  // namespace

bool HasGeoJsonInputs(const Segmenter& s) {
  const std::size_t n = s.SegmentCount;
  return !s.LabelsPending && s.Features.size() >= n && s.OuterContourStart.size() > n && s.ParentSegment.size() >= n &&
         s.TouchesBorder.size() >= n && s.Selected.size() >= n && s.InnerContourSegment.size() == s.InnerContourCount;
}

GeoJsonWriter::GeoJsonWriter() {
  for (const char* key : FeatureKeys) FeatureLabels_.push_back(",\"" + std::string(key) + "\":");
}

void GeoJsonWriter::Write(const Segmenter& s, const GeoJsonOptions& options, const TextBlocks& put) {
  Holes_ = IndexHoleContours(s);
  std::string header = "{\"type\":\"FeatureCollection\",\"unit\":";
  header += !options.Calibrated ? "\"pixel\"" : s.UnitName.empty() ? "null" : JsonString(s.UnitName);
  header += ",\"unit_length\":";
  char length[32];
  Cursor number{length};
  number.Real(options.Calibrated ? double(s.UnitLength) : 1.0, false);
  header.append(length, number.At);
  header += ",\"features\":[\n";
  put(header);

  // Rounds of segments: while the bands format round r, the calling thread (band 0) hands
  // round r - 1 to `put`, so the file is written while the text is made. One thread does the
  // same steps one after the other.
  const bool pool = options.Threads > 1;
  const auto formatters = std::uint32_t(pool ? options.Threads - 1 : 1);
  for (std::vector<Band>& set : Bands_) set.resize(formatters);
  const std::uint32_t perRound = formatters * BandSegments;
  const std::uint32_t rounds = s.SegmentCount / perRound + (s.SegmentCount % perRound != 0 ? 1 : 0);
  struct Round {
    GeoJsonWriter& Writer;
    const Segmenter& S;
    const GeoJsonOptions& Options;
    const TextBlocks& Put;
    std::uint32_t Number, Rounds, PerRound;
  };
  const auto step = [](void* context, std::uint32_t b) {
    const Round& r = *static_cast<const Round*>(context);
    if (b == 0) {
      if (r.Number > 0)
        for (const Band& band : r.Writer.Bands_[(r.Number - 1) % 2])
          if (band.Used > 0) r.Put(std::string_view(band.Text.data(), band.Used));
      return;
    }
    if (r.Number >= r.Rounds) return;
    Band& band = r.Writer.Bands_[r.Number % 2][b - 1];
    const std::uint32_t begin = std::min(r.S.SegmentCount, r.Number * r.PerRound + (b - 1) * BandSegments);
    band.Used = 0;
    r.Writer.WriteSegments(r.S, r.Options, begin, std::min(r.S.SegmentCount, begin + BandSegments), band);
  };
  for (std::uint32_t r = 0; r <= rounds; ++r) {
    Round round{*this, s, options, put, r, rounds, perRound};
    if (pool) {
      RunBandsInPool(formatters + 1, step, &round);
    } else {
      step(&round, 0);
      step(&round, 1);
    }
  }
  put("\n]}\n");
}

void GeoJsonWriter::WriteSegments(const Segmenter& s, const GeoJsonOptions& options, std::uint32_t first,
                                  std::uint32_t last, Band& band) const {
  for (std::uint32_t seg = first; seg < last; ++seg) {
    band.Rings.Build(s, Holes_, seg);
    std::size_t corners = 0;
    for (std::size_t k = 0; k < band.Rings.RingCount(); ++k) corners += band.Rings.Ring(k).size() + 1;
    Cursor out = Room(band, FeatureFrameChars + CornerChars * corners);
    if (seg > 0) out.Put(",\n");
    out.Put("{\"type\":\"Feature\",\"id\":");
    out.Integer(seg);
    out.Put(",\"geometry\":");
    WriteGeometry(out, band.Rings);
    out.Put(",\"properties\":{\"index\":");
    out.Integer(seg);
    out.Put(",\"parent\":");
    const std::uint32_t parent = s.ParentSegment[seg];
    if (parent < s.SegmentCount)
      out.Integer(parent);
    else
      out.Put("null");
    out.Put(s.TouchesBorder[seg] ? ",\"touches_border\":true" : ",\"touches_border\":false");
    out.Put(s.Selected[seg] ? ",\"selected\":true" : ",\"selected\":false");
    out.Put(",\"group\":");
    const std::int32_t group = seg < options.NearestGroups.size() ? options.NearestGroups[seg] : NoGroup;
    if (group >= 0)
      out.Integer(group);
    else
      out.Put("null");
    const SegmentFeatures& f = s.Features[seg];
    for (std::size_t k = 0; k < std::size_t(FeatureCount); ++k) {
      out.Put(FeatureLabels_[k]);
      if (options.Calibrated && k < s.FeatureUnitFactors.size())
        out.Real(double(f[k]) * double(s.FeatureUnitFactors[k]), true);
      else
        out.Real(f[k], false);
    }
    out.Put("}}");
    Advance(band, out);
  }
}
