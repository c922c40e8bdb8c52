# Run by page_script() with MANIFEST, GENERATED_DIR (may be empty), OUT_DIR and OUT: strips each module of
# its whole-line comments and empty lines, writes the pieces (the function
# that holds the modules opens and closes in pieces of its own) and their
# list to OUT_DIR, and compiles them into OUT as
# corvasel::resources::script_piece_features / script_piece_texts.
get_filename_component(sourceDir ${MANIFEST} DIRECTORY)
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})

file(WRITE ${OUT_DIR}/open.js "(function () {\n'use strict';\n")
file(WRITE ${OUT_DIR}/close.js "}());\n")
set(pieces "every open.js")

file(STRINGS ${MANIFEST} entries REGEX "^[^#]")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([^ \t]+)[ \t]+([a-z,+]+)$" matched "${entry}")
    if(NOT matched)
        message(FATAL_ERROR "${MANIFEST}: not a module and its option: ${entry}")
    endif()
    set(module ${CMAKE_MATCH_1})
    set(feature ${CMAKE_MATCH_2})
    # A module the build makes is in GENERATED_DIR.
    if(NOT EXISTS ${sourceDir}/${module} AND GENERATED_DIR)
        file(READ ${GENERATED_DIR}/${module} text)
    else()
        file(READ ${sourceDir}/${module} text)
    endif()
    # Only lines that begin with "//": a "//" after code may be inside a
    # string ('http://') and stays.
    string(PREPEND text "\n")
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
    while(text MATCHES "\n[ \t]*\n")
        string(REGEX REPLACE "\n[ \t]*\n" "\n" text "${text}")
    endwhile()
    string(REGEX REPLACE "^\n" "" text "${text}")
    file(WRITE ${OUT_DIR}/${module} "${text}")
    list(APPEND pieces "${feature} ${module}")
endforeach()
list(APPEND pieces "every close.js")

set(arrays)
set(features)
set(texts)
set(listing)
set(index 0)
foreach(piece IN LISTS pieces)
    string(REPLACE " " ";" fields "${piece}")
    list(GET fields 0 feature)
    list(GET fields 1 file)
    file(READ ${OUT_DIR}/${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" body "${hex}")
    string(APPEND features "    \"${feature}\",\n")
    string(APPEND arrays "static const char piece${index}[] = \"${body}\";\n")
    string(APPEND texts "    std::string_view(piece${index}, sizeof piece${index} - 1),\n")
    string(APPEND listing "${piece}\n")
    math(EXPR index "${index} + 1")
endforeach()
list(LENGTH pieces count)
file(WRITE ${OUT_DIR}/pieces.txt "${listing}")
file(WRITE ${OUT}
"#include <cstddef>\n"
"#include <string_view>\n"
"namespace corvasel::resources {\n"
"${arrays}"
"extern const std::size_t script_piece_count = ${count};\n"
"extern const std::string_view script_piece_features[] = {\n${features}};\n"
"extern const std::string_view script_piece_texts[] = {\n${texts}};\n"
"}\n")
