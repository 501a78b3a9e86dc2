#include "document/image_decoder.h"

#include <vips/vips.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "document/vips_image_ref.h"

namespace {

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool StartLibrary() {
  static const bool started = [] {
    // The loaders' warnings would otherwise land on a terminal's standard error; whatever
    // makes a file unreadable comes back as the refusal's reason instead.
    g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_MASK), DropLibraryMessage, nullptr);
    if (VIPS_INIT("tilvax") != 0) return false;
    vips_block_untrusted_set(TRUE);
    // With several workers, libvips 8.14 sometimes lets a JPEG through whose corrupt data it
    // warned about (a worker recomputes the failed strip and succeeds); one worker decodes
    // in order and fails every time. The loaders themselves decode on one thread anyway.
    vips_concurrency_set(1);
    // The operation cache would hand back a file's earlier decoding after it changed on disk,
    // and keep decoded images alive that nothing uses again.
    vips_cache_set_max(0);
    return true;
  }();
  return started;
}

// The first line of libvips's error text, without the name of the part that wrote it, as
// the end of a sentence. The error buffer is shared by every thread; it is cleared before
// each decoding, so what it holds afterwards is (nearly always) this decoding's.
std::string LibraryError() {
  char* copy = vips_error_buffer_copy();
  std::string text = copy != nullptr ? copy : "";
  g_free(copy);
  const std::size_t start = text.find_first_not_of("\n ");
  if (start == std::string::npos) return "it cannot be decoded";
  text = text.substr(start, text.find('\n', start) - start);
  const std::size_t colon = text.find(": ");
  if (colon != std::string::npos && text.find(' ') > colon) text.erase(0, colon + 2);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text.empty() ? "it cannot be decoded" : text;
}

DecodedImage Refuse(const std::string& text) { return {std::nullopt, BitmapRefusal{text, UnreadableImageCaption}, 1}; }

DecodedImage Damaged(const ImageFormat& format) {
  return Refuse("The " + std::string(format.Name) + " file is damaged: " + LibraryError() + ".");
}

const ImageFormat* FormatOfFile(const std::string& path) {
  for (const ImageFormat& format : DecodedFormats())
    if (vips_foreign_is_a(format.Loader, path.c_str())) return &format;
  return nullptr;
}

// libjpeg goes on past corrupt data with a warning and grey blocks; such a photograph is
// refused like any other damaged file. Other libraries warn about harmless things (a PNG's
// slightly wrong colour profile), so only their errors count.
VipsFailOn FailureLevel(const ImageFormat& format) {
  return std::strcmp(format.Loader, "jpegload") == 0 ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR;
}

bool IsGrey(VipsImage* image) {
  const VipsInterpretation type = vips_image_get_interpretation(image);
  return type == VIPS_INTERPRETATION_B_W || type == VIPS_INTERPRETATION_GREY16 ||
         (type == VIPS_INTERPRETATION_MULTIBAND && vips_image_get_bands(image) < 3);
}

bool IsSixteenBit(VipsImage* image) { return vips_image_get_format(image) == VIPS_FORMAT_USHORT; }

// Step 2: sRGB (or grey) samples of 8 or 16 bits, alpha still separate.
bool ConvertColours(VipsImageRef& image) {
  VipsImage* next = nullptr;
  // A profile describes the colours best; one that does not fit the pixels is passed over.
  if (!IsGrey(image.Get()) && vips_image_get_typeof(image.Get(), VIPS_META_ICC_NAME) != 0) {
    if (vips_icc_transform(image.Get(), &next, "srgb", "embedded", TRUE, "depth", IsSixteenBit(image.Get()) ? 16 : 8,
                           nullptr) == 0)
      image.Reset(next);
    else
      vips_error_clear();
  }
  const VipsInterpretation type = vips_image_get_interpretation(image.Get());
  const bool rgb = type == VIPS_INTERPRETATION_sRGB || type == VIPS_INTERPRETATION_RGB ||
                   type == VIPS_INTERPRETATION_RGB16 || type == VIPS_INTERPRETATION_MULTIBAND;
  if (!rgb && !IsGrey(image.Get())) {
    const bool deep = IsSixteenBit(image.Get()) || type == VIPS_INTERPRETATION_LABS;
    if (vips_colourspace(image.Get(), &next, deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB, nullptr) != 0)
      return false;
    image.Reset(next);
  }
  const VipsBandFormat format = vips_image_get_format(image.Get());
  if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT) {
    // Wider integers keep their top 8 bits; floating-point samples are taken as 0 to 255.
    if (vips_cast(image.Get(), &next, VIPS_FORMAT_UCHAR, "shift", TRUE, nullptr) != 0) return false;
    image.Reset(next);
  }
  return true;
}

// Step 3, for one strip: each stored row becomes blue, green, red and goes where the
// orientation puts it. The block is allocated once the first strip has decoded, so that a
// small file claiming a large picture fails before a byte of it is taken.
struct StripWriter {
  std::optional<std::vector<std::uint8_t>> Block;
  bool OutOfMemory = false;
  std::uint32_t Width, Height;  // as stored
  OrientedPlace Displayed;      // the displayed size (its X and Y unused)
  int Orientation;
  int Bands;
  bool Sixteen;
  std::vector<std::uint8_t> Row;  // 3 * Width

  template <typename Sample>
  void ToBgr(const Sample* in) {
    const bool colour = Bands >= 3, alpha = Bands == 2 || Bands >= 4;
    const int alphaBand = colour ? 3 : 1;
    for (std::uint32_t x = 0; x < Width; ++x, in += Bands) {
      Sample b = in[colour ? 2 : 0], g = in[colour ? 1 : 0], r = in[0];
      if (alpha) {
        const Sample a = in[alphaBand];
        if constexpr (sizeof(Sample) == 1) b = OverWhite8(b, a), g = OverWhite8(g, a), r = OverWhite8(r, a);
        else b = OverWhite16(b, a), g = OverWhite16(g, a), r = OverWhite16(r, a);
      }
      std::uint8_t* out = &Row[3 * std::size_t(x)];
      if constexpr (sizeof(Sample) == 1) out[0] = b, out[1] = g, out[2] = r;
      else out[0] = EightBitSample(b), out[1] = EightBitSample(g), out[2] = EightBitSample(r);
    }
  }

  void Place(std::uint32_t y) {
    const OrientedPlace first = OrientPixel(Orientation, Width, Height, 0, y);
    const std::size_t start = DecodedPixelOffset(Displayed.Width, Displayed.Height, first.X, first.Y);
    std::ptrdiff_t step = 3;
    if (Width > 1) {
      const OrientedPlace second = OrientPixel(Orientation, Width, Height, 1, y);
      step = std::ptrdiff_t(DecodedPixelOffset(Displayed.Width, Displayed.Height, second.X, second.Y)) -
             std::ptrdiff_t(start);
    }
    if (step == 3) {
      std::memcpy(Block->data() + start, Row.data(), Row.size());
      return;
    }
    std::uint8_t* out = Block->data() + start;
    for (std::uint32_t x = 0; x < Width; ++x, out += step) std::memcpy(out, &Row[3 * std::size_t(x)], 3);
  }
};

int WriteStrip(VipsRegion* region, VipsRect* area, void* writer) {
  StripWriter& w = *static_cast<StripWriter*>(writer);
  if (!w.Block && !(w.Block = NewDecodedBlock(w.Displayed.Width, w.Displayed.Height))) {
    w.OutOfMemory = true;
    return -1;
  }
  for (int y = area->top; y < area->top + area->height; ++y) {
    const VipsPel* row = VIPS_REGION_ADDR(region, 0, y);
    if (w.Sixteen) w.ToBgr(reinterpret_cast<const std::uint16_t*>(row));
    else w.ToBgr(reinterpret_cast<const std::uint8_t*>(row));
    w.Place(std::uint32_t(y));
  }
  return 0;
}

}  // namespace

const std::vector<ImageFormat>& DecodedFormats() {
  static const std::vector<ImageFormat> formats = {
      {"PNG", "pngload", {"png"}},
      {"JPEG", "jpegload", {"jpg", "jpeg", "jpe", "jfif"}},
      {"TIFF", "tiffload", {"tif", "tiff"}},
      {"WebP", "webpload", {"webp"}},
      {"GIF", "gifload", {"gif"}},
      {"HEIF", "heifload", {"heic", "heif", "avif"}},
  };
  return formats;
}

std::string ReadableFormatList(const std::string& conjunction) {
  std::string list = "BMP";
  const std::vector<ImageFormat>& formats = DecodedFormats();
  for (std::size_t k = 0; k < formats.size(); ++k)
    list += (k + 1 == formats.size() ? " " + conjunction + " " : std::string(", ")) + formats[k].Name;
  return list;
}

std::vector<std::string> ReadableFileEndings() {
  std::vector<std::string> endings = {"bmp", "dib"};
  for (const ImageFormat& format : DecodedFormats()) endings.insert(endings.end(), format.Endings.begin(), format.Endings.end());
  return endings;
}

bool ImageLibraryStarted() { return StartLibrary(); }

OrientedPlace OrientPixel(int orientation, std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t right = width - 1 - x, bottom = height - 1 - y;
  switch (orientation) {
    case 2: return {width, height, right, y};            // mirrored left to right
    case 3: return {width, height, right, bottom};       // turned half round
    case 4: return {width, height, x, bottom};           // mirrored top to bottom
    case 5: return {height, width, y, x};                // mirrored along the main diagonal
    case 6: return {height, width, bottom, x};           // to be turned clockwise
    case 7: return {height, width, bottom, right};       // mirrored along the other diagonal
    case 8: return {height, width, y, right};            // to be turned anticlockwise
    default: return {width, height, x, y};
  }
}

DecodedImage DecodeImageFile(const std::string& path, std::uint64_t memory) {
  if (!StartLibrary())
    return Refuse("The image library could not be started, so Tilvax reads only BMP files here.");
  vips_error_clear();
  const ImageFormat* format = FormatOfFile(path);
  if (format == nullptr) return {std::nullopt, BitmapRefusal{UnsupportedFormatText, UnsupportedFormatCaption}, 1};

  // Step 1: nothing but the header has been read when this returns.
  VipsImageRef image;
  {
    VipsImage* loaded = nullptr;
    if (vips_call(format->Loader, path.c_str(), &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                  FailureLevel(*format), nullptr) != 0)
      return Damaged(*format);
    image.Reset(loaded);
  }
  const std::uint32_t width = std::uint32_t(vips_image_get_width(image.Get()));
  const std::uint32_t height = std::uint32_t(vips_image_get_height(image.Get()));
  const int orientation = vips_image_get_orientation(image.Get());
  const OrientedPlace displayed = OrientPixel(orientation, width, height, 0, 0);
  const std::uint32_t pages = std::uint32_t(std::max(1, vips_image_get_n_pages(image.Get())));
  if (auto refusal = CheckDecodedSize(displayed.Width, displayed.Height, memory)) return {std::nullopt, refusal, pages};

  if (!ConvertColours(image))
    return Refuse("The colours of the " + std::string(format->Name) + " file cannot be converted to RGB: " +
                  LibraryError() + ".");
  StripWriter writer{std::nullopt, false, width, height, displayed, orientation, vips_image_get_bands(image.Get()),
                     IsSixteenBit(image.Get()), std::vector<std::uint8_t>(3 * std::size_t(width))};
  if (vips_sink_disc(image.Get(), WriteStrip, &writer) != 0) {
    if (writer.OutOfMemory) return {std::nullopt, std::nullopt, pages};
    DecodedImage refused = Damaged(*format);
    refused.Pages = pages;
    return refused;
  }
  return {std::move(writer.Block), std::nullopt, pages};
}
