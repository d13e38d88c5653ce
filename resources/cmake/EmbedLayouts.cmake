# cmake -DFOLDER=<folder> [-DEXCLUDE=<regex>] -DOUTPUT=<file.cpp> -DNAMESPACE=<name> -P EmbedLayouts.cmake
# Writes the C++ definitions of a document table (resources/<NAMESPACE>.h): one raw string literal
# per "*.xml" document below the folder, keyed by its path relative to the folder, in path order.
# Documents whose relative path matches EXCLUDE are left out (resources/cmake/DocumentTable.cmake).
file(GLOB_RECURSE paths RELATIVE "${FOLDER}" "${FOLDER}/*.xml")
list(SORT paths)

set(delimiterOpen "R\"layout(")
set(delimiterClose ")layout\"")
set(texts "")
set(entries "")
set(count 0)
foreach(path IN LISTS paths)
  if(NOT EXCLUDE STREQUAL "" AND path MATCHES "${EXCLUDE}")
    continue()
  endif()
  if(path MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${FOLDER}/${path}: a document path may hold neither a quote nor a backslash")
  endif()
  file(READ "${FOLDER}/${path}" text)
  string(FIND "${text}" "${delimiterClose}" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains the literal delimiter")
  endif()
  string(APPEND texts "static const char text${count}[] = ${delimiterOpen}${text}${delimiterClose};\n")
  string(APPEND entries "    { \"${path}\", text${count}, (int) sizeof (text${count}) - 1 },\n")
  math(EXPR count "${count} + 1")
endforeach()

set(source "// Generated from the documents of ${FOLDER}; do not edit.\n#include \"resources/${NAMESPACE}.h\"\n\nnamespace ${NAMESPACE}\n{\n")
string(APPEND source "${texts}\nconst Entry entries[] = {\n${entries}};\n\nconst int entryCount = ${count};\n} // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.tmp" "${source}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
