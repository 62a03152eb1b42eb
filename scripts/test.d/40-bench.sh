# The benchmarks, briefly: only that they run (no timing is checked, and the
# instruction table shows the budgets without gating on them: that is
# scripts/bench.sh's). The Windows benchmark hosts ran as quick ctest tests
# in the win32 stage.
say "benchmarks, briefly"
cmake --preset native >/dev/null  # so that the stage also runs on its own
cmake --build --preset native --target morvana_bench morvana_bench_instructions
build/native/bin/morvana_bench --benchmark_min_time=0.001 --benchmark_color=false \
  --benchmark_filter='baseline|move free$|run/10$'
/usr/bin/python3 bench/instructions.py --no-gate build/native/bin/morvana_bench_instructions
