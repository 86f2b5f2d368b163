# One helper per kind of target, so an area's CMakeLists.txt names only its sources and links.

option(CORVANE_WERROR "Treat warnings in the suite's own code as errors" OFF)
set(CORVANE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
if(CORVANE_WERROR)
  list(APPEND CORVANE_WARNINGS -Werror)
endif()

# corvane_add_library(name [SIDE app|plugin|both] SOURCES ... [SUITE_LIBS ...] [LIBS ...])
# A static library of the suite, linked against the JUCE library of its side (app by default).
# Code built into both the application and the plug-ins (design/, platform/) uses SIDE both and
# becomes two targets, name_app and name_plugin. SUITE_LIBS names other suite libraries without
# their side suffix; each resolves to the matching side where the library has two. Sources
# include headers by their path from the repository root ("app/project/document/ProjectDocument.h").
function(corvane_add_library name)
  cmake_parse_arguments(ARG "" "SIDE" "SOURCES;SUITE_LIBS;LIBS" ${ARGN})
  if(NOT ARG_SIDE)
    set(ARG_SIDE app)
  endif()
  if(ARG_SIDE STREQUAL "both")
    set(sides app plugin)
  else()
    set(sides ${ARG_SIDE})
  endif()
  foreach(side IN LISTS sides)
    if(ARG_SIDE STREQUAL "both")
      set(target ${name}_${side})
    else()
      set(target ${name})
    endif()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
    target_link_libraries(${target} PUBLIC corvane::juce_${side} ${ARG_LIBS})
    foreach(dep IN LISTS ARG_SUITE_LIBS)
      target_link_libraries(${target} PUBLIC
        "$<IF:$<TARGET_EXISTS:${dep}_${side}>,${dep}_${side},${dep}>")
    endforeach()
    target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
  endforeach()
endfunction()

# corvane_add_test(name SOURCES ... LIBS ... [SIDE app|plugin] [NEEDS_DISPLAY])
# One GoogleTest executable per area, discovered by CTest. The shared main sandboxes the user
# folders and captures JUCE's logger. SIDE picks the JUCE library the test links (app by
# default; libraries built on the plug-in side test with SIDE plugin). NEEDS_DISPLAY: the tests
# put windows on the desktop and move the keyboard focus, so each needs an X server to itself:
# tools/ctest-with-displays.sh starts several and CTest hands one to each such test at a time;
# under a plain ctest run they take turns on the one server (testing/DisplayAtoms.h).
# ONE_AT_A_TIME: the tests a GoogleTest filter names share something of the machine's (JACK
# servers, whose registry is one per user) and run one after another, the rest side by side.
function(corvane_add_test name)
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NEEDS_DISPLAY" "SIDE;ONE_AT_A_TIME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SIDE)
    set(ARG_SIDE app)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_testing_${ARG_SIDE})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  if(ARG_ONE_AT_A_TIME)
    _corvane_discover_tests(${name} "${ARG_NEEDS_DISPLAY}" DISCOVERY TEST_FILTER "-${ARG_ONE_AT_A_TIME}")
    _corvane_discover_tests(${name} "${ARG_NEEDS_DISPLAY}" DISCOVERY TEST_FILTER "${ARG_ONE_AT_A_TIME}"
      PROPERTIES RESOURCE_LOCK "${name}.one-at-a-time")
  else()
    _corvane_discover_tests(${name} "${ARG_NEEDS_DISPLAY}")
  endif()
endfunction()

# _corvane_discover_tests(name needs_display [DISCOVERY ...] [PROPERTIES ...])
# Registers the tests of the executable `name` with CTest, each run on its own: DISCOVERY adds
# options of gtest_discover_tests, PROPERTIES further test properties.
function(_corvane_discover_tests name needs_display)
  cmake_parse_arguments(ARG "" "" "DISCOVERY;PROPERTIES" ${ARGN})
  set(labels unit)
  set(lock "")
  if(needs_display)
    set(labels display)
    set(lock RESOURCE_GROUPS displays:1 ENVIRONMENT CORVANE_NEEDS_DISPLAY=1)
  endif()
  gtest_discover_tests(${name}
    ${ARG_DISCOVERY}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ${lock} ${ARG_PROPERTIES})
endfunction()

# corvane_add_decoy_run(name FILTER pattern [NEEDS_DISPLAY])
# The tests of the test executable `name` that the GoogleTest FILTER matches run once more, named
# "Decoy.<test>", with a VST3 bundle that fails to load in ~/.vst3 of the sandboxed home, where a
# platform's default plug-in search finds it: they pass untouched only when every scan looks just
# where its test told it. NEEDS_DISPLAY as for corvane_add_test.
function(corvane_add_decoy_run name)
  if(NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(ARG "NEEDS_DISPLAY" "FILTER" "" ${ARGN})
  set(seed "${PROJECT_BINARY_DIR}/testing/decoy-home")
  file(WRITE "${seed}/.vst3/Decoy.vst3/Contents/x86_64-linux/Decoy.so" "not a shared object\n")
  _corvane_discover_tests(${name} "${ARG_NEEDS_DISPLAY}"
    DISCOVERY TEST_PREFIX "Decoy." TEST_FILTER "${ARG_FILTER}"
    PROPERTIES ENVIRONMENT_MODIFICATION "CORVANE_TEST_HOME_SEED=set:${seed}")
endfunction()

# corvane_add_benchmark(name SOURCES ... LIBS ... [OWN_MAIN])
# Benchmarks are built with everything; tools/run-tests.sh runs each briefly so they never rot.
# OWN_MAIN: the sources bring their own main (for example to start JUCE first).
function(corvane_add_benchmark name)
  if(NOT CORVANE_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY CORVANE_BENCHMARKS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/benchmarks")
endfunction()

# corvane_add_fuzzer(name SOURCES ... LIBS ... [SIDE app|plugin])
# corvane_add_folder_fuzzers(prefix LIBS ... [SIDE app|plugin])
# A libFuzzer harness for one reader of outside input. Harnesses sit in the fuzz/ folder of their
# area, one file each (app/project/fuzz/ProjectJsonFuzzer.cpp); corvane_add_folder_fuzzers makes
# every fuzz/*.cpp of the calling folder a fuzzer named prefix_<file>, so a new harness needs only
# its file. A harness defines LLVMFuzzerTestOneInput, which hands the bytes to the reader and
# returns 0, and corvane::testing::writeFuzzSeeds (testing/FuzzSupport.h), which writes seed inputs
# made with the suite's own writers. The shared support starts JUCE and sandboxes the user folders
# as the test main does, and with CORVANE_FUZZ_SEEDS=folder writes the seeds and exits. Fuzzers
# are built only in the sanitizer build (CORVANE_SANITIZE), into <build>/fuzzers/, where
# tools/run-fuzz.sh finds and runs every one; elsewhere these helpers do nothing.
function(corvane_add_fuzzer name)
  if(NOT CORVANE_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SIDE" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SIDE)
    set(ARG_SIDE app)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_fuzz_support_${ARG_SIDE})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzzers")
endfunction()

function(corvane_add_folder_fuzzers prefix)
  cmake_parse_arguments(ARG "" "SIDE" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(fuzzer "${source}" NAME_WE)
    corvane_add_fuzzer(${prefix}_${fuzzer} SOURCES "${source}" LIBS ${ARG_LIBS} SIDE "${ARG_SIDE}")
  endforeach()
endfunction()

# corvane_glob_area_sources(var)
# The library sources of the calling area: its own *.cpp and those of its topic folders
# (<topic>/*.cpp), without tests, benchmarks or fuzz harnesses, which sit in folders of their own.
function(corvane_glob_area_sources var)
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(tests|benchmarks|fuzz)/[^/]*$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# corvane_add_folder_tests(name LIBS ... [SIDE app|plugin] [EXCLUDE_TOPICS ...] [NEEDS_DISPLAY])
# Every *Test.cpp in the tests/ folders of the calling area, its own and its topic folders'
# (<topic>/tests/), as one test executable. EXCLUDE_TOPICS names topic folders whose tests form
# an executable of their own.
function(corvane_add_folder_tests name)
  cmake_parse_arguments(ARG "NEEDS_DISPLAY" "SIDE" "LIBS;EXCLUDE_TOPICS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*/tests/*Test.cpp")
  foreach(topic IN LISTS ARG_EXCLUDE_TOPICS)
    list(FILTER sources EXCLUDE REGEX "/${topic}/tests/[^/]*$")
  endforeach()
  if(sources)
    if(NOT ARG_SIDE)
      set(ARG_SIDE app)
    endif()
    set(display "")
    if(ARG_NEEDS_DISPLAY)
      set(display NEEDS_DISPLAY)
    endif()
    corvane_add_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS} SIDE ${ARG_SIDE} ${display})
  endif()
endfunction()

# corvane_add_folder_benchmarks(prefix LIBS ...)
# Every benchmarks/*.cpp of the calling folder, each as its own benchmark named prefix_<file>.
function(corvane_add_folder_benchmarks prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(bench "${source}" NAME_WE)
    corvane_add_benchmark(${prefix}_${bench} SOURCES "${source}" LIBS ${ARG_LIBS})
  endforeach()
endfunction()
