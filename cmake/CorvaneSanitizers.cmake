# CORVANE_SANITIZE=ON builds the whole suite, JUCE included, with AddressSanitizer and
# UndefinedBehaviorSanitizer that stop at the first report, and with libFuzzer's coverage
# instrumentation so the fuzz harnesses can be built. It needs clang.
option(CORVANE_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzers (clang)" OFF)

if(CORVANE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_SANITIZE needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  set(CORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${CORVANE_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(${CORVANE_SANITIZER_FLAGS})
endif()
