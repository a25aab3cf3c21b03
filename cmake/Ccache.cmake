# ccache when present. Precompiled headers need the pch_defines and time_macros sloppiness to hit;
# the base folder makes paths relative, so that several checkouts of the project share one cache.
find_program(QUILLMERE_CCACHE ccache)
if(QUILLMERE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        ${QUILLMERE_CCACHE})
endif()
