# How the module's code is generated. Morvana.dll, the benchmark's copy of
# the module and its floors, and any other build of the module's sources
# that must run as the DLL does, take this one list (C++ sources only).
set(MORVANA_CODEGEN_OPTIONS
  -O2 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-stack-protector
  # The vectoriser would pack coordinates into SSE registers only to store
  # them one by one again (docs/benchmarks.md).
  -fno-tree-slp-vectorize
  # Blocks the module zeroes are cleared with plain 16-byte stores: starting
  # `rep stos` costs more than the stores (docs/benchmarks.md). A longer block
  # would be a call to memset, which the DLL does not have: the link fails.
  -mmemset-strategy=vector_loop:1024:noalign$<COMMA>libcall:-1:noalign)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Windows 8, the module's minimum, runs only on processors with SSE2. A
  # host built by another compiler calls with the stack aligned to 4 bytes
  # only, so that is all the exports assume; they realign where they need more.
  list(APPEND MORVANA_CODEGEN_OPTIONS -msse2 -mincoming-stack-boundary=2)
endif()
