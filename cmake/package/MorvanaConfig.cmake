# Morvana::Morvana for the consumer's architecture: the 32-bit or the 64-bit
# Morvana.dll of this tree, with the import library its toolchain reads.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_morvana_arch x64)
else()
  set(_morvana_arch x86)
endif()
get_filename_component(_morvana_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(_morvana_dll "${_morvana_prefix}/bin/${_morvana_arch}/Morvana.dll")
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(_morvana_implib "${_morvana_prefix}/lib/${_morvana_arch}/Morvana.lib")
else()
  set(_morvana_implib "${_morvana_prefix}/lib/${_morvana_arch}/libMorvana.dll.a")
endif()

if(NOT EXISTS "${_morvana_dll}" OR NOT EXISTS "${_morvana_implib}")
  set(Morvana_FOUND FALSE)
  set(Morvana_NOT_FOUND_MESSAGE
      "this tree holds no ${_morvana_arch} Morvana.dll (${_morvana_dll}); a ${_morvana_arch} host needs the ${_morvana_arch} module")
elseif(NOT TARGET Morvana::Morvana)
  add_library(Morvana::Morvana SHARED IMPORTED)
  set_target_properties(Morvana::Morvana PROPERTIES
    IMPORTED_LOCATION "${_morvana_dll}"
    IMPORTED_IMPLIB "${_morvana_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_morvana_prefix}/include")
endif()
unset(_morvana_arch)
unset(_morvana_prefix)
unset(_morvana_dll)
unset(_morvana_implib)
