# Library units start from one shared precompiled header of the JUCE modules; it needs the same
# flags as its users (position-independent, warnings). Sources with options of their own skip it
# (SKIP_PRECOMPILE_HEADERS). With ccache, the top CMakeLists.txt sets the sloppiness it needs.
option(RIG_PCH "Precompile the JUCE and GoogleTest headers" ON)
if(RIG_PCH)
  add_library(rig_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/RigPch.cpp)
  target_include_directories(rig_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(rig_pch PRIVATE rig_juce)
  target_compile_options(rig_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_precompile_headers(rig_pch PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/RigPch.h>)
endif()

# rig_add_library(name DEPS dep... ) builds every .cpp of the current folder
# (not recursing into folders that have their own CMakeLists.txt) into a static library, or a
# shared one with RIG_SHARED_LIBS.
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
    if(RIG_PCH)
      target_precompile_headers(${name} REUSE_FROM rig_pch)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE rig_juce ${ARG_DEPS})
  endif()
endfunction()
