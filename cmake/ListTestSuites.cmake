# Run by CTest (see TestSuites.cmake): lists the suites of `executable` and writes one test per
# suite into `tests_file`, each running that suite alone, with `properties` and `working_directory`,
# started through `launcher` when one is set.
execute_process(COMMAND "${executable}" --gtest_list_tests
                WORKING_DIRECTORY "${working_directory}"
                TIMEOUT 60
                RESULT_VARIABLE listed
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "Could not list the tests of ${executable} (${listed}):\n${listing}${errors}")
endif()

# The command (and its arguments) that starts each test, if any.
set(launcher_arguments "")
foreach(word IN LISTS launcher)
    string(APPEND launcher_arguments " [==[${word}]==]")
endforeach()

# A suite's line starts in the first column and ends its name with a dot ("Suite." or, for a typed
# or parameterised one, "Prefix/Suite.  # TypeParam = ..."); its tests follow, indented.
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( |$)")
        continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
        string(APPEND content
            "add_test([==[${suite}]==]${launcher_arguments} [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==]")
        foreach(item IN LISTS properties)
            string(APPEND content " [==[${item}]==]")
        endforeach()
        string(APPEND content ")\n")
    endif()
endforeach()
file(WRITE "${tests_file}" "${content}")
