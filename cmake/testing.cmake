# One GoogleTest executable per folder, run by CTest as one test, with the main of
# testing/test_main.cpp. Each writes a JUnit-style report into test-results/, from which
# scripts/test counts the test cases.
set(TARVEL_TEST_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)
if(CMAKE_CROSSCOMPILING AND WIN32)
  # Windows programs under Wine see the Unix file system as drive Z:.
  set(TARVEL_TEST_RESULTS_ARG Z:${TARVEL_TEST_RESULTS_DIR})
else()
  set(TARVEL_TEST_RESULTS_ARG ${TARVEL_TEST_RESULTS_DIR})
endif()

# tarvel_add_tests(<name> [NO_THREADS] SOURCES ... LIBRARIES ...): NO_THREADS marks a program
# that starts no thread, neither its tests nor the code they run (label "no-threads"):
# ThreadSanitizer has nothing to check there and leaves it out (preset host-tsan).
function(tarvel_add_tests name)
  cmake_parse_arguments(ARG "NO_THREADS" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tarvel_reach(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} tarvel_testing GTest::gmock tarvel_test_main)
  add_test(NAME ${name}
    COMMAND ${name} --gtest_output=xml:${TARVEL_TEST_RESULTS_ARG}/${name}.xml)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(ARG_NO_THREADS)
    set_tests_properties(${name} PROPERTIES LABELS no-threads)
  endif()
endfunction()
