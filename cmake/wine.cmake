# Windows test programs run under Wine in a prefix private to the build tree,
# created once by a setup fixture: parallel first runs in a new prefix race.
# Beside the shared prefix (96 dpi, which the trace tests rely on), one prefix
# per display scale, for tests of a scaled display: Wine takes the scale from
# HKCU\Control Panel\Desktop\LogPixels (the HKLM key alone does nothing).
set(MORVANA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(MORVANA_WINE_ENVIRONMENT
  WINEPREFIX=${MORVANA_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)
# The scales with a prefix of their own (LogPixels: 120 is 125 %, 144 is 150 %).
set(MORVANA_WINE_SCALED_DPIS 120 144)

# The environment of the prefix at `dpi` (96: the shared prefix) in `variable`.
function(morvana_wine_environment variable dpi)
  if(dpi EQUAL 96)
    set(${variable} "${MORVANA_WINE_ENVIRONMENT}" PARENT_SCOPE)
  else()
    set(${variable} WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${dpi}dpi WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= PARENT_SCOPE)
  endif()
endfunction()

# The fixture that makes the prefix at `dpi`, named `fixture`, and stops its
# server at the end. A persistent server, with the system processes already
# started, spares every test Wine's start-up and keeps their output off the
# tests' pipes. A server left over from an interrupted run is stopped first,
# or the wait for prefix creation would never end. The debugger shows no
# crash dialog (scripts/common.sh says why). The scale is set once the
# prefix exists; programs started after it read it.
function(morvana_wine_prefix_fixture suffix fixture dpi)
  morvana_wine_environment(environment ${dpi})
  set(scale "")
  set(create "wineboot -i >/dev/null 2>&1; wineserver -w")
  if(NOT dpi EQUAL 96)
    set(scale "; wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d ${dpi} /f >/dev/null 2>&1")
    # A prefix is over a gigabyte, nearly all of it the system DLLs, which
    # Wine writes only when it creates or updates a prefix: a scaled prefix is
    # a copy of the shared one with those two folders hard-linked, so a scale
    # costs megabytes instead of another gigabyte.
    set(create "rm -rf \"$WINEPREFIX\" && mkdir -p \"$WINEPREFIX\" && cd '${MORVANA_WINEPREFIX}' && tar --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 -cf - . | tar -xf - -C \"$WINEPREFIX\" && for d in system32 syswow64; do [ ! -d drive_c/windows/$d ] || cp -al drive_c/windows/$d \"$WINEPREFIX/drive_c/windows/\"; done; cd /")
  endif()
  add_test(NAME wine.prefix${suffix}
    COMMAND sh -c "wineserver -k 2>/dev/null; ${create}; wineserver -p >/dev/null 2>&1 </dev/null; wineboot >/dev/null 2>&1 </dev/null; wine reg add 'HKCU\\Software\\Wine\\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1${scale}")
  set_tests_properties(wine.prefix${suffix} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_SETUP ${fixture})
  if(NOT dpi EQUAL 96)
    # Copied from the shared prefix, so made after it.
    set_tests_properties(wine.prefix${suffix} PROPERTIES FIXTURES_REQUIRED wineprefix)
  endif()
  add_test(NAME wine.stop${suffix} COMMAND wineserver -k)
  set_tests_properties(wine.stop${suffix} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_CLEANUP ${fixture})
endfunction()

# Once per build, whichever directory includes this first: if(TEST) only
# sees the current directory's tests, and two setup fixtures would race.
get_property(morvana_wine_fixture_added GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED)
if(NOT morvana_wine_fixture_added)
  set_property(GLOBAL PROPERTY MORVANA_WINE_FIXTURE_ADDED ON)
  morvana_wine_prefix_fixture("" wineprefix 96)
  foreach(dpi ${MORVANA_WINE_SCALED_DPIS})
    morvana_wine_prefix_fixture(".${dpi}dpi" wineprefix-${dpi}dpi ${dpi})
  endforeach()
endif()

# morvana_wine_test(NAME program args...): a test that runs a Windows program
# under Wine (the emulator) in the shared prefix.
function(morvana_wine_test name program)
  morvana_wine_test_at_scale(${name} 96 ${program} ${ARGN})
endfunction()

# morvana_wine_test_at_scale(NAME DPI program args...): the same in the prefix
# whose display runs at DPI (96, or one of MORVANA_WINE_SCALED_DPIS).
function(morvana_wine_test_at_scale name dpi program)
  set(fixture wineprefix)
  if(NOT dpi EQUAL 96)
    if(NOT dpi IN_LIST MORVANA_WINE_SCALED_DPIS)
      message(FATAL_ERROR "${name}: no Wine prefix at ${dpi} dpi (MORVANA_WINE_SCALED_DPIS: ${MORVANA_WINE_SCALED_DPIS})")
    endif()
    set(fixture wineprefix-${dpi}dpi)
  endif()
  morvana_wine_environment(environment ${dpi})
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}" FIXTURES_REQUIRED ${fixture} TIMEOUT 120
    # A program that does not apply to this build exits with 77 (e2e::kSkipExitCode).
    SKIP_RETURN_CODE 77
    # One cursor and one display: scenarios must not overlap.
    RESOURCE_LOCK desktop)
endfunction()
