// A JSON value read from text: objects, arrays, strings with escapes,
// numbers, true, false, null, read strictly (ParseJson).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace listing {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // String: UTF-8
  std::vector<JsonValue> items;     // Array; Object: the fields' values
  std::vector<std::string> names;   // Object: the fields' names, in order

  // The field of that name; a Null value when there is none (or this is no object).
  const JsonValue& operator[](std::string_view name) const;
  bool IsNull() const { return kind == Kind::Null; }
  // The number cut to a whole one; 0 for one past a long long's range.
  long long Integer() const;
};

// Appends the code point `c` in UTF-8.
void AppendUtf8(std::string& out, unsigned long c);

// False (with `error` saying where and what) for text that is not one JSON
// value as RFC 8259 defines it, in UTF-8, or that has a lone surrogate
// escape or a name twice in one object. A number past a double's range
// reads as an infinity, for its reader to refuse.
bool ParseJson(std::string_view text, JsonValue& value, std::string* error);

}  // namespace listing
