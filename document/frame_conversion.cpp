/*
 * Turns frames as devices send them into bottom-up, padded BGR rows. ConvertFrame refuses unknown
 * formats and empty sizes, hands MJPEG to DecodeMjpegFrame, and otherwise checks the frame's
 * length once before its loops read it row by row.
 */
#include "document/frame_conversion.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint8_t Clamp(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// YUV 4:2:2 as USB cameras send it: studio range, ITU-R BT.601 colours, in integers.
void YuvToBgr(int y, int u, int v, std::uint8_t* bgr) {
  // Factors are scaled by 256; adding 128 before the shift rounds. With u = v = 128, y = 235 gives
  // (298 * 219 + 128) >> 8 = 255 and y = 16 gives 0. Values outside the studio range can leave 0
  // to 255, hence Clamp.
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  bgr[0] = Clamp((c + 516 * d + 128) >> 8);
  bgr[1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
  bgr[2] = Clamp((c + 409 * e + 128) >> 8);
}

std::uint32_t PackedBytesPerLine(std::uint32_t format, std::uint32_t width) {
  // Two pixels share four bytes, and an odd width still has a whole last pair: width 5 takes 12
  // bytes.
  if (format == PixelFormatYuyv) return 4 * ((width + 1) / 2);
  return 3 * width;
}

}  // namespace

std::string PixelFormatText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // The first character is in the lowest byte, matching FourCharacterCode.
    const char c = char((code >> (8 * i)) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

std::optional<std::string> UnconvertibleFormat(std::uint32_t code) {
  if (code == PixelFormatYuyv || code == PixelFormatRgb24 || code == PixelFormatBgr24) return std::nullopt;
  if (code == PixelFormatMjpeg) {
    if (MjpegSupported()) return std::nullopt;
    return "The camera sends MJPEG frames, and this build of Tilvax has no JPEG decoder (libjpeg-turbo)";
  }
  return "The camera sends frames as " + PixelFormatText(code) +
         ", which Tilvax cannot convert (it reads YUYV, MJPEG, RGB24 and BGR24)";
}

std::uint32_t BgrRowStride(std::uint32_t width) { return 3 * width + (width & 3); }

bool ConvertFrame(const RawFrameFormat& format, std::span<const std::uint8_t> frame,
                  std::vector<std::uint8_t>& rows, std::string& error) {
  if (auto refusal = UnconvertibleFormat(format.PixelFormat)) {
    error = *refusal;
    return false;
  }
  const std::uint32_t w = format.Width, h = format.Height;
  if (w == 0 || h == 0) {
    error = "The camera reports an empty frame size";
    return false;
  }
  // This comes before the length check because a compressed frame's length does not follow from
  // its dimensions.
  if (format.PixelFormat == PixelFormatMjpeg) return DecodeMjpegFrame(frame, w, h, rows, error);

  const std::size_t packed = PackedBytesPerLine(format.PixelFormat, w);
  // A BytesPerLine of 0, or one too small for the pixels, falls back to the packed length.
  const std::size_t pitch = std::max<std::size_t>(format.BytesPerLine, packed);
  // The last row may lack its padding, so only its packed bytes are required. The test above
  // ensures h - 1 does not wrap.
  if (frame.size() < pitch * (h - 1) + packed) {
    error = "The camera delivered an incomplete frame";
    return false;
  }
  const std::size_t stride = BgrRowStride(w);
  // Filling with zeros gives the padding bytes a defined value, as the loops write only pixels.
  rows.assign(stride * h, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    // Devices send the top row first; stored rows start at the bottom.
    const std::uint8_t* in = frame.data() + pitch * y;
    std::uint8_t* out = rows.data() + stride * (h - 1 - y);
    if (format.PixelFormat == PixelFormatBgr24) {
      std::memcpy(out, in, 3 * std::size_t(w));
    } else if (format.PixelFormat == PixelFormatRgb24) {
      for (std::uint32_t x = 0; x < w; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    } else {
      for (std::uint32_t x = 0; x < w; ++x) {
        // Each pair is laid out Y0 U Y1 V: pixel 3 uses the pair at byte 4, with its own
        // brightness at 6 and the shared colours at 5 and 7.
        const std::uint8_t* pair = in + 4 * (x / 2);
        YuvToBgr(in[2 * x], pair[1], pair[3], out + 3 * x);
      }
    }
  }
  return true;
}
