// morvana-trace --from LISTING: the events of a listed run instead of a played script.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "writer.h"

namespace trace {

// Reads the options' listing and hands its process's events to the writers
// (their End is left to the caller, with `end`). False, with `error`, for a
// listing that cannot be read, is damaged or holds no such process; `note`
// says where a listing cut short ends ("ends early at line N"), else empty.
bool DrawListing(const Options& options, const std::vector<Writer*>& writers, EndEvent& end, std::string* error,
                 std::string* note);
// Of a listing drawn: how many processes (starts) it holds in all, and the drawn one's program and start time.
struct ListedRun {
  int processes = 0;
  std::string program, startedAt;
};

// The same from a listing open for reading, the `process`-th of it (from 1);
// `error` and `note` without the file's name. With `listed`, the rest of the
// listing is read for its processes.
bool DrawListingFrom(FILE* in, int process, const std::vector<Writer*>& writers, EndEvent& end, std::string* error,
                     std::string* note, ListedRun* listed = nullptr);

}  // namespace trace
