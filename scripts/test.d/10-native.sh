# Native unit tests against the platform stand-in.
say "native unit tests"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
