# Shared settings for every Quillmere target.

set(QUILLMERE_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/Sources)

# The one include root: headers are included as "engine/InstallerEngine.h", never by a bare name.
function(quillmere_target_defaults target)
    target_include_directories(${target} PUBLIC ${QUILLMERE_SOURCE_ROOT})
    target_compile_options(${target} PRIVATE
        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wno-missing-field-initializers>)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    target_precompile_headers(${target} PRIVATE ${QUILLMERE_SOURCE_ROOT}/platform/Precompiled.h)
endfunction()

# A logic library made of every .cpp and .h of the named folders under Sources/ (several folders
# when their subsystems call each other both ways), linking Qt Core and whatever LINK names.
function(quillmere_add_library target)
    cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${QUILLMERE_SOURCE_ROOT}/${dir}/*.cpp ${QUILLMERE_SOURCE_ROOT}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    add_library(${target} STATIC ${sources})
    quillmere_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
endfunction()
