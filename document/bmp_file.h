// Reading a BMP file as File > Open reads it, for every reader of image files (the document,
// the fake camera): the 14-byte file header, then the info header, checked from the file's
// length alone, then only the bytes the rows need, from where the file header says they start.
// The block it gives holds the headers, masks and colour table followed directly by the rows
// (layout in bmp_reader.h): a gap before them and anything after them stay on disk, so a huge
// file costs no more than its picture, and a picture the analysis could not hold is refused
// before its rows are read.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "document/bmp_reader.h"

// What an image source handed over: a block not yet checked, or why there is none. Neither
// means the source had nothing and nothing needs saying (an unreadable file, an empty
// clipboard, no camera frame).
struct SourceBlock {
  std::optional<std::vector<std::uint8_t>> Block;
  std::optional<BitmapRefusal> Refusal;
};

// The checks every block gets before its rows are trusted, in the order the user's messages
// expect: a complete header, the colour depth, the layout of the rows, the memory the analysis
// needs. `head` holds at least the info header when the block of blockSize bytes has one.
// `memory` is what the analysis may take, in bytes.
std::optional<BitmapRefusal> CheckBitmapHeaders(std::span<const std::uint8_t> head, std::uint64_t blockSize,
                                                std::optional<std::uint64_t> storedRowOffset, std::uint64_t memory,
                                                BitmapLayout& layout);

// count bytes of the file from byte `at`; false when it has fewer.
bool ReadFileBytes(std::ifstream& in, std::uint64_t at, std::uint8_t* into, std::size_t count);
// The block of a 24-bit BMP file whose headers (`head`, the first bytes after the file header)
// passed CheckBitmapHeaders with `layout`. Empty, with `failure` saying why, when it cannot be
// held or read.
std::vector<std::uint8_t> ReadBitmapRows(std::ifstream& in, std::span<const std::uint8_t> head,
                                         const BitmapLayout& layout, const char*& failure);

// Reads the 24-bit BMP file at `path`, filling fileHeader with its first 14 bytes. No block
// and no refusal: the file could not be read at all (or the block could not be allocated).
SourceBlock ReadBitmapFileBlock(const char* path, std::array<std::uint8_t, BitmapFileHeaderSize>& fileHeader,
                                std::uint64_t memory);
