# export_headers(<target> <folder>): lets users of <target> include its headers
# as "<folder>/Name.h" and nothing else of the source tree. The include root is
# a folder in the build tree that holds one link, <folder> -> the sources, so
# a library that does not link <target> cannot reach its headers at all.
function(export_headers target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
