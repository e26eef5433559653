# One-line registration of tests, benchmarks and fuzz harnesses.

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(plotmeter_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# plotmeter_test(NAME SOURCES ... LIBS ... [GUI [SCALE_FACTORS f ...]])
# A GoogleTest executable whose cases CTest runs one by one; GUI suites run offscreen. With
# SCALE_FACTORS, every case runs once per screen scale factor (QT_SCALE_FACTOR), named "case@fx".
function(plotmeter_test name)
  cmake_parse_arguments(arg "GUI" "" "SOURCES;LIBS;SCALE_FACTORS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PLOTMETER_BMPSUITE_DIR="${PLOTMETER_BMPSUITE_DIR}"
    PLOTMETER_CHARTS_DIR="${PLOTMETER_CHARTS_DIR}"
    PLOTMETER_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set(env "")
  if(arg_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT arg_SCALE_FACTORS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  endif()
  foreach(factor IN LISTS arg_SCALE_FACTORS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_SUFFIX "@${factor}x"
      PROPERTIES ENVIRONMENT "${env}" ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:${factor}"
        TIMEOUT 300)
  endforeach()
endfunction()

# plotmeter_bench(NAME SOURCES ... LIBS ...)
# A Google Benchmark program with the shared main that prints "name: value unit" lines.
function(plotmeter_bench name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} plotmeter_bench_main)
  target_compile_definitions(${name} PRIVATE
    PLOTMETER_BMPSUITE_DIR="${PLOTMETER_BMPSUITE_DIR}"
    PLOTMETER_CHARTS_DIR="${PLOTMETER_CHARTS_DIR}")
  set_property(GLOBAL APPEND PROPERTY PLOTMETER_BENCHES "$<TARGET_FILE:${name}>")
endfunction()

# plotmeter_fuzz(NAME SOURCES ... LIBS ... SEEDS dir ...)
# A libFuzzer harness; scripts/fuzz runs every one listed in fuzz/targets.txt with its seeds.
function(plotmeter_fuzz name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  string(REPLACE ";" " " seeds "${arg_SEEDS}")
  set_property(GLOBAL APPEND PROPERTY PLOTMETER_FUZZERS "$<TARGET_FILE:${name}>|${seeds}")
endfunction()
