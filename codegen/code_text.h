// The text a code writer builds: one string it owns and the number of the line being written
// (lines counted from 0, each ending with CR LF). A writer appends pieces and, for every line
// break it writes, the counter moves on, so CodeLine entries can be taken on the way.
// Streamed to a file, the text goes out in blocks at line breaks: the code of a noise image is
// tens of megabytes, which need not be held while it is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class CodeText {
 public:
  void Put(std::string_view piece) { Text_ += piece; }
  void Number(std::int64_t value) { Text_ += std::to_string(value); }
  // An attribute value taken from a file name: a quote or bracket in the name must not end
  // the attribute or open a tag.
  void PutEscaped(std::string_view piece) {
    for (const char c : piece) {
      switch (c) {
        case '&': Text_ += "&amp;"; break;
        case '<': Text_ += "&lt;"; break;
        case '>': Text_ += "&gt;"; break;
        case '"': Text_ += "&quot;"; break;
        case '\'': Text_ += "&#39;"; break;
        default: Text_ += c;
      }
    }
  }
  // A line break of the code: CR LF, and the line counter moves on.
  void NewLine() {
    Text_ += "\r\n";
    ++Line_;
    if (Sink_ != nullptr && Text_.size() >= BlockBytes) Drain();
  }
  std::int32_t Line() const { return Line_; }
  // From now on the text goes to `out` (a stream whose errors its owner checks).
  void StreamTo(std::FILE* out) { Sink_ = out; }
  // The text; when streamed, the rest is written out and the text is empty.
  std::string Take() {
    if (Sink_ != nullptr) Drain();
    return std::move(Text_);
  }

 private:
  static constexpr std::size_t BlockBytes = std::size_t{1} << 16;
  void Drain() {
    std::fwrite(Text_.data(), 1, Text_.size(), Sink_);
    Text_.clear();
  }

  std::string Text_;
  std::int32_t Line_ = 0;
  std::FILE* Sink_ = nullptr;
};
