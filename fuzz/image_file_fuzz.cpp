// The image reading behind File > Open on a whole file of any format: PNG, JPEG, TIFF, WebP,
// GIF and HEIF through libvips, every BMP variant through its own decoder, 24-bit BMPs
// through the reader. The seeds are small valid files of each.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "document/tilvax_doc.h"
#include "fuzz/fuzz_support.h"
#include "operations/document_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory where there is such a folder: the disk would halve the runs.
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/tilvax_fuzz_image_" + std::to_string(getpid());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  InstallFuzzShell();
  {
    CTilvaxDoc doc;
    // Headers may claim any size and a few bytes of PNG or run lengths can fill it; the
    // memory check keeps each run to images the fuzzer's memory limit can analyse.
    doc.MemoryLimit = FuzzMemoryLimit;
    OpenDocumentFile(doc, path);
  }
  InstallShell(ShellHooks{});
  return 0;
}
