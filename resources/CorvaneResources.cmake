# corvane_add_resource_set(name NAMESPACE ns FUNCTION fn FILES file[=resourceName] ...)
# Embeds files into a static library `name` (no JUCE, so both sides link the same one) with a
# lookup `const char* ns::fn (const char* resourceNameUTF8, int& dataSizeInBytes)`. A file's
# resource name is its file name with letters and digits kept and "." turned into "_".
function(corvane_add_resource_set name)
  cmake_parse_arguments(ARG "" "NAMESPACE;FUNCTION" "FILES" ${ARGN})
  set(output "${PROJECT_BINARY_DIR}/generated/resources/${name}.cpp")
  set(inputs "")
  foreach(entry IN LISTS ARG_FILES)
    string(REGEX REPLACE "=.*$" "" file "${entry}")
    list(APPEND inputs "${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/generated/resources"
    COMMAND "${CORVANE_SYSTEM_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/embed_resources.py"
            "${output}" "${ARG_NAMESPACE}" "${ARG_FUNCTION}" ${ARG_FILES}
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/tools/embed_resources.py"
    COMMENT "Embedding resource set ${name}")
  add_library(${name} STATIC "${output}")
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# corvane_add_face_scene(name TABLE table NAMESPACE ns FUNCTION fn [ONLY file ...])
# A product's face from its face table (tools/build_face_scene.py): "scene_json" (with
# "paint_json" for a face of the effect face library), the logos "logolight_svg" and
# "logodark_svg" and the pictures drawn for it, embedded as the resource set `name`. The generator leaves unchanged files alone, so an unchanged table rebuilds nothing.
# ONLY embeds just the generated files of those names ("displays.json" for a product whose face
# rows are still to come).
function(corvane_add_face_scene name)
  cmake_parse_arguments(ARG "" "TABLE;NAMESPACE;FUNCTION" "ONLY" ${ARGN})
  set(script "${PROJECT_SOURCE_DIR}/tools/build_face_scene.py")
  set(brand "${PROJECT_SOURCE_DIR}/resources/brand")
  set(output "${PROJECT_BINARY_DIR}/generated/faces/${name}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_TABLE}" "${script}")
  execute_process(
    COMMAND "${CORVANE_SYSTEM_PYTHON}" "${script}" "${ARG_TABLE}" "${brand}" "${output}" --list
    OUTPUT_VARIABLE files ERROR_VARIABLE reason RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "corvane_add_face_scene(${name}): ${reason}")
  endif()
  string(STRIP "${files}" files)
  string(REPLACE "\n" ";" files "${files}")
  add_custom_command(
    OUTPUT ${files}
    COMMAND "${CORVANE_SYSTEM_PYTHON}" "${script}" "${ARG_TABLE}" "${brand}" "${output}"
    DEPENDS "${ARG_TABLE}" "${script}" "${brand}/corvane-logo.svg" "${brand}/corvane-logo-dark.svg"
    COMMENT "Building the face scene ${name}")
  set(embedded ${files})
  if(ARG_ONLY)
    set(embedded "")
    foreach(file IN LISTS files)
      get_filename_component(file_name "${file}" NAME)
      if(file_name IN_LIST ARG_ONLY)
        list(APPEND embedded "${file}")
      endif()
    endforeach()
  endif()
  corvane_add_resource_set(${name} NAMESPACE ${ARG_NAMESPACE} FUNCTION ${ARG_FUNCTION} FILES ${embedded})
endfunction()
