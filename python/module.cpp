// tilvax._tilvax: the analysis on numpy arrays. The package tilvax (python/tilvax/__init__.py)
// re-exports it. Every analysis and every output of any size runs with the GIL released, so
// Python threads analyse images in parallel.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/segment_features.h"
#include "operations/option_words.h"
#include "python/image_pixels.h"
#include "python/segment_request.h"
#include "python/segmentation.h"

namespace py = pybind11;

namespace {

// A path: a str or an os.PathLike.
std::optional<std::string> PathOf(const py::handle& image) {
  if (py::isinstance<py::str>(image)) return image.cast<std::string>();
  if (py::hasattr(image, "__fspath__")) {
    // os.fspath may also return bytes. Such a path counts as no path here, and Segment then goes
    // on to treat the object as an array, which PixelsOf refuses by its type.
    const py::object path = py::module_::import("os").attr("fspath")(image);
    if (py::isinstance<py::str>(path)) return path.cast<std::string>();
  }
  return std::nullopt;
}

std::string ShapeText(const py::array& a) { return py::str(py::tuple(a.attr("shape"))).cast<std::string>(); }

// The array as an RGB picture, or a ValueError saying what was expected.
RgbPixels PixelsOf(const py::array& a) {
  const py::dtype type = a.dtype();
  // Kind and size are both needed: bool and int8 also have one byte per item, and uint16 is also
  // of kind 'u'.
  if (type.kind() != 'u' || type.itemsize() != 1)
    throw py::value_error("image must be an H x W x 3 array of uint8 (RGB), not an array of " +
                          std::string(py::str(py::handle(type))));
  // The dimension count is tested first because shape(2) throws an index error of its own on an
  // array with fewer than three dimensions.
  if (a.ndim() != 3 || a.shape(2) != 3)
    throw py::value_error("image must be an H x W x 3 array of uint8 (RGB), not one of shape " + ShapeText(a));
  if (a.shape(0) < 1 || a.shape(1) < 1)
    throw py::value_error("image must have at least one row and one column, not shape " + ShapeText(a));
  // Must come before the narrowing casts below: a height of 4294967297 would otherwise wrap to 1
  // and pass as a one-row image.
  if (std::uint64_t(a.shape(0)) > UINT32_MAX || std::uint64_t(a.shape(1)) > UINT32_MAX)
    throw py::value_error("image of shape " + ShapeText(a) + " is too large to analyse");
  // Only the address and the strides are taken, so the array must outlive p. Strides stay signed:
  // for a picture flipped with a[::-1], Data points at the row that is last in memory and
  // RowStride is negative.
  RgbPixels p;
  p.Data = static_cast<const std::uint8_t*>(a.data());
  p.Height = std::uint32_t(a.shape(0));
  p.Width = std::uint32_t(a.shape(1));
  p.RowStride = a.strides(0);
  p.ColumnStride = a.strides(1);
  p.SampleStride = a.strides(2);
  return p;
}

// A str is itself a sequence in Python, so "abc" would pass as the three words "a", "b" and "c";
// it is refused before the loop. The name parameter is the keyword argument the message speaks of.
std::vector<std::string> Words(const py::object& words, const char* name) {
  if (py::isinstance<py::str>(words))
    throw py::value_error(std::string(name) + " takes a sequence of words, as (\"" + words.cast<std::string>() + "\",)");
  std::vector<std::string> list;
  for (const py::handle word : words) {
    if (!py::isinstance<py::str>(word))
      throw py::value_error(std::string(name) + " takes a sequence of words, not " + std::string(py::repr(word)));
    list.push_back(word.cast<std::string>());
  }
  return list;
}

// A read-only array over memory `owner` keeps alive.
py::array View(py::dtype type, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides, const void* data,
               const py::object& owner) {
  // Given an owner as its base, the array refers to data without copying it and holds a reference
  // to the owner. The write flag is cleared afterwards, since the memory belongs to the analysis
  // and not to numpy.
  py::array a(type, std::move(shape), std::move(strides), data, owner);
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

// The result has its own memory and no tie to the Segmentation. T must be a plain element type:
// vector<bool> has no data() to copy from, so flags arrive as numbers and the callers turn them
// into bool with astype.
template <class T>
py::array_t<T> Copy(const std::vector<T>& values) {
  py::array_t<T> a(py::ssize_t(values.size()));
  if (!values.empty()) std::memcpy(a.mutable_data(), values.data(), values.size() * sizeof(T));
  return a;
}

// The position of a name in this list is its feature number, the same index FeaturesOf and ShownOf
// use.
std::vector<std::string> FeatureNameList() { return {std::begin(FeatureKeys), std::end(FeatureKeys)}; }

// Takes the Python object instead of a Segmentation reference because every view needs it as
// owner: a caller may keep one array, drop the rest, and the memory behind it stays alive.
py::dict FeaturesOf(const py::object& self) {
  const Segmenter& s = self.cast<const Segmentation&>().Seg();
  py::dict features;
  const py::ssize_t n = s.SegmentCount;
  // With no segments there is no first record to point into, so the empty views get this address
  // instead. It is static because the views outlive the call.
  static const float none = 0;
  for (int k = 0; k < FeatureCount; ++k) {
    // Features are stored record by record, one record per segment. A view starts at value k of
    // the first record and steps a whole record at a time, which picks out one feature for all
    // segments without a copy.
    const float* first = n > 0 ? &s.Features[0][std::size_t(k)] : &none;
    features[FeatureKeys[k]] = View(py::dtype::of<float>(), {n}, {py::ssize_t(sizeof(SegmentFeatures))}, first, self);
  }
  return features;
}

// Feature numbers 0..33, snake_case names, or "all".
std::optional<std::vector<int>> ShownOf(const py::object& shown) {
  // None becomes no list at all, while an empty sequence becomes an empty list; Report receives
  // the two as different values.
  if (shown.is_none()) return std::nullopt;
  std::vector<int> features;
  // A single feature name given as a bare string is refused too; without this branch the loop
  // below would walk through its letters.
  if (py::isinstance<py::str>(shown)) {
    if (shown.cast<std::string>() != "all")
      throw py::value_error("shown takes \"all\" or a sequence of feature numbers 0 to 33 or names, not \"" +
                            shown.cast<std::string>() + "\"");
    for (int k = 0; k < FeatureCount; ++k) features.push_back(k);
    return features;
  }
  for (const py::handle item : shown) {
    // Stays -1 until a name matches, which is how an unknown name is noticed after the search.
    int k = -1;
    if (py::isinstance<py::str>(item)) {
      const std::string name = item.cast<std::string>();
      for (int j = 0; j < FeatureCount; ++j)
        if (name == FeatureKeys[j]) k = j;
      if (k < 0) throw py::value_error("shown: \"" + name + "\" is not one of tilvax.FEATURE_NAMES");
    } else {
      k = item.cast<int>();
      if (k < 0 || k >= FeatureCount)
        throw py::value_error("shown takes feature numbers 0 to 33, not " + std::to_string(k));
    }
    // The caller's order is kept, and so are repeated features: 3, 1, 3 gives three entries.
    features.push_back(k);
  }
  return features;
}

// An argument left as None leaves its field as CodeChoices initialises it. Both arguments are
// Python objects, so this must run while the GIL is held; svg and html call it before they release
// it.
CodeChoices ChoicesOf(const py::object& areaType, const py::object& polyReduction, bool links) {
  CodeChoices c;
  c.SvgLinks = links;
  if (!areaType.is_none()) {
    const std::string word = areaType.cast<std::string>();
    c.AreaType = FindOptionWord(AreaTypeWords, word);
    if (!c.AreaType)
      throw py::value_error("area_type needs " + OptionWordChoices(AreaTypeWords) + ", not \"" + word + "\"");
  }
  if (!polyReduction.is_none()) {
    // Read in a wide signed type so that the range test sees the number as given: -1 or 4294967297
    // is refused here, whereas a direct conversion to 32 bits could turn it into something else.
    const long long n = polyReduction.cast<long long>();
    if (n < 0 || n > MaxPolyReduction)
      throw py::value_error("poly_reduction needs a whole number from 0 to " + std::to_string(MaxPolyReduction) +
                            ", not " + std::to_string(n));
    c.PolyReduction = std::uint32_t(n);
  }
  return c;
}

std::unique_ptr<Segmentation> Segment(const py::object& image, const SegmentWords& words) {
  // The options are read before the image is looked at, so a misspelt word is reported without
  // decoding a file first. The lambda lets request be const although reading it may throw.
  const SegmentRequest request = [&words] {
    try {
      return ReadSegmentRequest(words);
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  }();
  // The path is a std::string copy, so no Python object is needed once the GIL is released. The
  // lock comes back when unlocked is destroyed, on a return and on an exception alike, before
  // pybind11 translates either for Python.
  if (const std::optional<std::string> path = PathOf(image)) {
    const py::gil_scoped_release unlocked;
    return Segmentation::FromFile(*path, request);
  }
  // The array stays referenced here while the analysis reads it without the GIL.
  const py::array a = py::module_::import("numpy").attr("asarray")(image);
  // asarray passes an existing array through uncopied and converts anything else. A nested list of
  // Python ints therefore arrives as a wider integer type, and PixelsOf refuses it.
  const RgbPixels pixels = PixelsOf(a);
  // Declared after the array, so it is destroyed before it: the GIL is held again when the
  // reference to the array is dropped.
  const py::gil_scoped_release unlocked;
  return Segmentation::FromPixels(pixels, request);
}

py::array ReadImage(const std::string& path) {
  // Local to the call. The pixels are copied out into a numpy array below, so nothing returned
  // points into this document.
  CTilvaxDoc doc;
  std::optional<std::string> failure;
  {
    // The inner block ends the release before the failure is thrown and the array is created, as
    // numpy arrays may only be made with the GIL held.
    const py::gil_scoped_release unlocked;
    failure = ReadImageInto(doc, path);
  }
  if (failure) throw ImageReadError(path + ": cannot read this image: " + *failure);
  const Segmenter& s = doc.Seg;
  py::array_t<std::uint8_t> rgb({py::ssize_t(s.Height), py::ssize_t(s.Width), py::ssize_t(3)});
  // The pointer is fetched while the GIL is still held, because mutable_data looks at the array
  // object; the copy after it works on raw memory alone.
  std::uint8_t* out = rgb.mutable_data();
  const py::gil_scoped_release unlocked;
  CopyPackedImageRgb(s, out);
  return rgb;
}

}  // namespace

PYBIND11_MODULE(_tilvax, m) {
  m.doc() = "Tilvax's segmentation and measurement of colour photographs, on numpy arrays.";
  // With OSError as its base, Python code that catches OSError for unreadable files catches this
  // as well.
  py::register_exception<ImageReadError>(m, "ImageReadError", PyExc_OSError);
  // A tuple, so callers cannot alter the shared names; the feature_names property builds a new
  // list on each access instead.
  m.attr("FEATURE_NAMES") = py::tuple(py::cast(FeatureNameList()));

  m.def("read_image", &ReadImage, py::arg("path"),
        "The image file as an H x W x 3 uint8 RGB array, top row first, decoded as tilvax-cli decodes it.");

  m.def(
      "segment",
      [](const py::object& image, const std::string& method, double fraction, double blur, const std::string& distance,
         const std::string& thresholdType, bool pixels, long long passes, const py::object& select,
         const py::object& connect, double unitLength, long long threads) {
        // Everything is copied into plain C++ values under the GIL. Apart from the two word lists,
        // the values are not examined here: Segment passes them to ReadSegmentRequest and raises
        // its refusal as a ValueError.
        SegmentWords w;
        w.Method = method;
        w.Fraction = fraction;
        w.Blur = blur;
        w.Distance = distance;
        w.ThresholdType = thresholdType;
        w.Pixels = pixels;
        w.Passes = passes;
        w.Select = Words(select, "select");
        w.Connect = Words(connect, "connect");
        w.UnitLength = unitLength;
        w.Threads = threads;
        return Segment(image, w);
      },
      py::arg("image"), py::kw_only(), py::arg("method") = "threshold", py::arg("fraction") = 0.0,
      py::arg("blur") = 0.0, py::arg("distance") = "rgb", py::arg("threshold_type") = "intensity",
      py::arg("pixels") = true, py::arg("passes") = 1, py::arg("select") = py::tuple(),
      py::arg("connect") = py::tuple(), py::arg("unit_length") = 1.0, py::arg("threads") = 0,
      "Segments and measures an image (a path, or an H x W x 3 uint8 RGB array) with tilvax-cli segment's options.");

  // No constructor is bound here, so Python gets these objects from segment(), and each Python
  // object owns its Segmentation. Labels and features are views that keep the object alive;
  // parent, touches_border and selected are fresh arrays, since their values or types differ from
  // what is stored.
  py::class_<Segmentation>(m, "Segmentation", "One analysed image: labels, features, topology, outlines, outputs.")
      .def_property_readonly("count", &Segmentation::Count, "The number of segments.")
      .def_property_readonly("width", [](const Segmentation& g) { return g.Seg().Width; })
      .def_property_readonly("height", [](const Segmentation& g) { return g.Seg().Height; })
      .def_property_readonly("unit_length", &Segmentation::UnitLength)
      .def_property_readonly(
          "labels",
          [](const py::object& self) {
            // The label map is stored bottom row first: a view with a negative row stride
            // shows it top row first without copying it.
            const Segmenter& s = self.cast<const Segmentation&>().Seg();
            // Signed, because the row stride below is negative and unsigned arithmetic would wrap.
            const py::ssize_t w = s.Width, h = s.Height;
            // For h = 3 and w = 4 the top row starts at element 8, and a stride of -16 bytes leads
            // on to elements 4 and 0.
            const std::uint32_t* top = s.LabelMap.data() + std::size_t(h - 1) * std::size_t(w);
            return View(py::dtype::of<std::uint32_t>(), {h, w}, {-w * py::ssize_t(sizeof(std::uint32_t)),
                                                                 py::ssize_t(sizeof(std::uint32_t))},
                        top, self);
          },
          "H x W uint32 segment numbers, top row first (a read-only view, no copy).")
      .def_property_readonly("features", &FeaturesOf,
                             "The 34 features by name: 1-D float32 arrays, one value per segment (read-only views).")
      .def_property_readonly_static("feature_names", [](const py::object&) { return FeatureNameList(); })
      .def_property_readonly(
          "parent",
          [](const Segmentation& g) {
            const Segmenter& s = g.Seg();
            // 64-bit signed, so that -1 fits beside every 32-bit segment number. The stored mark
            // for no enclosing segment is PixelCount, which the loop translates.
            py::array_t<std::int64_t> parent(py::ssize_t(s.SegmentCount));
            std::int64_t* out = parent.mutable_data();
            for (std::uint32_t k = 0; k < s.SegmentCount; ++k)
              out[k] = s.ParentSegment[k] == s.PixelCount ? -1 : std::int64_t(s.ParentSegment[k]);
            return parent;
          },
          "The segment directly enclosing each segment, -1 for none.")
      .def_property_readonly(
          "touches_border",
          [](const Segmentation& g) { return Copy(g.Seg().TouchesBorder).attr("astype")("bool"); },
          "Whether each segment touches the image's edge.")
      .def_property_readonly(
          "selected", [](const Segmentation& g) { return Copy(g.Seg().Selected).attr("astype")("bool"); },
          "Whether the select criteria chose each segment.")
      .def_property_readonly("selected_count", [](const Segmentation& g) { return g.Seg().SelectedCount; })
      .def(
          "contour",
          [](Segmentation& g, long long seg) {
            // Tested before the cast to 32 bits, which would wrap a negative or oversized number.
            // Negative numbers do not count from the end as they do for a Python list.
            if (seg < 0 || seg >= (long long)g.Count())
              throw py::index_error("segment " + std::to_string(seg) + " is not one of the " +
                                    std::to_string(g.Count()) + " segments");
            std::vector<std::vector<std::int64_t>> rings;
            {
              // Only the tracing runs unlocked; the block ends before the list and its arrays are
              // created.
              const py::gil_scoped_release unlocked;
              rings = g.Contour(std::uint32_t(seg));
            }
            py::list result;
            for (const std::vector<std::int64_t>& ring : rings) {
              // A ring is a flat run of x, y, x, y, so 10 numbers make a 5 x 2 array: a closed
              // square with its first corner repeated. numpy's default row-major order has the
              // same layout, which is why one memcpy fills it.
              py::array_t<std::int64_t> xy({py::ssize_t(ring.size() / 2), py::ssize_t(2)});
              std::memcpy(xy.mutable_data(), ring.data(), ring.size() * sizeof(std::int64_t));
              result.append(xy);
            }
            return result;
          },
          py::arg("segment"),
          "The segment's polygon: its outer ring, then its hole rings, each an N x 2 array of pixel corners (x from "
          "the left, y down from the top), closed as GeoJSON writes it.")
      .def(
          "svg",
          [](const Segmentation& g, const py::object& areaType, const py::object& polyReduction, bool links) {
            const CodeChoices choices = ChoicesOf(areaType, polyReduction, links);
            // Released only after the choices have been read from Python. The result is turned
            // into a Python object after the lambda has returned, when the GIL is held again.
            const py::gil_scoped_release unlocked;
            return g.Svg(choices);
          },
          py::kw_only(), py::arg("area_type") = py::none(), py::arg("poly_reduction") = py::none(),
          py::arg("links") = false, "The selected segments as an SVG drawing, as tilvax-cli --svg writes it.")
      .def(
          "html",
          [](const Segmentation& g, const std::string& imageName, const py::object& areaType,
             const py::object& polyReduction) {
            // An image map has no links option here, so the flag is fixed to false.
            const CodeChoices choices = ChoicesOf(areaType, polyReduction, false);
            const py::gil_scoped_release unlocked;
            return g.Html(imageName, choices);
          },
          py::arg("image_name"), py::kw_only(), py::arg("area_type") = py::none(),
          py::arg("poly_reduction") = py::none(),
          "The selected segments as an HTML image map over image_name, as tilvax-cli --html writes it.")
      .def(
          "geojson",
          [](const Segmentation& g, bool calibrated) {
            const py::gil_scoped_release unlocked;
            return g.GeoJson(calibrated);
          },
          py::kw_only(), py::arg("calibrated") = false,
          "Every segment's outline and properties as GeoJSON, as tilvax-cli --geojson writes it.")
      .def(
          "report",
          [](Segmentation& g, const py::object& shown) {
            // Names and numbers are resolved first, because both the lookup and its errors work on
            // Python objects.
            const std::optional<std::vector<int>> features = ShownOf(shown);
            const py::gil_scoped_release unlocked;
            return g.Report(features);
          },
          py::kw_only(), py::arg("shown") = py::none(),
          "The statistics report of the selected segments, as tilvax-cli --report writes it.")
      .def(
          "render",
          [](const Segmentation& g) {
            const Segmenter& s = g.Seg();
            // A new array on each call, so the caller may write to it without changing the display
            // buffer.
            py::array_t<std::uint8_t> rgb({py::ssize_t(s.Height), py::ssize_t(s.Width), py::ssize_t(3)});
            std::uint8_t* out = rgb.mutable_data();
            const py::gil_scoped_release unlocked;
            CopyDisplayRgb(s, out);
            return rgb;
          },
          "The display as tilvax-cli --render draws it: an H x W x 3 uint8 RGB array, top row first.")
      .def("__repr__", [](const Segmentation& g) {
        // Gives for example <tilvax.Segmentation 640x480, 12 segments, 3 selected>.
        return "<tilvax.Segmentation " + std::to_string(g.Seg().Width) + "x" + std::to_string(g.Seg().Height) + ", " +
               std::to_string(g.Count()) + " segments, " + std::to_string(g.Seg().SelectedCount) + " selected>";
      });
}
