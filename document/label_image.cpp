#include "document/label_image.h"

#include <vips/vips.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>

#include "document/image_decoder.h"

namespace {

// The references a saving holds, dropped when it goes however it ends.
class Images {
 public:
  Images() = default;
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;
  ~Images() {
    for (VipsImage* image : held_)
      if (image != nullptr) g_object_unref(image);
  }
  // The slot for the next step's result; its input must be taken (Last) before.
  VipsImage** Next() {
    held_.push_back(nullptr);
    return &held_.back();
  }
  VipsImage* Last() const { return held_.back(); }

 private:
  std::deque<VipsImage*> held_;  // a deque: the slots handed out stay where they are
};

bool EndsWith(const std::string& path, const char* ending) {
  const std::size_t n = std::strlen(ending);
  if (path.size() < n) return false;
  return std::equal(path.end() - std::ptrdiff_t(n), path.end(), ending,
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string LibraryProblem() {
  const char* text = vips_error_buffer();
  std::string problem = text != nullptr && *text != '\0' ? text : "the image library failed";
  vips_error_clear();
  problem.erase(problem.find_last_not_of("\n ") + 1);
  return problem;
}

gint64 WriteToFile(VipsTargetCustom*, const void* data, gint64 length, gpointer file) {
  return gint64(std::fwrite(data, 1, std::size_t(length), static_cast<std::FILE*>(file)));
}

// 16-bit grey, streamed to the file as libvips encodes it.
bool SavePng(VipsImage* labels, std::FILE* out, Images& images) {
  if (vips_cast_ushort(labels, images.Next(), nullptr) != 0) return false;
  VipsImage* samples = images.Last();
  if (vips_copy(samples, images.Next(), "interpretation", VIPS_INTERPRETATION_GREY16, nullptr) != 0) return false;
  VipsTargetCustom* target = vips_target_custom_new();
  g_signal_connect(target, "write", G_CALLBACK(WriteToFile), out);
  const int result = vips_pngsave_target(images.Last(), VIPS_TARGET(target), "bitdepth", 16, nullptr);
  g_object_unref(target);
  return result == 0;
}

// libtiff seeks back to write its directories, which a stream cannot, so the file is made in
// memory and written in one piece: deflate makes a label map a small fraction of its pixels.
bool SaveTiff(VipsImage* labels, std::FILE* out) {
  void* bytes = nullptr;
  std::size_t size = 0;
  if (vips_tiffsave_buffer(labels, &bytes, &size, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr) != 0)
    return false;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  g_free(bytes);
  return written;
}

}  // namespace

std::optional<LabelImageKind> LabelImageKindFor(const std::string& path) {
  if (EndsWith(path, ".png")) return LabelImageKind::Png16;
  if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) return LabelImageKind::Tiff32;
  return std::nullopt;
}

bool WriteLabelImage(const Segmenter& s, LabelImageKind kind, std::FILE* out, std::string& problem) {
  ExpectLabels(s);
  if (!ImageLibraryStarted()) {
    problem = "the image library (libvips) did not start";
    return false;
  }
  vips_error_clear();
  // The label map itself, without a copy: libvips reads it in place and turns the rows over
  // as it encodes.
  Images images;
  *images.Next() = vips_image_new_from_memory(s.LabelMap.data(), std::size_t{s.PixelCount} * sizeof(std::uint32_t),
                                              int(s.Width), int(s.Height), 1, VIPS_FORMAT_UINT);
  VipsImage* bottomUp = images.Last();
  bool saved = bottomUp != nullptr && vips_flip(bottomUp, images.Next(), VIPS_DIRECTION_VERTICAL, nullptr) == 0;
  VipsImage* topDown = images.Last();
  if (saved) saved = kind == LabelImageKind::Png16 ? SavePng(topDown, out, images) : SaveTiff(topDown, out);
  if (!saved) problem = LibraryProblem();
  return saved;
}
