# One CTest test per GoogleTest suite of a test executable, found when the tests run, as
# gtest_discover_tests finds single tests in its PRE_TEST mode.
#
# Starting a test process costs more than most unit tests do: loading Qt, and for a view check the
# QML engine, the fonts and the style. A process per suite rather than per test keeps that cost to
# once per suite. A failure still names its test: CTest shows the failed suite's output.
#
# These suites start at a lower priority (nice 10) than the real tool's tests. The real tool's own
# time limits (its state worker's five seconds, the 25 s the application gives a status call) hold
# only while its processes get their share of the processors. When another build runs beside the
# tests, Linux shares the processors between the two sessions first, and within the tests' half the
# unit tests would take most of it; at a lower priority they still use every processor that the
# real tool's tests leave idle.
#
#   quillmere_discover_test_suites(TARGET [PROPERTIES NAME VALUE...])
function(quillmere_discover_test_suites target)
    cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
    # At that priority, beside two busy loops of normal priority on each processor, a suite gets
    # about a twentieth of one: a suite of half a minute on a quiet machine takes ten. Its own waits
    # end a test that hangs; this limit only ends a suite that never returns.
    list(APPEND ARG_PROPERTIES TIMEOUT 1800)
    # No suite reaches the npm registry: a version check its world makes (after a guided setup, say)
    # is refused at once on a closed local port instead of waiting on the network, which made a
    # suite's time depend on the connection.
    list(APPEND ARG_PROPERTIES ENVIRONMENT_MODIFICATION "npm_config_registry=set:http://127.0.0.1:9/")
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    # Each property as a bracket argument, so that values with semicolons or spaces stay whole.
    set(properties "")
    foreach(item IN LISTS ARG_PROPERTIES)
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(executable [==[$<TARGET_FILE:${target}>]==])
set(tests_file [==[${tests_file}]==])
if(NOT EXISTS \"\${executable}\")
    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
else()
    if(NOT EXISTS \"\${tests_file}\" OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${executable}\"
       OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
        set(working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
        set(launcher nice -n 10)
        set(properties${properties})
        include([==[${QUILLMERE_CMAKE_DIR}/ListTestSuites.cmake]==])
    endif()
    include(\"\${tests_file}\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

set(QUILLMERE_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
