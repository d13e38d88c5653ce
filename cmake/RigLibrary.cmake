# rig_add_library(name DEPS dep... ) builds every .cpp of the current folder
# (not recursing into folders that have their own CMakeLists.txt) into a static library, or a
# shared one with RIG_SHARED_LIBS.
#
# With RIG_UNITY (on by default, in every configuration) a library compiles its sources in batches
# (by default the whole library in one), so the JUCE headers parse and instantiate once per batch,
# not once per file (README: CI time, first run). Every
# source of a library must merge with every other: file-local names are unique within the library
# (a source that cannot be merged sets SKIP_UNITY_BUILD_INCLUSION). Sources with their own compile
# options (the optimised neural engine) compile alone anyway.
option(RIG_UNITY "Compile each library in batches of sources" ON)
set(RIG_UNITY_BATCH 0 CACHE STRING "Sources per batch of a unity build (0: the whole library)")
# Options of every unity target: classes in anonymous namespaces are fine in a batch; GCC warns
# about them there (clang has no such warning and refuses the unknown option under -Werror).
set(RIG_UNITY_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
function(rig_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} ${RIG_LIBRARY_KIND} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC rig_juce ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(RIG_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RIG_UNITY_BATCH})
      target_compile_options(${name} PRIVATE ${RIG_UNITY_OPTIONS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE rig_juce ${ARG_DEPS})
  endif()
endfunction()
