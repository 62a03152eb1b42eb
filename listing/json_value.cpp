/*
 * Reads a JSON text into a tree of JsonValue by recursive descent, and encodes code points as
 * UTF-8. ParseJson clears the value and runs a Parser, whose Value picks the reader by the first
 * character; Array and Object call Value again for their items. The readers share the position at_
 * and the reason why_. A failure returns false through all the callers, so at_ still marks the
 * place when Parse builds the message, and the value may then be partly filled.
 */
#include "json_value.h"

#include <algorithm>
#include <cstdlib>

#include "shown_text.h"

namespace listing {
namespace {

// JSON as RFC 8259 defines it, and nothing else: besides, lone surrogate
// escapes and an object's repeated names are refused.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(JsonValue& value, std::string* error) {
    // The comma operator skips trailing blanks first; whatever is left after them is a failure.
    const bool ok = Value(value, 0) && (Blank(), at_ == text_.size() || Fail("text after the value"));
    // at_ counts bytes from 0, the message from 1.
    if (!ok && error) *error = "not JSON at character " + std::to_string(at_ + 1) + ": " + why_;
    return ok;
  }

 private:
  static constexpr int kDeepest = 64;  // the listing nests four deep

  bool Fail(const char* why) {
    // The first reason stays, as it is the closest to the cause; callers may fail again on the way
    // up without hiding it.
    if (!why_) why_ = why;
    return false;
  }

  void Blank() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }

  // Skips blanks even when the character is not there, but moves past the character only on a
  // match.
  bool Take(char c) {
    Blank();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Skips no blanks and does not look at what follows: "truex" reads as true, and the x is then
  // refused by the caller.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

  bool Value(JsonValue& v, int depth) {
    // The outermost value has depth 0, so 64 still passes and 65 fails. The limit bounds the
    // recursion, which a long run of '[' could otherwise drive until the stack is full.
    if (depth > kDeepest) return Fail("nested too deep");
    Blank();
    if (at_ >= text_.size()) return Fail("a value missing");
    const char c = text_[at_];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    if (Word("true") || Word("false")) {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = c == 't';
      return true;
    }
    // Sets nothing, which works because each value handed in is fresh and its kind starts as Null.
    if (Word("null")) return true;
    return Number(v);
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number(JsonValue& v) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (!Digit()) return Fail("not a value");
    // A leading zero stands alone: of "01" only the 0 is read, and the 1 is left for the caller to
    // refuse.
    if (text_[at_] == '0') {
      ++at_;
    } else {
      while (Digit()) ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digit()) return Fail("a digit missing after the point");
      while (Digit()) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digit()) return Fail("a digit missing in the exponent");
      while (Digit()) ++at_;
    }
    // strtod needs a terminated string, which a view into the text does not give.
    const std::string digits(text_.substr(start, at_ - start));
    // Past a double's range: an infinity, which no field of a listing allows.
    v.number = std::strtod(digits.c_str(), nullptr);
    v.kind = JsonValue::Kind::Number;
    return true;
  }

  bool Hex4(unsigned long& value) {
    if (at_ + 4 > text_.size()) return Fail("a \\u escape cut short");
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_];
      const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                      : h >= 'A' && h <= 'F'             ? h - 'A' + 10
                                                         : -1;
      if (digit < 0) return Fail("a \\u escape without four hex digits");
      // Each digit shifts the earlier ones by four bits: 00e9 runs through 0, 0, 14 and ends at 14
      // * 16 + 9 = 233.
      value = value * 16 + unsigned(digit);
      ++at_;
    }
    return true;
  }

  // Expects at_ on the opening quote and leaves it after the closing one. The decoded text is
  // appended to `out`.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return Fail("a control character in a string");
      if (c >= 0x80) {
        const size_t start = at_;
        if (NextCodePoint(text_, at_) == kInvalidUtf8) {
          // Back to the first byte of the sequence, so that the message points at it.
          at_ = start;
          return Fail("not UTF-8");
        }
        out.append(text_.substr(start, at_ - start));
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += char(c);
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported as a missing closing quote.
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone surrogate escape");
          if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned long low = 0;
            // If Hex4 fails here, its own reason is already set and is the one reported.
            if (!Word("\\u") || !Hex4(low)) return Fail("a lone surrogate escape");
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate escape");
            // D834 and DD1E give 0x10000 + 0xD000 + 0x11E = 0x1D11E.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        // Steps back from the byte after the escape to the unknown letter itself.
        default: --at_; return Fail("an unknown escape");
      }
    }
    return Fail("a string without its closing quote");
  }

  bool Array(JsonValue& v, int depth) {
    ++at_;
    v.kind = JsonValue::Kind::Array;
    // Only here may the bracket come without a value before it; after a comma the loop demands
    // one, so "[1,]" is refused.
    if (Take(']')) return true;
    do {
      // The item is added first and filled in place; reading it changes only its own vectors, so
      // the reference stays valid.
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']') || Fail("a ',' or ']' missing");
  }

  bool Object(JsonValue& v, int depth) {
    const size_t start = at_++;
    v.kind = JsonValue::Kind::Object;
    if (Take('}')) return true;
    do {
      // String expects to stand on the quote, so the blanks must go first.
      Blank();
      std::string name;
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("a name missing");
      if (!String(name)) return false;
      if (!Take(':')) return Fail("a ':' missing");
      // Names and items grow together: the name at an index belongs to the item at that index,
      // which operator[] relies on.
      v.names.push_back(std::move(name));
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    if (!Take('}')) return Fail("a ',' or '}' missing");
    // Sorted, so that an object of any size is checked in n log n.
    std::vector<std::string_view> names(v.names.begin(), v.names.end());
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
      at_ = start;
      return Fail("a name given twice in one object");
    }
    return true;
  }

  // Only a view: the text must outlive the parser.
  std::string_view text_;
  size_t at_ = 0;
  const char* why_ = nullptr;
};

}  // namespace

// Does not check `c`: a surrogate gets three bytes like its neighbours, and the caller must keep
// to 0x10FFFF. For 0xE9 the two-byte form gives C3 from the upper bits and A9 from the lower six.
void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

const JsonValue& JsonValue::operator[](std::string_view name) const {
  // One shared Null value serves each miss, so lookups can be chained through fields that are not
  // there.
  static const JsonValue none;
  for (size_t i = 0; i < names.size() && kind == Kind::Object; ++i)
    if (names[i] == name) return items[i];
  return none;
}

// The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
long long JsonValue::Integer() const {
  // Past what a long long holds (or not a number at all): 0, never undefined.
  return kind == Kind::Number && number > -9.2e18 && number < 9.2e18 ? static_cast<long long>(number) : 0;
}

bool ParseJson(std::string_view text, JsonValue& value, std::string* error) {
  // Old items and names would otherwise stay in front of the new ones, and a null would leave the
  // old kind standing.
  value = {};
  return Parser(text).Parse(value, error);
}

}  // namespace listing
