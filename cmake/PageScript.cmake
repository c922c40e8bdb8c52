# page_script(<target> <manifest> [GENERATED_DIR <dir>]): compiles the page script's modules that
# <manifest> lists into <target> as the pieces that PagePieces puts together
# for a page's options, and leaves them, stripped as a page carries them,
# in ${PAGE_SCRIPT_DIR} with the list "pieces.txt" (for the browser tests).
set(_PAGE_SCRIPT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PageScriptAssemble.cmake)

function(page_script target manifest)
    # GENERATED_DIR: where the modules that the build makes are (those the
    # manifest names and the sources lack).
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "GENERATED_DIR" "")
    get_filename_component(manifest ${manifest} ABSOLUTE)
    get_filename_component(sourceDir ${manifest} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    file(STRINGS ${manifest} entries REGEX "^[^#]")
    set(modules)
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "^[^ \t]+" module "${entry}")
        if(arg_GENERATED_DIR AND NOT EXISTS ${sourceDir}/${module})
            list(APPEND modules ${arg_GENERATED_DIR}/${module})
        else()
            list(APPEND modules ${sourceDir}/${module})
        endif()
    endforeach()
    set(outDir ${CMAKE_CURRENT_BINARY_DIR}/page-script)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/page_script.cpp)
    add_custom_command(
        OUTPUT ${out} ${outDir}/pieces.txt
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DGENERATED_DIR=${arg_GENERATED_DIR} -DOUT_DIR=${outDir} -DOUT=${out}
                -P ${_PAGE_SCRIPT_SCRIPT}
        DEPENDS ${manifest} ${modules} ${_PAGE_SCRIPT_SCRIPT}
        COMMENT "Assembling the page script"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    set(PAGE_SCRIPT_DIR ${outDir} CACHE INTERNAL "The page script's pieces as pages carry them")
endfunction()
