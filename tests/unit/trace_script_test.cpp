// The trace tool's script reader: words are read whole, and a window class
// reaches the dry run as the UTF-16 that a real window of that class reports.
#include <gtest/gtest.h>

#include <string>

#include "script.h"

namespace {

using namespace std::string_literals;  // "...\0..."s keeps the NUL byte

std::u16string Utf16(const std::wstring& wide) {
  std::u16string units;
  for (wchar_t c : wide) units += static_cast<char16_t>(c);
  return units;
}

TEST(TraceScript, ANulByteInAWordIsAnError) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: the script is read
  } cases[] = {
      {"in a number", "cursor 5\0abc 7"s, "line 1: expected text, got a NUL byte in \"5\\0abc\""},
      {"a word of its own", "cursor 5 \0 7"s, "line 1: expected text, got a NUL byte in \"\\0\""},
      {"in a quoted class", "cursor 1 1\nwindow \"Direct3DWindowClass\0x\" 0 0 9 9"s,
       "line 2: expected text, got a NUL byte in \"Direct3DWindowClass\\0x\""},
      {"in a name", "TwoFingerInjection 200 0 0 0 down\0x free"s,
       "line 1: expected text, got a NUL byte in \"down\\0x\""},
      {"in a comment it is text", "cursor 5 7 # \0"s, ""},
  };
  for (const Case& c : cases) {
    const trace::Script script = trace::ParseScript(c.text, false);
    EXPECT_EQ(script.error, c.error) << c.what;
    EXPECT_EQ(script.ok, c.error.empty()) << c.what;
    if (script.ok) {
      ASSERT_EQ(script.commands.size(), 1u) << c.what;
      EXPECT_EQ(script.commands[0].arguments[0], 5) << c.what;
      EXPECT_EQ(script.commands[0].arguments[1], 7) << c.what;
    }
  }
}

// The reader keeps its words' buffers from line to line: a line is read
// alone, nothing of a longer one before it.
TEST(TraceScript, ALineIsReadWithoutTheWordsOfTheLineBefore) {
  const struct {
    const char* what;
    std::string text;
    std::string error;  // empty: the script is read
    size_t commands;
  } cases[] = {
      {"fewer words", "TwoFingerInjection 200 0 0 0 down free\nOneFingerInjection 1 2 down\n",
       "line 2: OneFingerInjection takes 4 arguments (dx dy phase mode), got 3", 0},
      {"a blank line and a comment", "cursor 5 7\n   \n# a comment\ncursor 5 7\n", "", 2},
      {"a shorter word", "window \"Direct3DWindowClass\" 0 0 9 9\nwindow \"A\" 0 0 9 9\n", "", 2},
  };
  for (const auto& c : cases) {
    const trace::Script script = trace::ParseScript(c.text, false);
    EXPECT_EQ(script.error, c.error) << c.what;
    EXPECT_EQ(script.commands.size(), c.commands) << c.what;
  }
  const trace::Script windows = trace::ParseScript(cases[2].text, false);
  ASSERT_EQ(windows.commands.size(), 2u);
  EXPECT_EQ(windows.commands[1].windowClass, L"A");
}

TEST(TraceScript, WindowClassIsReadAsUtf8) {
  struct Case {
    const char* what;
    std::string word;
    std::u16string windowClass;  // as GetClassNameW gives it for a window of that class
  } cases[] = {
      {"ASCII", "Notepad", u"Notepad"},
      {"two-byte sequence", "\"Fen\xC3\xAAtre\"", u"Fen\u00EAtre"},
      {"three-byte sequence", "\xE7\xAA\x93", u"\u7A93"},
      {"beyond the basic plane: a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const Case& c : cases) {
    const trace::Script script = trace::ParseScript("window " + c.word + " 0 0 100 100\n", false);
    ASSERT_TRUE(script.ok) << c.what << ": " << script.error;
    EXPECT_EQ(Utf16(script.commands.at(0).windowClass), c.windowClass) << c.what;
  }
}

TEST(TraceScript, WindowClassThatIsNotUtf8IsAnError) {
  const char* const notUtf8[] = {
      "Fen\xEAtre",          // Latin-1
      "\xAA",                // a continuation byte with no lead
      "\xC3",                // a lead byte with no continuation
      "\xE7\xAA",            // a sequence cut short
      "\xC3x",               // a lead byte followed by ASCII
      "\xC0\xAF",            // an overlong '/'
      "\xE0\x80\xAF",        // likewise in three bytes
      "\xED\xA0\x80",        // a surrogate
      "\xF4\x90\x80\x80",    // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",  // a five-byte form
  };
  for (const char* word : notUtf8) {
    const std::string text = std::string("window ") + word + " 0 0 100 100";
    const trace::Script script = trace::ParseScript(text, false);
    EXPECT_FALSE(script.ok) << text;
    EXPECT_EQ(script.error, "line 1: expected a window class in UTF-8, got \"" + std::string(word) + "\"") << text;
    EXPECT_TRUE(script.commands.empty()) << text;
  }
}

}  // namespace
