# ostravel_add_test_suites(TARGET [PREFIX p] [FILTER f] [ENVIRONMENT e])
#
# Registers a GoogleTest binary with CTest one test suite per entry, listed
# after each build. A sanitized test process spends most of a second starting
# (the sanitizers' bookkeeping of every global), so one process per test
# would cost more than the tests; one per suite still runs the suites in
# parallel and names the failing one. The tests of a suite share a process,
# as they do when the binary is run by hand.
set(OSTRAVEL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

function(ostravel_add_test_suites target)
  cmake_parse_arguments(ARG "" "PREFIX;FILTER;ENVIRONMENT" "" ${ARGN})
  set(name "${target}")
  if(ARG_PREFIX)
    string(MAKE_C_IDENTIFIER "${ARG_PREFIX}" tag)
    string(APPEND name "_${tag}")
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "CTEST_FILE=${ctest_file}"
      -D "PREFIX=${ARG_PREFIX}"
      -D "FILTER=${ARG_FILTER}"
      -D "ENVIRONMENT=${ARG_ENVIRONMENT}"
      -P ${OSTRAVEL_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # Read by ctest when it runs; a binary not built yet has no file and no
  # tests, which ctest reports as missing rather than passing.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
