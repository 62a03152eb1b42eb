// The trace tool's script reader: words are read whole, and a window class
// reaches the dry run as the UTF-16 that a real window of that class reports.
#include <gtest/gtest.h>

#include <string>

#include "line_reader.h"
#include "script.h"

namespace {

using namespace std::string_literals;  // "...\0..."s keeps the NUL byte

std::u16string Utf16(const std::wstring& wide) {
  std::u16string units;
  for (wchar_t c : wide) units += static_cast<char16_t>(c);
  return units;
}

TEST(TraceScriptTest, ANulByteInAWordIsAnError) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: the script is read
  } cases[] = {
      {"in a number", "cursor 5\0abc 7"s, "line 1: expected text, got a NUL byte in \"5\\x00abc\""},
      {"a word of its own", "cursor 5 \0 7"s, "line 1: expected text, got a NUL byte in \"\\x00\""},
      {"in a quoted class", "cursor 1 1\nwindow \"Direct3DWindowClass\0x\" 0 0 9 9"s,
       "line 2: expected text, got a NUL byte in \"Direct3DWindowClass\\x00x\""},
      {"in a name", "TwoFingerInjection 200 0 0 0 down\0x free"s,
       "line 1: expected text, got a NUL byte in \"down\\x00x\""},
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
TEST(TraceScriptTest, ALineIsReadWithoutTheWordsOfTheLineBefore) {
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

TEST(TraceScriptTest, WindowClassIsReadAsUtf8) {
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

TEST(TraceScriptTest, WindowClassThatIsNotUtf8IsAnError) {
  // The message shows the bytes as U+FFFD: it is UTF-8 whatever the script holds.
  struct Case {
    const char* word;
    const char* shown;
  } notUtf8[] = {
      {"Fen\xEAtre", "Fen\uFFFDtre"},                  // Latin-1
      {"\xAA", "\uFFFD"},                              // a continuation byte with no lead
      {"\xC3", "\uFFFD"},                              // a lead byte with no continuation
      {"\xE7\xAA", "\uFFFD"},                          // a sequence cut short: one U+FFFD
      {"\xC3x", "\uFFFDx"},                            // a lead byte followed by ASCII
      {"\xC0\xAF", "\uFFFD\uFFFD"},                    // an overlong '/'
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},           // likewise in three bytes
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // a surrogate
      {"\xED\xBF\xBF", "\uFFFD\uFFFD\uFFFD"},           // the last surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // a five-byte form
  };
  for (const Case& c : notUtf8) {
    const std::string text = std::string("window ") + c.word + " 0 0 100 100";
    const trace::Script script = trace::ParseScript(text, false);
    EXPECT_FALSE(script.ok) << text;
    EXPECT_EQ(script.error, "line 1: expected a window class in UTF-8, got \"" + std::string(c.shown) + "\"") << text;
    EXPECT_TRUE(script.commands.empty()) << text;
  }
}

// A class a real window cannot have, which no listing could show as it is.
TEST(TraceScriptTest, WindowClassWithAControlCharacterIsAnError) {
  struct Case {
    const char* word;
    const char* shown;  // empty: accepted
  } cases[] = {
      {"\"a\x01" "b\"", "a\\x01b"},
      {"\"a\tb\"", "a\\x09b"},
      {"a\x7F", "a\\x7F"},
      {"a\xC2\x80", "a\\x80"},       // U+0080, the first C1 control
      {"a\xC2\x9F", "a\\x9F"},       // U+009F, the last
      {"a\xEF\xBF\xBE", "a\\u{FFFE}"},
      {"a\xEF\xBF\xBF", "a\\u{FFFF}"},
      {"a\xC2\xA0", ""},              // U+00A0, just past the C1 controls
      {"a\xEF\xBF\xBD", ""},          // U+FFFD, just below U+FFFE
      {"a~", ""},                        // U+007E, just below DEL
  };
  for (const Case& c : cases) {
    const std::string text = std::string("window ") + c.word + " 0 0 100 100";
    const trace::Script script = trace::ParseScript(text, false);
    EXPECT_EQ(script.ok, !*c.shown) << text;
    if (*c.shown) {
      EXPECT_EQ(script.error, "line 1: expected a window class without control characters or U+FFFE/U+FFFF, got \"" +
                                  std::string(c.shown) + "\"")
          << text;
    }
  }
}

// The bounds of what a line may hold, on both sides.
TEST(TraceScriptTest, LinesWithinTheirBounds) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {"a comment right after a number", "cursor 5 7# note", ""},
      {"the least 32-bit coordinate", "cursor -2147483648 0", ""},
      {"one below it", "cursor -2147483649 0", "line 1: expected a 32-bit integer for x, got \"-2147483649\""},
      {"a monitor of no width", "monitor 0 0 0 100", "line 1: expected a monitor with right beyond left and bottom below top"},
      {"a monitor one pixel wide", "monitor 0 0 1 100", ""},
      {"CRLF line ends, as saved on Windows", "cursor 5 7\r\nOneFingerInjection 0 0 down free\r\n\r\n", ""},
      {"a line of 4 MiB", "#" + std::string(listing::kLongestLine - 1, 'x'), ""},
      {"a line past 4 MiB", "#" + std::string(listing::kLongestLine, 'x'), "line 1: longer than 4194304 bytes (4 MiB)"},
  };
  for (const Case& c : cases) {
    const trace::Script script = trace::ParseScript(c.text, false);
    EXPECT_EQ(script.error, c.error) << c.what;
  }
  // CRLF: the same commands as with LF alone.
  const trace::Script crlf = trace::ParseScript("cursor 5 7\r\nOneFingerInjection 0 0 down free\r\n", false);
  ASSERT_EQ(crlf.commands.size(), 2u);
  EXPECT_EQ(crlf.commands[0].arguments[1], 7);
  EXPECT_EQ(crlf.commands[1].arguments[3], 0);
}

// A misspelt word gets the nearest valid one; a long word is quoted to 80
// characters and, past 64, gets none (the search would cost its length
// times every word's).
TEST(TraceScriptTest, LongWordsAreQuotedShortAndNotMatched) {
  const std::string misspelt64 = "OneFingerInjektion" + std::string(46, 'n');
  const std::string misspelt65 = misspelt64 + "n";
  const std::string huge(3 << 20, 'x');
  struct Case {
    std::string word;
    bool suggested;
  } cases[] = {{"OneFingerInjektion", true}, {misspelt64, true}, {misspelt65, false}, {huge, false}};
  for (const Case& c : cases) {
    const trace::Script script = trace::ParseScript(c.word + " 0 0 down free\n", false);
    ASSERT_FALSE(script.ok);
    EXPECT_EQ(script.error.find("did you mean") != std::string::npos, c.suggested) << c.word.size();
    EXPECT_LT(script.error.size(), 1200u) << c.word.size();
    EXPECT_NE(script.error.find(c.word.substr(0, 64)), std::string::npos) << c.word.size();
  }
}

}  // namespace
