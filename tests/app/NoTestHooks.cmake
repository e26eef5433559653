# Fails when the program's executable holds code of the test hooks: the surface library's fault
# injection (namespace plotmeter::test, testing/SurfaceTestHooks.h) or a counter kept only for
# tests and benchmarks. Reads the symbol table with nm; an executable without one proves
# nothing and fails too.
#   cmake -DNM=<nm> -DPROGRAM=<executable> -P NoTestHooks.cmake
execute_process(COMMAND "${NM}" --demangle "${PROGRAM}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${PROGRAM}: ${errors}")
endif()
if(NOT symbols MATCHES "plotmeter::PixelSurface::Allocate")
  message(FATAL_ERROR "${PROGRAM} has no symbol table to check (stripped?)")
endif()
string(REGEX MATCHALL
  "[^\n]*(plotmeter::test::|FailAllocationAfter|SetMemoryFigures|SetFileReadHook|PaintCount|stretchesComputed)[^\n]*"
  found "${symbols}")
if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "${PROGRAM} holds test hooks:\n  ${found}")
endif()
