# Run by CTest before it runs the tests (a TEST_INCLUDE_FILES script): asks
# one test program for its test list and adds a CTest entry per suite that
# runs the suite's cases. The including script sets:
#   suite_program      the test program
#   suite_labels       the entries' labels
#   suite_environment  the entries' environment
#   suite_timeout      the entries' TIMEOUT
#   suite_timeouts     SUITE=SECONDS for the suites that take longer
include("${CMAKE_CURRENT_LIST_DIR}/EntryTimeout.cmake")
if(NOT EXISTS "${suite_program}")
  # Not built yet: an entry that fails says so.
  get_filename_component(missing "${suite_program}" NAME)
  add_test("${missing}_NOT_BUILT" "${missing}_NOT_BUILT")
  return()
endif()
execute_process(COMMAND "${suite_program}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${suite_program} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite line is its name and a period, perhaps followed by "  # type".
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${suite_program}" "--gtest_filter=${suite}.*")
    hdx_entry_timeout("${suite}" "${suite_timeout}" "${suite_timeouts}" timeout)
    set_tests_properties("${suite}" PROPERTIES LABELS "${suite_labels}" ENVIRONMENT "${suite_environment}"
      TIMEOUT ${timeout})
  endif()
endforeach()
