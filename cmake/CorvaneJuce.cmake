# JUCE is compiled once per side into a static library that links the modules privately and
# re-exports their include paths and definitions. Products and tests link these libraries;
# only the plug-in client wrapper is compiled per plug-in.

pkg_check_modules(CORVANE_CODECS REQUIRED IMPORTED_TARGET
  flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

set(CORVANE_JUCE_MODULES
  juce::juce_core
  juce::juce_events
  juce::juce_data_structures
  juce::juce_cryptography
  juce::juce_graphics
  juce::juce_gui_basics
  juce::juce_gui_extra
  juce::juce_audio_basics
  juce::juce_audio_devices
  juce::juce_audio_formats
  juce::juce_audio_processors
  juce::juce_audio_utils
  juce::juce_dsp)

# Debian strips JUCE's bundled codecs and image libraries: use the system's.
set(CORVANE_JUCE_COMMON_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Writes a generated file, touching it only when its content changes, so re-running CMake rebuilds
# nothing that depends on it.
function(_corvane_write_generated path content)
  file(WRITE "${path}.in" "${content}")
  configure_file("${path}.in" "${path}" COPYONLY)
endfunction()

# Replaces each FROM text with its TO text in the variable named text_var; the arguments after
# the two names come in FROM TO pairs, each kept whole (JUCE's sources hold semicolons). found_var
# says whether every FROM text was there.
function(_corvane_replace_texts text_var found_var)
  set(text "${${text_var}}")
  set(found TRUE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 2 ${last} 2)
    math(EXPR j "${i} + 1")
    string(FIND "${text}" "${ARGV${i}}" at)
    if(at EQUAL -1)
      set(found FALSE)
    endif()
    string(REPLACE "${ARGV${i}}" "${ARGV${j}}" text "${text}")
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
  set(${found_var} ${found} PARENT_SCOPE)
endfunction()

# When the JACK server shuts a client down (it drops one that falls behind on a loaded machine),
# JUCE 7.0.5's device forgets the client without closing it: the client's notification thread
# keeps calling back into the device, and once the device is deleted it writes into freed memory.
# The module is compiled from a copy of its source that reads a fixed copy of the JACK file, in
# which the device keeps such a client and closes it when it is deleted. Each change is made only
# where its text is found; a JUCE without that text is compiled as it is.
function(_corvane_jack_device_fix out_source)
  get_target_property(module_path juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
  set(module_dir "${module_path}/juce_audio_devices")
  set(jack_file "${module_dir}/native/juce_linux_JackAudio.cpp")
  set(${out_source} "" PARENT_SCOPE)
  if(NOT EXISTS "${jack_file}")
    return()
  endif()
  file(READ "${jack_file}" text)
  set(fixed "${text}")
  _corvane_replace_texts(fixed all_found
    "    jack_client_t* client = nullptr;\n"
    "    jack_client_t* client = nullptr;\n    std::atomic<jack_client_t*> shutDownClient { nullptr };\n"
    "            device->client = nullptr;\n            device->close();"
    "            device->shutDownClient.store (device->client);\n            device->client = nullptr;\n            device->close();"
    "    ~JackAudioIODevice() override\n    {\n        close();\n"
    "    ~JackAudioIODevice() override\n    {\n        close();\n        if (auto* gone = shutDownClient.exchange (nullptr))\n            juce::jack_client_close (gone);\n")
  if(NOT all_found)
    return()
  endif()
  set(fixed_root "${PROJECT_BINARY_DIR}/juce-audio-devices")
  _corvane_write_generated("${fixed_root}/juce_linux_JackAudio.cpp" "${fixed}")

  # The module's own source, its relative includes made absolute and the JACK one pointed at the
  # copy; the original is then left out of every target of this folder.
  set(module_source "${module_dir}/juce_audio_devices.cpp")
  file(READ "${module_source}" unit)
  string(REPLACE "#include \"" "#include \"${module_dir}/" unit "${unit}")
  string(REPLACE "#include \"${module_dir}/native/juce_linux_JackAudio.cpp\""
                 "#include \"${fixed_root}/juce_linux_JackAudio.cpp\"" unit "${unit}")
  _corvane_write_generated("${fixed_root}/juce_audio_devices.cpp" "${unit}")
  set_source_files_properties("${module_source}" PROPERTIES HEADER_FILE_ONLY ON)
  set(${out_source} "${fixed_root}/juce_audio_devices.cpp" PARENT_SCOPE)
endfunction()

_corvane_jack_device_fix(CORVANE_JUCE_AUDIO_DEVICES_SOURCE)

function(corvane_add_juce_library name)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
  add_library(${name} STATIC ${CORVANE_JUCE_AUDIO_DEVICES_SOURCE})
  target_link_libraries(${name}
    PRIVATE ${CORVANE_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags
           PkgConfig::CORVANE_CODECS)
  target_compile_definitions(${name} PUBLIC ${CORVANE_JUCE_COMMON_DEFINITIONS} ${ARG_DEFINITIONS})
  # Consumers see the module headers and the module-availability macros without compiling
  # the module sources again.
  target_include_directories(${name} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} INTERFACE
    $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # JUCE copies empty memory blocks with memcpy from a null pointer, its FLAC reader shifts
  # negative samples left to scale them, and two threads starting at once may both see its
  # thread-holder singleton while it is being built (the type check then reports an object
  # under construction), and its GIF decoder indexes before its code table. These are JUCE's own
  # and would stop sanitizer runs at random, so those checks are left out of JUCE's own sources
  # only.
  if(CORVANE_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=nonnull-attribute,shift-base,vptr,bounds)
  endif()
endfunction()

# The application side hosts VST3 plug-ins and talks to audio devices, JACK among them (JUCE
# loads libjack at run time, so the application starts without it; the build needs its header).
corvane_add_juce_library(corvane_juce_app
  DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_STANDALONE_APPLICATION=1 JUCE_JACK=1
    "JUCE_JACK_CLIENT_NAME=\"Corvane\"")
add_library(corvane::juce_app ALIAS corvane_juce_app)

# The plug-in side is built into VST3 modules; it hosts nothing.
corvane_add_juce_library(corvane_juce_plugin
  DEFINITIONS JUCE_PLUGINHOST_VST3=0 JUCE_STANDALONE_APPLICATION=0)
add_library(corvane::juce_plugin ALIAS corvane_juce_plugin)
