// The platform rule model and the listing over arbitrary calls: any
// records (flags, ids, locations, timestamps, values), any counts and any
// times, NaN and infinities included, with initialisations, display
// changes, expiry limits and ends of runs between them. Checks what the
// model's and the listing's headers promise for any input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "listing.h"
#include "touch_injection_model.h"

namespace {

using touch_model::Answer;
using touch_model::Finding;

// Covers hovering, going down, moving and lifting, then cancellations and the empty value, so that
// a few input bytes reach combinations a random 32-bit number would rarely form.
constexpr UINT32 kFlags[] = {
    POINTER_FLAG_INRANGE | POINTER_FLAG_UPDATE,
    POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_DOWN,
    POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE,
    POINTER_FLAG_INRANGE | POINTER_FLAG_UP,
    POINTER_FLAG_UPDATE,
    POINTER_FLAG_UP,
    POINTER_FLAG_CANCELED,
    POINTER_FLAG_CANCELED | POINTER_FLAG_UP,
    POINTER_FLAG_CANCELED | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT | POINTER_FLAG_UPDATE,
    POINTER_FLAG_CANCELED | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT,
    0,
};

// Besides the values that are not finite, the two extremes matter because DBL_MAX minus -DBL_MAX
// overflows to infinity: two finite times can still have a gap that is not.
constexpr double kOddTimes[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), DBL_MAX, -DBL_MAX, 0, -1};

// Seven draws in eight use the table. The eighth takes any 32 bits, so undefined and contradictory
// flags occur too.
UINT32 PickFlags(FuzzedDataProvider& in) {
  return in.ConsumeIntegralInRange<int>(0, 7) ? in.PickValueInArray(kFlags) : in.ConsumeIntegral<UINT32>();
}

POINTER_TOUCH_INFO PickRecord(FuzzedDataProvider& in) {
  POINTER_TOUCH_INFO r{};
  POINTER_INFO& p = r.pointerInfo;
  p.pointerType = in.ConsumeIntegralInRange<int>(0, 7) ? PT_TOUCH : in.ConsumeIntegral<UINT32>();
  // Half the ids come from 0 to 3, so that one frame often repeats an id and later frames often
  // continue a contact. Ids over the full range would hardly ever meet again.
  p.pointerId = in.ConsumeBool() ? in.ConsumeIntegralInRange<UINT32>(0, 3) : in.ConsumeIntegral<UINT32>();
  p.pointerFlags = PickFlags(in);
  if (in.ConsumeIntegralInRange<int>(0, 3)) {
    // Three draws in four land on a grid of 0, 100, 200 and 300, which makes two records at
    // exactly the same place likely. The other branch takes any LONG, negative and far off the
    // desktop included.
    p.ptPixelLocation = {in.ConsumeIntegralInRange<LONG>(0, 3) * 100, in.ConsumeIntegralInRange<LONG>(0, 3) * 100};
  } else {
    p.ptPixelLocation = {in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>()};
  }
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: p.dwTime = in.ConsumeIntegral<DWORD>(); break;
    case 1: p.PerformanceCount = in.ConsumeIntegral<UINT64>(); break;
    // The three highest DWORD values, where adding a few milliseconds wraps round to zero.
    case 2: p.dwTime = 0xFFFFFFFF - in.ConsumeIntegralInRange<DWORD>(0, 2); break;
    default: break;  // no timestamp: the usual case
  }
  // All eight combinations of the contact area, orientation and pressure bits. The fields below
  // are filled whatever the mask says, so a field may hold an odd value while its bit is clear.
  r.touchMask = in.ConsumeIntegralInRange<UINT32>(0, 7);
  r.orientation = in.ConsumeBool() ? 90 : in.ConsumeIntegral<UINT32>();
  r.pressure = in.ConsumeBool() ? 32000 : in.ConsumeIntegral<UINT32>();
  // The four edges are independent, so the rectangle may be empty or inverted. Braces evaluate
  // from left to right, which lets one input build the same record under every compiler.
  r.rcContact = {in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(),
                 in.ConsumeIntegral<LONG>()};
  return r;
}

// Returns the next time and moves `clock` only on the usual path, so an odd time does not disturb
// the times after it. A step may go back by up to 1 ms. Once the input is used up each draw gives
// its lowest value, here 0, so the time is the first odd one, NaN.
double PickTime(FuzzedDataProvider& in, double& clock) {
  if (!in.ConsumeIntegralInRange<int>(0, 15)) return in.PickValueInArray(kOddTimes);
  if (!in.ConsumeIntegralInRange<int>(0, 31)) return in.ConsumeFloatingPoint<double>();
  clock += in.ConsumeFloatingPointInRange<double>(-1, 250);
  return clock;
}

// Counts matches that do not overlap: "aa" occurs once in "aaa", as the search resumes after the
// match. `part` must not be empty, or the search would never advance.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// What every answer promises: the findings in the rules' order, a refusal
// decided by exactly one of them and named once, an acceptance by none.
void CheckAnswer(const Answer& answer) {
  // Counts the findings with an error code over both lists together, since the deciding one may
  // stand in either.
  int coded = 0;
  for (const auto* list : {&answer.warnings, &answer.notes}) {
    int lastRow = 0;
    for (const Finding& f : *list) {
      const touch_model::RuleInfo& info = touch_model::Info(f.rule);
      FUZZ_CHECK(f.note == (list == &answer.notes), "notes only among the notes");
      // The order is checked within each list, as `lastRow` starts again at 0. Row 0 is exempt and
      // leaves `lastRow` alone: rows 3, 0, 5 pass, while 3, 0, 2 fail at the 2. Equal rows pass,
      // so a rule may be found more than once.
      FUZZ_CHECK(info.row == 0 || info.row >= lastRow, "findings in the table's order");
      if (info.row) lastRow = info.row;
      FUZZ_CHECK(f.record >= -1, "a record index or -1");
      const std::string text = touch_model::Describe(f);
      FUZZ_CHECK(text.find(std::string(info.keyword) + " (" + info.evidence + "): ") != std::string::npos,
                 "every finding names its keyword and evidence");
      FUZZ_CHECK((text.find("refused with") != std::string::npos) == (f.error != 0),
                 "only the deciding finding says refused with");
      if (f.error) {
        ++coded;
        FUZZ_CHECK(f.error == answer.error, "the deciding finding's code is the call's");
        FUZZ_CHECK(info.code != 0, "only a refusing rule decides");
      }
    }
  }
  // The result must be exactly TRUE, not merely nonzero, and even a finding among the notes may
  // then carry no code.
  if (answer.result) {
    FUZZ_CHECK(answer.result == TRUE && answer.error == 0 && coded == 0, "an acceptance carries no code");
  } else {
    FUZZ_CHECK(answer.error != 0 && coded == 1, "a refusal carries exactly one code");
  }
}

// The model's state as far as its callers see it here, for showing that a refused call changed
// nothing. It owns its list of contacts, so it keeps the old state while the model moves on. The
// order of the contacts counts in the comparison.
struct Snapshot {
  std::vector<touch_model::ActiveContact> active;
  size_t remembered;
  bool operator==(const Snapshot& o) const {
    if (remembered != o.remembered || active.size() != o.active.size()) return false;
    for (size_t i = 0; i < active.size(); ++i)
      if (active[i].pointerId != o.active[i].pointerId || active[i].state != o.active[i].state ||
          active[i].at.x != o.active[i].at.x || active[i].at.y != o.active[i].at.y)
        return false;
    return true;
  }
};

Snapshot Take(const touch_model::Model& model) { return {model.Active(), model.Remembered()}; }

// The listing's promises for a frame: a header with its time and answer,
// one line per contact, then a line per warning and note.
void CheckFrameLines(const listing::FrameEntry& entry) {
  const std::string text = listing::FrameLines(entry);
  const Answer& a = entry.predicted;
  FUZZ_CHECK(CountOf(text, "\n") == 1 + entry.contacts.size() + a.warnings.size() + a.notes.size() +
                                         entry.explanations.size(),
             "one line per contact, warning and note after the header");
  const std::string header = text.substr(0, text.find('\n'));
  FUZZ_CHECK(header.find(" ms: " + listing::Count(entry.contacts.size(), "contact", "contacts") + ", ") !=
                 std::string::npos,
             "the header keeps its unit and its count at any time");
  // The word has eight letters. Without the length test a shorter header would make the start
  // position wrap round, and compare would throw.
  const bool saysAccepted = header.size() >= 8 && header.compare(header.size() - 8, 8, "accepted") == 0;
  FUZZ_CHECK(saysAccepted == bool(a.result), "the header says the answer");
  // The count runs over the whole text, so an explanation line using these words would break it as
  // well.
  FUZZ_CHECK(CountOf(text, "refused with") == (a.result ? 0u : 1u), "a refused frame names its code once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  touch_model::Model model({0, 0, 1920, 1080});
  double clock = 0;
  int frames = 0, refused = 0, warnings = 0;
  std::vector<POINTER_TOUCH_INFO> previous;
  // The limit of 64 steps bounds the time one input can take. Choices 0 to 3 are the rarer calls
  // below, and the remaining six in ten inject a frame.
  for (int step = 0; step < 64 && in.remaining_bytes(); ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
      case 0: {
        const UINT32 maxCount = in.ConsumeBool() ? in.ConsumeIntegralInRange<UINT32>(0, 3) : in.ConsumeIntegral<UINT32>();
        // Windows defines the feedback modes 1 to 3, so 0 and 4 are the nearest values outside
        // them.
        const DWORD mode = in.ConsumeIntegralInRange<DWORD>(0, 4);
        const double t = PickTime(in, clock);
        // Must be taken before the call, as the comparison after a refusal needs the earlier
        // state.
        const Snapshot before = Take(model);
        const Answer answer = model.Initialize(maxCount, mode, t);
        CheckAnswer(answer);
        if (answer.result) {
          FUZZ_CHECK(model.Remembered() == 0, "an initialisation forgets every contact");
        } else {
          FUZZ_CHECK(Take(model) == before, "a refused initialisation changes nothing");
        }
        const std::string lines = listing::InitializeLines(maxCount, mode, answer);
        FUZZ_CHECK(CountOf(lines, "\n") == 1 + answer.warnings.size(), "one line per warning");
        warnings += int(answer.warnings.size());
        break;
      }
      case 1: {
        RECT desktop{in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(), in.ConsumeIntegral<LONG>(),
                     in.ConsumeIntegral<LONG>()};
        // The four random edges are read first in either case. They may describe an empty or
        // inverted desktop, while this one is ordinary.
        if (in.ConsumeBool()) desktop = {0, 0, 1280, 720};
        const std::vector<Finding> change = model.ChangeDisplay(desktop, PickTime(in, clock));
        FUZZ_CHECK(change.size() <= 1, "a display change draws at most one finding");
        // Only a change that drew a finding must leave no active contact. One without a finding is
        // not checked further.
        FUZZ_CHECK(change.empty() || model.Active().empty(), "a display change cancels what is active");
        warnings += int(change.size());
        break;
      }
      case 2:
        model.SetExpiryMs(in.ConsumeIntegralInRange<int>(1, touch_model::kLongestExpiryMs));
        break;
      case 3: {
        // The end of a run need not be the last step: the loop goes on with the same model, which
        // must then serve calls from a clean start.
        const std::vector<Finding> ending = model.Finish(PickTime(in, clock));
        FUZZ_CHECK(ending.size() <= 2, "the end draws at most two findings");
        FUZZ_CHECK(model.Remembered() == 0, "the end forgets every contact");
        for (const Finding& f : ending) FUZZ_CHECK(f.error == 0, "the end refuses nothing");
        warnings += int(ending.size());
        break;
      }
      default: {
        // One frame in sixteen may have up to 300 contacts, past the 256 that Windows allows. A
        // count of 0 is common, and `records.data()` may then be null.
        const size_t count = in.ConsumeIntegralInRange<int>(0, 15) ? in.ConsumeIntegralInRange<size_t>(0, 3)
                                                                   : in.ConsumeIntegralInRange<size_t>(0, 300);
        std::vector<POINTER_TOUCH_INFO> records;
        for (size_t i = 0; i < count; ++i) records.push_back(PickRecord(in));
        const double t = PickTime(in, clock);
        const Snapshot before = Take(model);
        const int index = model.FrameCount();
        listing::FrameEntry entry;
        entry.index = frames++;
        entry.timeMs = t;
        entry.predicted = model.Inject(records.data(), UINT32(records.size()), t);
        FUZZ_CHECK(model.FrameCount() == index + 1, "every frame counts");
        CheckAnswer(entry.predicted);
        // Such a frame still adds to FrameCount, as checked above. Only the contacts must stay as
        // they were.
        if (!std::isfinite(t))
          FUZZ_CHECK(!entry.predicted.result && entry.predicted.error == touch_model::kErrorInvalidParameter &&
                         Take(model) == before,
                     "a frame at a time that is not finite is refused and changes nothing");
        FUZZ_CHECK(model.Remembered() >= model.Active().size(), "the active contacts are remembered");
        entry.contacts = records;
        INT32 arguments[6];
        for (INT32& a : arguments) a = in.ConsumeIntegralInRange<INT32>(-2, 10);
        // The pointer is null before the first frame and also after a frame without records, since
        // both leave `previous` empty.
        entry.explanations = listing::ExplainFrame(in.ConsumeIntegralInRange<int>(0, listing::kExportCount - 1),
                                                   arguments, entry.contacts, previous.empty() ? nullptr : &previous);
        CheckFrameLines(entry);
        // Set only after the explanations have used the older records, and for refused frames too.
        previous = records;
        if (!entry.predicted.result) ++refused;
        warnings += int(entry.predicted.warnings.size());
        break;
      }
    }
  }
  const double gap = model.LargestGapMs();
  // `refused` counts frames only, not refused initialisations, whereas `warnings` gathers those of
  // every kind of step. Notes are left out.
  const std::string summary = listing::Summary(frames, refused, warnings, gap);
  FUZZ_CHECK(summary.rfind(listing::Count(size_t(frames), "frame", "frames") + ", ", 0) == 0, "the totals first");
  const auto endsWith = [&summary](const std::string& end) {
    return summary.size() >= end.size() && summary.compare(summary.size() - end.size(), end.size(), end) == 0;
  };
  // A negative gap means that none was measured, and the summary must then end with its count of
  // warnings.
  if (gap >= 0)
    FUZZ_CHECK(summary.find("; largest gap while contacts were active ") != std::string::npos && endsWith(" ms"),
               "the totals name the largest gap with its unit");
  else
    FUZZ_CHECK(summary.find("largest gap") == std::string::npos && (endsWith(" warning") || endsWith(" warnings")),
               "no gap without contacts active");
  return 0;
}
