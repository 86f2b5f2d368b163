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
