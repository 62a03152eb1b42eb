# Morvana::Morvana for the consumer's architecture: the 32-bit or the 64-bit
# Morvana.dll of this tree, with the import library its toolchain reads.
# Morvana::DryRun: the dry-run Morvana.dll of that architecture (touch
# injection answered by the platform's rules and listed, nothing injected),
# linked through the same import library; a host links either and copies
# its module beside itself with $<TARGET_RUNTIME_DLLS:host>.
# Morvana::Gestures: MorvanaGestures.dll, whole gestures in one call; it
# carries no module of its own: link it beside Morvana::Morvana or
# Morvana::DryRun, and the post-build copy brings the library and that module.
# morvana_per_monitor_aware(TARGET): the host's manifest declares per-monitor
# DPI awareness (MorvanaPerMonitorAware.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/MorvanaPerMonitorAware.cmake")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_morvana_arch x64)
else()
  set(_morvana_arch x86)
endif()
get_filename_component(_morvana_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(_morvana_dll "${_morvana_prefix}/bin/${_morvana_arch}/Morvana.dll")
set(_morvana_dry_run_dll "${_morvana_prefix}/bin/${_morvana_arch}/dryrun/Morvana.dll")
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(_morvana_implib "${_morvana_prefix}/lib/${_morvana_arch}/Morvana.lib")
  set(_morvana_gestures_implib "${_morvana_prefix}/lib/${_morvana_arch}/MorvanaGestures.lib")
else()
  set(_morvana_implib "${_morvana_prefix}/lib/${_morvana_arch}/libMorvana.dll.a")
  set(_morvana_gestures_implib "${_morvana_prefix}/lib/${_morvana_arch}/libMorvanaGestures.dll.a")
endif()
set(_morvana_gestures_dll "${_morvana_prefix}/bin/${_morvana_arch}/MorvanaGestures.dll")

# A DLL of this tree, linked through its import library of this architecture.
function(_morvana_import_module target dll implib)
  if(NOT TARGET ${target})
    add_library(${target} SHARED IMPORTED)
    set_target_properties(${target} PROPERTIES
      IMPORTED_LOCATION "${dll}"
      IMPORTED_IMPLIB "${implib}"
      INTERFACE_INCLUDE_DIRECTORIES "${_morvana_prefix}/include")
  endif()
endfunction()

if(NOT EXISTS "${_morvana_dll}" OR NOT EXISTS "${_morvana_implib}")
  set(Morvana_FOUND FALSE)
  set(Morvana_NOT_FOUND_MESSAGE
      "this tree holds no ${_morvana_arch} Morvana.dll (${_morvana_dll}); a ${_morvana_arch} host needs the ${_morvana_arch} module")
else()
  _morvana_import_module(Morvana::Morvana "${_morvana_dll}" "${_morvana_implib}")
  if(EXISTS "${_morvana_dry_run_dll}")
    _morvana_import_module(Morvana::DryRun "${_morvana_dry_run_dll}" "${_morvana_implib}")
  endif()
  if(EXISTS "${_morvana_gestures_dll}" AND EXISTS "${_morvana_gestures_implib}")
    _morvana_import_module(Morvana::Gestures "${_morvana_gestures_dll}" "${_morvana_gestures_implib}")
  endif()
endif()

# Morvana::Gestures needs exactly one module beside it: with neither, the host
# runs without a Morvana.dll beside it (Wine exits with 53 and, under
# WINEDEBUG=-all, prints nothing); with both, the copy step would put the
# real, injecting module and the dry run in one folder. Checked once the
# consumer's top-level directory is configured, over all of its targets.
function(_morvana_check_gesture_hosts directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links OR NOT "Morvana::Gestures" IN_LIST links)
      continue()
    endif()
    set(modules)
    foreach(module Morvana::Morvana Morvana::DryRun)
      if(module IN_LIST links)
        list(APPEND modules ${module})
      endif()
    endforeach()
    list(LENGTH modules count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${target} links Morvana::Gestures, which carries no module of its own, with neither "
              "Morvana::Morvana nor Morvana::DryRun: link the one it plays through "
              "(target_link_libraries(${target} PRIVATE Morvana::Gestures Morvana::DryRun))")
    elseif(count GREATER 1)
      message(FATAL_ERROR "${target} links Morvana::Gestures with both Morvana::Morvana and Morvana::DryRun: "
              "both are a Morvana.dll, and only one can lie beside the host; link one")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _morvana_check_gesture_hosts("${subdirectory}")
  endforeach()
endfunction()
get_property(_morvana_checking GLOBAL PROPERTY _MORVANA_GESTURE_HOSTS_CHECKED)
if(TARGET Morvana::Gestures AND NOT _morvana_checking)
  set_property(GLOBAL PROPERTY _MORVANA_GESTURE_HOSTS_CHECKED TRUE)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _morvana_check_gesture_hosts "${CMAKE_SOURCE_DIR}")
endif()
unset(_morvana_checking)

unset(_morvana_arch)
unset(_morvana_prefix)
unset(_morvana_dll)
unset(_morvana_dry_run_dll)
unset(_morvana_implib)
unset(_morvana_gestures_dll)
unset(_morvana_gestures_implib)
