// The dry run's first line read back: each monitor's rectangle with its
// scale where the listing gives one, and listings written before the scales
// were listed, in text and in JSON Lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "read_listing.h"

namespace {

// Opens the string as a read-only stream, asks the reader for the first event of the first process
// and returns the layout that came with it. The check is an EXPECT because gtest's fatal ASSERT
// macros can be used only in functions that return void.
listing::Layout StartOf(const std::string& text) {
  // The cast is needed because fmemopen takes a non-const buffer; mode "r" does not write to it.
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  listing::ListingReader reader(in, 1);
  listing::ListedEvent event;
  const bool read = reader.Next(event);
  std::fclose(in);
  EXPECT_TRUE(read && event.kind == listing::ListedEvent::Kind::Start) << reader.error();
  return event.layout;
}

std::vector<std::string> Rects(const listing::Layout& layout) {
  std::vector<std::string> rects;
  for (const RECT& m : layout.monitors) rects.push_back(touch_model::RectText(m));
  return rects;
}

TEST(ListingLayoutTest, MonitorScalesWhereTheListingGivesThem) {
  const std::string head = "Morvana dry run (injects nothing) in process 7 (host.exe): virtual desktop (0, 0)-(3200, 1080), "
                           "primary screen 1920 x 1080, monitors ";
  const std::string tail = ", clock: 10 ms per call (MORVANA_DRY_RUN_PACE), expiry 100 ms\n";
  const std::string json = R"({"type":"process","process":7,"tool":"dry run","program":"host.exe",)"
                           R"("scriptedDesktop":false,"primaryScreen":[1920,1080],"desktop":[0,0,3200,1080],)"
                           R"("monitors":[[0,0,1920,1080],[1920,0,3200,1024]])";
  // The delimiter j is needed because the clock's text contains a closing bracket followed by a
  // quote, which would end a plain raw string there.
  const std::string jsonTail = R"j(,"clock":"10 ms per call (MORVANA_DRY_RUN_PACE)","expiryMs":100})j" "\n";
  const struct {
    const char* name;
    std::string listing;
    std::vector<int> scales;
  } cases[] = {
      {"text with scales", head + "(0, 0)-(1920, 1080), scale 150 %, (1920, 0)-(3200, 1024), scale 100 %" + tail,
       {150, 100}},
      {"text without", head + "(0, 0)-(1920, 1080), (1920, 0)-(3200, 1024)" + tail, {}},
      // A scale for some monitors only is no scale at all.
      {"text with one scale", head + "(0, 0)-(1920, 1080), scale 125 %, (1920, 0)-(3200, 1024)" + tail, {}},
      {"JSON with scales", json + R"(,"monitorScales":[150,100])" + jsonTail, {150, 100}},
      {"JSON without", json + jsonTail, {}},
  };
  for (const auto& c : cases) {
    const listing::Layout layout = StartOf(c.listing);
    // The second monitor ends at y 1024 while the desktop ends at 1080, so a reader that mixed up
    // the two rectangles would show here.
    EXPECT_EQ(Rects(layout), (std::vector<std::string>{"(0, 0)-(1920, 1080)", "(1920, 0)-(3200, 1024)"})) << c.name;
    // Scales stand in the order of the monitors: 150 belongs to the rectangle that starts at x 0,
    // 100 to the one at 1920.
    EXPECT_EQ(layout.monitorScales, c.scales) << c.name;
    EXPECT_EQ(touch_model::RectText(layout.desktop), "(0, 0)-(3200, 1080)") << c.name;
  }
}

}  // namespace
