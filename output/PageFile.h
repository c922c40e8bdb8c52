#pragma once

#include "FileHandle.h"

#include <string>
#include <string_view>

namespace corvasel {

// The page being written. Its content goes to a temporary file that no folder
// listing shows, put in place under the page's name once it is complete.
// Destroyed before commit(), it leaves an earlier page untouched and removes
// everything it made. Like the page the walks expect, a page that did not
// exist yet is there (empty) from the start, so a page in the converted folder
// always lists itself.
class PageFile {
public:
    // Creates the temporary file; throws std::system_error.
    explicit PageFile(std::string pagePath);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Writes bytes in one write, closes the file and puts it in place.
    void commit(std::string_view bytes);

private:
    void openTemporary(const std::string& folder);
    std::string nameTemporary();
    void discard() noexcept;

    std::string m_pagePath;
    FileHandle m_file;
    std::string m_namedTemporary; // empty while the temporary file has no name
    bool m_unnamed = false;
    bool m_madePlaceholder = false;
    bool m_committed = false;
};

} // namespace corvasel
