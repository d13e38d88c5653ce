# Registers a GoogleTest program with CTest as one test per test suite ("test_core:PresetStore" runs
# --gtest_filter=PresetStore.*), not one per test case: every process start of a sanitizer build
# costs about a second, so a case per process spent more time starting than testing. A suite of more
# than twelve cases is registered in parts of twelve ("test_effects:BuiltEffect#3").
# The list is read from the program after each build, as gtest_discover_tests does.
# Disabled cases are registered one by one with DISABLED set, so CTest still reports them.
# LAUNCHER, when given, is a program that runs each entry's command (its arguments).

set(RIG_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(rig_discover_test_suites target)
  cmake_parse_arguments(arg "" "LIST_TIMEOUT;LAUNCHER" "PROPERTIES" ${ARGN})
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  # A list would split into separate command arguments.
  string(JOIN " " properties ${arg_PROPERTIES})
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}" -D "TEST_TARGET=${target}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "TEST_PROPERTIES=${properties}"
            -D "CTEST_FILE=${tests_file}" -D "LIST_TIMEOUT=${arg_LIST_TIMEOUT}" -D "LAUNCHER=${arg_LAUNCHER}"
            -P "${RIG_TEST_SUITES_SCRIPT}"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${tests_file}\")\n  include(\"${tests_file}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND TEST_EXECUTABLE)
  cmake_policy(VERSION 3.25)
  if(NOT LIST_TIMEOUT)
    set(LIST_TIMEOUT 120)
  endif()
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                  TIMEOUT ${LIST_TIMEOUT} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
  endif()
  # Comments (type and parameter values) may hold any character; only the names matter.
  string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
  string(REGEX REPLACE "[;\\[\\]]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(command "\"${TEST_EXECUTABLE}\"")
  if(LAUNCHER)
    set(command "\"${LAUNCHER}\" ${command}")
  endif()
  set(content "")
  set(suite "")
  set(suites "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(name STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\.$" "" suite "${name}")
      continue()
    endif()
    if(suite MATCHES "(^|/)DISABLED_" OR name MATCHES "^DISABLED_")
      set(test "${TEST_TARGET}:${suite}.${name}")
      string(APPEND content "add_test([=[${test}]=] ${command} [=[--gtest_filter=${suite}.${name}]=])\n"
                            "set_tests_properties([=[${test}]=] PROPERTIES DISABLED TRUE)\n")
      continue()
    endif()
    if(NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    endif()
    list(APPEND cases_${suite} "${suite}.${name}")
  endforeach()
  # A long suite (a table over every model) runs in parts, so that CTest can spread it over cores.
  set(cases_per_part 12)
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    if(count LESS_EQUAL cases_per_part)
      set(filters "${suite}.*")
      set(names "${TEST_TARGET}:${suite}")
    else()
      set(filters "")
      set(names "")
      math(EXPR parts "(${count} + ${cases_per_part} - 1) / ${cases_per_part}")
      foreach(part RANGE 1 ${parts})
        math(EXPR first "(${part} - 1) * ${cases_per_part}")
        list(SUBLIST cases_${suite} ${first} ${cases_per_part} chunk)
        list(JOIN chunk ":" filter)
        list(APPEND filters "${filter}")
        list(APPEND names "${TEST_TARGET}:${suite}#${part}")
      endforeach()
    endif()
    foreach(test filter IN ZIP_LISTS names filters)
      string(APPEND content "add_test([=[${test}]=] ${command} [=[--gtest_filter=${filter}]=])\n"
                            "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\" ${TEST_PROPERTIES})\n")
    endforeach()
  endforeach()
  file(WRITE "${CTEST_FILE}" "${content}")
endif()
