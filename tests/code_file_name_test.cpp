// An image whose file name is markup: the code refers to it without letting the name out of
// its attribute, and the SVG stays well-formed XML.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "codegen/code_generator.h"
#include "document/bmp_writer.h"
#include "operations/code_panel_state.h"
#include "tests/code_fixture.h"
#include "tests/image_kit.h"
#include "tests/test_support.h"

namespace {

// The name has no slash, so it is still a single path component. Its "&amp" lacks a semicolon and
// is plain text: the ampersand must be escaped like any other, giving "&amp;amp".
const std::string HostileName = "pic\"><img src=x onerror='alert(1)'>&amp.bmp";
const std::string EscapedStem = "pic&quot;&gt;&lt;img src=x onerror=&#39;alert(1)&#39;&gt;&amp;amp";


// A bright square on a dark ground, under the hostile name.
std::string WriteSquareImage() {
  const std::string dir = TempPath("hostile");
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + HostileName;
  EXPECT_TRUE(WriteGreyBmp(path, 8, 8, [](std::uint32_t x, std::uint32_t y) {
    return std::uint8_t(x >= 2 && x < 6 && y >= 2 && y < 6 ? 220 : 20);
  }));
  return path;
}

TEST(CodeFileName, TheImageNameIsEscapedInEveryAttribute) {
  const std::string image = WriteSquareImage(), html = TempPath("hostile.htm"), svg = TempPath("hostile.svg");
  // Unquoted, the quotes, angle brackets and ampersand in the name would be taken by the shell as
  // its own syntax.
  const CliRun run = RunCli("segment " + ShellQuoted(image) + " --select border:under --html " + html + " --svg " + svg);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = CodeLines(ReadWholeFile(html));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("<IMG SRC=\"", 0), 0u) << lines[0];
  const std::string usemap = "\" USEMAP=\"#" + EscapedStem + "\">";
  // Sizes are unsigned, so a line shorter than the expected ending would wrap the subtraction in
  // the next check.
  ASSERT_GE(lines[0].size(), usemap.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - usemap.size()), usemap) << lines[0];
  EXPECT_NE(lines[0].find(EscapedStem + ".bmp\" USEMAP"), std::string::npos) << lines[0];
  // Two attributes need exactly four quotes and the tag one "<"; any more would mean that the name
  // had broken out of its attribute.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '"'), 4) << lines[0];
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '<'), 1) << lines[0];
  EXPECT_EQ(lines[1], "<MAP NAME=\"" + EscapedStem + "\">");
  // The parser raises an error on malformed XML, which makes python3 exit with a nonzero status.
  // The path travels as an argument, apart from the script text.
  const std::string parse = "python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' " + ShellQuoted(svg);
  EXPECT_EQ(std::system(parse.c_str()), 0) << ReadWholeFile(svg);
  // The image must go first, because rmdir removes only an empty directory.
  for (const std::string& path : {image, html, svg}) std::remove(path.c_str());
  rmdir(TempPath("hostile").c_str());
}

// Text typed for a link is the user's own markup and is written as typed.
TEST(CodeFileName, TypedLinkTextIsWrittenAsTyped) {
  CodeFixture f(8, 8);
  f.Doc.PathName = "/web/img/a&b.bmp";
  const std::uint32_t seg = f.AddBlock(1, 1, 3, 3);
  CodeGenerator& g = TheCodeGenerator();
  g.SyncSegments(f.Seg().SegmentCount);
  g.Links[seg] = "page.htm?a=1&b=2";
  const std::string code = (g.WriteHtml(f.Seg(), f.Doc.PathName), g.Code);
  EXPECT_NE(code.find("HREF=\"page.htm?a=1&b=2\""), std::string::npos) << code;
  EXPECT_NE(code.find("<MAP NAME=\"a&amp;b\">"), std::string::npos) << code;
}

}  // namespace
