# Run after a test program is built (cmake -P): lists the program's tests and writes a CTest file
# with one entry per test suite, run in a process of its own with a filter for that suite. Typed
# and parameterised suites ("Name/0", "Prefix/Name") count as one suite under the name before the
# first '/'. Entries are named PROGRAM/SUITE, so that suites of the same name in two programs
# stay apart.
#
#   -D EXECUTABLE=... -D PROGRAM=... -D WORKING_DIRECTORY=... -D TIMEOUT=... -D OUTPUT=...
execute_process(
    COMMAND "${EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    # A suite's line starts at the margin with its name and a full stop; its tests are indented.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
        string(REGEX REPLACE "/.*" "" suite "${CMAKE_MATCH_1}")
        if(NOT suite MATCHES "^DISABLED_")
            list(APPEND suites "${suite}")
        endif()
    endif()
endforeach()
list(REMOVE_DUPLICATES suites)

set(script "")
foreach(suite IN LISTS suites)
    set(name "${PROGRAM}/${suite}")
    string(APPEND script
        "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*:${suite}/*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
        "TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
