// MJPEG frames are plain JPEG images (often without Huffman tables, which libjpeg-turbo
// supplies). Without libjpeg-turbo at build time such frames are refused with a message.
#include "document/frame_conversion.h"

#ifdef TILVAX_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

#ifdef TILVAX_HAVE_TURBOJPEG

bool MjpegSupported() { return true; }

bool DecodeMjpegFrame(std::span<const std::uint8_t> jpeg, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>& rows, std::string& error) {
  tjhandle decoder = tjInitDecompress();
  if (!decoder) {
    error = "The JPEG decoder could not be started";
    return false;
  }
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  bool ok = tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h,
                                &subsampling, &colourspace) == 0 && w > 0 && h > 0;
  if (!ok) {
    error = std::string("The camera sent a damaged MJPEG frame: ") + tjGetErrorStr2(decoder);
  } else if (std::uint32_t(w) != width || std::uint32_t(h) != height) {
    error = "The camera sent an MJPEG frame of " + std::to_string(w) + " x " + std::to_string(h) +
            " instead of " + std::to_string(width) + " x " + std::to_string(height);
    ok = false;
  } else {
    const std::uint32_t stride = BgrRowStride(width);
    rows.assign(std::size_t(stride) * height, 0);
    ok = tjDecompress2(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rows.data(), w, int(stride), h,
                       TJPF_BGR, TJFLAG_BOTTOMUP) == 0;
    // Many cameras end their frames a little early; the decoder warns and the picture is whole.
    if (!ok && tjGetErrorCode(decoder) == TJERR_WARNING) ok = true;
    if (!ok) error = std::string("The camera sent a damaged MJPEG frame: ") + tjGetErrorStr2(decoder);
  }
  tjDestroy(decoder);
  return ok;
}

#else

bool MjpegSupported() { return false; }

bool DecodeMjpegFrame(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, std::vector<std::uint8_t>&,
                      std::string& error) {
  error = *UnconvertibleFormat(PixelFormatMjpeg);
  return false;
}

#endif
