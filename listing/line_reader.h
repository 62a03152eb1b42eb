// Reads a file or a pipe a line at a time, in large blocks: a pipe read
// through the C++ streams costs a system call a character under Wine.
#pragma once

#include <cstdio>
#include <string>

namespace listing {

class LineReader {
 public:
  explicit LineReader(FILE* in) : in_(in) {}
  // The next line without its '\n'; false at the end of the input.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      const size_t newline = block_.find('\n', at_);
      if (newline != std::string::npos) {
        line.append(block_, at_, newline - at_);
        at_ = newline + 1;
        return true;
      }
      line.append(block_, at_, std::string::npos);
      block_.resize(1 << 16);
      at_ = 0;
      const size_t got = ended_ ? 0 : std::fread(block_.data(), 1, block_.size(), in_);
      block_.resize(got);
      if (got == 0) {
        ended_ = true;
        failed_ = std::ferror(in_) != 0;
        return !line.empty();
      }
    }
  }
  // True once reading failed (not merely ended).
  bool failed() const { return failed_; }

 private:
  FILE* in_;
  std::string block_;
  size_t at_ = 0;
  bool ended_ = false, failed_ = false;
};

}  // namespace listing
