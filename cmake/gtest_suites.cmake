# Read by CTest: registers one test per GoogleTest suite of a test program, so a suite's
# cases share one process (starting the layer per case costs more than most cases do).
# Called from the include file that tavirex_add_gtest_suites() in CMakeLists.txt writes.
function(tavirex_register_suites exe prefix env)
  if(NOT EXISTS "${exe}")
    add_test("${prefix}NOT_BUILT" "${exe}")
    return()
  endif()
  execute_process(COMMAND ${TAVIREX_CMAKE} -E env ${env} "${exe}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    add_test("${prefix}CANNOT_LIST_TESTS" "${exe}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end with a dot (a comment may follow).
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      add_test("${prefix}${suite}" "${exe}" "--gtest_filter=${suite}.*")
      set_tests_properties("${prefix}${suite}" PROPERTIES ENVIRONMENT "${env}")
    endif()
  endforeach()
endfunction()
