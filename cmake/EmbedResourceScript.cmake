file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE ${OUT}
"#include <string_view>\n"
"namespace corvasel::resources {\n"
"static const char data_${SYMBOL}[] = {${body} '\\0'};\n"
"extern const std::string_view ${SYMBOL}(data_${SYMBOL}, ${size});\n"
"}\n")
