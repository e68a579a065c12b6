# Checks that each kernel table object defines one external symbol, its table (run by ctest through cmake -P).
# -D NM=<the toolchain's nm> -D CONFIG=<build type> -D OBJECTS=<object files, ;-separated>
#
# A header function compiled inside a target region would show here as one
# more external (often weak) symbol: KernelIncludes.h gives the rule. Without
# optimisation the baseline header functions that the body calls (NearestFive's)
# are emitted out of line too, under the same names, so only an optimised
# build can tell; scripts/test's Release tree and every cross build run it.
if(CONFIG STREQUAL "Debug")
  message("SKIPPED: a Debug build keeps every inline function out of line; the Release build runs this check")
  return()
endif()
set(failures 0)
foreach(object IN LISTS OBJECTS)
  # SheetKernelsAvx2.cpp.o (or .obj) defines sheet_kernels::avx2Table().
  get_filename_component(file ${object} NAME)
  string(REGEX REPLACE "^SheetKernels([A-Za-z0-9]+)\\..*$" "\\1" path ${file})
  string(SUBSTRING ${path} 0 1 first)
  string(SUBSTRING ${path} 1 -1 rest)
  string(TOLOWER ${first} first)
  set(expected "sheet_kernels::${first}${rest}Table()")
  execute_process(COMMAND ${NM} -C --defined-only --extern-only ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(found "")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>"; the name may hold spaces.
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    # 32-bit x86 position-independent code: the compiler's own thunks that
    # read the program counter, the same two instructions in every object.
    if(NOT name MATCHES "^__x86\\.get_pc_thunk\\.[a-z]+$")
      list(APPEND found "${name}")
    endif()
  endforeach()
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " shown "${lines}")
    message("${file} should define only ${expected}, but defines:\n  ${shown}")
    math(EXPR failures "${failures} + 1")
  else()
    message("${file}: ${expected} only")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} kernel object(s) define more than their table")
endif()
