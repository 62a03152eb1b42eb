// A JSON value read from text: enough of JSON for the listing's own lines
// (objects, arrays, strings with escapes, numbers, true, false, null).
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
  long long Integer() const { return static_cast<long long>(number); }
};

// Appends the code point `c` in UTF-8.
void AppendUtf8(std::string& out, unsigned long c);

// False (with `error` saying where) for text that is not one JSON value.
bool ParseJson(std::string_view text, JsonValue& value, std::string* error);

}  // namespace listing
