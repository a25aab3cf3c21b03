# The system's fast linker when it has one (mold, else lld): linking the test executables and the
# application against Qt with the default GNU linker is a noticeable part of a clean build. Apple's
# own linker is fast already.
option(QUILLMERE_FAST_LINKER "Link with mold or lld when the system has one" ON)
if(QUILLMERE_FAST_LINKER AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
    include(CheckLinkerFlag)
    foreach(linker IN ITEMS mold lld)
        check_linker_flag(CXX -fuse-ld=${linker} QUILLMERE_LINKER_${linker})
        if(QUILLMERE_LINKER_${linker})
            add_link_options(-fuse-ld=${linker})
            break()
        endif()
    endforeach()
endif()
