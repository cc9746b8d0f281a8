# Writes ctest's entries for the unit tests, one per test suite ("unit.Render" runs every
# Render.* test in one process), from the built program's own list; run after each build of it:
#   cmake -D TEST_EXECUTABLE=... -D OUT=FILE -D WORKDIR=DIR -P unit_suites.cmake
# A process per test spent more on starting the sanitised program (about a quarter of a second of
# CPU each, for 770-odd tests) than most tests take, which two cores feel; a suite's tests share
# a process as they do when unit_tests runs by hand.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}): ${errors}")
endif()
# Parameter comments may hold characters that CMake lists treat specially.
string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^  [^ ]")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  elseif(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()

set(out "# Written by unit_suites.cmake from ${TEST_EXECUTABLE} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  # A suite whose every test skips (they need a display) counts as skipped. ctest starts the
  # costliest first; a test's count stands in for its time until ctest has measured it.
  string(APPEND out "add_test([==[unit.${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[unit.${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " ENVIRONMENT [==[SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy]==]"
    " SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests]==] COST ${count_${suite}})\n")
endforeach()
file(WRITE "${OUT}" "${out}")
