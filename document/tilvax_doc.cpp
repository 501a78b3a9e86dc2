#include "document/tilvax_doc.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <span>

#include "base/release_storage.h"
#include "document/bmp_file.h"
#include "document/bmp_variants.h"
#include "document/image_decoder.h"
#include "document/memory_check.h"

CTilvaxDoc::CTilvaxDoc() {
  Clear(Seg);
  Seg.OwnerDocument = this;
}

CTilvaxDoc::~CTilvaxDoc() {
  ReleaseStorage(BitmapBlock);
  ReleaseArrays(Seg);
}

void CTilvaxDoc::SetSourcePath(const std::string& path) {
  SourcePathText = path;
  Seg.SourcePath = SourcePathText.c_str();
}

std::optional<BitmapRefusal> CTilvaxDoc::TakeBitmapBlock(std::vector<std::uint8_t>&& block) {
  if (auto refusal = AcceptBitmapBlock(block)) {
    ReadFailure = RefusalLine(*refusal);
    return refusal;
  }
  ReadFailure.clear();
  // The packed copy is made before anything of the old image goes, so memory running out
  // here leaves the document as it was; what follows only moves and frees.
  const BitmapInfo info = *ReadBitmapInfo(block);
  Segmenter packed;
  packed.Width = std::uint32_t(info.Width);
  packed.Height = std::uint32_t(info.Height);
  packed.DisplayBuffer = block.data() + PixelRowOffset(block);
  MakePackedImage(packed);
  ReplaceBitmap(std::move(block));
  Seg.Width = packed.Width;
  Seg.Height = packed.Height;
  Seg.PixelCount = packed.PixelCount;
  Seg.RowPadding = packed.RowPadding;
  Seg.RowStride = packed.RowStride;
  Seg.DisplayBuffer = BitmapBlock.data() + PixelRowOffset(BitmapBlock);
  Seg.PackedImage = std::move(packed.PackedImage);
  return std::nullopt;
}

std::string DocumentFilePath(const CTilvaxDoc* doc) {
  if (doc == nullptr) return {};
  if (!doc->PathName.empty()) return doc->PathName;
  return doc->Seg.SourcePath != nullptr ? std::string(doc->Seg.SourcePath) : std::string();
}

// A 24-bit BMP: the headers are read and checked first, from the file's length alone; then
// only the bytes the rows need. The block holds the headers, masks and colour table followed
// directly by the rows: a gap before them and anything after them stay on disk. Any other BMP,
// and any other format, is decoded once the first bytes have told them apart.
SourceBlock CTilvaxDoc::ReadBitmapFile() {
  ReadFailure.clear();
  FilePages = 1;
  if (!Seg.SourcePath) return Failed("no file was named");
  std::ifstream in(Seg.SourcePath, std::ios::binary);
  std::error_code error;
  if (!in) return Failed(std::filesystem::exists(Seg.SourcePath, error) ? "the file cannot be opened" : "there is no such file");
  in.read(reinterpret_cast<char*>(FileHeader.data()), std::streamsize(FileHeader.size()));
  if (in.gcount() != std::streamsize(FileHeader.size()))
    return Failed(std::filesystem::is_directory(Seg.SourcePath, error) ? "it is a folder"
                                                                        : "the file is too short to be an image");
  if (FileHeaderType(FileHeader) != BitmapFileType) return ReadDecodedFile();
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < std::streamoff(BitmapFileHeaderSize)) return Failed("the file cannot be read");
  const std::uint64_t blockSize = std::uint64_t(length) - BitmapFileHeaderSize;
  std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(blockSize, BitmapInfoHeaderSize)));
  if (!ReadFileBytes(in, BitmapFileHeaderSize, head.data(), head.size())) return Failed("the file cannot be read");
  if (IsBmpVariant(head)) return ReadBmpVariantFile(in, std::uint64_t(length));
  BitmapLayout layout;
  if (auto refusal =
          CheckBitmapHeaders(head, blockSize, FileHeaderRowOffset(FileHeader), MemoryForImage(), layout))
    return Refused(std::move(*refusal));
  const char* failure = nullptr;
  std::vector<std::uint8_t> block = ReadBitmapRows(in, head, layout, failure);
  if (block.empty()) return Failed(failure);
  return {std::move(block), std::nullopt};
}

// The headers are checked (and the memory with them) before the whole file is read.
SourceBlock CTilvaxDoc::ReadBmpVariantFile(std::ifstream& in, std::uint64_t length) {
  std::vector<std::uint8_t> file(std::size_t(std::min<std::uint64_t>(length, BmpVariantHeadBytes)));
  if (!ReadFileBytes(in, 0, file.data(), file.size())) return Failed("the file cannot be read");
  BmpVariant variant;
  if (auto refusal = ParseBmpVariant(file, length, MemoryForImage(), variant)) return Refused(std::move(*refusal));
  try {
    file.resize(std::size_t(length));
  } catch (const std::bad_alloc&) {
    return Failed("there is not enough memory to hold it");
  } catch (const std::length_error&) {
    return Failed("there is not enough memory to hold it");
  }
  if (!ReadFileBytes(in, 0, file.data(), file.size())) return Failed("the file cannot be read");
  DecodedImage decoded = DecodeBmpVariant(file, variant);
  if (decoded.Refusal) return Refused(std::move(*decoded.Refusal));
  if (!decoded.Block) return Failed("there is not enough memory to hold it");
  return {std::move(decoded.Block), std::nullopt};
}

SourceBlock CTilvaxDoc::ReadDecodedFile() {
  DecodedImage decoded = DecodeImageFile(Seg.SourcePath, MemoryForImage());
  FilePages = decoded.Pages;
  if (decoded.Refusal) return Refused(std::move(*decoded.Refusal));
  if (!decoded.Block) return Failed("there is not enough memory to hold it");
  return {std::move(decoded.Block), std::nullopt};
}

SourceBlock CTilvaxDoc::Failed(std::string reason) {
  ReadFailure = std::move(reason);
  return {};
}

SourceBlock CTilvaxDoc::Refused(BitmapRefusal refusal) {
  ReadFailure = RefusalLine(refusal);
  return {std::nullopt, std::move(refusal)};
}

std::uint64_t CTilvaxDoc::MemoryForImage() const { return MemoryLimit != 0 ? MemoryLimit : AvailableMemoryBytes(); }

std::optional<BitmapRefusal> CTilvaxDoc::AcceptBitmapBlock(std::vector<std::uint8_t>& block) {
  BitmapLayout layout;
  if (auto refusal = CheckBitmapHeaders(block, block.size(), std::nullopt, MemoryForImage(), layout)) return refusal;
  MakeRowsBottomUp(block, layout);
  return std::nullopt;
}

// Every source releases the analysis of the old image, so no array sized for it survives
// into the new one (a reused document, a pasted image of another size).
void CTilvaxDoc::ReplaceBitmap(std::vector<std::uint8_t>&& block) {
  BitmapBlock = std::move(block);
  ReleaseArrays(Seg);
}
