// The listing's readers natively: the JSON reader's contract, the text
// shown for any bytes, and the listing reader on real listings of both
// formats (tests/fuzz/listings, written by the dry run from one host run)
// and on crafted ones: cut short, damaged, with bad times, and CRLF.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "json_lines.h"
#include "json_value.h"
#include "read_listing.h"
#include "shown_text.h"
#include "from_listing.h"
#include "writer.h"

namespace {

using namespace std::string_literals;

// A text passes only if the whole of it is one JSON value: blanks may stand around it, but a
// second object or a stray letter after it refuses it. Several refused cases, such as 0x7, inf, +1
// and .5, are numbers that a C conversion like strtod would take, so the grammar has to be checked
// before any conversion.
TEST(JsonValueTest, AcceptsJsonAndNothingElse) {
  struct Case {
    const char* what;
    std::string text;
    bool json;
  } cases[] = {
      {"an object", R"({"a":[1,-0,1.5e3,1E+2,true,false,null],"b":{}})", true},
      {"text after the object", R"({"a":1} x)", false},
      {"a second object", R"({"a":1}{"a":1})", false},
      {"a hex number", "0x7", false},
      {"inf", "inf", false},
      {"an expression", "7-1", false},
      {"a plus sign", "+1", false},
      {"a leading zero", "01", false},
      {"no digit before the point", ".5", false},
      {"no digit after the point", "1.", false},
      {"no digit in the exponent", "1e", false},
      {"a bad \\u escape", R"("\u000g")", false},
      {"a \\u escape cut short", R"("\u00")", false},
      {"an unknown escape", R"("\x41")", false},
      {"a lone high surrogate", R"("\ud800")", false},
      {"a lone low surrogate", R"("\udc00")", false},
      {"a high surrogate before a letter", R"("\ud800\u0041")", false},
      {"a control character in a string", "\"a\x01\"", false},
      {"a tab in a string", "\"a\tb\"", false},
      {"bytes that are not UTF-8", "\"\xff\"", false},
      {"an overlong form", "\"\xc0\xaf\"", false},
      {"an encoded surrogate", "\"\xed\xa0\x80\"", false},
      {"a name twice", R"({"a":1,"b":2,"a":3})", false},
      {"a name twice, deeper", R"({"a":{"c":1,"c":1}})", false},
      {"the same name in two objects", R"([{"a":1},{"a":1}])", true},
      {"a trailing comma", "[1,]", false},
      {"a single quote", "'a'", false},
      {"a number past a double's range reads as infinity", "1e999", true},
      {"blanks around", " \t\r\n[1]\n", true},
      {"a form feed is no blank", "\f[1]", false},
  };
  for (const Case& c : cases) {
    listing::JsonValue value;
    std::string error;
    EXPECT_EQ(listing::ParseJson(c.text, value, &error), c.json) << c.what << ": " << error;
    if (!c.json) {
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with that prefix. The character number after it is left open here.
      EXPECT_EQ(error.rfind("not JSON at character ", 0), 0u) << c.what << ": " << error;
    }
  }
}

// The code points sit at the edges of the UTF-8 lengths: U+0080 and U+07FF are the first and last
// of two bytes, U+0800 the first of three. A surrogate pair joins into one character: d83d and
// de00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes. The last pair gives U+10FFFF,
// the highest code point there is.
TEST(JsonValueTest, DecodesEscapes) {
  struct Case {
    const char* text;
    std::string decoded;
  } cases[] = {
      {R"("a\/b")", "a/b"},
      {R"("\"\\\b\f\n\r\t")", "\"\\\b\f\n\r\t"},
      {R"("\u0041")", "A"},
      {R"("\u0080")", "\xC2\x80"},
      {R"("\u07FF")", "\xDF\xBF"},
      {R"("\u0800")", "\xE0\xA0\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\u0000")", "\0"s},
      {"\"Fen\xC3\xAAtre\"", "Fen\xC3\xAAtre"},
  };
  for (const Case& c : cases) {
    listing::JsonValue value;
    std::string error;
    ASSERT_TRUE(listing::ParseJson(c.text, value, &error)) << c.text << ": " << error;
    EXPECT_EQ(value.text, c.decoded) << c.text;
  }
}

// Pins the limit from both sides: 65 arrays inside one another parse, 66 do not. The null third
// argument shows that a caller may do without the message.
TEST(JsonValueTest, NestsAsDeepAsTheLimit) {
  listing::JsonValue value;
  EXPECT_TRUE(listing::ParseJson(std::string(65, '[') + std::string(65, ']'), value, nullptr));
  EXPECT_FALSE(listing::ParseJson(std::string(66, '[') + std::string(66, ']'), value, nullptr));
}

// Converting a double outside long long's range with a plain cast is undefined in C++, so Integer
// has to check the range first. 9223372036854775808 is 2^63, one more than the largest long long.
TEST(JsonValueTest, AnyNumberConvertsWithoutUndefinedBehaviour) {
  for (const char* text : {"1e999", "-1e999", "1e300", "9223372036854775808", "-0"}) {
    listing::JsonValue value;
    ASSERT_TRUE(listing::ParseJson(text, value, nullptr)) << text;
    const long long integer = value.Integer();  // UBSan: no float-cast-overflow
    // Both infinities and -0 must give 0. For 1e300 and for 2^63, the text that starts with 9, any
    // result is accepted; there the call just has to run without the sanitizer stopping it.
    EXPECT_TRUE(integer == 0 || std::string(text) == "1e300" || std::string(text)[0] == '9') << text;
  }
}

// Runs the same bytes through both ways of writing them. They differ on control characters: U+0085
// becomes a visible \x85 in shown text but stays as it is in a JSON string, and a tab is \x09 in
// one and \t in the other. On malformed UTF-8 they agree: both bytes of C0 AF are replaced by
// U+FFFD, giving two, while E7 AA, a good beginning without its last byte, gives one.
TEST(ShownTextTest, AnyBytesComeOutAsUtf8WithoutControlCharacters) {
  struct Case {
    const char* what;
    // Some literals are split, as in "a\x01" "b", because a hex escape takes every hex digit that
    // follows: written in one piece, \x01b would be the single character 0x1B.
    std::string bytes;
    std::string shown;  // in the text listing, the picture and the page
    std::string json;   // as a JSON string
  } cases[] = {
      {"ASCII", "a b", "a b", R"("a b")"},
      {"a line feed stays", "a\nb", "a\nb", R"("a\nb")"},
      {"a control character", "a\x01" "b", "a\\x01b", R"("a\u0001b")"},
      {"NUL", "a\0b"s, "a\\x00b", R"("a\u0000b")"},
      {"a tab", "a\tb", "a\\x09b", R"("a\tb")"},
      {"DEL", "a\x7F", "a\\x7F", "\"a\x7F\""},
      {"a C1 control", "a\xC2\x85", "a\\x85", "\"a\xC2\x85\""},
      {"a letter past ASCII", "\xC3\xAA", "\xC3\xAA", "\"\xC3\xAA\""},
      {"a byte that is not UTF-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"an overlong '/': two", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"an encoded surrogate: three", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"a sequence cut short: one", "\xE7\xAA", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      {"U+FFFE", "\xEF\xBF\xBE", "\\u{FFFE}", R"("\ufffe")"},
      {"U+FFFF", "\xEF\xBF\xBF", "\\u{FFFF}", R"("\uffff")"},
      {"U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listing::ShownText(c.bytes), c.shown) << c.what;
    EXPECT_EQ(listing::JsonString(c.bytes), c.json) << c.what;
  }
}

TEST(ShownTextTest, AWordInAMessageIsQuotedToEightyCharacters) {
  // Exactly 80 characters still fit, so the word comes back without the dots and the byte count.
  EXPECT_EQ(listing::QuotedWord(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(listing::QuotedWord(std::string(81, 'x')), std::string(80, 'x') + "... (81 bytes)");
  // Not inside a character: the cut backs up to its start.
  const std::string word = std::string(79, 'x') + "\xC3\xAA" + "yyy";
  // A cut after 80 bytes would fall between C3 and AA, so 79 are kept. The count is that of the
  // whole word, not of what was dropped: 79 + 2 + 3 = 84.
  EXPECT_EQ(listing::QuotedWord(word), std::string(79, 'x') + "... (84 bytes)");
}

// ---- The listing reader.

struct Read {
  // Whatever the reader handed out before it stopped, in its order. Calls and End below point into
  // this vector, so the Read has to outlive what they return.
  std::vector<listing::ListedEvent> events;
  // Two different ways to stop: error says why the listing was refused, cut says where a listing
  // that could still be drawn ends early. Both are empty for a whole one.
  std::string error, cut;
};

// Takes events until Next returns false and only then asks for error and cut, which explain why it
// stopped. The process number is the place in the listing, counted from 1, not the id printed
// there: the default 1 reads the listings below whose process id is 7.
Read ReadListing(FILE* in, int process = 1) {
  Read read;
  listing::ListingReader reader(in, process);
  listing::ListedEvent e;
  while (reader.Next(e)) read.events.push_back(e);
  read.error = reader.error();
  read.cut = reader.cut();
  return read;
}

// Goes through a temporary file because the reader takes a stream. tmpfile opens in binary mode,
// so CRLF line ends and odd bytes arrive as they were written.
Read ReadText(const std::string& text, int process = 1) {
  FILE* in = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  // Besides going back to the start, this is the positioning call C requires between writing to a
  // stream and reading from it.
  std::rewind(in);
  Read read = ReadListing(in, process);
  std::fclose(in);
  return read;
}

std::string Source(const char* name) { return std::string(MORVANA_SOURCE_DIR) + "/tests/fuzz/listings/" + name; }

// Gives an empty string when the file cannot be opened, so a missing file shows up in the checks
// of the test that asked for it, not here.
std::string FileText(const std::string& path) {
  std::string text;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return text;
  char block[4096];
  // fread may return less than a block, at the latest at the end of the file, so just the bytes it
  // got are appended; 0 ends the loop.
  for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, got);
  std::fclose(in);
  return text;
}

// Returns pointers into read.events, not copies: they hold as long as that Read lives and its
// vector is not changed. The index is the position among the calls, so call 2 of a listing that
// starts at call 1 is at index 1.
std::vector<const listing::CallEntry*> Calls(const Read& read) {
  std::vector<const listing::CallEntry*> calls;
  for (const auto& e : read.events)
    if (e.kind == listing::ListedEvent::Kind::Call) calls.push_back(&e.call);
  return calls;
}

// Relies on the last event being the process's end, which the reader also gives for a listing that
// is cut short, with endListed false. There must be at least one event, as back() on an empty
// vector is undefined.
const listing::EndEntry& End(const Read& read) { return read.events.back().end; }

// The dry run's listings of one host run (seed.gesture beside them), twice
// in one file: the same events read from either format.
class ListingReaderRealListingTest : public testing::TestWithParam<const char*> {};

// The same expectations are checked for both processes of the file and for both formats, so a
// number that one format's reader gets differently fails under that format's parameter.
TEST_P(ListingReaderRealListingTest, ReadsEveryCallFrameAndTheEnd) {
  for (int process : {1, 2}) {
    const Read read = ReadText(FileText(Source(GetParam())), process);
    ASSERT_EQ(read.error, "") << process;
    EXPECT_EQ(read.cut, "") << process;
    ASSERT_FALSE(read.events.empty());
    EXPECT_EQ(read.events.front().kind, listing::ListedEvent::Kind::Start);
    EXPECT_EQ(read.events.front().layout.screenWidth, 1024);
    // A named vector of pointers into read, which stays alive to the end of this round of the
    // loop.
    const auto calls = Calls(read);
    ASSERT_EQ(calls.size(), 14u) << process;
    // Phases and modes by name come back as numbers: call 2 is a horizontal move.
    EXPECT_EQ(calls[1]->arguments[2], 1);
    EXPECT_EQ(calls[1]->arguments[3], 2);
    // Call 7's mode step-up is 3; call 4's move without a down is refused with 87.
    EXPECT_EQ(calls[6]->arguments[5], 3);
    EXPECT_FALSE(calls[3]->result);
    EXPECT_EQ(calls[3]->lastError, 87u);
    EXPECT_EQ(calls[3]->frames.at(0).predicted.error, 87u);
    // The clamp's shifts to the left, with their sign.
    EXPECT_EQ(calls[4]->frames.at(0).clampShiftX, -1027);
    EXPECT_EQ(calls[6]->frames.at(0).clampShiftX, -87);
    // Frames numbered through the process, with their times and contacts.
    int frame = 0;
    // The counter is declared outside both loops, so it runs on from one call to the next: a frame
    // numbered from 0 again within its call would fail here.
    for (const auto* call : calls)
      for (const auto& f : call->frames) {
        EXPECT_EQ(f.index, frame) << call->number;
        // The counter moves on in this line, after the index check above has used it, and the
        // macro evaluates its argument once. With 14 frames the last is number 13 at 130 ms, the
        // same time the end is checked for further down.
        EXPECT_DOUBLE_EQ(f.timeMs, 10.0 * frame++) << call->number;
      }
    EXPECT_EQ(calls[4]->frames[0].contacts.at(1).pointerInfo.ptPixelLocation.x, 973);
    // The tap's calls between its begin and end; the pan refused before any call.
    int gestures = 0;
    for (const auto& e : read.events) {
      // Adds 1 for a gesture's end and 0 for any other event, as a bool converts to int.
      gestures += e.kind == listing::ListedEvent::Kind::GestureEnd;
      if (e.kind == listing::ListedEvent::Kind::GestureEnd) {
        EXPECT_EQ(e.gesture.exportCalls, e.gesture.number == 1 ? 3 : 0);
      }
    }
    EXPECT_EQ(gestures, 2);
    // Calls 11 to 13 are the tap's, in the text as in the JSON Lines; the others no gesture's.
    for (const auto* call : calls) EXPECT_EQ(call->gesture, call->number >= 11 && call->number <= 13 ? 1 : 0) << call->number;
    const listing::EndEntry& end = End(read);
    EXPECT_TRUE(read.events.back().endListed);
    EXPECT_EQ(end.frames, 14);
    EXPECT_EQ(end.refused, 4);
    // The frames' eight, and the pan refused before any call (a warning of its own, counted as a failed gesture).
    EXPECT_EQ(end.warningCount, 9);
    EXPECT_EQ(end.gestures.gestures, 2);
    EXPECT_EQ(end.gestures.beforeAnyFrame, 1);
    EXPECT_DOUBLE_EQ(end.timeMs, 130);
    EXPECT_DOUBLE_EQ(end.largestGapMs, 20);
    // The last down, left touching: the JSON end lists it (the text one only warns of it).
    if (std::string(GetParam()).find(".jsonl") != std::string::npos) {
      ASSERT_EQ(end.active.size(), 1u);
      EXPECT_EQ(end.active[0].state, touch_model::ContactState::Touching);
    } else {
      EXPECT_EQ(end.warnings.size(), 1u);
    }
  }
  // Asking for a third process in a file of two is an error that names both numbers, not an empty
  // result.
  EXPECT_EQ(ReadText(FileText(Source(GetParam())), 3).error, "the listing has 2 processes, not 3");
}

TEST_P(ListingReaderRealListingTest, ReadsAlikeWithCrlfLineEnds) {
  std::string text = FileText(Source(GetParam())), crlf;
  // Puts a carriage return before each line feed and leaves the other bytes alone, so the two
  // texts differ in their line ends and nothing else.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Read lf = ReadText(text), windows = ReadText(crlf);
  ASSERT_EQ(windows.error, "");
  // Stops the test if the counts differ, because the loop below uses one index for both vectors.
  ASSERT_EQ(Calls(windows).size(), Calls(lf).size());
  for (size_t i = 0; i < Calls(lf).size(); ++i) EXPECT_EQ(Calls(windows)[i]->described, Calls(lf)[i]->described);
}

// Cut anywhere, a real listing is drawn up to its last whole entry: never an
// error, and never more calls than the whole listing has. (Cut inside a
// line, the entry of that line is left out; cut after it, a text entry
// reads as whole, with what it has so far.)
TEST_P(ListingReaderRealListingTest, CutAtAnyLineIsDrawnToItsLastWholeEntry) {
  const std::string text = FileText(Source(GetParam()));
  // Just the count is kept. The Read is a temporary that is gone after this statement, and the
  // pointers into it with it.
  const size_t whole = Calls(ReadText(text)).size();
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // substr(0, at) leaves the newline out and substr(0, at + 1) keeps it. The two must be tried
    // apart because a missing newline is how the reader can tell that the last line may be
    // incomplete.
    for (size_t cut : {at, at + 1}) {  // inside a line (no newline), and after one
      const Read read = ReadText(text.substr(0, cut));
      // Until the process's first line has been read there is nothing to draw, so this one error
      // is accepted, and only while no call has been read.
      if (Calls(read).empty() && read.error == "no process in the listing") continue;
      ASSERT_EQ(read.error, "") << "cut at " << cut;
      EXPECT_LE(Calls(read).size(), whole) << "cut at " << cut;
      // Ends early exactly when it has not the process's end.
      EXPECT_EQ(read.cut.empty(), read.events.back().endListed) << "cut at " << cut;
    }
  }
}

// Runs each TEST_P of this suite once per file. Source turns the name into a path, and the test
// above recognises the JSON Lines listing by .jsonl in the name, so a renamed file has to keep its
// ending.
INSTANTIATE_TEST_SUITE_P(BothFormats, ListingReaderRealListingTest, testing::Values("dry-run.txt", "dry-run.jsonl"));

// A text listing of two calls as the dry run writes it.
const std::vector<std::string> kText = {
    "Morvana dry run (injects nothing) in process 7 (h.exe): virtual desktop (0, 0)-(800, 600), primary screen 800 x "
    "600, monitors (0, 0)-(800, 600), clock: 10 ms per call (MORVANA_DRY_RUN_PACE), expiry 100 ms",
    "call 1 (process 7): OneFingerInjection(dx=0, dy=0, phase=down, mode=free) -> TRUE",
    "  InitializeTouchInjection(maxCount=1, feedback=NONE)",
    "  frame 0 at t=0.0 ms: 1 contact, accepted",
    "    contact 0  DOWN|INRANGE|INCONTACT   at (400, 300)     rect (398, 298)-(402, 302)",
    "call 2 (process 7): OneFingerInjection(dx=0, dy=0, phase=up, mode=free) -> TRUE",
    "  frame 1 at t=10.0 ms: 1 contact, accepted",
    "    contact 0  UP                       at (400, 300)     rect (398, 298)-(402, 302)",
    "end of process 7:",
    "  2 frames, 0 refused, 0 warnings; largest gap while contacts were active 10.0 ms",
};

// Those lines (from 1), each with its newline; a line given as text stands as it is.
std::string Lines(std::initializer_list<int> numbers) {
  std::string text;
  // Line n is element n - 1. The numbers may leave lines out, repeat them or change their order,
  // which is how the tests below make damaged listings: {4, 5, 5} gives frame 0 a contact line too
  // many. The list's first element is two adjacent literals that the language joins into one line.
  for (int n : numbers) text += kText[size_t(n - 1)] + "\n";
  return text;
}

TEST(ListingReaderTest, CutDamagedAndBadTimes) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: drawn
    std::string cut;    // drawn: where it ends early, if it does
    size_t calls;       // drawn: calls read
    // For a cut listing this is the time of the last frame that was read whole: 10 when both calls
    // are there, 0 when frame 0 is the last one or there is none. In the case at the limit it is
    // 9007199254740992, which is 2^53. The case past it uses ...994 because doubles are 2 apart
    // there, and ...993 would be rounded back to the limit.
    double endMs;       // drawn: the end's time
  } cases[] = {
      {"whole", Lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "", "", 2, 10},
      {"cut inside an InitializeTouchInjection line", Lines({1, 2}) + "  InitializeTouchInjection(maxCount=1, feed",
       "", "ends early at line 3", 0, 0},
      {"the same line whole but the last", Lines({1, 2}) + "  InitializeTouchInjection(maxCount=1, feed\n", "",
       "ends early at line 3", 0, 0},
      {"the same line with lines after it", Lines({1, 2}) + "  InitializeTouchInjection(maxCount=1, feed\n" +
       Lines({4, 5, 6, 7, 8, 9, 10}), "line 3: damaged: not an InitializeTouchInjection line", "", 0, 0},
      {"cut inside the second call's contact", Lines({1, 2, 3, 4, 5, 6, 7}) + "    contact 0  UP   at (4", "",
       "ends early at line 8", 1, 0},
      {"a frame without its contact, the last", Lines({1, 2, 3, 4, 5, 6, 7}), "", "ends early at line 7", 1, 0},
      {"no end of the process", Lines({1, 2, 3, 4, 5, 6, 7, 8}), "", "ends early at line 8", 2, 10},
      {"the end without its totals", Lines({1, 2, 3, 4, 5, 6, 7, 8, 9}), "", "ends early at line 9", 2, 10},
      {"a frame number out of sequence", Lines({1, 2, 3, 4, 5, 6}) + "  frame 2 at t=10.0 ms: 1 contact, accepted\n" +
       Lines({8, 9, 10}), "line 7: damaged: frame 2 where frame 1 of process 7 comes next", "", 0, 0},
      {"more contact lines than the frame gives", Lines({1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10}),
       "line 6: damaged: more contact lines than frame 0 has", "", 0, 0},
      {"a frame short of its contacts, lines after it", Lines({1, 2, 3, 4, 6, 7, 8, 9, 10}),
       "line 4: damaged: frame 0 lists 0 of its 1 contacts", "", 0, 0},
      {"a line under a process's first line", Lines({1, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
       "line 2: damaged: an indented line under a line that has none", "", 0, 0},
      {"a line that is no line of a call", Lines({1, 2, 3}) + "  hello\n" + Lines({4, 5, 6, 7, 8, 9, 10}),
       "line 4: damaged: not a line of a call entry: \"  hello\"", "", 0, 0},
      {"a host's own line between entries is passed over", Lines({1, 2, 3, 4, 5}) + "hello\n" +
       Lines({6, 7, 8, 9, 10}), "", "", 2, 10},
      {"a frame at t=inf", Lines({1, 2, 3}) + "  frame 0 at t=inf ms: 1 contact, accepted\n" +
       Lines({5, 6, 7, 8, 9, 10}), "line 4: a time that is not finite or not from 0 to 2^53 ms: t=inf", "", 0, 0},
      {"a frame at t=nan", Lines({1, 2, 3}) + "  frame 0 at t=nan ms: 1 contact, accepted\n" +
       Lines({5, 6, 7, 8, 9, 10}), "line 4: a time that is not finite or not from 0 to 2^53 ms: t=nan", "", 0, 0},
      {"a frame before the clock", Lines({1, 2, 3}) + "  frame 0 at t=-0.5 ms: 1 contact, accepted\n" +
       Lines({5, 6, 7, 8, 9, 10}), "line 4: a time that is not finite or not from 0 to 2^53 ms: t=-0.5", "", 0, 0},
      {"a frame at 2^53 ms", Lines({1, 2, 3}) + "  frame 0 at t=9007199254740992.0 ms: 1 contact, accepted\n" +
       Lines({5}), "", "ends early at line 5", 1, 9007199254740992.0},
      {"a frame past 2^53 ms", Lines({1, 2, 3}) + "  frame 0 at t=9007199254740994.0 ms: 1 contact, accepted\n" +
       Lines({5}), "line 4: a time that is not finite or not from 0 to 2^53 ms: t=9007199254740994.0", "", 0, 0},
      {"a coordinate past 32 bits", Lines({1, 2, 3, 4}) + "    contact 0  DOWN   at (2147483648, 300)\n", "",
       "ends early at line 5", 0, 0},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.text);
    EXPECT_EQ(read.error, c.error) << c.what;
    // After an error there is nothing to draw, so the remaining fields of such a case are left at
    // "" and 0 and are not compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(read.cut, c.cut) << c.what;
    EXPECT_EQ(Calls(read).size(), c.calls) << c.what;
    // Fatal, because the lines below read the last event as the process's end.
    ASSERT_EQ(read.events.back().kind, listing::ListedEvent::Kind::End) << c.what;
    EXPECT_EQ(read.events.back().endListed, c.cut.empty()) << c.what;
    EXPECT_DOUBLE_EQ(End(read).timeMs, c.endMs) << c.what;
  }
}

// Two processes' lines merged one by one: whichever is read, damaged.
TEST(ListingReaderTest, InterleavedProcessesAreDamaged) {
  std::string text, apart;
  for (const std::string& line : kText) {
    std::string other = line;
    // Ends because the replacement no longer matches what is searched for. Both names are 9
    // characters long, so the rest of the line keeps its place.
    for (size_t at; (at = other.find("process 7")) != std::string::npos;) other.replace(at, 9, "process 8");
    // Puts each line right before its copy, so both call lines come first and then both processes'
    // indented lines. An indented line carries no process number, so nothing tells whose it is.
    text += line + "\n" + other + "\n";
  }
  // Just the word is checked, not the line or the reason, since those may differ between the two
  // processes.
  for (int process : {1, 2}) EXPECT_NE(ReadText(text, process).error.find(": damaged: "), std::string::npos) << process;
}

// Has no newline of its own; the tests add it, so that they decide where a line ends.
const char kJsonProcess[] = R"({"type":"process","process":7,"primaryScreen":[800,600],"desktop":[0,0,800,600]})";

// Builds one call with one frame: call 1 gets phase 0, any other number phase 2, and the frame's
// number is the call's less 1, so calls 1 and 2 carry frames 0 and 1. The time is passed as text
// so that a test can write 1e999 or -1 into it. extra goes in after the frames and has to start
// with a comma.
std::string JsonCall(int number, const std::string& time, const std::string& extra = "") {
  return R"({"type":"call","process":7,"call":)" + std::to_string(number) + R"(,"timeMs":)" + time +
         R"(,"export":"OneFingerInjection","arguments":{"dx":0,"dy":0,"phase":)" + (number == 1 ? "0" : "2") +
         R"(,"mode":0},"result":true,"submitted":true,"frames":[{"frame":)" + std::to_string(number - 1) +
         R"(,"timeMs":)" + time + R"(,"result":true,"contacts":[{"id":0,"x":400,"y":300}]}])" + extra + "}";
}

TEST(ListingReaderTest, JsonLinesCutDamagedAndOutOfRange) {
  const std::string process = std::string(kJsonProcess) + "\n";
  // The newline is an ordinary literal beside the raw one, because a raw string would keep \n as
  // two characters.
  const std::string end = R"({"type":"end","process":7,"timeMs":10.0})" "\n";
  // The line that follows the first call, and the one the cutting cases shorten to 125 characters.
  // In the malformed case it is the first call that is cut there, just behind the brace that
  // closes its arguments, so the parser misses a comma or a brace at character 126. A last line
  // without its newline is not counted as a call even when its JSON is complete.
  const std::string second = JsonCall(2, "10.0") + "\n";
  struct Case {
    const char* what;
    std::string text;
    std::string error;
    std::string cut;
    size_t calls;
  } cases[] = {
      {"whole", process + JsonCall(1, "0.0") + "\n" + second + end, "", "", 2},
      {"cut mid-line, the last", process + JsonCall(1, "0.0") + "\n" + second.substr(0, 125), "",
       "ends early at line 3", 1},
      {"cut mid-line with its newline, the last", process + JsonCall(1, "0.0") + "\n" + second.substr(0, 125) + "\n",
       "", "ends early at line 3", 1},
      {"a whole last line without its newline", process + JsonCall(1, "0.0") + "\n" + JsonCall(2, "10.0"), "",
       "ends early at line 3", 1},
      {"a malformed line, not the last", process + JsonCall(1, "0.0").substr(0, 125) + "\n" + second + end,
       "line 2: damaged: not JSON at character 126: a ',' or '}' missing", "", 0},
      {"a line that is no object", process + "[1]\n" + second + end, "line 2: damaged: not an object", "", 0},
      {"a time of 1e999", process + JsonCall(1, "1e999") + "\n" + second + end,
       "line 2: timeMs is not a time from 0 to 2^53 ms", "", 0},
      {"a negative time", process + JsonCall(1, "-1") + "\n" + second + end,
       "line 2: timeMs is not a time from 0 to 2^53 ms", "", 0},
      {"a time past 2^53 ms", process + JsonCall(1, "9007199254740994") + "\n" + second + end,
       "line 2: timeMs is not a time from 0 to 2^53 ms", "", 0},
      {"a coordinate past 32 bits", process + JsonCall(1, "0.0", R"(,"line":2147483648)") + "\n" + second + end,
       "line 2: line is not a whole number from -2147483648 to 2147483647", "", 0},
      {"a count below 0", process + JsonCall(1, "0.0", R"(,"lastError":-1)") + "\n" + second + end,
       "line 2: lastError is not a whole number from 0 to 4294967295", "", 0},
      {"a fraction for a whole number", process + JsonCall(1, "0.0", R"(,"lastError":0.5)") + "\n" + second + end,
       "line 2: lastError is not a whole number from 0 to 4294967295", "", 0},
      {"a string for a number", process + JsonCall(1, "0.0", R"(,"lastError":"5")") + "\n" + second + end,
       "line 2: lastError is not a whole number from 0 to 4294967295", "", 0},
      {"a member twice", process + JsonCall(1, "0.0", R"(,"call":1)") + "\n" + second + end,
       "line 2: damaged: not JSON at character 1: a name given twice in one object", "", 0},
      {"the largest values", process + JsonCall(1, "0.0", R"(,"lastError":4294967295,"line":-2147483648)") + "\n" +
       second + end, "", "", 2},
  };
  // The ranges differ by member: lastError runs from 0 to 4294967295 and line from -2147483648 to
  // 2147483647. The last case holds the largest lastError and the smallest line and must be read,
  // so the limits themselves are allowed.
  for (const Case& c : cases) {
    const Read read = ReadText(c.text);
    EXPECT_EQ(read.error, c.error) << c.what;
    if (!c.error.empty()) continue;
    EXPECT_EQ(read.cut, c.cut) << c.what;
    EXPECT_EQ(Calls(read).size(), c.calls) << c.what;
  }
}

// A call another thread made while gesture 1 played, in each format, beside
// its twin made by the gesture's own thread: read back apart from the
// gesture, with its gesture-overlap warning counted.
TEST(ListingReaderTest, AnotherThreadsCallDuringAGestureIsReadApartWithItsWarning) {
  // In text a call belongs to the gesture because it stands between this line and the one with the
  // answer. In JSON Lines the order says nothing of it and the call's own gesture member does.
  const std::string begin = "gesture 1 (process 7): MorvanaTap(x=400, y=300) begins, interval 10 ms\n";
  const std::string done = "gesture 1 (process 7): MorvanaTap(x=400, y=300) -> TRUE\n";
  // Indented by two spaces as a line of the call's entry, and built by the library's own function,
  // so a change to its wording does not have to be repeated here.
  const std::string overlap = "  " + listing::GestureOverlapWarning(1) + "\n";
  const std::string gestureObject =
      R"({"type":"gesture","process":7,"gesture":1,"name":"MorvanaTap","arguments":{"x":400,"y":300},)"
      R"("intervalMs":10,"result":true,"exportCalls":1})" "\n";
  const std::string process = std::string(kJsonProcess) + "\n", end = R"({"type":"end","process":7,"timeMs":10.0})" "\n";
  struct Case {
    const char* what;
    std::string text;
    int overlapped;  // the first call's overlappedGesture
    std::string error;
  } cases[] = {
      {"text, another thread's call", Lines({1}) + begin + Lines({2}) + overlap + Lines({3, 4, 5, 6, 7, 8}) + done +
       Lines({9, 10}), 1, ""},
      {"text, the gesture's own call", Lines({1}) + begin + Lines({2, 3, 4, 5, 6, 7, 8}) + done + Lines({9, 10}), 0, ""},
      {"text, the warning without its gesture's number", Lines({1}) + begin + Lines({2}) +
       "  warning: gesture-overlap: another thread made this call\n" + Lines({3, 4, 5, 6, 7, 8, 9, 10}), 0,
       "line 4: damaged: not a gesture-overlap warning"},
      {"JSON Lines, another thread's call", process + JsonCall(1, "0.0", R"(,"overlappedGesture":1)") + "\n" +
       JsonCall(2, "10.0", R"(,"gesture":1)") + "\n" + gestureObject + end, 1, ""},
      {"JSON Lines, the gesture's own call", process + JsonCall(1, "0.0", R"(,"gesture":1,"overlappedGesture":null)") +
       "\n" + JsonCall(2, "10.0", R"(,"gesture":1)") + "\n" + gestureObject + end, 0, ""},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.text);
    EXPECT_EQ(read.error, c.error) << c.what;
    if (!c.error.empty()) continue;
    const auto calls = Calls(read);
    ASSERT_EQ(calls.size(), 2u) << c.what;
    // Finds call 1 by its number, so the test does not depend on the order in which the two calls
    // are handed out.
    const listing::CallEntry& first = calls[0]->number == 1 ? *calls[0] : *calls[1];
    EXPECT_EQ(first.overlappedGesture, c.overlapped) << c.what;
    // A call that overlapped gesture 1 must not count as one of its calls, although in the text it
    // stands between the gesture's two lines.
    EXPECT_EQ(listing::OfGesture(first, 1), c.overlapped == 0) << c.what;
    // Expects 1 although the text's last line says 0 warnings and the JSON end gives no number, so
    // the count has to come from the calls that were read.
    EXPECT_EQ(End(read).warningCount, c.overlapped ? 1 : 0) << c.what;
    if (c.overlapped) {
      // The body must begin with the warning, since rfind at 0 matches nowhere else: it stands
      // before the InitializeTouchInjection line, where the listing had it.
      EXPECT_EQ(listing::CallBodyLines(first).rfind(overlap, 0), 0u) << c.what << ": written back as it was read";
    }
  }
}

TEST(ListingReaderTest, ALineLongerThanTheLimitIsAnError) {
  const std::string process = std::string(kJsonProcess) + "\n";
  std::string longest = R"({"type":"setting","process":7,"text":")";
  // Fills the line so that its total is the limit itself: the limit less what is already written
  // and less 2 for the closing quote and brace.
  longest += std::string(listing::kLongestLine - longest.size() - 2, 'x') + "\"}";
  ASSERT_EQ(longest.size(), listing::kLongestLine);
  EXPECT_EQ(ReadText(process + longest + "\n").error, "");
  // One blank more is still good JSON, as blanks may follow the value, so the length alone can be
  // what refuses this line. The newline is not part of the length.
  EXPECT_EQ(ReadText(process + longest + " \n").error, "line 2: longer than 4194304 bytes (4 MiB)");
  // A text entry likewise, however many lines it has: 64-byte notes under one frame.
  std::string entry = Lines({1, 2, 3, 4, 5});
  // 10 characters of indent and label, 53 of filling and the newline make 64 bytes.
  const std::string note = "    note: " + std::string(53, 'x') + "\n";
  // Runs 4194304 / 64 + 1 = 65537 times, so the notes alone are longer than an entry may be.
  for (size_t bytes = 0; bytes <= listing::kLongestLine; bytes += note.size()) entry += note;
  // The note that takes the entry (from line 2) past 4 MiB.
  const std::string head = Lines({2, 3, 4, 5});
  const size_t line = 6 + (listing::kLongestLine - head.size()) / note.size();
  EXPECT_EQ(ReadText(entry + Lines({6, 7, 8, 9, 10})).error,
            "line " + std::to_string(line) + ": damaged: an entry longer than 4194304 bytes (4 MiB)");
}

// The longest line the tool and the dry run write: a MorvanaPairPath of the
// most waypoints a host may pass, every value at its widest, whose JSON line
// (and text begin line) must read back well inside the limit.
TEST(ListingReaderTest, TheLongestGestureLineStaysWellUnderTheLimit) {
  constexpr int kMostWaypoints = 10000;
  listing::GestureEntry path;
  path.number = 2147483647;
  // Looks the gesture up by its short name. An unknown name gives a negative index, which is why
  // it is checked before it is used to describe the call.
  path.gestureIndex = listing::FindGesture("pairpath");
  ASSERT_GE(path.gestureIndex, 0);
  path.pointCount = kMostWaypoints;
  // Five values for each waypoint, all of them -2147483648, which at 11 characters is the widest a
  // 32-bit number gets. It is written as a subtraction because 2147483648 does not fit an int, so
  // the minus sign alone would not give an int.
  path.points.assign(size_t(kMostWaypoints) * 5, -2147483647 - 1);
  path.problemRule = "gesture-waypoints";
  path.problemText = std::string(400, 'x');
  const std::string json = listing::JsonGesture(-2147483647L - 1, path);
  const std::string text = listing::DescribeGestureCall(path.gestureIndex, path.arguments, path.points.data(),
                                                        path.pointCount);
  for (const std::string* line : {&json, &text}) {
    // A lower bound of 10000 * 5 * 11 = 550000 characters for the numbers alone. Without it a line
    // that left waypoints out would pass the check below.
    EXPECT_GT(line->size(), size_t(kMostWaypoints) * 5 * 11) << "every waypoint written";
    // A quarter of the limit is 1048576 bytes, so the line may grow to almost twice that lower
    // bound before this fails. A failure prints the first 80 characters, not half a megabyte.
    EXPECT_LT(line->size(), listing::kLongestLine / 4) << line->substr(0, 80);
  }
}

// What --from writes besides the positions and the totals: the JSON Lines
// of a listing read back.
std::vector<listing::JsonValue> JsonFrom(const std::string& text, std::string* note = nullptr) {
  // One file per test process: ctest runs the tests side by side.
  const std::string path = testing::TempDir() + "from_listing-" + std::to_string(getpid()) + ".jsonl";
  trace::Options options;
  options.fromPath = "listing";
  const auto writer = trace::JsonListing(path, options);
  std::string error, cut;
  // The writer is opened before the listing is drawn into it and ended after that, in that order;
  // TextFrom below needs no Open because it hands over a stream that is already open.
  EXPECT_TRUE(writer->Open(&error)) << error;
  FILE* in = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  std::rewind(in);
  trace::EndEvent end;
  EXPECT_TRUE(trace::DrawListingFrom(in, 1, {writer.get()}, end, &error, &cut)) << error;
  std::fclose(in);
  // Passes on the end that DrawListingFrom has filled in, so totals and contacts left active reach
  // the file through this call.
  EXPECT_TRUE(writer->End(end, &error)) << error;
  if (note) *note = cut;
  std::vector<listing::JsonValue> lines;
  // Read after End, while the writer still exists, so this depends on End having put the last line
  // into the file.
  const std::string written = FileText(path);
  std::remove(path.c_str());
  // Takes the text up to each newline as one object. Anything behind the last newline would be
  // passed over.
  for (size_t start = 0, newline; (newline = written.find('\n', start)) != std::string::npos; start = newline + 1) {
    lines.emplace_back();
    EXPECT_TRUE(listing::ParseJson(std::string_view(written).substr(start, newline - start), lines.back(), &error))
        << error;
  }
  return lines;
}

// nth counts from 0 and among the lines of that type alone: it goes down only when the type
// matches, because && does not evaluate its right side otherwise. The result refers into lines, so
// lines has to be a variable that outlives it, not a temporary.
const listing::JsonValue& OfType(const std::vector<listing::JsonValue>& lines, const char* type, int nth = 0) {
  for (const listing::JsonValue& line : lines)
    if (line["type"].text == type && nth-- == 0) return line;
  // Static, so that the reference returned when nothing matches stays valid after the function has
  // ended.
  static const listing::JsonValue none;
  return none;
}

// The text listing --from writes of a listing.
std::string TextFrom(const std::string& text) {
  FILE* in = std::tmpfile();
  FILE* out = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  std::rewind(in);
  const auto writer = trace::TextListing(out);
  trace::EndEvent end;
  std::string error, cut;
  EXPECT_TRUE(trace::DrawListingFrom(in, 1, {writer.get()}, end, &error, &cut)) << error;
  EXPECT_TRUE(writer->End(end, &error)) << error;
  std::fclose(in);
  // The writer has left the stream at its end, so it has to be set back before the text can be
  // read. This comes after End, which may still write the closing lines.
  std::rewind(out);
  std::string written;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, out)) > 0;) written.append(block, got);
  std::fclose(out);
  return written;
}

// The gesture library's setting calls as the dry run lists them, in each
// format: read back with their answer, last error and the check that
// refused them, at the time of the entry before them, and counted by no
// total (--strict leaves a refused setting out).
TEST(ListingReaderTest, ASettingCallIsReadWithItsAnswerAndTheCheckThatRefusedIt) {
  // The entries serve twice: the library's own functions write them into a listing, and what is
  // read back is compared with them. So the test checks that reader and writer agree, not a fixed
  // wording.
  listing::SettingCallEntry refused, accepted, unknown;
  refused.described = "MorvanaSetGestureInterval(intervalMs=200)";
  refused.lastError = 87;
  refused.problemRule = "gesture-interval";
  refused.problemText = "intervalMs 200 is outside 1 to 50 ms; the interval stays as it was";
  accepted.described = "MorvanaSetRestTime(ms=50)";
  accepted.value = 100;
  unknown.described = "MorvanaSetSomethingNew(5, -7)";  // a setting this build does not know: no names
  unknown.value = -1;
  unknown.lastError = 50;
  const auto text = [](const listing::SettingCallEntry& s) { return "setting (process 7): " + listing::SettingCallLines(s); };
  const auto json = [](const listing::SettingCallEntry& s) { return listing::JsonSettingCall(7, s, listing::Layout{}); };
  const std::string process = std::string(kJsonProcess) + "\n", end = R"({"type":"end","process":7,"timeMs":10.0})" "\n";
  const std::string calls = JsonCall(1, "0.0") + "\n" + JsonCall(2, "10.0") + "\n";
  struct Case {
    const char* what;
    std::string text;
    const listing::SettingCallEntry* setting;  // as read back; null: an error
    std::string error;
  } cases[] = {
      {"text, refused", Lines({1, 2, 3, 4, 5, 6, 7, 8}) + text(refused) + Lines({9, 10}), &refused, ""},
      {"text, accepted", Lines({1, 2, 3, 4, 5, 6, 7, 8}) + text(accepted) + Lines({9, 10}), &accepted, ""},
      {"text, a setting this build does not know", Lines({1, 2, 3, 4, 5, 6, 7, 8}) + text(unknown) + Lines({9, 10}),
       &unknown, ""},
      {"JSON Lines, refused", process + calls + json(refused) + end, &refused, ""},
      {"JSON Lines, accepted", process + calls + json(accepted) + end, &accepted, ""},
      {"JSON Lines, a setting this build does not know", process + calls + json(unknown) + end, &unknown, ""},
      {"text, a line under it that is not its check", Lines({1, 2, 3, 4, 5, 6, 7, 8}) + text(accepted) + "  hello\n" +
       Lines({9, 10}), nullptr, "line 10: damaged: not a line under a setting call: \"  hello\""},
      {"text, without its answer", Lines({1, 2, 3, 4, 5, 6, 7, 8}) + "setting (process 7): MorvanaSetRestTime(ms=50)\n" +
       Lines({9, 10}), nullptr, "line 9: damaged: not a setting call"},
  };
  for (const Case& c : cases) {
    const Read read = ReadText(c.text);
    EXPECT_EQ(read.error, c.error) << c.what;
    if (!c.setting) continue;
    const listing::ListedEvent* found = nullptr;
    for (const auto& e : read.events)
      if (e.kind == listing::ListedEvent::Kind::SettingCall) found = &e;
    // Fatal, because found is dereferenced next.
    ASSERT_TRUE(found) << c.what;
    const listing::SettingCallEntry& got = found->settingCall;
    EXPECT_EQ(got.described, c.setting->described) << c.what;
    EXPECT_EQ(got.value, c.setting->value) << c.what;
    EXPECT_EQ(got.lastError, c.setting->lastError) << c.what;
    EXPECT_EQ(got.problemRule, c.setting->problemRule) << c.what;
    EXPECT_EQ(got.problemText, c.setting->problemText) << c.what;
    // None of the three entries sets a time, so the 10 has to come from the call read just before.
    EXPECT_DOUBLE_EQ(got.timeMs, 10) << c.what << ": the second call's time";
    EXPECT_EQ(Calls(read).size(), 2u) << c.what;
    EXPECT_EQ(End(read).warningCount, 0) << c.what;
    EXPECT_EQ(End(read).gestures.gestures, 0) << c.what;
    // --from lists it as the dry run did, its check under it, and its JSON object likewise.
    EXPECT_NE(TextFrom(c.text).find("\nsetting: " + listing::SettingCallLines(*c.setting)), std::string::npos) << c.what;
    // Kept in a variable because the object on the next line is a reference into it.
    const auto lines = JsonFrom(c.text);
    const listing::JsonValue& object = OfType(lines, "setting");
    EXPECT_EQ(object["text"].text, listing::SettingCallText(*c.setting)) << c.what;
    EXPECT_EQ(object["problemRule"].text, c.setting->problemRule) << c.what;
    EXPECT_EQ(object["problemText"].text, c.setting->problemText) << c.what;
  }
}

// Starts from the text listing, where phases and modes are words, and looks at the JSON, where
// they have to be numbers. OfType counts from 0, so 1, 4 and 6 are calls 2, 5 and 7, the same ones
// the test of the real listings checks.
TEST(FromListingTest, WritesPhasesAndModesAsNumbersAndTheClampsSign) {
  const auto lines = JsonFrom(FileText(Source("dry-run.txt")));
  const listing::JsonValue& move = OfType(lines, "call", 1);  // phase=move, mode=horizontal
  EXPECT_EQ(move["arguments"]["phase"].Integer(), 1);
  EXPECT_EQ(move["arguments"]["mode"].Integer(), 2);
  EXPECT_EQ(OfType(lines, "call", 4)["frames"].items.at(0)["clampShiftX"].Integer(), -1027);
  EXPECT_EQ(OfType(lines, "call", 6)["arguments"]["mode"].Integer(), 3);  // step-up
}

TEST(FromListingTest, WritesTheContactsLeftActiveAndTheEndOfACutListing) {
  const std::string process = std::string(kJsonProcess) + "\n";
  struct Case {
    const char* what;
    std::string text;
    const char* state;  // of the contact left active; null: none
    double endMs;
    const char* note;
  } cases[] = {
      {"left touching", process + JsonCall(1, "0.0") + "\n" +
       R"({"type":"end","process":7,"timeMs":5.0,"active":[{"id":0,"state":"touching","x":400,"y":300}]})" "\n",
       "touching", 5, ""},
      {"left hovering", process + JsonCall(1, "0.0") + "\n" +
       R"({"type":"end","process":7,"timeMs":5.0,"active":[{"id":0,"state":"hovering","x":400,"y":300}]})" "\n",
       "hovering", 5, ""},
      {"a text listing cut short ends at its last whole entry", Lines({1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr, 10,
       "ends early at line 9"},
      {"a JSON listing cut short likewise", process + JsonCall(1, "0.0") + "\n" + JsonCall(2, "10.0") + "\n" +
       R"({"type":"end","process":7,"timeMs":3)", nullptr, 10, "ends early at line 4"},
  };
  for (const Case& c : cases) {
    std::string note;
    const auto lines = JsonFrom(c.text, &note);
    const listing::JsonValue& end = OfType(lines, "end");
    EXPECT_EQ(note, c.note) << c.what;
    // In the cut JSON case the broken end line already says 3 ms, but the line is dropped as a
    // whole and the end takes the time of the second call, 10. When the end is listed, its own
    // time holds: 5, although the last call was at 0.
    EXPECT_DOUBLE_EQ(end["timeMs"].number, c.endMs) << c.what;
    if (!c.state) continue;
    // Fatal, because the next line takes the first element without checking that there is one.
    ASSERT_EQ(end["active"].items.size(), 1u) << c.what;
    EXPECT_EQ(end["active"].items[0]["state"].text, c.state) << c.what;
  }
}

}  // namespace
