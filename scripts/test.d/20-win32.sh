# Morvana.dll (32-bit): checks of the file, end-to-end tests under Wine.
build_win32
say "DLL checks and end-to-end tests under Wine (virtual display $SCREEN)"
xvfb-run -a -s "$SCREEN" ctest --preset win32
