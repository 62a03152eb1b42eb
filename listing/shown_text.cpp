/*
 * Decodes arbitrary bytes as UTF-8 and rebuilds them with control characters escaped and broken
 * sequences replaced. ShownText copies the plain prefix whole and sends the rest through
 * NextCodePoint; QuotedWord shortens a long word before showing it.
 */
#include "shown_text.h"

#include <cstdio>

#include "json_value.h"

namespace listing {
namespace {

constexpr size_t kQuotedBytes = 80;

// The length of the printable ASCII (and line feeds) the text starts with.
size_t PlainPrefix(std::string_view text) {
  size_t plain = 0;
  while (plain < text.size() && ((text[plain] >= 0x20 && text[plain] < 0x7F) || text[plain] == '\n')) ++plain;
  return plain;
}

}  // namespace

std::uint32_t NextCodePoint(std::string_view text, size_t& at) {
  // The caller must keep `at` below text.size(): the lead byte is read without a check, and at
  // least this byte is consumed, so a loop over the text ends.
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int length = 0;
  std::uint32_t code = 0;
  // The second byte's range for each lead: it rules out overlong forms,
  // surrogates and code points past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kInvalidUtf8;
  }
  // The narrowed range holds for the second byte alone; the loop's step puts back 0x80 to 0xBF for
  // the later ones.
  for (int k = 1; k < length; ++k, low = 0x80, high = 0xBF) {
    if (at >= text.size()) return kInvalidUtf8;
    const unsigned char next = static_cast<unsigned char>(text[at]);
    // `at` stays on the byte that does not fit, so it is decoded next as a lead: E2 28 gives one
    // invalid sequence, then "(".
    if (next < low || next > high) return kInvalidUtf8;
    code = code << 6 | (next & 0x3F);
    ++at;
  }
  return code;
}

bool IsShownEscaped(std::uint32_t code) {
  return (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF;
}

std::string ShownText(std::string_view text) {
  const size_t plain = PlainPrefix(text);
  std::string out(text.substr(0, plain));
  if (plain == text.size()) return out;
  for (size_t at = plain; at < text.size();) {
    const std::uint32_t code = NextCodePoint(text, at);
    char escaped[16];
    if (code == kInvalidUtf8) {
      out += "\xEF\xBF\xBD";
    } else if (code >= 0xFFFE && code <= 0xFFFF) {
      // Tested before IsShownEscaped, which also holds for these two and would give them the \xNN
      // form.
      std::snprintf(escaped, sizeof escaped, "\\u{%X}", unsigned(code));
      out += escaped;
    } else if (IsShownEscaped(code)) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(code));
      out += escaped;
    } else {
      AppendUtf8(out, code);
    }
  }
  return out;
}

bool IsPlainText(std::string_view text) { return PlainPrefix(text) == text.size(); }

std::string QuotedWord(std::string_view word) {
  if (word.size() <= kQuotedBytes) return ShownText(word);
  // The size exceeds 80 here, so word[80] exists. With a three-byte character at bytes 79 to 81,
  // word[80] is a continuation byte and the cut moves to 79.
  size_t cut = kQuotedBytes;
  // Not inside a character: back to the start of the one the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return ShownText(word.substr(0, cut)) + "... (" + std::to_string(word.size()) + " bytes)";
}

}  // namespace listing
