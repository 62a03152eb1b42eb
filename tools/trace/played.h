// A seam for the benchmark build: told after each export call has reached
// every output. The tool's own definition (played.cpp) does nothing; the
// allocation-counting build (bench/windows/count_allocations.cpp) links its
// own in its place.
#pragma once

namespace trace {

// `number`: the export call's number in the run, 1 for the first.
void CallPlayed(int number);

}  // namespace trace
