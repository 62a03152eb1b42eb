#include "json_value.h"

#include <cstdlib>

namespace listing {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(JsonValue& value, std::string* error) {
    const bool ok = Value(value, 0) && (Blank(), at_ == text_.size());
    if (!ok && error) *error = "not JSON at character " + std::to_string(at_ + 1);
    return ok;
  }

 private:
  static constexpr int kDeepest = 64;  // the listing nests four deep

  void Blank() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }

  bool Take(char c) {
    Blank();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue& v, int depth) {
    if (depth > kDeepest) return false;
    Blank();
    if (at_ >= text_.size()) return false;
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
    if (Word("null")) return true;
    return Number(v);
  }

  bool Number(JsonValue& v) {
    const size_t start = at_;
    while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) ++at_;
    if (at_ == start) return false;
    const std::string digits(text_.substr(start, at_ - start));
    char* end = nullptr;
    v.number = std::strtod(digits.c_str(), &end);
    v.kind = JsonValue::Kind::Number;
    return *end == '\0';
  }

  bool Hex4(unsigned long& value) {
    if (at_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      value = value * 16 + (h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                           : h >= 'A' && h <= 'F' ? h - 'A' + 10 : 99);
      if (value >= 0x10000 * 16) return false;
    }
    return value < 0x10000;
  }

  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned long c16 = 0;
          if (!Hex4(c16)) return false;
          if (c16 >= 0xD800 && c16 < 0xDC00 && Word("\\u")) {
            unsigned long low = 0;
            if (!Hex4(low)) return false;
            c16 = 0x10000 + ((c16 - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, c16);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool Array(JsonValue& v, int depth) {
    ++at_;
    v.kind = JsonValue::Kind::Array;
    if (Take(']')) return true;
    do {
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Object(JsonValue& v, int depth) {
    ++at_;
    v.kind = JsonValue::Kind::Object;
    if (Take('}')) return true;
    do {
      Blank();
      std::string name;
      if (at_ >= text_.size() || text_[at_] != '"' || !String(name) || !Take(':')) return false;
      v.names.push_back(std::move(name));
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take('}');
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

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
  static const JsonValue none;
  for (size_t i = 0; i < names.size() && kind == Kind::Object; ++i)
    if (names[i] == name) return items[i];
  return none;
}

bool ParseJson(std::string_view text, JsonValue& value, std::string* error) {
  value = {};
  return Parser(text).Parse(value, error);
}

}  // namespace listing
