# rig_document_table(<library> <namespace> <folder> [EXCLUDE <regex>])
# A static library of the table declared in resources/<namespace>.h: every "*.xml" document below
# <folder>, keyed by its path relative to the folder ("pedals/WAH.xml"), in path order; documents
# whose relative path matches <regex> are left out. The glob is checked at every build, so a changed,
# added or removed document rebuilds the table.
function(rig_document_table library namespace folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedLayouts.cmake")
  file(GLOB_RECURSE documents CONFIGURE_DEPENDS "${folder}/*.xml")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${library}/${namespace}.cpp")
  add_custom_command(OUTPUT "${source}"
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${folder}" "-DEXCLUDE=${ARG_EXCLUDE}" "-DOUTPUT=${source}"
            "-DNAMESPACE=${namespace}" -P "${script}"
    DEPENDS ${documents} "${script}"
    COMMENT "Embedding the documents of ${folder}"
    VERBATIM)
  add_library(${library} STATIC "${source}")
  target_include_directories(${library} PUBLIC "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../..")
endfunction()
