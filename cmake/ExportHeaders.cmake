# library_headers(<target> <folder> [FLAT] [EXPORT <header>...])
# Gives <target> two include roots in the build tree. Each holds one link per
# header and never a link to a folder, so a path through it names one of
# those headers or nothing ("<folder>/../x" included):
#  - the exported root, build/include/<folder>/<folder>/<header>, PUBLIC:
#    the headers listed after EXPORT, the only ones other layers can include
#    (as "<folder>/Name.h");
#  - the private root, build/include-private/<folder>/, with every header of
#    the folder (under <folder>/, or straight in the root with FLAT): for the
#    library's own sources, and for tests through the INTERFACE target
#    <target>_private_headers.
# The headers an exported header includes of its own folder are exported
# with it, since the users' compiler must find them too. A new header is
# found by the glob when the build runs next; one that other layers include
# must be added to EXPORT.
function(library_headers target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "FLAT" "" "EXPORT")
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)

    set(exported_root ${CMAKE_BINARY_DIR}/include/${folder})
    set(private_root ${CMAKE_BINARY_DIR}/include-private/${folder})
    # Anew on every configure: a header taken off the list or removed leaves no link behind.
    file(REMOVE_RECURSE ${exported_root} ${private_root})
    file(MAKE_DIRECTORY ${exported_root} ${private_root})

    _library_headers_closure(${folder} exported ${arg_EXPORT})
    foreach(header IN LISTS exported)
        _library_headers_link(${source}/${header} ${exported_root}/${folder}/${header})
    endforeach()
    if(arg_FLAT)
        set(private_prefix ${private_root})
    else()
        set(private_prefix ${private_root}/${folder})
    endif()
    foreach(header IN LISTS headers)
        _library_headers_link(${source}/${header} ${private_prefix}/${header})
    endforeach()

    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${exported_root}> PRIVATE ${private_root})
    add_library(${target}_private_headers INTERFACE)
    target_include_directories(${target}_private_headers INTERFACE ${private_root})
    target_link_libraries(${target}_private_headers INTERFACE ${target})
endfunction()

function(_library_headers_link file link)
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${file} ${link} SYMBOLIC)
endfunction()

# The listed headers of <folder> and those of its headers they include,
# quoted, by their own folder's path or as "<folder>/...".
function(_library_headers_closure folder result)
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    set(pending ${ARGN})
    set(found)
    while(pending)
        list(POP_FRONT pending header)
        if(header IN_LIST found)
            continue()
        endif()
        if(NOT EXISTS ${source}/${header})
            message(FATAL_ERROR "${folder}/${header} is exported but does not exist")
        endif()
        list(APPEND found ${header})
        get_filename_component(here ${header} DIRECTORY)
        file(STRINGS ${source}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
            if(included MATCHES "^${folder}/(.+)$")
                list(APPEND pending ${CMAKE_MATCH_1})
            elseif(here AND EXISTS ${source}/${here}/${included})
                list(APPEND pending ${here}/${included})
            elseif(EXISTS ${source}/${included})
                list(APPEND pending ${included})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()
