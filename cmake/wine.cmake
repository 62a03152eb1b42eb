# Windows test programs run under Wine in a prefix private to the build tree,
# created once by a setup fixture: parallel first runs in a new prefix race.
set(MORVANA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(MORVANA_WINE_ENVIRONMENT
  WINEPREFIX=${MORVANA_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)

# Once per build, whichever directory includes this first: if(TEST) only
# sees the current directory's tests, and two setup fixtures would race.
get_property(morvana_wine_fixture_added GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED)
if(NOT morvana_wine_fixture_added)
  set_property(GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED ON)
  # A persistent server, with the system processes already started, spares
  # every test Wine's start-up and keeps their output off the tests' pipes.
  # A server left over from an interrupted run is stopped first, or the
  # wait for prefix creation would never end. The debugger shows no crash
  # dialog (scripts/common.sh says why).
  add_test(NAME wine.prefix
    COMMAND sh -c "wineserver -k 2>/dev/null; wineboot -i >/dev/null 2>&1; wineserver -w; wineserver -p >/dev/null 2>&1 </dev/null; wineboot >/dev/null 2>&1 </dev/null; wine reg add 'HKCU\\Software\\Wine\\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1")
  set_tests_properties(wine.prefix PROPERTIES
    ENVIRONMENT "${MORVANA_WINE_ENVIRONMENT}" FIXTURES_SETUP wineprefix)
  add_test(NAME wine.stop COMMAND wineserver -k)
  set_tests_properties(wine.stop PROPERTIES
    ENVIRONMENT "${MORVANA_WINE_ENVIRONMENT}" FIXTURES_CLEANUP wineprefix)
endif()

# morvana_wine_test(NAME program args...): a test that runs a Windows program
# under Wine (the emulator) in the shared prefix.
function(morvana_wine_test name program)
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${MORVANA_WINE_ENVIRONMENT}" FIXTURES_REQUIRED wineprefix TIMEOUT 120
    # A program that does not apply to this build exits with 77 (e2e::kSkipExitCode).
    SKIP_RETURN_CODE 77
    # One cursor and one display: scenarios must not overlap.
    RESOURCE_LOCK desktop)
endfunction()
