# Run after a test binary is built: lists its tests and writes one CTest entry
# per suite (see TestSuites.cmake). With a FILTER, each entry names exactly the
# suite's tests the filter selects.
set(filter_argument "")
if(NOT FILTER STREQUAL "")
  set(filter_argument "--gtest_filter=${FILTER}")
endif()
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests ${filter_argument}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  # Type and value parameters are printed after a '#'.
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" stripped)
  if(stripped STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    string(REGEX REPLACE "\\.$" "" suite "${stripped}")
    if(suite MATCHES "^DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      set("tests_${suite}" "")
    endif()
  elseif(NOT suite STREQUAL "" AND NOT stripped MATCHES "^DISABLED_")
    list(APPEND "tests_${suite}" "${suite}.${stripped}")
  endif()
endforeach()

set(content "")
foreach(suite IN LISTS suites)
  if(NOT tests_${suite})
    continue()
  endif()
  if(FILTER STREQUAL "")
    set(selection "${suite}.*")
  else()
    list(JOIN "tests_${suite}" ":" selection)
  endif()
  set(test_name "${PREFIX}${suite}")
  string(APPEND content
    "add_test([=[${test_name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${selection}]=])\n"
    "set_tests_properties([=[${test_name}]=] PROPERTIES TIMEOUT 900")
  if(NOT ENVIRONMENT STREQUAL "")
    string(APPEND content " ENVIRONMENT [=[${ENVIRONMENT}]=]")
  endif()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
