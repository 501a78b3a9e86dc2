// The BMP loader on a file: any bytes, opened as File > Open does.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "document/tilvax_doc.h"
#include "fuzz/fuzz_support.h"
#include "operations/document_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory where there is such a folder: the disk would halve the runs.
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/tilvax_fuzz_" + std::to_string(getpid()) + ".bmp";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  InstallFuzzShell();
  {
    CTilvaxDoc doc;
    // Run-length codes let a few bytes claim a picture of any size.
    doc.MemoryLimit = FuzzMemoryLimit;
    OpenDocumentFile(doc, path);
  }
  InstallShell(ShellHooks{});
  return 0;
}
