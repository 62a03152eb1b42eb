# The host kit: import libraries made from the module-definition file, and an
# installed tree that 32-bit and 64-bit builds share without colliding:
#   include/morvana.h  include/morvana_gestures.h
#   bin/<arch>/Morvana.dll  bin/<arch>/dryrun/Morvana.dll (dryrun/CMakeLists.txt)
#   bin/<arch>/MorvanaGestures.dll (gesture_library/CMakeLists.txt)
#   lib/<arch>/libMorvana.dll.a  Morvana.lib  Morvana.def
#   lib/<arch>/libMorvanaGestures.dll.a  MorvanaGestures.lib  MorvanaGestures.def
#   lib/cmake/Morvana/MorvanaConfig.cmake  MorvanaConfigVersion.cmake
#   lib/cmake/Morvana/MorvanaPerMonitorAware.cmake  morvana-per-monitor-aware.manifest
#   lib/cmake/Morvana/toolchain-mingw-i686.cmake  toolchain-mingw-x86_64.cmake
# with <arch> x86 or x64; the package config picks the consumer's.
include(CMakePackageConfigHelpers)
# The C host of the examples and the header check.
enable_language(C)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MORVANA_ARCH x64)
  set(MORVANA_LLVM_MACHINE i386:x86-64)
  set(MORVANA_KILL_AT "")
else()
  set(MORVANA_ARCH x86)
  set(MORVANA_LLVM_MACHINE i386)
  set(MORVANA_KILL_AT -k)
endif()

# A 32-bit host calls "_Name@N" (N: bytes of arguments) through "__imp__Name@N";
# the import libraries map those to the plain names the DLL exports (-k).
# ld's own import library names the undecorated symbols, which a 32-bit host
# compiled against the header cannot link to: both come from the .def instead.
# morvana_import_libraries(TARGET DEF DLL_NAME Name=N ...) makes, after each
# link of TARGET, lib<DLL>.a (MinGW, the target's linker file) and <DLL>.lib
# (MSVC) in the build tree, and sets <TARGET>_IMPORT_DEF / _MSVC_IMPLIB.
find_program(MORVANA_LLVM_DLLTOOL NAMES llvm-dlltool REQUIRED)
function(morvana_import_libraries target def dll_name)
  get_filename_component(base ${dll_name} NAME_WE)
  set(import_def ${CMAKE_BINARY_DIR}/${base}.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(READ ${def} def_text)
  if(MORVANA_ARCH STREQUAL x86)
    foreach(entry IN LISTS ARGN)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 name)
      list(GET entry 1 bytes)
      string(REGEX REPLACE "([ \t])${name}([ \t]+@)" "\\1${name}@${bytes}\\2" def_text "${def_text}")
    endforeach()
  endif()
  file(WRITE ${import_def} "${def_text}")
  set(msvc_implib ${CMAKE_BINARY_DIR}/${base}.lib)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} ${MORVANA_KILL_AT} -d ${import_def} -D ${dll_name} -l $<TARGET_LINKER_FILE:${target}>
    COMMAND ${MORVANA_LLVM_DLLTOOL} -m ${MORVANA_LLVM_MACHINE} ${MORVANA_KILL_AT} -d ${import_def}
            -D ${dll_name} -l ${msvc_implib}
    BYPRODUCTS ${msvc_implib}
    VERBATIM)
  set(${target}_IMPORT_DEF ${import_def} PARENT_SCOPE)
  set(${target}_MSVC_IMPLIB ${msvc_implib} PARENT_SCOPE)
endfunction()

morvana_import_libraries(Morvana ${CMAKE_SOURCE_DIR}/res/morvana.def Morvana.dll
  TwoFingerInjection=24 OneFingerInjection=16 OneFingerInjectionRelative=16
  TwoFingerInjectionAbsolute=24 TwoFingerInjectionTovi=24)
set(MORVANA_IMPORT_DEF ${Morvana_IMPORT_DEF})
set(MORVANA_MSVC_IMPLIB ${Morvana_MSVC_IMPLIB})

target_include_directories(Morvana INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
add_library(Morvana::Morvana ALIAS Morvana)

install(TARGETS Morvana RUNTIME DESTINATION bin/${MORVANA_ARCH} ARCHIVE DESTINATION lib/${MORVANA_ARCH})
install(FILES ${MORVANA_MSVC_IMPLIB} ${MORVANA_IMPORT_DEF} DESTINATION lib/${MORVANA_ARCH})
install(FILES ${CMAKE_SOURCE_DIR}/include/morvana.h DESTINATION include)
# Both builds write the same config and version files: neither names an architecture.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/MorvanaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/MorvanaConfig.cmake ${CMAKE_BINARY_DIR}/MorvanaConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/package/MorvanaPerMonitorAware.cmake
  ${CMAKE_SOURCE_DIR}/cmake/package/morvana-per-monitor-aware.manifest
  DESTINATION lib/cmake/Morvana)
# The cross toolchains this kit is built with, for hosts built the same way;
# they name only the MinGW-w64 tools, so they work from anywhere.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-x86_64.cmake
  DESTINATION lib/cmake/Morvana)
