// A document: one open image. It owns the bitmap block (info header, colour masks or table,
// pixel rows; layout in bmp_reader.h) whose rows are the Segmenter's display buffer, and
// embeds the Segmenter.
//
// Invariants: BitmapBlock is empty or an accepted block (bottom-up 24-bit rows, all inside
// it); while it is not empty, Seg.DisplayBuffer points at its first pixel row and
// Seg.Width/Height are its size. A new block replaces the old one only once it has been
// accepted, so a refused or failed load leaves the previous image untouched.
// Images enter from the source AppSettings().ImageSource names: 0 the file Seg.SourcePath,
// 1 a camera frame, 2 the clipboard's bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/segmenter.h"
#include "document/bmp_reader.h"

// Images of at most this many pixels are segmented as soon as they arrive; larger ones wait
// for the user, so opening a big photograph does not block.
inline constexpr std::uint32_t ImmediateSegmentationLimit = 65536;

class CTilvaxDoc {
 public:
  CTilvaxDoc();
  ~CTilvaxDoc();
  CTilvaxDoc(const CTilvaxDoc&) = delete;
  CTilvaxDoc& operator=(const CTilvaxDoc&) = delete;

  // Open, a recent file or a dropped file: loads the file, attaches the image and segments a
  // small image at once. False when the file could not be read or was refused (any message
  // box has been shown); the document then still holds what it held before.
  bool OpenFromFile(const std::string& path);
  // The document part of Paste: loads the clipboard's bitmap (ImageSource 2, back to 0
  // afterwards), attaches it and segments a small image at once. False changes nothing.
  bool PasteImage();
  // Reads a block from the current ImageSource; if one is accepted it becomes the image and
  // is packed. False leaves the image as it was.
  bool LoadImage();

  // The three sources. Each returns the block it obtained, not yet checked, or nothing
  // (after any message box) when it has none.
  std::optional<std::vector<std::uint8_t>> ReadBitmapFile();
  std::optional<std::vector<std::uint8_t>> PasteClipboardBitmap();
  std::optional<std::vector<std::uint8_t>> GrabCameraBitmap();

  // True for 24 bits per pixel; otherwise shows the colour-depth message.
  bool CheckColourDepth(const BitmapInfo& info);
  static void ShowUnsupportedFormat();

  std::array<std::uint8_t, BitmapFileHeaderSize> FileHeader{};  // of the last file read
  std::vector<std::uint8_t> BitmapBlock;
  bool ViewInitialised = false;  // set by the view when it is first drawn or used
  Segmenter Seg;
  std::string PathName;  // the file this document was opened from
  std::string Title;     // the file name shown in the window title

 private:
  // Checks a block from outside in the order the user's messages expect: a complete header,
  // then the colour depth, then the layout of the rows. Turns top-down rows over.
  bool AcceptBitmapBlock(std::vector<std::uint8_t>& block);
  // Frees the old block and every analysis array, then takes the new block.
  void ReplaceBitmap(std::vector<std::uint8_t>&& block);
  void SegmentSmallImage();

  std::string SourcePathText;  // owns the text Seg.SourcePath points at
};
