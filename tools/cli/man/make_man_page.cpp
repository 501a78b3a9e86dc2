// tilvax-man-page PAGE.in OUT: the man page of tilvax-cli from its hand-written text and the
// option table (see tools/cli/man_page.h). The build runs it, so that a page that leaves out
// an option of the table, or names one the table does not have, fails the build.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/safe_write.h"
#include "tools/cli/man_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tilvax-man-page PAGE.in OUT\n", stderr);
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tilvax-man-page: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const ManPage man = ExpandManPage(page, TILVAX_VERSION);
  for (const std::string& problem : man.Problems) std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
  if (!man.Problems.empty()) return 2;
  if (WriteFileSafely(argv[2], man.Text) != WriteOutcome::Written) {
    std::fprintf(stderr, "tilvax-man-page: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
