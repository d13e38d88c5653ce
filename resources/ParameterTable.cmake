# rig_parameter_data: the built-in parameter documents of the gear in resources/parameters, keyed by
# their path there (what a gear registry row's parameters names), compiled into the table of
# resources/ParameterTable.h. parameters.xml, the processor's own document, is an entry of the
# embedded resource table (resources/EmbeddedResources.txt) and stays out of this one.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/DocumentTable.cmake)
rig_document_table(rig_parameter_data ParameterTable "${CMAKE_CURRENT_LIST_DIR}/parameters" EXCLUDE "^parameters\\.xml$")
