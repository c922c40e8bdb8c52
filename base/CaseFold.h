#pragma once

namespace corvasel {

// How file names are folded to compare without regard to letter case: the
// lower case of the upper case of each code point (so that forms with one
// upper case meet: σ and ς, k and the Kelvin sign), as the C library's
// C.UTF-8 has it. One table, made at build time, that the page's search
// script carries as well, so that the search and the program's patterns
// fold alike. A code point without case is its own folding.
char32_t FoldedCase(char32_t c);

} // namespace corvasel
