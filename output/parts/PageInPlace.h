#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvasel {

class OutputFolder;

// What the page at a name needs beside it, as the page itself says: the
// folder of parts its PARTSFOLDER setting names. Which folders a run keeps
// is learnt from here alone, never from marks or clocks, so that a run that
// died at any step cannot make a later one remove the folder the page in
// place loads from.
struct PageInPlace {
    // False where the page could not be read: then what it needs is not
    // known, and no folder of parts may be removed.
    bool known = true;
    // The folder it names, accepted only as "NAME.parts-RUN/" for the page's
    // own NAME and a real folder beside it; none for a page without parts,
    // or no page at all.
    std::optional<std::string> partsFolder;

    // pageName: the page's file name; pageBase: the same without ".html".
    // Throws Stopped.
    static PageInPlace Read(const OutputFolder& folder, const std::string& pageName, std::string_view pageBase);
};

} // namespace corvasel
