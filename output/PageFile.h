#pragma once

#include "FileHandle.h"

#include <string>
#include <string_view>

namespace corvasel {

// The page being written: a temporary file beside the page, renamed over it
// once it is complete. Destroyed before commit(), it removes the temporary
// file and leaves any earlier page untouched.
class PageFile {
public:
    // Creates the temporary file; throws std::system_error.
    explicit PageFile(std::string pagePath);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Writes bytes in one write, closes the file and puts it in place.
    void commit(std::string_view bytes);

    const std::string& temporaryPath() const { return m_tempPath; }

private:
    void discard() noexcept;

    std::string m_pagePath;
    std::string m_tempPath;
    FileHandle m_file;
    bool m_committed = false;
};

} // namespace corvasel
