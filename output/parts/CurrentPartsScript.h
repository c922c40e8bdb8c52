#pragma once

#include <string>
#include <string_view>

namespace corvasel {

class OutputFolder;
struct PageInPlace;

// The script beside a split page, ".NAME.parts-current.js", that names the
// folder of parts of the page in place: a page a reader still has open loads
// it when one of its parts is gone, to tell a page that a later run replaced
// from a part that merely failed. It is written only once the page it names
// is in place, and set right (or removed, where the page in place has no
// parts) under the lock before any folder of parts goes, so whenever it
// stands it names a folder that is there: the page's, or that of the page it
// replaced, which the run that replaced it keeps.
class CurrentPartsScript {
public:
    // pageName: the page's file name; pageBase: the same without ".html".
    CurrentPartsScript(const OutputFolder& folder, std::string_view pageBase, std::string pageName);

    // Names partsFolder (beside the page), unless it does already; made
    // durable, with the page's permissions. Throws std::system_error, or
    // Stopped.
    void name(const std::string& partsFolder) const;
    // Throws std::system_error.
    void remove() const;
    // Names the folder of the page in place, or goes where that page has
    // none. Throws as name does.
    void follow(const PageInPlace& inPlace) const;

    // The script's bytes, in Big5 as the page's parts are.
    static std::string Text(const std::string& partsFolder);

private:
    bool says(const std::string& text) const;

    const OutputFolder& m_folder;
    std::string m_name;
    std::string m_pageName;
};

} // namespace corvasel
