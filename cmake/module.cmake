# Morvana.dll: runtime-free, importing from USER32 and KERNEL32 only.
enable_language(RC)

add_library(Morvana SHARED
  ${MORVANA_FRAME_SOURCES}
  ${MORVANA_EXPORT_SOURCES}
  ${CMAKE_SOURCE_DIR}/res/morvana.rc
  ${CMAKE_SOURCE_DIR}/res/morvana.def)
set_target_properties(Morvana PROPERTIES PREFIX "" OUTPUT_NAME Morvana)
target_include_directories(Morvana PRIVATE ${MORVANA_INCLUDE_DIRS})
target_compile_definitions(Morvana PRIVATE
  MORVANA_BUILDING WIN32_LEAN_AND_MEAN WINVER=0x0602 _WIN32_WINNT=0x0602)
target_compile_options(Morvana PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${MORVANA_CODEGEN_OPTIONS} -Wall -Wextra -Werror>)
set_source_files_properties(${CMAKE_SOURCE_DIR}/res/morvana.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/res/manifest.xml)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(MORVANA_ENTRY _DllMain@12)
  # dllexport of a stdcall function exports "Name@N" beside the .def's
  # "Name" at a further ordinal; --kill-at keeps the five plain names alone.
  target_link_options(Morvana PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
else()
  set(MORVANA_ENTRY DllMain)
endif()
# A DLL with no console of its own: the usual GUI subsystem in its header.
target_link_options(Morvana PRIVATE -nostdlib -Wl,-e,${MORVANA_ENTRY} -Wl,--subsystem,windows -s)
# Only the two system libraries; CMake's default list would add the rest.
set(CMAKE_CXX_STANDARD_LIBRARIES "")
target_link_libraries(Morvana PRIVATE user32 kernel32)
