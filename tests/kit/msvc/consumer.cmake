# cmake -P: builds the MSVC-style consumer with clang and lld-link against
# IMPLIB and GESTURES_IMPLIB, beside copies of DLL and GESTURES_DLL in OUT,
# and checks that its import table asks Morvana.dll for exactly the five
# export names and MorvanaGestures.dll for each of its functions, undecorated.
#   -DTRIPLE=i686-pc-windows-msvc|x86_64-pc-windows-msvc -DIMPLIB=... -DDLL=...
#   -DGESTURES_IMPLIB=... -DGESTURES_DLL=...
#   -DINCLUDE=<installed include dir> -DKERNEL32=<libkernel32.a> -DOUT=<dir>
foreach(var TRIPLE IMPLIB DLL GESTURES_IMPLIB GESTURES_DLL INCLUDE KERNEL32 OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(here ${CMAKE_CURRENT_LIST_DIR})
find_program(CLANG NAMES clang REQUIRED)
find_program(LLD_LINK NAMES lld-link REQUIRED)
find_program(READOBJ NAMES llvm-readobj REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV0} failed:\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${OUT})
set(objects)
foreach(source ${here}/start.c ${here}/../consumer/imports.c ${here}/../consumer/gesture_imports.c)
  get_filename_component(name ${source} NAME_WE)
  run(${CLANG} --target=${TRIPLE} -c -Wall -Wextra -pedantic -Werror -I${here} -I${INCLUDE}
      ${source} -o ${OUT}/${name}.obj)
  list(APPEND objects ${OUT}/${name}.obj)
endforeach()
# MinGW's kernel32 import objects carry no SEH table, which lld-link would want on x86.
run(${LLD_LINK} /nologo /entry:MorvanaConsumerStart /subsystem:console /nodefaultlib /safeseh:no
    /out:${OUT}/consumer.exe ${objects} ${IMPLIB} ${GESTURES_IMPLIB} ${KERNEL32})
file(COPY ${DLL} ${GESTURES_DLL} DESTINATION ${OUT})

run(${READOBJ} --coff-imports ${OUT}/consumer.exe)
string(REGEX MATCH "Name: Morvana\\.dll[^}]*" block "${output}")
string(REGEX MATCHALL "Symbol: [^ \n]+" symbols "${block}")
list(TRANSFORM symbols REPLACE "Symbol: " "")
list(SORT symbols)
set(expected OneFingerInjection OneFingerInjectionRelative TwoFingerInjection TwoFingerInjectionAbsolute
    TwoFingerInjectionTovi)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "consumer.exe imports from Morvana.dll: [${symbols}], expected [${expected}]\n${output}")
endif()
message(STATUS "consumer.exe imports ${symbols} from Morvana.dll")

string(REGEX MATCH "Name: MorvanaGestures\\.dll[^}]*" block "${output}")
string(REGEX MATCHALL "Symbol: [^ \n]+" symbols "${block}")
list(TRANSFORM symbols REPLACE "Symbol: " "")
list(SORT symbols)
set(expected MorvanaCancelGesture MorvanaDoubleTap MorvanaDrag MorvanaFlick MorvanaGetGestureProblem MorvanaHold
    MorvanaPairPath MorvanaPan MorvanaPath MorvanaPinch MorvanaRotate MorvanaSetCoordinates MorvanaSetGestureInterval
    MorvanaSetRestTime MorvanaTap MorvanaTwoFingerTap)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "consumer.exe imports from MorvanaGestures.dll: [${symbols}], expected [${expected}]\n${output}")
endif()
message(STATUS "consumer.exe imports ${symbols} from MorvanaGestures.dll")
