# A long run of the trace tool: 1 000 000 calls piped to morvana-trace as
# they are generated, within the limits a run of any length keeps (peak
# resident size at most 150 MB, within 120 s), its picture below 5 MB and
# rendered by rsvg-convert, and its page at most 10 MB. The 10 000 000-call
# run is the benchmark command's.
build_win32  # up to date already after the win32 stage
say "a long run: 1 000 000 calls through morvana-trace"
mkdir -p build/long-run
/usr/bin/python3 bench/long_run.py build/win32/bin/morvana-trace.exe 1000000 --check --pictures build/long-run
wineserver -w
