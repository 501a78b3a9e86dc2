// tilvax-cli: the headless front end. Each command lives in its own file.
#include <malloc.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/safe_write.h"
#include "document/image_decoder.h"
#include "operations/memory_guard.h"
#include "tools/cli/commands.h"

namespace {

int Usage() {
  std::fputs("usage: tilvax-cli COMMAND [ARGS]\n"
             "commands:\n"
             "  info IMAGE           image size and decision range\n"
             "  segment IMAGE        segment, measure, select, write code; run it alone for its options\n"
             "  batch INPUT... --out DIR\n"
             "                       segment many images, several at once, into one table; run it alone\n"
             "                       for its options\n"
             "  devices              the capture devices found\n"
             "  grab OUT.bmp|.png|.tif|.jpg [--device N] [--frames K]\n"
             "                       write the last of K camera frames as a BMP, PNG, TIFF or JPEG\n"
             "  --version            the program's name and version\n",
             stderr);
  std::fprintf(stderr, "IMAGE is a %s file\nsee also: man tilvax-cli\n", ReadableFormatList("or").c_str());
  return 1;
}

// Output that never arrived (a full disk, a closed pipe) is a failed run, whatever the
// command thought: a script must not take a missing line for an answer.
int CheckedStatus(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "tilvax-cli: the output could not be written: %s\n", std::strerror(errno));
  return 2;
}

// One line for a command that memory ran out under, and the status of a refused input. The
// safe writer has left every output not finished by then as it was.
int OutOfMemory(const char* command, const std::bad_alloc& failure) {
  if (dynamic_cast<const MemoryRefusal*>(&failure) != nullptr)
    std::fprintf(stderr, "%s: %s\n", command, failure.what());
  else
    std::fprintf(stderr, "%s: out of memory; the outputs not yet written are left as they were\n", command);
  return 2;
}

// Ctrl-C, a kill or a closed terminal ends the program, but not before the half-written
// temporary files beside its outputs are gone; then it ends by the same signal, as the
// shell expects.
void RemoveTemporariesAndEnd(int signal) {
  RemoveTemporaryFilesNow();
  raise(signal);  // delivered with the default action once this handler returns
}

void RemoveTemporariesOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every plane and list of a large image is mapped on its own and goes back to the system
  // when freed. By default the allocator raises this threshold after the first such free,
  // and later arrays come from the heap, where what is freed stays resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  RemoveTemporariesOnInterrupt();
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--version" && argc == 2) {
    std::puts("tilvax-cli " TILVAX_VERSION);
    return CheckedStatus(0);
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const CliCommand& c : CliCommands()) {
    if (command != c.Name) continue;
    try {
      return CheckedStatus(c.Run(args));
    } catch (const std::bad_alloc& failure) {
      return OutOfMemory(c.Name, failure);
    }
  }
  return Usage();
}
