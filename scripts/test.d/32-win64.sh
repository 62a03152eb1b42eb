# Morvana.dll (64-bit): the same checks and end-to-end tests under wine64,
# then the installed tree that both builds share (their kit tests install
# into build/install).
say "building Morvana.dll (MinGW-w64, 64-bit)"
cmake --preset win64 >/dev/null
cmake --build --preset win64
say "64-bit DLL checks, kit and end-to-end tests under Wine (virtual display $SCREEN)"
xvfb-run -a -s "$SCREEN" ctest --preset win64
say "installed tree (build/install), both architectures side by side"
(cd "$root/build/install" && find . -type f | sort)
