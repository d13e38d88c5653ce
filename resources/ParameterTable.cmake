# rig_parameter_data: the built-in parameter documents listed in resources/parameters/ParameterIndex.txt,
# compiled into the table of resources/ParameterTable.h. Rebuilt when the index or a document changes.
set(RIG_PARAMETER_INDEX "${PROJECT_SOURCE_DIR}/resources/parameters/ParameterIndex.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RIG_PARAMETER_INDEX}")
file(GLOB_RECURSE RIG_PARAMETER_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/parameters/*.xml")
set(RIG_PARAMETER_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/parameters/ParameterTable.cpp")
add_custom_command(OUTPUT "${RIG_PARAMETER_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -DINDEX=${RIG_PARAMETER_INDEX} -DOUTPUT=${RIG_PARAMETER_SOURCE} -DNAMESPACE=ParameterTable
          -P "${PROJECT_SOURCE_DIR}/resources/cmake/EmbedLayouts.cmake"
  DEPENDS "${RIG_PARAMETER_INDEX}" ${RIG_PARAMETER_FILES} "${PROJECT_SOURCE_DIR}/resources/cmake/EmbedLayouts.cmake"
  COMMENT "Embedding the built-in parameter documents"
  VERBATIM)
add_library(rig_parameter_data STATIC "${RIG_PARAMETER_SOURCE}")
target_include_directories(rig_parameter_data PUBLIC "${PROJECT_SOURCE_DIR}")
