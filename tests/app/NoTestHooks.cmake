# Fails when the program holds test code: when its executable has symbols of the test fakes
# (namespace plotmeter::test, tests/testpicture/FakeMemory.h) or of a counter kept only for tests
# and benchmarks, or when a shipped source (any outside tests/, bench/ and fuzz/) holds a
# preprocessor branch on a test or fault-injection macro. Tests reach the program's code through
# the seams that it takes (IPixelMemory, IFileReadObserver, ILoadQuestions), not through variants
# of it. Reads the symbol table with nm; an executable without one proves nothing and fails too.
#   cmake -DNM=<nm> -DPROGRAM=<executable> -DSOURCE_DIR=<checkout> -P NoTestHooks.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}/surface")
  message(FATAL_ERROR "SOURCE_DIR (${SOURCE_DIR}) is not the checkout")
endif()
execute_process(COMMAND "${NM}" --demangle "${PROGRAM}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${PROGRAM}: ${errors}")
endif()
if(NOT symbols MATCHES "plotmeter::PixelSurface::Allocate")
  message(FATAL_ERROR "${PROGRAM} has no symbol table to check (stripped?)")
endif()
string(REGEX MATCHALL
  "[^\n]*(plotmeter::test::|FakePixelMemory|FailAllocationAfter|PaintCount|stretchesComputed)[^\n]*"
  found "${symbols}")
if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "${PROGRAM} holds test hooks:\n  ${found}")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(branches "")
foreach(source IN LISTS sources)
  if(source MATCHES "^(tests|bench|fuzz|build|\\.)")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines
    REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[^\n]*(TEST|FAULT)")
  foreach(line IN LISTS lines)
    list(APPEND branches "${source}: ${line}")
  endforeach()
endforeach()
if(branches)
  string(REPLACE ";" "\n  " branches "${branches}")
  message(FATAL_ERROR "shipped sources hold test branches:\n  ${branches}")
endif()
