# Windows test programs run under Wine in a prefix private to the build tree,
# created once by a setup fixture: parallel first runs in a new prefix race.
# Beside the shared prefix (96 dpi, which the trace tests rely on), one prefix
# for tests of a scaled display, each of which sets the scale it runs at:
# Wine takes it from HKCU\Control Panel\Desktop\LogPixels (the HKLM key alone
# does nothing). One prefix for every scale, a copy of the shared one (see below).
set(MORVANA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(MORVANA_WINE_ENVIRONMENT
  WINEPREFIX=${MORVANA_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)
# The scales tests run at in the scaled prefix (LogPixels: 120 is 125 %, 144 is 150 %).
set(MORVANA_WINE_SCALED_DPIS 120 144)
set(MORVANA_WINEPREFIX_SCALED ${CMAKE_BINARY_DIR}/wineprefix-scaled)

# The environment of the prefix at `dpi` (96: the shared prefix) in `variable`.
function(morvana_wine_environment variable dpi)
  if(dpi EQUAL 96)
    set(${variable} "${MORVANA_WINE_ENVIRONMENT}" PARENT_SCOPE)
  else()
    set(${variable} WINEPREFIX=${MORVANA_WINEPREFIX_SCALED} WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= PARENT_SCOPE)
  endif()
endfunction()

# The fixture that makes the shared prefix or (`scaled`) the scaled one,
# named `fixture`, and stops its
# server at the end. A persistent server, with the system processes already
# started, spares every test Wine's start-up and keeps their output off the
# tests' pipes. A server left over from an interrupted run is stopped first,
# or the wait for prefix creation would never end. The debugger shows no
# crash dialog (scripts/common.sh says why).
#
# Two prefixes' sessions on one display break the cursor of the one that
# was there first (its programs' SetCursorPos no longer shows in
# GetCursorPos), so the scaled prefix runs on a display of its own (a
# virtual one started for it by xvfb-run), one test at a time, and its
# server stops when each is done: the next starts on a display of its own.
set(MORVANA_WINE_START_SERVER "wineserver -p >/dev/null 2>&1 </dev/null; wineboot >/dev/null 2>&1 </dev/null")
set(MORVANA_WINE_OWN_DISPLAY xvfb-run -a -s "-screen 0 1920x1080x24")
set(MORVANA_WINE_STOP_SERVER "wineserver -k 2>/dev/null; wineserver -w")

function(morvana_wine_prefix_fixture suffix fixture scaled)
  set(dpi 96)
  set(create "wineboot -i >/dev/null 2>&1; wineserver -w")
  if(scaled)
    list(GET MORVANA_WINE_SCALED_DPIS 0 dpi)
    # A prefix is over a gigabyte, nearly all of it the system DLLs, which
    # Wine writes only when it creates or updates a prefix: the scaled prefix
    # is a copy of the shared one with those two folders hard-linked, so it
    # costs megabytes instead of another gigabyte.
    set(create "rm -rf \"$WINEPREFIX\" && mkdir -p \"$WINEPREFIX\" && cd '${MORVANA_WINEPREFIX}' && tar --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - . | tar -xf - -C \"$WINEPREFIX\" && for d in system32 syswow64; do [ ! -d drive_c/windows/$d ] || cp -al drive_c/windows/$d \"$WINEPREFIX/drive_c/windows/\"; done; cd /")
  endif()
  morvana_wine_environment(environment ${dpi})
  set(make "wineserver -k 2>/dev/null; ${create}; ${MORVANA_WINE_START_SERVER}; wine reg add 'HKCU\\Software\\Wine\\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1")
  if(scaled)
    add_test(NAME wine.prefix${suffix} COMMAND ${MORVANA_WINE_OWN_DISPLAY} sh -c "${make}; ${MORVANA_WINE_STOP_SERVER}")
    # Copied from the shared prefix, so made after it.
    set_tests_properties(wine.prefix${suffix} PROPERTIES RESOURCE_LOCK scaled_prefix FIXTURES_REQUIRED wineprefix)
  else()
    add_test(NAME wine.prefix${suffix} COMMAND sh -c "${make}")
  endif()
  set_tests_properties(wine.prefix${suffix} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_SETUP ${fixture})
  # A scaled prefix's server is gone already.
  add_test(NAME wine.stop${suffix} COMMAND sh -c "wineserver -k 2>/dev/null; true")
  set_tests_properties(wine.stop${suffix} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_CLEANUP ${fixture})
endfunction()

# Once per build, whichever directory includes this first: if(TEST) only
# sees the current directory's tests, and two setup fixtures would race.
get_property(morvana_wine_fixture_added GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED)
if(NOT morvana_wine_fixture_added)
  set_property(GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED ON)
  morvana_wine_prefix_fixture("" wineprefix OFF)
  morvana_wine_prefix_fixture(".scaled" wineprefix-scaled ON)
endif()

# morvana_wine_test(NAME program args...): a test that runs a Windows program
# under Wine (the emulator) in the shared prefix.
function(morvana_wine_test name program)
  morvana_wine_test_at_scale(${name} 96 ${program} ${ARGN})
endfunction()

# morvana_wine_test_at_scale(NAME DPI program args...): the same with the
# display at DPI (96: the shared prefix; one of MORVANA_WINE_SCALED_DPIS: the
# scaled prefix, set to DPI before the program starts).
function(morvana_wine_test_at_scale name dpi program)
  set(fixture wineprefix)
  if(NOT dpi EQUAL 96)
    if(NOT dpi IN_LIST MORVANA_WINE_SCALED_DPIS)
      message(FATAL_ERROR "${name}: no Wine tests at ${dpi} dpi (MORVANA_WINE_SCALED_DPIS: ${MORVANA_WINE_SCALED_DPIS})")
    endif()
    set(fixture wineprefix-scaled)
  endif()
  morvana_wine_environment(environment ${dpi})
  set(lock desktop)  # one cursor and one display: scenarios must not overlap
  if(dpi EQUAL 96)
    add_test(NAME ${name} COMMAND ${program} ${ARGN})
  else()
    # On a display of its own (see morvana_wine_prefix_fixture).
    add_test(NAME ${name} COMMAND ${MORVANA_WINE_OWN_DISPLAY}
      sh -c "wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d ${dpi} /f >/dev/null 2>&1; \"$@\"; status=$?; ${MORVANA_WINE_STOP_SERVER}; exit $status" sh ${program} ${ARGN})
    set(lock scaled_prefix)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}" FIXTURES_REQUIRED ${fixture} TIMEOUT 120
    # A program that does not apply to this build exits with 77 (e2e::kSkipExitCode).
    SKIP_RETURN_CODE 77
    RESOURCE_LOCK ${lock})
endfunction()
