// The trace tool's standard output: written with WriteFile in the pieces
// the listing hands over (the C runtime wrote even a 64 KiB buffer in
// 2 047-byte pieces), as a text stream, each "\n" as "\r\n" the way the C
// runtime's text mode wrote it.
#include <cstring>

#include "writer.h"

namespace trace {
namespace {

class StandardOutputWriter {
 public:
  bool operator()(std::string_view text) {
    lines_.clear();
    for (const char *from = text.data(), *end = from + text.size(); from < end;) {
      const char* newline = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
      const char* upTo = newline ? newline : end;
      lines_.append(from, size_t(upTo - from));
      if (newline) lines_ += "\r\n";
      from = upTo + 1;
    }
    const char* at = lines_.data();
    size_t left = lines_.size();
    while (left) {
      DWORD written = 0;
      const DWORD piece = left > 0x40000000 ? 0x40000000 : DWORD(left);
      if (!WriteFile(out_, at, piece, &written, nullptr) || written == 0) return false;
      at += written;
      left -= written;
    }
    return true;
  }

 private:
  HANDLE out_ = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string lines_;  // the text as written, kept from write to write
};

}  // namespace

ListingOutput StandardOutput() { return StandardOutputWriter(); }

}  // namespace trace
