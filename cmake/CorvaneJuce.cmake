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

function(corvane_add_juce_library name)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
  add_library(${name} STATIC)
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
