# rig_layout_data: the built-in layout documents listed in resources/layouts/LayoutIndex.txt,
# compiled into the table of resources/LayoutTable.h. Rebuilt when the index or a document changes.
set(RIG_LAYOUT_INDEX "${PROJECT_SOURCE_DIR}/resources/layouts/LayoutIndex.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RIG_LAYOUT_INDEX}")
file(GLOB_RECURSE RIG_LAYOUT_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/layouts/*.xml")
set(RIG_LAYOUT_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/layouts/LayoutTable.cpp")
add_custom_command(OUTPUT "${RIG_LAYOUT_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -DINDEX=${RIG_LAYOUT_INDEX} -DOUTPUT=${RIG_LAYOUT_SOURCE}
          -P "${PROJECT_SOURCE_DIR}/resources/cmake/EmbedLayouts.cmake"
  DEPENDS "${RIG_LAYOUT_INDEX}" ${RIG_LAYOUT_FILES} "${PROJECT_SOURCE_DIR}/resources/cmake/EmbedLayouts.cmake"
  COMMENT "Embedding the built-in layout documents"
  VERBATIM)
add_library(rig_layout_data STATIC "${RIG_LAYOUT_SOURCE}")
target_include_directories(rig_layout_data PUBLIC "${PROJECT_SOURCE_DIR}")
