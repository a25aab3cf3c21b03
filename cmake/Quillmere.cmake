# Shared settings for every Quillmere target.

set(QUILLMERE_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/Sources)

# Translation units are compiled in batches: the headers every file includes are parsed once per
# batch instead of once per file. Turn it off to check that a single file builds on its own.
# Sixteen files a batch: parsing the Qt and state-object headers is half the cost of a view or
# state file, and a clean build took a sixth less processor time than with eight; thirty-two
# saved no more and left an eight-processor build fewer batches to share out. The largest batch
# needs about a gigabyte of memory to compile.
option(QUILLMERE_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(QUILLMERE_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per batch of a unity build")

# The flags and definitions every target compiles with. The targets that hold the shared
# precompiled headers use them as well: a precompiled header is only valid for a compilation
# with the same definitions and code-generation flags.
function(quillmere_compile_settings target)
    target_include_directories(${target} PUBLIC ${QUILLMERE_SOURCE_ROOT})
    # In a batch every source file is an included file, for which GCC warns about test fixtures
    # in anonymous namespaces as if they were in a header.
    target_compile_options(${target} PRIVATE
        $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wno-missing-field-initializers>
        $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# A target that compiles nothing but one precompiled header, which the other targets reuse: each
# precompiled header costs as much as several source files, so it is built once per kind of
# target, not once per target.
function(quillmere_add_precompiled_header target)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header only.\n")
    add_library(${target} OBJECT ${source})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    quillmere_compile_settings(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LINK})
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

# The Qt and standard headers nearly every translation unit includes.
quillmere_add_precompiled_header(quillmere_pch
    HEADERS ${QUILLMERE_SOURCE_ROOT}/platform/Precompiled.h
    LINK Qt6::Core)

# Defaults of a Quillmere target: the one include root (headers are included as
# "engine/InstallerEngine.h", never by a bare name), warnings, the precompiled header (PCH names
# another one, such as the tests'), batched compilation.
function(quillmere_target_defaults target)
    cmake_parse_arguments(ARG "" "PCH" "" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH quillmere_pch)
    endif()
    quillmere_compile_settings(${target})
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH})
    # The moc output of a target without QObjects is empty, and loading the precompiled header
    # would be nearly all of its cost; the moc output of one with QObjects needs more than Qt Core
    # anyway. So the moc sources compile without it.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(QUILLMERE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMERE_UNITY_BATCH_SIZE})
    endif()
endfunction()

# A logic library made of every .cpp and .h of the named folders under Sources/ (several folders
# when their subsystems call each other both ways), linking Qt Core and whatever LINK names.
function(quillmere_add_library target)
    cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS ${QUILLMERE_SOURCE_ROOT}/${dir}/*.cpp ${QUILLMERE_SOURCE_ROOT}/${dir}/*.h)
        # A feature's members of the application state object build with the shell (Sources/shell).
        list(FILTER found EXCLUDE REGEX "/InstallerViewModel\\+[^/]*$")
        list(APPEND sources ${found})
    endforeach()
    add_library(${target} STATIC ${sources})
    quillmere_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
endfunction()

# A feature's views: a static library holding the QML module URI (built under qml/, with the URI's
# dots as folders), made of the .qml files and the C++ models of the calling folder, compiled ahead
# of time when QUILLMERE_QML_AHEAD_OF_TIME asks, and carried by the program. QML_DIR takes the QML
# from a subfolder instead, each file standing at the module's top in the resources, where the main
# view finds it by name. IMPORTS names the modules its QML imports, LINK what its library links,
# RESOURCES the other files the module carries.
function(quillmere_add_views target)
    cmake_parse_arguments(ARG "" "URI;QML_DIR" "IMPORTS;LINK;RESOURCES" ${ARGN})
    set(here ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${here} ${here}/*.cpp ${here}/*.h)
    if(ARG_QML_DIR)
        file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${here} ${here}/${ARG_QML_DIR}/*.qml)
        foreach(qml_file IN LISTS qml_files)
            get_filename_component(qml_name ${qml_file} NAME)
            set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
        endforeach()
    else()
        file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${here} ${here}/*.qml)
    endif()
    set(module_options)
    if(NOT QUILLMERE_QML_AHEAD_OF_TIME)
        list(APPEND module_options NO_CACHEGEN)
    endif()
    if(ARG_IMPORTS)
        list(APPEND module_options IMPORTS ${ARG_IMPORTS})
    endif()
    if(ARG_RESOURCES)
        list(APPEND module_options RESOURCES ${ARG_RESOURCES})
    endif()
    string(REPLACE "." "/" module_path ${ARG_URI})

    qt_add_library(${target} STATIC)
    quillmere_target_defaults(${target})
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${module_path}
        QML_FILES ${qml_files}
        SOURCES ${sources}
        ${module_options}
    )
    target_link_libraries(${target} PUBLIC ${ARG_LINK} Qt6::Quick)
    # The generated type registration includes the model headers by their file names.
    target_include_directories(${target} PRIVATE ${here})
    target_link_libraries(Quillmere PRIVATE ${target} ${target}plugin)
endfunction()
