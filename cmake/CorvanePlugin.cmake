# JUCE 7.0.5's VST3 client copies a channel mapping, and with it a std::vector, for every input
# bus of every processed block. The wrapper is compiled per plug-in, so it can read a copy of that
# header with the copy turned into a reference; a JUCE without the copy is used as it is.
# The same client turns a whole block to silence when a host hands an activated side bus without
# the channels agreed (a host that activates "Sidechain Monitor" and then keeps the insert to two
# outputs): in the copy only such a bus is left out, silent as an input and unwritten as an
# output, and the main buses are processed. Each change is made only where its text is found.
function(_corvane_vst3_client_header_fix out_dir)
  get_target_property(module_path juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
  set(header "${module_path}/juce_audio_processors/format_types/juce_VST3Common.h")
  set(fixed_root "${PROJECT_BINARY_DIR}/juce-vst3-client")
  file(READ "${header}" text)
  set(original "${text}")
  string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];" text "${text}")

  set(side_bus_checks [=[
// A bus as the host hands it matches its mapping: the agreed number of channels, none missing.
template <typename FloatType>
static bool busMatchesMapping (Steinberg::Vst::AudioBusBuffers& bus, const DynamicChannelMapping& mapping)
{
    auto** busPtr = getAudioBusPointer (detail::Tag<FloatType>{}, bus);
    return (int) mapping.size() == bus.numChannels
           && (bus.numChannels == 0
               || (busPtr != nullptr && std::none_of (busPtr, busPtr + bus.numChannels, [] (auto* ptr) { return ptr == nullptr; })));
}

// Only the main bus must be as agreed; a side bus that is not is left out on its own.
template <typename FloatType, typename Iterator>
static bool validateMainLayout (Iterator first, Iterator last, const std::vector<DynamicChannelMapping>& map)
{
    return map.empty() || ! map.front().isHostActive() || (first != last && busMatchesMapping<FloatType> (*first, map.front()));
}

]=])
  set(mapper_class "template <typename FloatType>\nclass ClientBufferMapperData")
  set(side_bus_text "${text}")
  _corvane_replace_texts(side_bus_text all_found
    "${mapper_class}" "${side_bus_checks}${mapper_class}"
    "if (! validateLayouts<FloatType> (data.inputs, data.inputs + vstInputs, inputMap))"
    "if (! validateMainLayout<FloatType> (data.inputs, data.inputs + vstInputs, inputMap))"
    "if (mapping.isHostActive() && busIndex < vstInputs)"
    "if (mapping.isHostActive() && busIndex < vstInputs && busMatchesMapping<FloatType> (data.inputs[busIndex], mapping))"
    "if (validateLayouts<FloatType> (data.outputs, data.outputs + vstOutputs, *outputMap))"
    "if (validateMainLayout<FloatType> (data.outputs, data.outputs + vstOutputs, *outputMap))"
    "if (mapping.isHostActive() && i < vstOutputs)"
    "if (mapping.isHostActive() && i < vstOutputs && busMatchesMapping<FloatType> (data.outputs[i], mapping))")
  # The side-bus changes go in together or not at all.
  if(all_found)
    set(text "${side_bus_text}")
  endif()
  if(text STREQUAL original)
    set(${out_dir} "" PARENT_SCOPE)
    return()
  endif()
  _corvane_write_generated("${fixed_root}/juce_audio_processors/format_types/juce_VST3Common.h" "${text}")
  set(${out_dir} "${fixed_root}" PARENT_SCOPE)
endfunction()

# The embedded files of corvane_add_plugin's FACE_TABLE, PRESET_TABLE, BRAND and ART, read from
# its ARG_ variables, built and linked into `target`.
function(_corvane_add_product_files target)
  if(NOT ARG_FACE_TABLE AND NOT ARG_PRESET_TABLE AND NOT ARG_BRAND AND NOT ARG_ART)
    return()
  endif()
  if(NOT ARG_NAMESPACE)
    message(FATAL_ERROR "corvane_add_plugin(${target}): NAMESPACE is missing")
  endif()
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(dir "${PROJECT_BINARY_DIR}/generated/${folder}")
  set(sets "")

  if(ARG_FACE_TABLE)
    cmake_parse_arguments(FACE "" "" "ONLY" ${ARG_FACE_TABLE})
    get_filename_component(table "${FACE_UNPARSED_ARGUMENTS}" ABSOLUTE)
    corvane_add_face_scene(${target}_face TABLE "${table}" NAMESPACE ${ARG_NAMESPACE}::face
      FUNCTION getNamedResource ONLY ${FACE_ONLY})
    list(APPEND sets ${target}_face)
  endif()

  set(resources "")
  set(lists "")
  if(ARG_PRESET_TABLE)
    cmake_parse_arguments(PRESET "" "MAIN" "RESOURCES;LISTS;WITH" ${ARG_PRESET_TABLE})
    if(NOT PRESET_MAIN)
      message(FATAL_ERROR "corvane_add_plugin(${target}): PRESET_TABLE needs MAIN")
    endif()
    set(script "${PROJECT_SOURCE_DIR}/tools/build_factory_presets.py")
    set(tables "${PROJECT_SOURCE_DIR}/resources/presets")
    set(main "${dir}/${PRESET_MAIN}")
    foreach(name IN LISTS PRESET_RESOURCES PRESET_LISTS)
      if(NOT name MATCHES "^(extra|retired)$")
        message(FATAL_ERROR "corvane_add_plugin(${target}): a preset list is extra or retired, not '${name}'")
      endif()
    endforeach()
    # The extra list is always written; the retired one where the product embeds it.
    set(written "${dir}/factorypresetsextra.json")
    if("retired" IN_LIST PRESET_RESOURCES OR "retired" IN_LIST PRESET_LISTS)
      list(APPEND written "${dir}/factorypresetsretired.json")
    endif()
    add_custom_command(
      OUTPUT "${main}" ${written}
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
      COMMAND "${CORVANE_SYSTEM_PYTHON}" "${script}" "${tables}/${PRESET_UNPARSED_ARGUMENTS}" "${main}"
              ${ARG_NAMESPACE} ${written}
      DEPENDS "${tables}/${PRESET_UNPARSED_ARGUMENTS}" "${script}"
      COMMENT "Building the ${ARG_PRODUCT_NAME} factory presets")
    if(PRESET_MAIN MATCHES "\\.json$")
      list(APPEND resources "${main}")
    else()
      target_sources(${target} PRIVATE "${main}")
    endif()
    if(PRESET_WITH)
      list(GET PRESET_WITH 0 with_table)
      list(GET PRESET_WITH 1 with_main)
      string(REGEX REPLACE "\\.json$" "extra.json" with_extra "${with_main}")
      add_custom_command(
        OUTPUT "${dir}/${with_main}" "${dir}/${with_extra}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
        COMMAND "${CORVANE_SYSTEM_PYTHON}" "${script}" "${tables}/${with_table}" "${dir}/${with_main}" -
                "${dir}/${with_extra}"
        DEPENDS "${tables}/${with_table}" "${script}"
        COMMENT "Building the ${ARG_PRODUCT_NAME} presets of ${with_table}")
      list(APPEND resources "${dir}/${with_main}")
    endif()
    foreach(name IN LISTS PRESET_RESOURCES)
      list(APPEND resources "${dir}/factorypresets${name}.json")
    endforeach()
    foreach(name IN LISTS PRESET_LISTS)
      list(APPEND lists "${dir}/factorypresets${name}.json")
    endforeach()
  endif()

  foreach(entry IN LISTS ARG_BRAND)
    list(APPEND resources "${PROJECT_SOURCE_DIR}/resources/brand/${entry}")
  endforeach()
  if(resources)
    corvane_add_resource_set(${target}_resources NAMESPACE ${ARG_NAMESPACE}::resources FUNCTION getNamedResource
      FILES ${resources})
    list(APPEND sets ${target}_resources)
  endif()
  if(lists)
    corvane_add_resource_set(${target}_lists NAMESPACE ${ARG_NAMESPACE}::lists FUNCTION getNamedResource
      FILES ${lists})
    list(APPEND sets ${target}_lists)
  endif()

  if(ARG_ART)
    list(POP_FRONT ARG_ART art_script)
    set(art_dir "${dir}/art")
    list(TRANSFORM ARG_ART PREPEND "${art_dir}/" OUTPUT_VARIABLE pictures)
    # A drawing script may borrow another's routines.
    file(GLOB art_scripts "${PROJECT_SOURCE_DIR}/tools/build_*_art.py")
    add_custom_command(
      OUTPUT ${pictures}
      COMMAND "${CORVANE_SYSTEM_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/${art_script}" "${art_dir}"
      DEPENDS ${art_scripts}
      COMMENT "Drawing the ${ARG_PRODUCT_NAME} face pictures")
    corvane_add_resource_set(${target}_art NAMESPACE ${ARG_NAMESPACE}::art FUNCTION getNamedResource
      FILES ${pictures})
    list(APPEND sets ${target}_art)
  endif()
  target_link_libraries(${target} PUBLIC ${sets})
endfunction()

# corvane_add_plugin(target PRODUCT_NAME name PLUGIN_CODE code MANUFACTURER_CODE code
#                    KIND instrument|effect SOURCES ... [LIBS ...] [MIDI_INPUT] [FOR_TESTS]
#                    [NAMESPACE ns] [FACE_TABLE table [ONLY file ...]]
#                    [PRESET_TABLE table MAIN file [RESOURCES list ...] [LISTS list ...]
#                                  [WITH table file]]
#                    [BRAND file=resourceName ...] [ART script picture ...])
# One VST3 module of the suite from its folder. `target` is the plug-in's code as a static library
# (tests link it to drive the processor directly); `target`_VST3 is the module, linked from that
# library, the suite libraries, the plug-in side JUCE library and JUCE's VST3 client wrapper, which
# is the only JUCE code compiled per plug-in. An instrument takes MIDI; an effect only with
# MIDI_INPUT (its processor answers acceptsMidi true as well). The bundle lands in
# <build>/plugins/VST3/<PRODUCT_NAME>.vst3, or for a plug-in built only FOR_TESTS in
# <build>/test-plugins/VST3/, so that a host pointed at the product folder finds only products;
# its path is the target property CORVANE_VST3_BUNDLE. Nothing is copied into the user's plug-in
# folder. A product's tests/ and benchmarks/ folders join the build after it, and its fuzz/
# harnesses become fuzzers.
#
# A product's embedded files go into resource sets in its namespace NAMESPACE, each the library
# `target`_<set> with the lookup ns::<set>::getNamedResource:
# - FACE_TABLE: its face from a table (a path in the product's folder unless absolute) by
#   corvane_add_face_scene, with its ONLY; the set "face".
# - PRESET_TABLE: its factory preset lists from a table in resources/presets/ by
#   tools/build_factory_presets.py, written to generated/<folder>. MAIN names the main list's file:
#   a ".json" one is embedded in the set "resources", any other is compiled in as source text
#   (ns::mainFactoryPresets()). RESOURCES names the lists ("extra", "retired") embedded in
#   "resources" beside it, LISTS those in the set "lists", apart, which only the preset set-up
#   reaches; a list named in neither is not embedded. WITH names a further table and the file its
#   main list is embedded as in "resources".
# - BRAND: files of resources/brand embedded in "resources" under the names given.
# - ART: pictures drawn at build time by tools/<script> into generated/<folder>/art; the set "art".
function(corvane_add_plugin target)
  cmake_parse_arguments(ARG "FOR_TESTS;MIDI_INPUT" "PRODUCT_NAME;PLUGIN_CODE;MANUFACTURER_CODE;KIND;NAMESPACE"
    "SOURCES;LIBS;FACE_TABLE;PRESET_TABLE;BRAND;ART" ${ARGN})
  foreach(required PRODUCT_NAME PLUGIN_CODE MANUFACTURER_CODE KIND SOURCES)
    if(NOT ARG_${required})
      message(FATAL_ERROR "corvane_add_plugin(${target}): ${required} is missing")
    endif()
  endforeach()
  if(ARG_KIND STREQUAL "instrument")
    set(is_synth TRUE)
    set(category Instrument)
  elseif(ARG_KIND STREQUAL "effect")
    set(is_synth FALSE)
    set(category Fx)
  else()
    message(FATAL_ERROR "corvane_add_plugin(${target}): KIND is instrument or effect, not '${ARG_KIND}'")
  endif()
  set(midi_input ${is_synth})
  if(ARG_MIDI_INPUT)
    set(midi_input TRUE)
  endif()

  juce_add_plugin(${target}
    PRODUCT_NAME "${ARG_PRODUCT_NAME}"
    COMPANY_NAME "Corvane"
    BUNDLE_ID "com.corvane.${target}"
    PLUGIN_MANUFACTURER_CODE ${ARG_MANUFACTURER_CODE}
    PLUGIN_CODE ${ARG_PLUGIN_CODE}
    FORMATS VST3
    IS_SYNTH ${is_synth}
    NEEDS_MIDI_INPUT ${midi_input}
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES ${category}
    COPY_PLUGIN_AFTER_BUILD FALSE)

  # The JUCE library of the plug-in side already says it is no standalone application.
  foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(definitions ${target} ${property})
    list(FILTER definitions EXCLUDE REGEX "^JUCE_STANDALONE_APPLICATION=")
    set_target_properties(${target} PROPERTIES ${property} "${definitions}")
  endforeach()

  # An effect takes notes only: the VST3 wrapper would otherwise list 2080 controller parameters.
  if(ARG_MIDI_INPUT AND NOT is_synth)
    target_compile_definitions(${target} PUBLIC JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)
  endif()
  target_sources(${target} PRIVATE ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC corvane::juce_plugin corvane_plugin ${ARG_LIBS})
  _corvane_add_product_files(${target})
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})

  set(output "${PROJECT_BINARY_DIR}/plugins")
  if(ARG_FOR_TESTS)
    set(output "${PROJECT_BINARY_DIR}/test-plugins")
  else()
    set_property(GLOBAL APPEND PROPERTY CORVANE_PRODUCT_BUNDLES "${ARG_PRODUCT_NAME}.vst3")
  endif()
  set(bundle "${output}/VST3/${ARG_PRODUCT_NAME}.vst3")
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${output}"
    CORVANE_VST3_BUNDLE "${bundle}")
  # The module exports the VST3 entry points and nothing else, so two modules (or a module and its
  # host) never bind to each other's copy of JUCE or of a template instance.
  set(exports "${PROJECT_BINARY_DIR}/plugins/vst3-exports.map")
  _corvane_write_generated("${exports}" "{\n  global: GetPluginFactory; ModuleEntry; ModuleExit;\n  local: *;\n};\n")
  target_link_options(${target}_VST3 PRIVATE "LINKER:--version-script=${exports}")
  set_property(TARGET ${target}_VST3 APPEND PROPERTY LINK_DEPENDS "${exports}")
  # The sanitizer runtimes live in the host executable, so the module leaves their symbols open.
  if(CORVANE_SANITIZE)
    target_link_options(${target}_VST3 PRIVATE "LINKER:-z,undefs")
  endif()

  # A test that the built module exports exactly the VST3 entry points.
  if(CORVANE_BUILD_TESTS AND CMAKE_NM)
    set(check "${PROJECT_BINARY_DIR}/plugins/check-vst3-exports.cmake")
    _corvane_write_generated("${check}" [=[
execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${listing}")
list(TRANSFORM names STRIP)
list(FILTER names EXCLUDE REGEX "^(_edata|_end|__bss_start)$")
list(SORT names)
if(NOT names STREQUAL "GetPluginFactory;ModuleEntry;ModuleExit")
  message(FATAL_ERROR "${MODULE} exports: ${names}")
endif()
]=])
    add_test(NAME ${target}.ExportsOnlyVst3EntryPoints
             COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DMODULE=$<TARGET_FILE:${target}_VST3>" -P "${check}")
    set_tests_properties(${target}.ExportsOnlyVst3EntryPoints PROPERTIES LABELS unit)
  endif()

  _corvane_vst3_client_header_fix(fixed_headers)
  if(fixed_headers)
    target_include_directories(${target}_VST3 BEFORE PRIVATE "${fixed_headers}")
  endif()

  if(NOT ARG_FOR_TESTS)
    foreach(folder tests benchmarks)
      if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt")
        add_subdirectory(${folder})
      endif()
    endforeach()
    corvane_add_folder_fuzzers(${target} LIBS ${target} SIDE plugin)
  endif()
endfunction()

# corvane_add_product_folder_check()
# A test that <build>/plugins/VST3/ holds no bundle but the products', so a host pointed at it
# finds nothing else (a bundle left there by an older build fails it too). Call it after every
# plug-in was added.
function(corvane_add_product_folder_check)
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  get_property(products GLOBAL PROPERTY CORVANE_PRODUCT_BUNDLES)
  string(REPLACE ";" "|" products "${products}")
  set(check "${PROJECT_BINARY_DIR}/plugins/check-product-folder.cmake")
  _corvane_write_generated("${check}" [=[
cmake_policy(SET CMP0057 NEW)
string(REPLACE "|" ";" PRODUCTS "${PRODUCTS}")
file(GLOB bundles LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*")
set(strangers "")
foreach(bundle IN LISTS bundles)
  if(NOT bundle IN_LIST PRODUCTS)
    list(APPEND strangers "${bundle}")
  endif()
endforeach()
if(strangers)
  message(FATAL_ERROR "${FOLDER} holds what is no product: ${strangers} (delete what an older build left)")
endif()
]=])
  add_test(NAME ProductFolder.HoldsOnlyProducts
           COMMAND "${CMAKE_COMMAND}" "-DFOLDER=${PROJECT_BINARY_DIR}/plugins/VST3" "-DPRODUCTS=${products}" -P "${check}")
  set_tests_properties(ProductFolder.HoldsOnlyProducts PROPERTIES LABELS unit)
endfunction()

# corvane_add_hosted_test(name PRODUCT target SOURCES ... [LIBS ...] [BUNDLE_DEFINE name])
# A product as a host sees it: a test executable on the hosting side that loads the built bundle
# of `target` (a corvane_add_plugin target) through testing/HostedPlugin.h. The bundle is built
# first; its path is the definition BUNDLE_DEFINE, CORVANE_VST3_BUNDLE unless given.
function(corvane_add_hosted_test name)
  cmake_parse_arguments(ARG "" "PRODUCT;BUNDLE_DEFINE" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_BUNDLE_DEFINE)
    set(ARG_BUNDLE_DEFINE CORVANE_VST3_BUNDLE)
  endif()
  corvane_add_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  if(TARGET ${name})
    add_dependencies(${name} ${ARG_PRODUCT}_VST3)
    target_compile_definitions(${name} PRIVATE
      "${ARG_BUNDLE_DEFINE}=\"$<TARGET_PROPERTY:${ARG_PRODUCT},CORVANE_VST3_BUNDLE>\"")
  endif()
endfunction()
