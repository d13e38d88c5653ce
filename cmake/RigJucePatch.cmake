# rig_patch_juce_module(<module> <patch file> <out var> [<more patch files>...]) copies JUCE's
# <module> folder into the build tree, applies the patch files to the copy in order (again only
# when a patch or JUCE changes) and sets <out var> to the copy's unit, which the caller compiles
# in place of the original. The patches are made for the JUCE version RIG_JUCE_PATCHED_VERSION
# names and apply without fuzz: a hunk whose context moved fails the configuration. A patch may
# change a module's header: the build's include path finds the copies before JUCE's own modules
# (cmake/RigJuce.cmake).
set(RIG_JUCE_PATCHED_VERSION 7.0.5)
function(rig_patch_juce_module module patchFile outVar)
  find_program(RIG_PATCH_PROGRAM patch REQUIRED)
  set(root ${CMAKE_BINARY_DIR}/juce_patched)
  set(patchFiles ${patchFile} ${ARGN})
  set(stampText "${JUCE_VERSION} ${JUCE_MODULES_DIR}")
  foreach(file IN LISTS patchFiles)
    file(SHA256 ${file} patchHash)
    string(APPEND stampText " ${patchHash}")
  endforeach()
  set(stamp ${root}/${module}.stamp)
  set(oldStamp "")
  if(EXISTS ${stamp})
    file(READ ${stamp} oldStamp)
  endif()
  if(NOT oldStamp STREQUAL stampText OR NOT EXISTS ${root}/${module}/${module}.cpp)
    file(REMOVE_RECURSE ${root}/${module})
    file(COPY ${JUCE_MODULES_DIR}/${module} DESTINATION ${root})
    foreach(file IN LISTS patchFiles)
      execute_process(COMMAND ${RIG_PATCH_PROGRAM} -p1 --batch --forward --fuzz=0 -i ${file}
                      WORKING_DIRECTORY ${root}/${module}
                      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "Patching JUCE ${JUCE_VERSION}'s ${module} with ${file} (made for JUCE "
                            "${RIG_JUCE_PATCHED_VERSION}) failed:\n${output}")
      endif()
    endforeach()
    file(WRITE ${stamp} "${stampText}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patchFiles})
  set(${outVar} ${root}/${module}/${module}.cpp PARENT_SCOPE)
endfunction()
