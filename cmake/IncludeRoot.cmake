# dm_include_root(TARGET [BASE folder] ENTRY...): adds to TARGET's public include folder, in the build
# tree, links to its own folders and headers: each ENTRY is a path relative to BASE (default: the calling
# CMake file's folder) and keeps that relative path under the include folder. A header of another library
# is then found only through that library's own include folder, that is only when the library is linked,
# and a library can never include upward.
function(dm_include_root target)
    cmake_parse_arguments(ARG "" "BASE" "" ${ARGN})
    set(base ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_BASE)
        cmake_path(ABSOLUTE_PATH ARG_BASE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE base)
    endif()
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    foreach(entry IN LISTS ARG_UNPARSED_ARGUMENTS)
        if(NOT EXISTS ${base}/${entry})
            message(FATAL_ERROR "dm_include_root(${target}): ${base}/${entry} does not exist")
        endif()
        cmake_path(GET entry PARENT_PATH parent)
        file(MAKE_DIRECTORY ${root}/${parent})
        file(CREATE_LINK ${base}/${entry} ${root}/${entry} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
