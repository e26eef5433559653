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

# plotmeter_test(NAME SOURCES ... LIBS ... [GUI [SCALE_FACTORS f ...]] [TIMEOUT seconds])
# A GoogleTest executable whose cases CTest runs one by one, each in a session of its own (own
# HOME and XDG folders, see tests/support/test-session) and with a timeout, so that a freeze fails
# with the case's name. GUI suites run every case three times: offscreen, and on a private X server
# with a window manager, openbox ("case@x11") and KWin ("case@kwin"). With SCALE_FACTORS, every case runs once per screen scale factor
# (QT_SCALE_FACTOR), named "case@fx". TIMEOUT replaces the 60 s for a suite whose cases are long.
# With FONTS, every case (at each scale factor) also runs offscreen with each font family named
# instead of the session's default, named "case@font-<its first word, lower case>".
function(plotmeter_test name)
  cmake_parse_arguments(arg "GUI" "TIMEOUT" "SOURCES;LIBS;SCALE_FACTORS;FONTS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PLOTMETER_BMPSUITE_DIR="${PLOTMETER_BMPSUITE_DIR}"
    PLOTMETER_CHARTS_DIR="${PLOTMETER_CHARTS_DIR}"
    PLOTMETER_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/support/test-session")
  set(desktops "")
  if(arg_GUI AND PLOTMETER_TEST_X11 AND PLOTMETER_TEST_KWIN)
    list(APPEND desktops offscreen x11 kwin)
  elseif(arg_GUI AND PLOTMETER_TEST_X11)
    list(APPEND desktops offscreen x11)
  elseif(arg_GUI)
    list(APPEND desktops offscreen)
  else()
    list(APPEND desktops none)
  endif()
  set(factors "${arg_SCALE_FACTORS}")
  if(NOT factors)
    set(factors none)
  endif()
  foreach(desktop IN LISTS desktops)
    foreach(factor IN LISTS factors)
      set(suffix "")
      set(properties TIMEOUT ${arg_TIMEOUT} LABELS ${desktop})
      if(NOT factor STREQUAL "none")
        string(APPEND suffix "@${factor}x")
        list(APPEND properties ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:${factor}")
      endif()
      if(desktop STREQUAL "offscreen")
        list(APPEND properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
      elseif(desktop STREQUAL "x11" OR desktop STREQUAL "kwin")
        string(APPEND suffix "@${desktop}")
        list(APPEND properties ENVIRONMENT "PLOTMETER_TEST_DESKTOP=${desktop}")
      endif()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        TEST_SUFFIX "${suffix}" PROPERTIES ${properties})
    endforeach()
  endforeach()
  plotmeter_test_fonts(${name} "${arg_TIMEOUT}" "${factors}" ${arg_FONTS})
endfunction()

# The runs of plotmeter_test's FONTS. gtest_discover_tests hands its properties on as one flat
# list, which leaves a property a single value; the environment of these runs has three variables
# (platform, font, scale factor), so a script that CTest reads after the discovered tests sets it.
function(plotmeter_test_fonts name timeout factors)
  foreach(font IN LISTS ARGN)
    string(REGEX REPLACE " .*" "" slug "${font}")
    string(TOLOWER "${slug}" slug)
    foreach(factor IN LISTS factors)
      set(environment "QT_QPA_PLATFORM=offscreen" "PLOTMETER_TEST_FONT=${font}")
      set(suffix "")
      if(NOT factor STREQUAL "none")
        set(suffix "@${factor}x")
        list(APPEND environment "QT_SCALE_FACTOR=${factor}")
      endif()
      string(APPEND suffix "@font-${slug}")
      string(MAKE_C_IDENTIFIER "${name}${suffix}" list)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        TEST_SUFFIX "${suffix}" TEST_LIST ${list} PROPERTIES TIMEOUT ${timeout} LABELS offscreen)
      set(script "${CMAKE_CURRENT_BINARY_DIR}/${list}_environment.cmake")
      file(WRITE "${script}" "foreach(test IN LISTS ${list})\n"
        "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\")\n"
        "endforeach()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
    endforeach()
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
