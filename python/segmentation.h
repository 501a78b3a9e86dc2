// One analysed image of the Python module. It owns its document (the image, the label map,
// the features, the contours and the rendered display) and its own code generator, and reads
// no process-wide state, so that analyses run on several threads at once. The code is made
// by a generator of each call's own. The outputs that change the document's scratch (the
// report's statistics and shown features, the hole index of the contours) take its lock, so
// two threads may ask one Segmentation for them at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codegen/code_generator.h"
#include "codegen/segment_rings.h"
#include "document/tilvax_doc.h"
#include "python/image_pixels.h"
#include "python/segment_request.h"

// The image file could not be read; what() is "PATH: cannot read this image: REASON".
class ImageReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the code of the selected segments is written, as tilvax-cli's --area-type,
// --poly-reduction and --svg-links set it for every segment.
struct CodeChoices {
  std::optional<int> AreaType;
  std::optional<std::uint32_t> PolyReduction;
  bool SvgLinks = false;
};

class Segmentation {
 public:
  // Opens the file (as tilvax-cli segment opens it) or attaches the pixels, then segments and
  // analyses by the request, joins, and sets the scale. Throws ImageReadError for a file that
  // cannot be read, std::bad_alloc (a MemoryRefusal with its reason) for pixels no analysis
  // could hold or when the memory is not there.
  static std::unique_ptr<Segmentation> FromFile(const std::string& path, const SegmentRequest& request);
  static std::unique_ptr<Segmentation> FromPixels(const RgbPixels& pixels, const SegmentRequest& request);

  const Segmenter& Seg() const { return Doc_.Seg; }
  std::uint32_t Count() const { return Doc_.Seg.SegmentCount; }
  const std::string& ImagePath() const { return Doc_.PathName; }
  float UnitLength() const { return Doc_.Seg.UnitLength; }

  // The rings of segment seg's polygon in the GeoJSON export's coordinates (pixel corners, y
  // down from the top edge), the exterior first, each closed by repeating its first corner
  // as GeoJSON writes it: x0, y0, x1, y1, ... per ring.
  std::vector<std::vector<std::int64_t>> Contour(std::uint32_t seg);
  std::string Svg(const CodeChoices& choices) const;
  std::string Html(const std::string& imageName, const CodeChoices& choices) const;
  std::string GeoJson(bool calibrated) const;
  // The statistics report of the selected segments with the given features shown (the start
  // set 6, 7, 8 when none are given), as tilvax-cli's --report writes it.
  std::string Report(const std::optional<std::vector<int>>& shown);

 private:
  Segmentation() = default;
  void Analyse(const SegmentRequest& request);
  std::string Code(bool svg, const std::string& imageName, const CodeChoices& choices) const;

  CTilvaxDoc Doc_;
  int Threads_ = 1;  // the threads that format the GeoJSON
  std::vector<std::uint8_t> StartShown_;
  std::optional<HoleContours> Holes_;
  SegmentRings Rings_;
  std::mutex Lock_;
};
