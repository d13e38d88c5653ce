# rig_layout_data: the built-in layout documents of resources/layouts, keyed by their path there
# (what a gear registry row's layout names), compiled into the table of resources/LayoutTable.h.
# The legacy panels and the editor's views are no gear's panel: they are entries of the embedded
# resource table (resources/EmbeddedResources.txt) and stay out of this one.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/DocumentTable.cmake)
rig_document_table(rig_layout_data LayoutTable "${CMAKE_CURRENT_LIST_DIR}/layouts" EXCLUDE "^(legacy|views)/")
