include_guard(GLOBAL)
# rig_document_dependencies(<var> <folder> <listing file>)
# Sets <var> to every "*.xml" below <folder> (the glob is checked at every build) and to the listing
# file, which names them and is rewritten only when that list changes: a removed document leaves
# no newer file behind, the rewritten listing is.
function(rig_document_dependencies var folder listing)
  file(GLOB_RECURSE documents CONFIGURE_DEPENDS "${folder}/*.xml")
  string(REPLACE ";" "\n" lines "${documents}")
  file(CONFIGURE OUTPUT "${listing}" CONTENT "${lines}\n" @ONLY)
  set(${var} ${documents} "${listing}" PARENT_SCOPE)
endfunction()

# rig_document_table(<library> <namespace> <folder> [EXCLUDE <regex>])
# A static library of the table declared in resources/<namespace>.h: every "*.xml" document below
# <folder>, keyed by its path relative to the folder ("pedals/WAH.xml"), in path order; documents
# whose relative path matches <regex> are left out. A changed, added or removed document rebuilds
# the table.
function(rig_document_table library namespace folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedLayouts.cmake")
  rig_document_dependencies(documents "${folder}" "${CMAKE_CURRENT_BINARY_DIR}/${library}/documents.txt")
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
