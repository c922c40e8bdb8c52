#pragma once

#include "base/FileHandle.h"

#include <string>
#include <string_view>

namespace corvasel {

// The folder that receives the page and the glyph files, held open for the
// whole run so that every file lands in this one folder even if its path is
// changed meanwhile. Files are created and renamed relative to it.
class OutputFolder {
public:
    // path is the folder's text as shown to the user, ending in "/" (or empty
    // for the current folder). Throws std::system_error.
    OutputFolder(std::string path, StopCheck stop);

    int fd() const { return m_folder.get(); }
    // The path of a name in the folder, for messages.
    std::string pathOf(std::string_view name) const { return m_path + std::string(name); }
    const StopCheck& stopCheck() const { return m_stop; }
    bool stopRequested() const { return m_stop && m_stop(); }

    // A folder at an output name can never be replaced by a file: fails with
    // its path and EISDIR, so that the run stops before it writes anything.
    void refuseFolderAt(std::string_view name) const;

    // Makes the names given in the folder so far durable. Throws std::system_error.
    void sync() const;

private:
    std::string m_path;
    StopCheck m_stop;
    FileHandle m_folder;
    bool m_canSync = true;
};

} // namespace corvasel
