// The library's exports: each gesture turned into a path, checked whole,
// then played by the Player, one gesture at a time per process.
#include <windows.h>
#include <mmsystem.h>

#include "cancel.h"
#include "coordinates.h"
#include "dry_run_gesture.h"
#include "morvana_gestures.h"
#include "path.h"
#include "player.h"

namespace {

using gestures::Outcome;
using gestures::Path;
using gestures::Problem;
using gestures::Shape;

constexpr int kShortestIntervalMs = 1;
// Well under the platform's 100 ms expiry, with room for timer jitter.
constexpr int kLongestIntervalMs = 50;
constexpr int kLongestRestMs = 1000;

// The gesture calls, in the order of the header (listing::Gesture).
enum GestureIndex { kTap, kDoubleTap, kHold, kDrag, kTwoFingerTap, kPinch, kRotate, kPan, kFlick, kPath, kPairPath };
struct GestureKind {
  const char* name;
  bool rests;  // keeps its contacts still for the rest time before the up
};
const GestureKind kGestures[] = {
    {"MorvanaTap", false},  {"MorvanaDoubleTap", false}, {"MorvanaHold", false},  {"MorvanaDrag", true},
    {"MorvanaTwoFingerTap", false}, {"MorvanaPinch", true}, {"MorvanaRotate", true}, {"MorvanaPan", true},
    {"MorvanaFlick", false}, {"MorvanaPath", false}, {"MorvanaPairPath", false},
};
// Ordinal 6 of older dry runs numbers only the first eight.
constexpr int kFirstGestures = 8;

// Only the dry-run Morvana.dll exports these: it lists each gesture call
// around the export calls that the gesture makes, and each setting call.
// Ordinal 7 takes any call; ordinal 6, of older dry runs, the first eight gestures.
using ListGestureCallFn = void(WINAPI*)(INT32 stage, INT32 gesture, const INT32* arguments, INT32 intervalMs,
                                        BOOL result, DWORD lastError);
constexpr char kListGestureCall[] = "MorvanaDryRunGestureCall";

FARPROC DryRunExport(const char* name) {
  HMODULE module = GetModuleHandleW(L"Morvana.dll");
  return module ? GetProcAddress(module, name) : nullptr;
}

ListDryRunGestureFn DryRunGestureList() {
  return reinterpret_cast<ListDryRunGestureFn>(reinterpret_cast<void*>(DryRunExport(MORVANA_DRY_RUN_GESTURE_EXPORT)));
}

// A setting call, told to the dry run whole once it has its answer.
void ListSetting(const char* name, INT32 argument, INT32 interval, INT32 value, DWORD lastError,
                 const Problem* problem = nullptr) {
  const ListDryRunGestureFn list = DryRunGestureList();
  if (!list) return;
  MorvanaDryRunGesture call{};
  call.size = sizeof call;
  call.stage = 2;
  call.name = name;
  call.arguments = &argument;
  call.argumentCount = 1;
  call.intervalMs = interval;
  call.result = value;
  call.lastError = lastError;
  if (problem) {
    call.problemRule = problem->Keyword();
    call.problemText = problem->text;
  }
  list(&call);
}

SRWLOCK gestureLock = SRWLOCK_INIT;
LONG intervalMs = 10;
// Before the up of a drag, pinch, rotate or pan: the contacts still, so that
// an application takes the lift as a stop, not a fling.
LONG restMs = 100;

LONG Load(const LONG& value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }

// A setting call's answer, told to the dry run with the interval then in
// force: refused, `refused` with ERROR_INVALID_PARAMETER and the setting
// unchanged, when the check found a problem; else the previous value, which
// `exchange` hands back as it stores the argument.
template <typename Exchange>
INT32 AnswerSetting(const char* name, INT32 argument, const Problem& problem, INT32 refused, Exchange exchange) {
  gestures::KeepProblem(problem);
  if (problem) {
    ListSetting(name, argument, Load(intervalMs), refused, ERROR_INVALID_PARAMETER, &problem);
    SetLastError(ERROR_INVALID_PARAMETER);
    return refused;
  }
  const INT32 previous = exchange();
  ListSetting(name, argument, Load(intervalMs), previous, 0);
  return previous;
}

gestures::Screen CurrentScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT desktop{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // The edge clamp reads the primary screen's width as 16 bits.
  return {desktop, static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN)) & 0xFFFFu};
}

// One gesture call, from taking the lock to handing back the answer.
class GestureCall {
 public:
  template <int N>
  GestureCall(GestureIndex gesture, const INT32 (&arguments)[N])
      : gesture_(gesture), arguments_(arguments), argumentCount_(N) {
    Begin();
  }

  // A path: its waypoints, `stride` INT32s each, as the host passed them.
  GestureCall(GestureIndex gesture, const INT32* points, INT32 count, int stride)
      // A count out of range is listed, its array never read.
      : gesture_(gesture),
        points_(count >= 2 && count <= gestures::kMostWaypoints ? points : nullptr),
        pointCount_(count),
        pointStride_(stride) {
    Begin();
  }

  // Spreads the path's moves over the duration at this call's interval,
  // adds the rest's moves for a gesture that rests, and plays the strokes
  // (two for a double tap, the second down one interval after the first
  // up) once the checks pass; returns the answer.
  BOOL Play(Path path, int durationMs, int strokes = 1) {
    if (const Problem problem = gestures::CheckDuration(durationMs)) return Refuse(problem);
    path.moves = gestures::MoveCount(durationMs, interval_);
    path.restMoves = gestures::RestMoveCount(rest_, interval_);
    path.toPhysical = coordinates_.map();
    if (const Problem problem = gestures::CheckFrames(path, CurrentScreen())) return Refuse(problem);
    timeBeginPeriod(1);  // the default timer's 15.6 ms would stretch every interval
    gestures::Player player(interval_, durationMs);
    double startMs = player.NowMs(), upDueMs = startMs;
    Outcome outcome{TRUE, 0};
    gestures::AllowCancel();
    for (int stroke = 0; stroke < strokes && outcome.result; ++stroke) {
      outcome = player.Play(path, startMs, stroke == strokes - 1, &upDueMs);
      startMs = upDueMs + interval_;
    }
    timeEndPeriod(1);
    return Finish(outcome, Problem());
  }

  // A check before any call failed: nothing is sent.
  BOOL Refuse(const Problem& problem) { return Finish({FALSE, ERROR_INVALID_PARAMETER}, problem); }

 private:
  void Begin() {
    AcquireSRWLockExclusive(&gestureLock);
    interval_ = int(Load(intervalMs));
    rest_ = kGestures[gesture_].rests ? int(Load(restMs)) : 0;
    listGesture_ = DryRunGestureList();
    if (!listGesture_ && gesture_ < kFirstGestures)
      list_ = reinterpret_cast<ListGestureCallFn>(reinterpret_cast<void*>(DryRunExport(kListGestureCall)));
    // Before the dry run hears of the gesture: it then reads the desktop as the gesture's frames do.
    coordinates_.Enter(gestures::CurrentCoordinateSpace());
    Tell(0, {FALSE, 0});
  }

  // Tells the dry run, if it is the Morvana.dll beside us, that the gesture
  // begins (0) or has ended (1), with the check that refused it, if any.
  void Tell(INT32 stage, Outcome outcome, const Problem* problem = nullptr) const {
    if (listGesture_) {
      MorvanaDryRunGesture call{};
      call.size = sizeof call;
      call.stage = stage;
      call.name = kGestures[gesture_].name;
      call.arguments = arguments_;
      call.argumentCount = argumentCount_;
      call.intervalMs = interval_;
      call.restMs = rest_;
      call.points = points_;
      call.pointCount = pointCount_;
      call.pointStride = points_ ? pointStride_ : 0;
      call.result = outcome.result;
      call.lastError = outcome.error;
      if (problem && *problem) {
        call.problemRule = problem->Keyword();
        call.problemText = problem->text;
      }
      listGesture_(&call);
    } else if (list_) {
      list_(stage, gesture_, arguments_, interval_, outcome.result, outcome.error);
    }
  }

  BOOL Finish(Outcome outcome, const Problem& problem) {
    // The player answers ERROR_CANCELLED for every cancel that came; this keeps it so for any return.
    if (gestures::EndCancel()) outcome = {FALSE, ERROR_CANCELLED};
    gestures::KeepProblem(problem);
    Tell(1, outcome, &problem);
    coordinates_.Leave();
    ReleaseSRWLockExclusive(&gestureLock);
    SetLastError(outcome.error);
    return outcome.result;
  }

  GestureIndex gesture_;
  const INT32* arguments_ = nullptr;
  int argumentCount_ = 0;
  const INT32* points_ = nullptr;
  int pointCount_ = 0;
  int pointStride_ = 0;
  int interval_ = 0;
  int rest_ = 0;  // 0 for a gesture that does not rest
  ListDryRunGestureFn listGesture_ = nullptr;
  ListGestureCallFn list_ = nullptr;
  gestures::CoordinateScope coordinates_;  // per-monitor aware from the checks to the answer
};

Path StayAt(INT32 x, INT32 y) {
  Path path;
  path.from = path.to = {x, y};
  return path;
}

Path Pair(Shape shape, INT32 x, INT32 y, INT32 distance) {
  Path path;
  path.shape = shape;
  path.from = {x, y};
  path.fromDistance = path.toDistance = distance;
  return path;
}

// One finger along a straight line: a drag (which rests) or a flick (which does not).
BOOL PlayLine(GestureIndex gesture, INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 durationMs) {
  const INT32 arguments[] = {x0, y0, x1, y1, durationMs};
  GestureCall call(gesture, arguments);
  Path path = StayAt(x0, y0);
  path.to = {x1, y1};
  return call.Play(path, durationMs);
}

// A path's waypoints, checked whole, then played at the interval with no rest.
BOOL PlayWaypoints(GestureIndex gesture, Shape shape, const INT32* points, INT32 count) {
  GestureCall call(gesture, points, count, gestures::WaypointStride(shape));
  if (const Problem problem = gestures::CheckWaypoints(points, count, shape)) return call.Refuse(problem);
  Path path;
  path.shape = shape;
  path.waypoints = points;
  path.waypointCount = count;
  return call.Play(path, gestures::WaypointsDurationMs(path));
}

static_assert(sizeof(MORVANA_WAYPOINT) == 12 && sizeof(MORVANA_PAIR_WAYPOINT) == 20,
              "waypoints are packed INT32s on every architecture");

}  // namespace

extern "C" {

BOOL WINAPI MorvanaTap(INT32 x, INT32 y) {
  const INT32 arguments[] = {x, y};
  GestureCall call(kTap, arguments);
  return call.Play(StayAt(x, y), 0);
}

BOOL WINAPI MorvanaDoubleTap(INT32 x, INT32 y) {
  const INT32 arguments[] = {x, y};
  GestureCall call(kDoubleTap, arguments);
  return call.Play(StayAt(x, y), 0, 2);
}

BOOL WINAPI MorvanaHold(INT32 x, INT32 y, INT32 durationMs) {
  const INT32 arguments[] = {x, y, durationMs};
  GestureCall call(kHold, arguments);
  return call.Play(StayAt(x, y), durationMs);
}

BOOL WINAPI MorvanaDrag(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 durationMs) {
  return PlayLine(kDrag, x0, y0, x1, y1, durationMs);
}

BOOL WINAPI MorvanaFlick(INT32 x0, INT32 y0, INT32 x1, INT32 y1, INT32 durationMs) {
  return PlayLine(kFlick, x0, y0, x1, y1, durationMs);
}

BOOL WINAPI MorvanaPath(const MORVANA_WAYPOINT* points, INT32 count) {
  return PlayWaypoints(kPath, Shape::Waypoints, reinterpret_cast<const INT32*>(points), count);
}

BOOL WINAPI MorvanaPairPath(const MORVANA_PAIR_WAYPOINT* points, INT32 count) {
  return PlayWaypoints(kPairPath, Shape::PairWaypoints, reinterpret_cast<const INT32*>(points), count);
}

BOOL WINAPI MorvanaTwoFingerTap(INT32 x, INT32 y, INT32 distance) {
  const INT32 arguments[] = {x, y, distance};
  GestureCall call(kTwoFingerTap, arguments);
  if (const Problem problem = gestures::CheckDistance("distance", distance)) return call.Refuse(problem);
  return call.Play(Pair(Shape::Pinch, x, y, distance), 0);
}

BOOL WINAPI MorvanaPinch(INT32 x, INT32 y, INT32 fromDistance, INT32 toDistance, INT32 angleDegrees,
                         INT32 durationMs) {
  const INT32 arguments[] = {x, y, fromDistance, toDistance, angleDegrees, durationMs};
  GestureCall call(kPinch, arguments);
  if (const Problem problem = gestures::CheckDistance("fromDistance", fromDistance)) return call.Refuse(problem);
  if (const Problem problem = gestures::CheckDistance("toDistance", toDistance)) return call.Refuse(problem);
  Path path = Pair(Shape::Pinch, x, y, fromDistance);
  path.toDistance = toDistance;
  path.fromAngle = angleDegrees;
  return call.Play(path, durationMs);
}

BOOL WINAPI MorvanaRotate(INT32 x, INT32 y, INT32 distance, INT32 fromDegrees, INT32 toDegrees, INT32 durationMs) {
  const INT32 arguments[] = {x, y, distance, fromDegrees, toDegrees, durationMs};
  GestureCall call(kRotate, arguments);
  if (const Problem problem = gestures::CheckDistance("distance", distance)) return call.Refuse(problem);
  Path path = Pair(Shape::Rotate, x, y, distance);
  path.fromAngle = fromDegrees;
  path.toAngle = toDegrees;
  return call.Play(path, durationMs);
}

BOOL WINAPI MorvanaPan(INT32 x, INT32 y, INT32 distance, INT32 dx, INT32 dy, INT32 durationMs) {
  const INT32 arguments[] = {x, y, distance, dx, dy, durationMs};
  GestureCall call(kPan, arguments);
  if (const Problem problem = gestures::CheckDistance("distance", distance)) return call.Refuse(problem);
  Path path = Pair(Shape::Pan, x, y, distance);
  path.to = {dx, dy};
  return call.Play(path, durationMs);
}

INT32 WINAPI MorvanaSetGestureInterval(INT32 interval) {
  Problem problem;
  if (interval < kShortestIntervalMs || interval > kLongestIntervalMs) {
    problem.rule = gesture_rules::GestureRule::Interval;
    problem.Add("intervalMs ").Add(interval).Add(" is outside ").Add(kShortestIntervalMs).Add(" to ")
        .Add(kLongestIntervalMs).Add(" ms, the intervals that keep a gesture's frames under the platform's 100 ms "
                                     "expiry; the interval stays as it was");
  }
  return AnswerSetting("MorvanaSetGestureInterval", interval, problem, 0,
                       [&] { return __atomic_exchange_n(&intervalMs, interval, __ATOMIC_ACQ_REL); });
}

INT32 WINAPI MorvanaSetRestTime(INT32 ms) {
  Problem problem;
  if (ms < 0 || ms > kLongestRestMs) {
    problem.rule = gesture_rules::GestureRule::Rest;
    problem.Add("ms ").Add(ms).Add(" is outside 0 to ").Add(kLongestRestMs)
        .Add(" ms, the rest before a drag, pinch, rotate or pan lifts; the rest stays as it was");
  }
  return AnswerSetting("MorvanaSetRestTime", ms, problem, -1,
                       [&] { return __atomic_exchange_n(&restMs, ms, __ATOMIC_ACQ_REL); });
}

INT32 WINAPI MorvanaGetGestureProblem(WCHAR* text, INT32 capacity) { return gestures::CopyProblem(text, capacity); }

INT32 WINAPI MorvanaSetCoordinates(INT32 space) {
  Problem problem;
  if (space != gestures::kCallerCoordinates && space != gestures::kPhysicalCoordinates) {
    problem.rule = gesture_rules::GestureRule::Coordinates;
    problem.Add("space ").Add(space).Add(" is neither MORVANA_COORDINATES_CALLER (")
        .Add(static_cast<long long>(gestures::kCallerCoordinates)).Add(") nor MORVANA_COORDINATES_PHYSICAL (")
        .Add(static_cast<long long>(gestures::kPhysicalCoordinates)).Add("); the setting stays as it was");
  }
  return AnswerSetting("MorvanaSetCoordinates", space, problem, -1,
                       [&] { return gestures::ExchangeCoordinateSpace(gestures::CoordinateSpace(space)); });
}

BOOL WINAPI MorvanaCancelGesture(void) { return gestures::Cancel(); }

}  // extern "C"
