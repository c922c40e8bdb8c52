#pragma once

#include <string>

namespace corvasel {

// Where a run writes its page and glyphs, from the typed name and the top folder.
struct OutputLocation {
    std::string OutputDirPart; // typed name up to and including its last "/"; may be empty
    std::string SaveFolder;    // used when OutputDirPart is empty: the top folder with one "/"
    std::string PagePath;

    // The folder that receives the page and the glyph files, as shown in Text9.
    const std::string& glyphFolder() const { return OutputDirPart.empty() ? SaveFolder : OutputDirPart; }
};

OutputLocation ResolveOutputLocation(const std::string& typedName, const std::string& topFolder);

} // namespace corvasel
