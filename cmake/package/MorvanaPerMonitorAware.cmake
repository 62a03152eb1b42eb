# morvana_per_monitor_aware(TARGET): gives the executable TARGET the kit's
# manifest (morvana-per-monitor-aware.manifest, beside this file), which
# declares per-monitor (V2) DPI awareness, so that the points the host hands
# the exports are physical pixels on a scaled display. MSVC-style linkers
# merge it into the manifest they make; for MinGW it is compiled into the
# manifest resource (a target that has a manifest resource of its own copies
# the file's application element into that one instead).
set(MORVANA_PER_MONITOR_AWARE_MANIFEST "${CMAKE_CURRENT_LIST_DIR}/morvana-per-monitor-aware.manifest")

function(morvana_per_monitor_aware target)
  if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    target_sources(${target} PRIVATE "${MORVANA_PER_MONITOR_AWARE_MANIFEST}")
    return()
  endif()
  # The toolchain's resource compiler, named as its C++ compiler is (no RC language needed).
  if(NOT MORVANA_WINDRES)
    get_filename_component(compiler "${CMAKE_CXX_COMPILER}" NAME)
    string(REGEX REPLACE "(g|c|clang)\\+\\+(-[0-9.]+)?$" "windres" windres "${compiler}")
    get_filename_component(folder "${CMAKE_CXX_COMPILER}" DIRECTORY)
    find_program(MORVANA_WINDRES NAMES ${CMAKE_RC_COMPILER} "${windres}" windres HINTS "${folder}" REQUIRED)
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}-per-monitor-aware.rc")
  set(object "${CMAKE_CURRENT_BINARY_DIR}/${target}-per-monitor-aware.res.obj")
  # 1: the process's manifest (CREATEPROCESS_MANIFEST_RESOURCE_ID); 24: RT_MANIFEST.
  file(WRITE "${rc}" "1 24 \"${MORVANA_PER_MONITOR_AWARE_MANIFEST}\"\n")
  add_custom_command(OUTPUT "${object}"
    COMMAND "${MORVANA_WINDRES}" -O coff -i "${rc}" -o "${object}"
    DEPENDS "${rc}" "${MORVANA_PER_MONITOR_AWARE_MANIFEST}"
    VERBATIM)
  target_sources(${target} PRIVATE "${object}")
endfunction()
