#include "codegen/geojson_writer.h"

#include <charconv>
#include <cmath>

#include "model/example_groups.h"

namespace {

// Text is handed out once a block holds this much.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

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

}  // namespace

bool HasGeoJsonInputs(const Segmenter& s) {
  const std::size_t n = s.SegmentCount;
  return !s.LabelsPending && s.Features.size() >= n && s.OuterContourStart.size() > n && s.ParentSegment.size() >= n &&
         s.TouchesBorder.size() >= n && s.Selected.size() >= n && s.InnerContourSegment.size() == s.InnerContourCount;
}

void GeoJsonWriter::Write(const Segmenter& s, const GeoJsonOptions& options, const TextBlocks& put) {
  Text_.clear();
  Holes_ = IndexHoleContours(s);
  WriteHeader(s, options);
  for (std::uint32_t seg = 0; seg < s.SegmentCount; ++seg) {
    if (seg > 0) Put(",\n");
    WriteFeature(s, options, seg);
    if (Text_.size() >= BlockBytes) {
      put(Text_);
      Text_.clear();
    }
  }
  Put("\n]}\n");
  put(Text_);
  Text_.clear();
}

void GeoJsonWriter::WriteHeader(const Segmenter& s, const GeoJsonOptions& options) {
  Put("{\"type\":\"FeatureCollection\",\"unit\":");
  if (!options.Calibrated)
    Put("\"pixel\"");
  else if (s.UnitName.empty())
    Put("null");
  else
    Put(JsonString(s.UnitName));
  Put(",\"unit_length\":");
  Real(options.Calibrated ? double(s.UnitLength) : 1.0, false);
  Put(",\"features\":[\n");
}

void GeoJsonWriter::WriteFeature(const Segmenter& s, const GeoJsonOptions& options, std::uint32_t seg) {
  Put("{\"type\":\"Feature\",\"id\":");
  Integer(seg);
  Put(",\"geometry\":");
  Rings_.Build(s, Holes_, seg);
  WriteGeometry();
  Put(",\"properties\":");
  WriteProperties(s, options, seg);
  Put("}");
}

void GeoJsonWriter::WriteGeometry() {
  Put("{\"type\":\"Polygon\",\"coordinates\":[");
  for (std::size_t k = 0; k < Rings_.RingCount(); ++k) {
    if (k > 0) Put(",");
    WriteRing(k);
  }
  Put("]}");
}

void GeoJsonWriter::WriteRing(std::size_t k) {
  const std::span<const RingPoint> ring = Rings_.Ring(k);
  Put("[");
  for (const RingPoint& p : ring) {
    Put("[");
    Integer(p.X);
    Put(",");
    Integer(p.Y);
    Put("],");
  }
  Put("[");
  Integer(ring.front().X);
  Put(",");
  Integer(ring.front().Y);
  Put("]]");
}

void GeoJsonWriter::WriteProperties(const Segmenter& s, const GeoJsonOptions& options, std::uint32_t seg) {
  Put("{\"index\":");
  Integer(seg);
  Put(",\"parent\":");
  const std::uint32_t parent = s.ParentSegment[seg];
  if (parent < s.SegmentCount)
    Integer(parent);
  else
    Put("null");
  Put(s.TouchesBorder[seg] ? ",\"touches_border\":true" : ",\"touches_border\":false");
  Put(s.Selected[seg] ? ",\"selected\":true" : ",\"selected\":false");
  Put(",\"group\":");
  const std::int32_t group = seg < options.NearestGroups.size() ? options.NearestGroups[seg] : NoGroup;
  if (group >= 0)
    Integer(group);
  else
    Put("null");
  const SegmentFeatures& f = s.Features[seg];
  for (int k = 0; k < FeatureCount; ++k) {
    Put(",\"");
    Put(FeatureKeys[k]);
    Put("\":");
    const bool calibrated = options.Calibrated && std::size_t(k) < s.FeatureUnitFactors.size();
    const float value = f[std::size_t(k)];
    if (calibrated)
      Real(double(value) * double(s.FeatureUnitFactors[std::size_t(k)]), true);
    else
      Real(value, false);
  }
  Put("}");
}

void GeoJsonWriter::Integer(std::int64_t value) {
  char digits[24];
  Text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A pixel value goes out as the float it is (shortest text of the float, so 0.1f is "0.1");
// a calibrated one as a double with nine significant digits.
void GeoJsonWriter::Real(double value, bool nineDigits) {
  if (!std::isfinite(value)) {
    Put("null");
    return;
  }
  char digits[32];
  const std::to_chars_result r = nineDigits
                                     ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 9)
                                     : std::to_chars(digits, digits + sizeof digits, float(value));
  Text_.append(digits, r.ptr);
}
