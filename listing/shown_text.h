// Text from a script or a listing, which may hold any bytes, made safe for
// the outputs: every file the trace tool writes is valid UTF-8, and the
// picture and the page hold only characters XML 1.0 allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace listing {

// The code point of the UTF-8 sequence at `at`, moving past it. For bytes
// that are no such sequence, kInvalidUtf8, moving past the longest start of
// one (each of them shown as one U+FFFD, as Unicode recommends).
constexpr std::uint32_t kInvalidUtf8 = 0xFFFFFFFF;
std::uint32_t NextCodePoint(std::string_view text, size_t& at);

// The characters text shows in place of: C0 controls but the line feed,
// DEL and the C1 controls, and the two noncharacters XML refuses.
bool IsShownEscaped(std::uint32_t code);

// The text as the listings, the picture and the page show it: a control
// character as \xNN, U+FFFE and U+FFFF as \u{FFFE} and \u{FFFF}, each
// invalid UTF-8 sequence as U+FFFD; a line feed stays.
std::string ShownText(std::string_view text);

// True when ShownText would give the text back as it is (printable ASCII and line feeds).
bool IsPlainText(std::string_view text);

// An offending word in a message: at most 80 characters of it, shown.
std::string QuotedWord(std::string_view word);

}  // namespace listing
