/*
 * Opens a document with the message boxes silenced and turns a failure into one line on standard
 * error. A file of several pages still counts as opened and only adds a notice.
 */
#include "tools/cli/open_image.h"

#include <cstdio>

#include "document/tilvax_doc.h"
#include "model/shell.h"
#include "operations/document_commands.h"

bool OpenImageForTerminal(CTilvaxDoc& doc, const std::string& path) {
  // The message boxes are swallowed: the document keeps the reason in a terminal's words.
  ShellHooks hooks;
  hooks.ShowMessage = [](const std::string&, const std::string&) {};
  InstallShell(std::move(hooks));
  const bool opened = OpenDocumentFile(doc, path);
  // Comes before the result is tested, so that success and failure both leave default hooks
  // installed.
  InstallShell(ShellHooks{});
  if (!opened) {
    const std::string reason = doc.ReadFailure.empty() ? "it cannot be read" : doc.ReadFailure;
    std::fprintf(stderr, "tilvax-cli: %s: cannot read this image: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  if (doc.FilePages > 1)
    std::fprintf(stderr, "tilvax-cli: %s: the file holds %u pages; only the first is read\n", path.c_str(),
                 doc.FilePages);
  return true;
}
