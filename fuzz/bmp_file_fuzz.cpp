// The BMP loader on a file: any bytes, opened as File > Open does.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "document/tilvax_doc.h"
#include "fuzz/fuzz_support.h"
#include "operations/document_commands.h"

namespace {

// The file every input is written into, in memory where there is such a folder (the disk
// would halve the runs). It has no name in any folder: it is opened as /proc/self/fd/N, so
// nothing is left behind however the run ends (the time limit, a crash, a timeout). Without
// /proc a named file is used and removed after every input.
struct InputFile {
  int Descriptor = -1;
  std::string Path;
  bool Named = false;

  InputFile() {
    const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    Descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (Descriptor >= 0 && access("/proc/self/fd", R_OK) == 0) {
      Path = "/proc/self/fd/" + std::to_string(Descriptor);
      return;
    }
    if (Descriptor >= 0) close(Descriptor);
    Descriptor = -1;
    Path = folder + "/tilvax_fuzz_" + std::to_string(getpid()) + ".bmp";
    Named = true;
  }

  bool Write(const std::uint8_t* data, std::size_t size) {
    if (Named) Descriptor = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Descriptor < 0 || ftruncate(Descriptor, 0) != 0) return false;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = pwrite(Descriptor, data + done, size - done, off_t(done));
      if (n <= 0) return false;
      done += std::size_t(n);
    }
    if (Named) close(Descriptor);
    return true;
  }

  void Done() {
    if (Named) unlink(Path.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile file;
  if (!file.Write(data, size)) {
    file.Done();
    return 0;
  }
  InstallFuzzShell();
  {
    CTilvaxDoc doc;
    // Run-length codes let a few bytes claim a picture of any size.
    doc.MemoryLimit = FuzzMemoryLimit;
    OpenDocumentFile(doc, file.Path);
  }
  InstallShell(ShellHooks{});
  file.Done();
  return 0;
}
