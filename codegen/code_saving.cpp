// Saving the code: the only place the generator touches the file system.
#include <cstdio>
#include <memory>

#include "model/shell.h"
#include "codegen/code_generator.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The code goes out byte for byte (binary mode: its CR LF breaks stay as they are), followed
// by one tab. A write counts as done only once the file is closed without error: a full disk
// often shows only when the last buffer is flushed.
bool CodeGenerator::SaveCode(const std::string& f, const std::string& code) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(f.c_str(), "wb"));
  if (!file) {
    ShowMessage("\nThe file : \n\n" + f + "\n\ncould not be opened for saving of code " + "  \n\n", "File Open error !");
    return false;
  }
  std::size_t written = std::fwrite(code.data(), 1, code.size(), file.get());
  if (std::fputc('\t', file.get()) != EOF) ++written;
  const bool flushed = std::fclose(file.release()) == 0;
  if (written < code.size() + 1 || !flushed) {
    ShowMessage("\nNot all Code was written to the file : \n\n" + f + "\n\n", "File write error !");
    return false;
  }
  return true;
}
