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
unset(_morvana_arch)
unset(_morvana_prefix)
unset(_morvana_dll)
unset(_morvana_dry_run_dll)
unset(_morvana_implib)
unset(_morvana_gestures_dll)
unset(_morvana_gestures_implib)
