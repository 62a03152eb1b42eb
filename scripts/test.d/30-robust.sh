# The native tests under the sanitizers and valgrind, the concurrency test
# under ThreadSanitizer, and bounded fuzzing runs over the five exports, the
# trace tool's script reader, the rule model with the listing, and the
# listing reader with every writer of the trace tool.
say "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
ctest --preset native-asan

say "native unit tests under valgrind memcheck (errors fatal)"
cmake --preset native >/dev/null
cmake --build --preset native
valgrind -q --error-exitcode=1 "$root/build/native/bin/morvana_unit_tests" --gtest_brief=1

say "native unit tests under ThreadSanitizer"
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan
# Without address-space randomisation: some kernels map where TSan's shadow must go.
setarch "$(uname -m)" -R ctest --preset native-tsan

fuzz_seconds=${MORVANA_FUZZ_SECONDS:-60}
say "fuzzing for $fuzz_seconds s: the exports (seeds: tests/fuzz/corpus), the trace script reader (seeds: the gesture scripts), the rule model, and --from's listing reader with every writer (seeds: tests/fuzz/listings)"
cmake --preset native-fuzz >/dev/null
cmake --build --preset native-fuzz

# fuzz TARGET SECONDS SEEDS...: a bounded run; new inputs go to the build
# tree's corpus of the target, the seeds are only read.
fuzz() {
  local target=$1 seconds=$2 dir="$root/build/native-fuzz"
  shift 2
  mkdir -p "$dir/corpus-$target"
  local log="$dir/$target.log"
  if ! "$dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/$target-" \
      "$dir/corpus-$target" "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing $target found a failure; the input that caused it is in build/native-fuzz/ ($target-crash-*)" >&2
    exit 1
  fi
  echo "$target:"
  grep -E "INITED|DONE|stat::number_of_executed_units" "$log"
}

# The stage's seconds: a third to the exports, a sixth each to the script
# reader and the rule model, a third to the listing reader with the writers.
fuzz morvana_fuzz $((fuzz_seconds / 3)) "$root/tests/fuzz/corpus"
script_seeds="$root/build/native-fuzz/seeds-script"
rm -rf "$script_seeds" && mkdir -p "$script_seeds"
find "$root/tests" "$root/tools" -name '*.gesture' -exec cp {} "$script_seeds" \;
fuzz morvana_fuzz_script $((fuzz_seconds / 6)) "$script_seeds"
# The rule model with the listing, from an empty corpus.
fuzz morvana_fuzz_model $((fuzz_seconds / 6))
# --from's reader and every writer, from the real listings of both formats.
fuzz morvana_fuzz_listing $((fuzz_seconds - fuzz_seconds / 3 - 2 * (fuzz_seconds / 6))) "$root/tests/fuzz/listings"
