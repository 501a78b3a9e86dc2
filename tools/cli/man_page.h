// The man page of tilvax-cli, made from a hand-written page and the option table. The page
// holds the prose; three marks in it stand for what the table knows:
//   a line "@option --name [--name ...]@"  the tag of a paragraph: ".TP" and the options'
//                                          synopses, as the usage text shows them, in the
//                                          man page's fonts;
//   "@words NAME@" anywhere                the words of the vocabulary NAME, "a, b or c";
//   "@TILVAX_VERSION@" anywhere            the program's version.
// Every option of the table must be the tag of exactly one paragraph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ManPage {
  std::string Text;
  std::vector<std::string> Problems;  // "line N: what is wrong"; the page is unusable unless empty
};

ManPage ExpandManPage(std::string_view page, std::string_view version);
// One option's synopsis in roff: the name and literal words bold, placeholders (words in
// capitals) italic, the brackets, bars and "..." of the syntax roman.
std::string RoffSynopsis(std::string_view name, std::string_view value);
