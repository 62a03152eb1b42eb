// The picture of a trace: the primary screen, and over it one path per
// contact from its down frame to its up frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "trace.h"
#include "writer.h"

namespace trace {
namespace {

struct Point {
  int x, y;
  int frame;
};

struct Stroke {
  UINT32 pointerId;
  int line;
  std::string call;
  std::vector<Point> points;
  bool down = false, up = false;  // started with a down frame, ended with an up frame
};

// A colour per stroke, each far in hue from the ones before it (steps of the
// golden angle) and dark enough for thin lines on a light screen.
std::string Colour(size_t index) {
  char text[40];
  std::snprintf(text, sizeof text, "hsl(%d, 70%%, %d%%)", int(std::fmod(index * 137.508, 360.0)),
                index % 2 ? 32 : 42);
  return text;
}

// A frame of no defined phase: contacts sent with no pointer flags.
struct Undefined {
  int x, y;
  int frame;
};

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::vector<Undefined> UndefinedContacts(const std::vector<TracedFrame>& frames) {
  std::vector<Undefined> marks;
  for (const TracedFrame& frame : frames)
    for (const POINTER_TOUCH_INFO& c : frame.entry.contacts)
      if (c.pointerInfo.pointerFlags == POINTER_FLAG_NONE)
        marks.push_back({c.pointerInfo.ptPixelLocation.x, c.pointerInfo.ptPixelLocation.y, frame.entry.index});
  return marks;
}

std::vector<Stroke> Strokes(const std::vector<TracedFrame>& frames) {
  std::vector<Stroke> strokes;
  std::vector<std::pair<UINT32, size_t>> open;  // pointer id -> stroke being drawn
  for (const TracedFrame& frame : frames) {
    for (const POINTER_TOUCH_INFO& c : frame.entry.contacts) {
      const UINT32 flags = c.pointerInfo.pointerFlags;
      if (flags == POINTER_FLAG_NONE) continue;
      const UINT32 id = c.pointerInfo.pointerId;
      auto it = std::find_if(open.begin(), open.end(), [id](const auto& o) { return o.first == id; });
      if (flags & POINTER_FLAG_DOWN || it == open.end()) {
        if (it != open.end()) open.erase(it);
        strokes.push_back({id, frame.line, frame.call, {}});
        strokes.back().down = flags & POINTER_FLAG_DOWN;
        open.push_back({id, strokes.size() - 1});
        it = open.end() - 1;
      }
      Stroke& stroke = strokes[it->second];
      stroke.points.push_back({c.pointerInfo.ptPixelLocation.x, c.pointerInfo.ptPixelLocation.y, frame.entry.index});
      if (flags & POINTER_FLAG_UP) {
        stroke.up = true;
        open.erase(it);
      }
    }
  }
  return strokes;
}

}  // namespace

bool WriteSvg(const std::string& path, const std::vector<TracedFrame>& frames, int screenWidth, int screenHeight,
              const RECT& desktop, std::string* error) {
  const std::vector<Stroke> strokes = Strokes(frames);
  const std::vector<Undefined> undefined = UndefinedContacts(frames);
  long long left = 0, top = 0, right = screenWidth, bottom = screenHeight;
  auto include = [&](int x, int y) {
    left = std::min<long long>(left, x);
    top = std::min<long long>(top, y);
    right = std::max<long long>(right, x);
    bottom = std::max<long long>(bottom, y);
  };
  for (const Stroke& s : strokes)
    for (const Point& p : s.points) include(p.x, p.y);
  for (const Undefined& m : undefined) include(m.x, m.y);
  const bool widerDesktop = desktop.left < 0 || desktop.top < 0 || desktop.right > screenWidth ||
                            desktop.bottom > screenHeight;
  if (widerDesktop) {
    include(desktop.left, desktop.top);
    include(desktop.right, desktop.bottom);
  }
  const double extent = double(std::max(right - left, bottom - top));
  const double u = extent / 300;  // one drawing unit: line widths and marker sizes scale with the view
  const double margin = 8 * u;
  const double legendLine = 6 * u;
  const double legendTop = bottom + margin + 2 * u;
  const double viewLeft = left - margin, viewTop = top - margin - 6 * u;
  const double viewWidth = right - left + 2 * margin;
  const double viewHeight = legendTop + legendLine * (strokes.size() + 2) - viewTop;

  std::string svg;
  char buffer[512];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(buffer, sizeof buffer, format, values...);
    svg += buffer;
  };
  add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  add("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%.1f %.1f %.1f %.1f\" width=\"1200\" height=\"%.0f\">\n",
      viewLeft, viewTop, viewWidth, viewHeight, 1200 * viewHeight / viewWidth);
  add("<title>morvana-trace: %s, %s</title>\n", listing::Count(frames.size(), "frame", "frames").c_str(),
      listing::Count(strokes.size(), "stroke", "strokes").c_str());
  add("<rect class=\"background\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\"/>\n", viewLeft,
      viewTop, viewWidth, viewHeight);
  if (widerDesktop)
    add("<rect class=\"desktop\" x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%ld\" fill=\"#f6f7f9\" stroke=\"#999\" "
        "stroke-width=\"%.1f\" stroke-dasharray=\"%.1f\"><title>virtual desktop (%ld, %ld)-(%ld, %ld)</title></rect>\n",
        long(desktop.left), long(desktop.top), long(desktop.right - desktop.left), long(desktop.bottom - desktop.top),
        u / 2, 2 * u, long(desktop.left), long(desktop.top), long(desktop.right), long(desktop.bottom));
  add("<rect class=\"screen\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#eef1f5\" stroke=\"#333\" "
      "stroke-width=\"%.1f\"><title>primary screen %d x %d</title></rect>\n",
      screenWidth, screenHeight, u / 2, screenWidth, screenHeight);
  add("<text x=\"0\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#333\">primary screen %d x %d"
      "</text>\n",
      -2 * u, 4 * u, screenWidth, screenHeight);

  for (size_t i = 0; i < strokes.size(); ++i) {
    const Stroke& s = strokes[i];
    const std::string colourText = Colour(i);
    const char* colour = colourText.c_str();
    const std::string label = "contact " + std::to_string(s.pointerId) + ", line " + std::to_string(s.line) + ": " + s.call;
    add("<g class=\"contact\" data-pointer-id=\"%u\">\n<title>%s</title>\n", unsigned(s.pointerId),
        Escape(label).c_str());
    svg += "<path class=\"contact\" fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"";
    add("%.1f\" stroke-linejoin=\"round\" d=\"", u * 0.8);
    for (size_t p = 0; p < s.points.size(); ++p) add("%s%d %d", p ? " L" : "M", s.points[p].x, s.points[p].y);
    svg += "\"/>\n";
    for (const Point& p : s.points) {
      const TracedFrame& frame = frames[p.frame];
      add("<circle class=\"frame\" data-frame=\"%d\" cx=\"%d\" cy=\"%d\" r=\"%.1f\" fill=\"%s\">", p.frame, p.x, p.y,
          u * 1.2, colour);
      svg += "<title>frame " + std::to_string(p.frame) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
             "), line " + std::to_string(frame.line) + ": " + Escape(frame.call) + "</title></circle>\n";
    }
    // A press held in place: one label with the number of frames that held it.
    for (size_t p = 0; p < s.points.size();) {
      size_t end = p + 1;
      while (end < s.points.size() && s.points[end].x == s.points[p].x && s.points[end].y == s.points[p].y) ++end;
      if (end - p >= 3) {
        add("<text class=\"held\" data-frames=\"%u\" x=\"%d\" y=\"%.1f\" text-anchor=\"middle\" "
            "font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"%s\">held %u frames<title>frames %d to %d at "
            "the same point</title></text>\n",
            unsigned(end - p), s.points[p].x, s.points[p].y - 4 * u, 3 * u, colour, unsigned(end - p),
            s.points[p].frame, s.points[end - 1].frame);
      }
      p = end;
    }
    if (s.down) {
      const Point& p = s.points.front();
      add("<circle class=\"down\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" cx=\"%d\" cy=\"%d\" r=\"%.1f\" "
          "fill=\"%s\" stroke=\"white\" stroke-width=\"%.1f\"><title>down, frame %d</title></circle>\n",
          p.frame, p.x, p.y, p.x, p.y, u * 2.6, colour, u * 0.5, p.frame);
    }
    if (s.up) {
      const Point& p = s.points.back();
      add("<rect class=\"up\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
          "height=\"%.1f\" fill=\"white\" fill-opacity=\"0.6\" stroke=\"%s\" stroke-width=\"%.1f\"><title>up, frame %d"
          "</title></rect>\n",
          p.frame, p.x, p.y, p.x - u * 2.4, p.y - u * 2.4, u * 4.8, u * 4.8, colour, u * 0.8, p.frame);
    }
    add("</g>\n");
  }

  // Frames of no defined phase: a grey cross at each contact.
  for (const Undefined& m : undefined) {
    const TracedFrame& frame = frames[m.frame];
    add("<path class=\"undefined\" data-frame=\"%d\" data-x=\"%d\" data-y=\"%d\" d=\"M%.1f %.1f L%.1f %.1f M%.1f %.1f "
        "L%.1f %.1f\" stroke=\"#666\" stroke-width=\"%.1f\">",
        m.frame, m.x, m.y, m.x - 2 * u, m.y - 2 * u, m.x + 2 * u, m.y + 2 * u, m.x - 2 * u, m.y + 2 * u, m.x + 2 * u,
        m.y - 2 * u, u * 0.8);
    svg += "<title>frame " + std::to_string(m.frame) + " at (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
           "), no pointer flags, line " + std::to_string(frame.line) + ": " + Escape(frame.call) + "</title></path>\n";
  }

  // One red ring per warned frame, on the contact the first warning is about.
  for (const TracedFrame& frame : frames) {
    const auto& warnings = frame.entry.predicted.warnings;
    if (warnings.empty() || frame.entry.contacts.empty()) continue;
    const int index = std::max(warnings.front().record, 0);
    const POINT at = frame.entry.contacts[index].pointerInfo.ptPixelLocation;
    std::string text =
        "frame " + std::to_string(frame.entry.index) + ", line " + std::to_string(frame.line) + ": " + frame.call;
    for (const touch_model::Finding& w : warnings) {
      text += '\n';
      text += touch_model::Describe(w);
    }
    add("<circle class=\"warning\" data-frame=\"%d\" cx=\"%ld\" cy=\"%ld\" r=\"%.1f\" fill=\"none\" stroke=\"#e00000\" "
        "stroke-width=\"%.1f\">",
        frame.entry.index, long(at.x), long(at.y), u * 5, u * 1.2);
    svg += "<title>" + Escape(text) + "</title></circle>\n";
  }

  // Legend: what each colour is, and the marker shapes.
  const double size = 3.6 * u;
  double y = legendTop + legendLine;
  add("<g class=\"legend\" font-family=\"sans-serif\" font-size=\"%.1f\" fill=\"#222\">\n", size);
  add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#555\"/><text x=\"%.1f\" y=\"%.1f\">down</text>\n",
      viewLeft + margin, y - size / 3, u * 2, viewLeft + margin + 4 * u, y);
  add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\" stroke=\"#555\" stroke-width=\"%.1f\"/>"
      "<text x=\"%.1f\" y=\"%.1f\">up</text>\n",
      viewLeft + margin + 24 * u, y - size / 3 - 2 * u, 4 * u, 4 * u, u * 0.8, viewLeft + margin + 30 * u, y);
  add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"#e00000\" stroke-width=\"%.1f\"/>"
      "<text x=\"%.1f\" y=\"%.1f\">frame with a warning</text>\n",
      viewLeft + margin + 44 * u, y - size / 3, u * 2.4, u * 0.8, viewLeft + margin + 48 * u, y);
  const double crossX = viewLeft + margin + 90 * u, crossY = y - size / 3;
  add("<path d=\"M%.1f %.1f L%.1f %.1f M%.1f %.1f L%.1f %.1f\" stroke=\"#666\" stroke-width=\"%.1f\"/>"
      "<text x=\"%.1f\" y=\"%.1f\">contact with no pointer flags</text>\n",
      crossX - 2 * u, crossY - 2 * u, crossX + 2 * u, crossY + 2 * u, crossX - 2 * u, crossY + 2 * u, crossX + 2 * u,
      crossY - 2 * u, u * 0.8, crossX + 4 * u, y);
  for (size_t i = 0; i < strokes.size(); ++i) {
    y += legendLine;
    const Stroke& s = strokes[i];
    add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>", viewLeft + margin,
        y - size * 0.8, 6 * u, size * 0.8, Colour(i).c_str());
    const std::string label = "contact " + std::to_string(s.pointerId) + ", from line " + std::to_string(s.line) + ": " + s.call;
    add("<text x=\"%.1f\" y=\"%.1f\">", viewLeft + margin + 8 * u, y);
    svg += Escape(label) + "</text>\n";
  }
  svg += "</g>\n</svg>\n";

  std::ofstream out(path, std::ios::binary);
  out << svg;
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace trace

namespace trace {
namespace {

// Feeds WriteSvg: keeps each frame with the call that made it, and draws at the end.
class SvgWriter : public Writer {
 public:
  explicit SvgWriter(std::string path) : path_(std::move(path)) {}
  bool Open(std::string* error) override {
    if (std::ofstream(path_, std::ios::binary)) return true;
    *error = "cannot write " + path_;
    return false;
  }
  void Start(const Layout&) override {}
  void Setting(const SettingEvent&) override {}
  void Call(const CallEvent& call) override {
    for (const listing::FrameEntry& entry : call.frames) frames_.push_back({entry, call.line, call.described});
  }
  bool End(const EndEvent& end, std::string* error) override {
    return WriteSvg(path_, frames_, end.layout.screenWidth, end.layout.screenHeight, end.layout.desktop, error);
  }

 private:
  std::string path_;
  std::vector<TracedFrame> frames_;
};

}  // namespace

std::unique_ptr<Writer> SvgPicture(const std::string& path) { return std::make_unique<SvgWriter>(path); }

}  // namespace trace
