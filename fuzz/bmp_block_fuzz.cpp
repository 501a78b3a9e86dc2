// The BMP loader on a clipboard block: any bytes, pasted into a document.
#include "document/tilvax_doc.h"
#include "fuzz/fuzz_support.h"
#include "operations/document_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> clipboard(data, data + size);
  InstallFuzzShell(&clipboard);
  {
    CTilvaxDoc doc;
    PasteIntoDocument(doc);
  }
  InstallShell(ShellHooks{});
  return 0;
}
