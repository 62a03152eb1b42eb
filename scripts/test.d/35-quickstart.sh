# The quick start as a new user runs it, for both architectures: the kit
# installed into build/install, the host of examples/quickstart configured
# against it, built, and run under Wine beside the dry-run module; then its
# imports, the module beside it and the listing are checked.
# It runs on the real clock: a generous expiry limit keeps a loaded machine
# from expiring its gestures.
export MORVANA_DRY_RUN_EXPIRY=60000
for arch in x86 x64; do
  say "quick start ($arch): scripts/quickstart.sh $arch"
  "$root/scripts/quickstart.sh" "$arch" "$root/build/install"
  /usr/bin/python3 "$root/tests/quickstart/check_quickstart.py" "$root/build/quickstart-$arch" "$root/build/install" "$arch"
done
unset MORVANA_DRY_RUN_EXPIRY
