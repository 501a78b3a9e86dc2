/*
 * Parses JSON text into a JsonValue tree by recursive descent, with one cursor, At_, shared by all
 * the parsing methods. ReadJson runs a Reader whose Document accepts one value with white space
 * around it and nothing more. Value picks the method by the next character, and Object and Array
 * call back into Value for what they contain. Each of these starts on the first character of its
 * construct and leaves the cursor just past the last. Any error is thrown as a Failure and turned
 * into a false return in ReadJson.
 */
#include "tests/json_reader.h"

#include <charconv>
#include <stdexcept>

namespace {

// A static object, because operator[] returns a reference that must outlive the call. Lookups can
// therefore be chained: a missing member gives null, and any member of that is null again.
const JsonValue& NullValue() {
  static const JsonValue none;
  return none;
}

// A type of its own, so that ReadJson catches just the reader's errors and an exception thrown by
// onElement passes through to the caller.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  Reader(std::string_view text, const std::string& streamed,
         const std::function<void(std::size_t, const JsonValue&)>& onElement)
      : Text_(text), Streamed_(streamed), OnElement_(onElement) {}

  void Document(JsonValue& result) {
    Space();
    Value(result, 0);
    Space();
    if (At_ != Text_.size()) Fail("text after the value");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Failure("at byte " + std::to_string(At_) + ": " + what);
  }
  // At the end of the text this gives '\0', which matches no character the grammar expects, so
  // callers need no end check of their own.
  char Peek() const { return At_ < Text_.size() ? Text_[At_] : '\0'; }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++At_;
  }
  void Space() {
    while (At_ < Text_.size() && (Text_[At_] == ' ' || Text_[At_] == '\t' || Text_[At_] == '\n' || Text_[At_] == '\r')) ++At_;
  }
  void Word(std::string_view word) {
    if (Text_.substr(At_, word.size()) != word) Fail("unknown word");
    At_ += word.size();
  }

  void Value(JsonValue& v, int depth) {
    // Bounds the recursion, and with it the call stack. The outermost value has depth 0, so depth
    // 64 is still read and 65 fails.
    if (depth > 64) Fail("nested too deeply");
    switch (Peek()) {
      case '{': Object(v, depth); break;
      case '[': Array(v, depth, false); break;
      case '"':
        v.Type = JsonValue::Kind::String;
        String(v.Text);
        break;
      case 't':
      case 'f':
        v.Type = JsonValue::Kind::Bool;
        v.Bool = Peek() == 't';
        Word(v.Bool ? "true" : "false");
        break;
      // Sets no type: v must arrive freshly made, and is then already Null.
      case 'n': Word("null"); break;
      default: Number(v);
    }
  }

  void Object(JsonValue& v, int depth) {
    v.Type = JsonValue::Kind::Object;
    Expect('{');
    Space();
    if (Peek() == '}') {
      ++At_;
      return;
    }
    for (;;) {
      Space();
      std::string name;
      String(name);
      Space();
      Expect(':');
      Space();
      if (v.Members.empty()) v.Members.reserve(8);
      v.Members.emplace_back(std::move(name), JsonValue{});
      // The reference stays valid while the member is read, because nested calls add to the member
      // and not to v.Members.
      JsonValue& member = v.Members.back().second;
      // Only a member of the outermost object is streamed. The same name deeper down, or with a
      // value that is no array, is stored in the tree as usual.
      if (depth == 0 && v.Members.back().first == Streamed_ && Peek() == '[')
        Array(member, depth + 1, true);
      else
        Value(member, depth + 1);
      Space();
      if (Peek() == ',') {
        ++At_;
        continue;
      }
      Expect('}');
      return;
    }
  }

  void Array(JsonValue& v, int depth, bool stream) {
    v.Type = JsonValue::Kind::Array;
    Expect('[');
    Space();
    if (Peek() == ']') {
      ++At_;
      return;
    }
    for (std::size_t k = 0;; ++k) {
      Space();
      if (stream) {
        // Lives for one round only, so onElement must copy whatever it wants to keep.
        JsonValue element;
        Value(element, depth + 1);
        OnElement_(k, element);
      } else {
        v.Items.emplace_back();
        Value(v.Items.back(), depth + 1);
      }
      Space();
      if (Peek() == ',') {
        // After a comma another element must follow: in "[1,]" Value meets ']' and fails with "a
        // digit expected".
        ++At_;
        continue;
      }
      Expect(']');
      return;
    }
  }

  void String(std::string& out) {
    Expect('"');
    for (;;) {
      // The plain run up to the next quote, backslash or control character in one piece.
      const std::size_t from = At_;
      // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and so as
      // control characters where char is signed.
      while (At_ < Text_.size() && Text_[At_] != '"' && Text_[At_] != '\\' && static_cast<unsigned char>(Text_[At_]) >= 0x20)
        ++At_;
      out.append(Text_.substr(from, At_ - from));
      if (At_ >= Text_.size()) Fail("unterminated string");
      const char c = Text_[At_++];
      if (c == '"') return;
      if (c != '\\') Fail("control character in a string");
      const char e = Peek();
      ++At_;
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = 0;
          // The length is tested first so that nothing past the text is read. from_chars stops at
          // the first character that is no hex digit, so only an end exactly four further on means
          // four digits.
          if (At_ + 4 > Text_.size() || std::from_chars(Text_.data() + At_, Text_.data() + At_ + 4, code, 16).ptr !=
                                            Text_.data() + At_ + 4)
            Fail("bad \\u escape");
          At_ += 4;
          // The exports escape only control characters; others are kept as one byte.
          out += char(code < 0x80 ? code : '?');
          break;
        }
        default: Fail("bad escape");
      }
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  void Number(JsonValue& v) {
    const std::size_t start = At_;
    const auto digits = [this] {
      const std::size_t from = At_;
      while (Peek() >= '0' && Peek() <= '9') ++At_;
      if (At_ == from) Fail("a digit expected");
    };
    bool whole = true;
    if (Peek() == '-') ++At_;
    // A leading zero stands alone: "012" is read as 0, and the "12" left over is rejected by the
    // caller.
    if (Peek() == '0') {
      ++At_;
    } else {
      digits();
    }
    if (Peek() == '.') {
      ++At_;
      digits();
      whole = false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++At_;
      if (Peek() == '+' || Peek() == '-') ++At_;
      digits();
      whole = false;
    }
    v.Type = JsonValue::Kind::Number;
    v.NumberText = Text_.substr(start, At_ - start);
    const char* first = v.NumberText.data();
    const char* last = first + v.NumberText.size();
    // The syntax is already checked, so only the range can fail here, as with 1e999.
    if (std::from_chars(first, last, v.Number).ec != std::errc{}) Fail("number out of range");
    if (whole) {
      std::int64_t i = 0;
      // A whole number too big for 64 bits, such as 9223372036854775808, leaves Integer empty and
      // keeps its rounded value in Number.
      if (std::from_chars(first, last, i).ec == std::errc{}) v.Integer = i;
    }
  }

  std::string_view Text_;
  // References, not copies: a Reader must not outlive the arguments of the ReadJson call that made
  // it.
  const std::string& Streamed_;
  const std::function<void(std::size_t, const JsonValue&)>& OnElement_;
  std::size_t At_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](std::string_view name) const {
  // Of members with the same name, all are stored and the first is returned.
  for (const auto& [key, value] : Members)
    if (key == name) return value;
  return NullValue();
}

bool ReadJson(std::string_view text, const std::string& streamed,
              const std::function<void(std::size_t, const JsonValue&)>& onElement, JsonValue& result,
              std::string& problem) {
  try {
    Reader(text, streamed, onElement).Document(result);
    return true;
  } catch (const Failure& f) {
    // By now result may be partly filled, and onElement may have received the elements before the
    // error.
    problem = f.what();
    return false;
  }
}
