# ccache when present. Precompiled headers need the pch_defines and time_macros sloppiness to hit.
find_program(QUILLMERE_CCACHE ccache)
if(QUILLMERE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${QUILLMERE_CCACHE})
endif()
