# How the module's code is generated. Morvana.dll, the benchmark's copy of
# the module and its floors, and any other build of the module's sources
# that must run as the DLL does, take this one list (C++ sources only).
set(MORVANA_CODEGEN_OPTIONS
  -O2 -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-stack-protector
  # Blocks the module zeroes are cleared with plain stores: starting
  # `rep stos` costs more than the stores (BENCHMARKS.md). Longer blocks
  # would be a call to memset.
  -mmemset-strategy=unrolled_loop:1024:noalign$<COMMA>libcall:-1:noalign)
