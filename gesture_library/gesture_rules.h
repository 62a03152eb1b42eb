// The checks MorvanaGestures.dll makes before it sends anything, each named
// by a fixed keyword. The library names the first check a gesture or a
// setting fails; the dry-run module lists it, and the trace tool lists it
// and reads it in `expect KEYWORD`. This is the one list of them, in the
// order the library checks a gesture (the settings' checks after them).
#pragma once

// X(name, keyword, what the check asks)
#define MORVANA_GESTURE_RULES(X)                                                                          \
  X(Distance, "gesture-distance", "a pair's distances are 2 pixels or more")                              \
  X(Duration, "gesture-duration", "a duration is 0 ms or more")                                           \
  X(Waypoints, "gesture-waypoints", "a path has waypoints in time order")                                 \
  X(OffDesktop, "gesture-off-desktop", "every frame of the gesture lies on the virtual desktop")          \
  X(ClampRange, "gesture-clamp-range", "a two-finger down lies where the module's edge clamp leaves it")  \
  X(Interval, "gesture-interval", "the gesture interval is 1 to 50 ms")                                   \
  X(Rest, "gesture-rest", "the rest time is in its range")                                                \
  X(Coordinates, "gesture-coordinates", "the coordinates setting is one the library knows")               \
  X(Overlap, "gesture-overlap", "no export call of the host's own while another thread's gesture plays")

namespace gesture_rules {

enum class GestureRule {
  None,  // no check failed
#define MORVANA_GESTURE_RULE_NAME(name, keyword, summary) name,
  MORVANA_GESTURE_RULES(MORVANA_GESTURE_RULE_NAME)
#undef MORVANA_GESTURE_RULE_NAME
};

struct GestureRuleInfo {
  GestureRule rule;
  const char* keyword;
  const char* summary;
};

inline constexpr GestureRuleInfo kGestureRules[] = {
#define MORVANA_GESTURE_RULE_INFO(name, keyword, summary) {GestureRule::name, keyword, summary},
    MORVANA_GESTURE_RULES(MORVANA_GESTURE_RULE_INFO)
#undef MORVANA_GESTURE_RULE_INFO
};
inline constexpr int kGestureRuleCount = int(sizeof kGestureRules / sizeof kGestureRules[0]);

// The keyword; null for None.
constexpr const char* Keyword(GestureRule rule) {
  return rule == GestureRule::None ? nullptr : kGestureRules[int(rule) - 1].keyword;
}

// The rule of that keyword (`length` characters, no terminator needed); null when there is none.
constexpr const GestureRuleInfo* FindGestureRule(const char* keyword, unsigned long length) {
  for (const GestureRuleInfo& info : kGestureRules) {
    unsigned long i = 0;
    while (i < length && info.keyword[i] && info.keyword[i] == keyword[i]) ++i;
    if (i == length && !info.keyword[i]) return &info;
  }
  return nullptr;
}

}  // namespace gesture_rules
