# The native tests under the sanitizers and valgrind, the concurrency test
# under ThreadSanitizer, and a bounded fuzzing run over the five exports.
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

say "fuzzing the exports for ${MORVANA_FUZZ_SECONDS:-60} s (seeds: tests/fuzz/corpus)"
cmake --preset native-fuzz >/dev/null
cmake --build --preset native-fuzz
# New inputs go to the build tree; the committed seeds are only read.
mkdir -p "$root/build/native-fuzz/corpus"
fuzz_log="$root/build/native-fuzz/fuzz.log"
if ! "$root/build/native-fuzz/bin/morvana_fuzz" -max_total_time="${MORVANA_FUZZ_SECONDS:-60}" -print_final_stats=1 \
    -artifact_prefix="$root/build/native-fuzz/" \
    "$root/build/native-fuzz/corpus" "$root/tests/fuzz/corpus" >"$fuzz_log" 2>&1; then
  tail -n 60 "$fuzz_log"
  echo "fuzzing found a failure; the input that caused it is in build/native-fuzz/ (crash-*)" >&2
  exit 1
fi
grep -E "INITED|DONE|stat::number_of_executed_units" "$fuzz_log"
