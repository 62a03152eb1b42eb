// Reads a file or a pipe a line at a time, in large blocks: a pipe read
// through the C++ streams costs a system call a character under Wine.
#pragma once

#include <cstdio>
#include <string>

namespace listing {

// The longest line a script or a listing may have: far beyond any the tool
// or the dry run writes, and a bound on the memory a line of any input takes.
constexpr size_t kLongestLine = size_t(4) << 20;

class LineReader {
 public:
  explicit LineReader(FILE* in) : in_(in) {}
  // The next line without its '\n'; false at the end of the input. Of a
  // line longer than kLongestLine only the first kLongestLine + 1 bytes are
  // kept, enough for its reader to say that it is too long.
  bool Next(std::string& line) {
    line.clear();
    ended_line_ = true;
    for (;;) {
      const size_t newline = block_.find('\n', at_);
      if (newline != std::string::npos) {
        Keep(line, newline - at_);
        at_ = newline + 1;
        return true;
      }
      Keep(line, block_.size() - at_);
      block_.resize(1 << 16);
      at_ = 0;
      const size_t got = ended_ ? 0 : std::fread(block_.data(), 1, block_.size(), in_);
      block_.resize(got);
      if (got == 0) {
        ended_ = true;
        failed_ = std::ferror(in_) != 0;
        ended_line_ = false;
        return !line.empty();
      }
    }
  }
  // False when the line Next gave last is the input's last and lacks its '\n'.
  bool lineEnded() const { return ended_line_; }
  // True once reading failed (not merely ended).
  bool failed() const { return failed_; }

 private:
  void Keep(std::string& line, size_t count) {
    const size_t room = kLongestLine + 1 > line.size() ? kLongestLine + 1 - line.size() : 0;
    line.append(block_, at_, count < room ? count : room);
  }

  FILE* in_;
  std::string block_;
  size_t at_ = 0;
  bool ended_ = false, failed_ = false, ended_line_ = true;
};

}  // namespace listing
