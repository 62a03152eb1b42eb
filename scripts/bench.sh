#!/usr/bin/env bash
# Measures every gesture step against its floor (bench/floors.h) and the
# built DLL, and prints the tables of docs/benchmarks.md: native timings and
# instruction counts against a do-nothing platform, DLL sizes and imports,
# the built DLL's steps and its load and call timings under Wine, and the
# dry-run module's call against a host's own GetCursorPos. The
# instruction counts are the gate: every move and up step has a budget of
# instructions above its floor, and the script exits 1 (after every table)
# when a step is over it; so does morvana-trace allocating in the long-run
# script's steady state. Extra arguments go to the native Google Benchmark run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/setup.sh"
cd "$root"

say "building the native benchmarks"
cmake --preset native >/dev/null
cmake --build --preset native --target morvana_bench morvana_bench_instructions
build_win32
if cmake --list-presets 2>/dev/null | grep -q '"win64"'; then
  say "building the 64-bit Morvana.dll (for its size)"
  cmake --preset win64 >/dev/null && cmake --build --preset win64 --target Morvana ||
    say "the 64-bit build failed; its row stays empty"
fi

say "native steps against the do-nothing platform (Google Benchmark, median of 5)"
build/native/bin/morvana_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.1 --benchmark_color=false "$@"

say "instructions per call (callgrind, around the timed calls only): the budgets' measure"
over_budget=0
/usr/bin/python3 bench/instructions.py build/native/bin/morvana_bench_instructions || over_budget=$?
[ "$over_budget" -le 1 ] || exit "$over_budget"  # the count itself failed

say "the built DLLs"
/usr/bin/python3 bench/artifact.py "Morvana.dll (32-bit)=build/win32/bin/Morvana.dll" \
  "Morvana.dll (64-bit)=build/win64/bin/Morvana.dll" "MinimalDll.dll (32-bit)=build/win32/bin/MinimalDll.dll"

wine_prefix
say "Morvana.dll (32-bit) under Wine: steps with free fakes, then load / first call / unload"
# Wine's helper processes are stopped before the display goes away.
xvfb-run -a -s "$SCREEN" sh -c 'cd build/win32/bin && wine morvana_bench_module_host.exe && wine morvana_bench_load.exe; status=$?; wineserver -k; exit $status'
say "the dry run's call against the host's own GetCursorPos (ratio, median of three runs${MORVANA_BENCH_DRY_RUN_BEFORE:+, alternating with $MORVANA_BENCH_DRY_RUN_BEFORE})"
# MORVANA_BENCH_DRY_RUN_BEFORE: another dry-run Morvana.dll (a build of an
# earlier commit) to run in turn with this one, for a before-and-after table.
xvfb-run -a -s "$SCREEN" sh -c 'status=0; /usr/bin/python3 bench/dry_run_bench.py build/win32/bin/morvana_bench_dry_run.exe build/win32/bin/dryrun/Morvana.dll "$@" || status=$?; wineserver -k; exit $status' \
  sh ${MORVANA_BENCH_DRY_RUN_BEFORE:+"$MORVANA_BENCH_DRY_RUN_BEFORE"}
say "morvana-trace on long runs: the script piped as it is generated, the listing discarded (time, peak resident size)"
/usr/bin/python3 bench/long_run.py build/win32/bin/morvana-trace.exe 1000000
/usr/bin/python3 bench/long_run.py build/win32/bin/morvana-trace.exe 10000000
say "morvana-trace's allocations in steady state: operator new counted over calls 10 001 to 20 000 of the long-run script"
# The count comes on standard error; a played call keeps it at 0.
allocations=$(/usr/bin/python3 bench/long_script.py 20000 |
  wine build/win32/bin/morvana_trace_allocations.exe - 2>&1 >/dev/null) || true
wineserver -w
printf '%s\n' "$allocations"
case "$allocations" in
  *"20 000: 0, "*) steady_allocations=0 ;;
  *) steady_allocations=1 ;;
esac

if [ "$over_budget" -ne 0 ]; then
  say "a move or up step is over its instruction budget (see the instruction table above)"
fi
if [ "$steady_allocations" -ne 0 ]; then
  say "morvana-trace allocated over calls 10 001 to 20 000 (the count above), where a played call allocates nothing"
fi
[ "$over_budget" -eq 0 ] && [ "$steady_allocations" -eq 0 ]
