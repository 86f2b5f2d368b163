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
  # Each test executable links its own copy of JUCE; with full debug information and every
  # unused function kept, the suite outgrows the disk of a build machine. Line tables still give
  # reports their file and line, the linker drops what no test calls and packs the relocations
  # that position-independent executables carry.
  add_compile_options(-gline-tables-only -gz=zlib -ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections -Wl,--compress-debug-sections=zlib -Wl,-z,pack-relative-relocs)
  # Thin archives name their objects instead of holding a second copy of them.
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()
