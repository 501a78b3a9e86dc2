// A document: one open image. It owns the bitmap block (info header, colour masks or table,
// pixel rows; layout in bmp_reader.h) whose rows are the Segmenter's display buffer, and
// embeds the Segmenter.
//
// Invariants: BitmapBlock is empty or an accepted block (bottom-up 24-bit rows, all inside
// it); while it is not empty, Seg.DisplayBuffer points at its first pixel row and
// Seg.Width/Height are its size. A new block replaces the old one only once it has been
// accepted, so a refused or failed load leaves the previous image untouched.
// The document only checks and takes blocks; which source is read, and which message the
// user sees, is decided by the document operations.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "document/bmp_file.h"
#include "document/bmp_reader.h"
#include "document/current_document.h"
#include "document/edit_history.h"
#include "model/segmenter.h"

// Images of at most this many pixels are segmented as soon as they arrive; larger ones wait
// for the user, so opening a big photograph does not block.
inline constexpr std::uint32_t ImmediateSegmentationLimit = 65536;

class CTilvaxDoc {
 public:
  CTilvaxDoc();
  ~CTilvaxDoc();
  CTilvaxDoc(const CTilvaxDoc&) = delete;
  CTilvaxDoc& operator=(const CTilvaxDoc&) = delete;

  // Reads the file Seg.SourcePath names, filling FileHeader. A 24-bit BMP is read as it is
  // stored; any other BMP, and every other image format, is decoded into the same kind of
  // block (bmp_variants.h, image_decoder.h). No block and no refusal: the file could not be
  // read at all. Sets ReadFailure and FilePages.
  SourceBlock ReadBitmapFile();
  // Checks a block from outside (a file's rest, the clipboard, a camera frame); an accepted
  // one becomes the image and is packed. A refusal leaves the image as it was.
  std::optional<BitmapRefusal> TakeBitmapBlock(std::vector<std::uint8_t>&& block);
  // Where a load reads from next (ReadBitmapFile); the document keeps the text.
  void SetSourcePath(const std::string& path);

  std::array<std::uint8_t, BitmapFileHeaderSize> FileHeader{};  // of the last file read
  std::vector<std::uint8_t> BitmapBlock;
  bool ViewInitialised = false;  // set by the view when it is first drawn or used
  Segmenter Seg;
  std::string PathName;  // the file this document was opened from
  std::string Title;     // the file name shown in the window title
  // Why the last file read or block check failed, as the end of one line for a terminal;
  // empty after a success.
  std::string ReadFailure;
  // Pages (or frames) in the file last read; only the first one is the image.
  std::uint32_t FilePages = 1;
  // The memory an analysis of this document may take, in bytes; 0: what the system has free
  // when an image comes in.
  std::uint64_t MemoryLimit = 0;
  EditHistory History;   // what Undo and Redo put back (operations/history.h)

 private:
  // Checks a block in the order the user's messages expect: a complete header, then the
  // colour depth, then the layout of the rows. Turns top-down rows over.
  std::optional<BitmapRefusal> AcceptBitmapBlock(std::vector<std::uint8_t>& block);
  // Frees the old block and every analysis array, then takes the new block.
  void ReplaceBitmap(std::vector<std::uint8_t>&& block);
  // The file is a BMP for bmp_variants.h, or no BMP at all: decodes all of it.
  SourceBlock ReadBmpVariantFile(std::ifstream& in, std::uint64_t length);
  SourceBlock ReadDecodedFile();
  // A failed read with nothing to show but the reason for a terminal.
  SourceBlock Failed(std::string reason);
  // The refusal the user sees, its line kept for a terminal.
  SourceBlock Refused(BitmapRefusal refusal);
  std::uint64_t MemoryForImage() const;

  std::string SourcePathText;  // owns the text Seg.SourcePath points at
};

// The path of the document's image file (empty when it has none).
std::string DocumentFilePath(const CTilvaxDoc* doc);
