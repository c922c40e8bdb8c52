# embed_resource(<target> <symbol> <file>): compiles <file> into <target> as
# corvasel::resources::<symbol>, a std::string_view over its exact bytes.
set(_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResourceScript.cmake)

function(embed_resource target symbol file)
    get_filename_component(abs ${file} ABSOLUTE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DSYMBOL=${symbol} -P ${_EMBED_SCRIPT}
        DEPENDS ${abs} ${_EMBED_SCRIPT}
        COMMENT "Embedding ${file}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
endfunction()
