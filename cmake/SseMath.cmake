# 32-bit x86: float arithmetic in SSE2 registers as on x86-64, or a stop that says why.
# x87 keeps each intermediate in 80 bits and rounds where it spills, so the
# sheet would drift from the plain reference from World01's first wave frame.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|AMD64|amd64)$")
  include(CheckCXXSourceCompiles)
  set(sseMath -msse2 -mfpmath=sse)
  target_compile_options(kanu_flags INTERFACE ${sseMath})
  list(JOIN sseMath " " sseMathText)
  set(CMAKE_REQUIRED_FLAGS ${sseMathText})
  check_cxx_source_compiles([[
    #include <cfloat>
    #if !defined(__SSE2_MATH__) || FLT_EVAL_METHOD != 0
    #error "float arithmetic on x87"
    #endif
    int main() { return 0; }
  ]] KANU_SSE2_MATH)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT KANU_SSE2_MATH)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not do float arithmetic in SSE2 registers with ${sseMathText} "
      "for this 32-bit x86 target. On x87 every intermediate is kept in 80 bits, so the game's results would "
      "differ from every other build's; use a compiler that accepts -msse2 -mfpmath=sse.")
  endif()
endif()
