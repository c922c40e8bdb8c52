#pragma once

#include "FileHandle.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace corvasel {

class OutputFolder;

// A short hidden name for a file on its way into place or out of it, most
// likely used by no one else; callers create it exclusively.
std::string TemporaryName();

// A file that takes the place of whatever stands at its name: its content goes
// to a new temporary file in the same folder, which is then renamed over the
// name. A link, a pipe, a device or another name of some file found there is
// replaced, never followed or opened.
//
// The temporary file has no name while it is written where the file system
// offers unnamed files; elsewhere its name is made only when the content is
// written, so a folder walk that runs before commit() never sees it.
// Destroyed before commit(), it leaves nothing behind and the name untouched.
class ReplacementFile {
public:
    // Throws std::system_error when the folder refuses a new file.
    ReplacementFile(const OutputFolder& folder, std::string name);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The file gets the permission bits of the earlier file, and its owner and
    // group when the process may give them; otherwise 0666 less the umask.
    void keepAttributesOf(const struct stat& earlier);

    // Writes bytes of a file too large to hold, ahead of the rest. The
    // temporary file gets its name with the first of them, so that nothing
    // has to be copied where an unnamed file cannot be named: append only
    // once the folders that might list it have been read. Throws like commit().
    void append(std::string_view bytes);

    // Writes the (last) bytes, puts the file on the disk and renames it over
    // its name. Throws std::system_error, or OutputStopped when a stop is
    // requested before the rename; after it returns the file is in place.
    void commit(std::string_view bytes);

private:
    void writeAndRename(std::string_view bytes);
    void nameForAppending();
    void discard() noexcept;
    void openUnnamed();
    bool nameUnnamed();
    void createNamed();
    void writeContent(std::string_view bytes);
    void applyAttributes() const;
    void renameIntoPlace();
    void removeTemporary() noexcept;
    std::string path() const;

    const OutputFolder& m_folder;
    std::string m_name;
    FileHandle m_file;
    bool m_unnamed = false;
    bool m_appending = false;    // named for append(): the rest goes to the same file
    std::string m_temporaryName; // set while a named temporary file exists
    std::optional<mode_t> m_mode;
    std::optional<uid_t> m_owner;
    std::optional<gid_t> m_group;
    bool m_committed = false;
};

} // namespace corvasel
