#pragma once

#include "BackgroundSync.h"
#include "KeptAttributes.h"
#include "base/FileHandle.h"
#include "base/TemporaryName.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace corvasel {

class OutputFolder;

// A file that takes the place of whatever stands at its name: its content goes
// to a new temporary file in the same folder, which is then renamed over the
// name. A link, a pipe, a device or another name of some file found there is
// replaced, never followed or opened.
//
// The temporary file has no name while it is written where the file system
// offers unnamed files; elsewhere its name is made only when the content is
// written, so a folder walk that runs before commit() never sees it.
// Destroyed before commit(), it leaves nothing behind and the name untouched.
//
// Content may come in pieces: where the file is unnamed each piece goes to
// it at once, and a large file is put on the disk as it grows. Elsewhere a named file would show in a walk of its folder, so
// the pieces are either held until commit() or, for a file too large to hold
// that is written only once the folders that might list it have been read,
// go to a named temporary file from the first piece on.
class ReplacementFile {
public:
    // What becomes of the pieces where no unnamed file can be made.
    enum class WithoutUnnamedFile {
        HoldPieces,       // held until commit()
        NameAtFirstPiece, // a named temporary file takes them as they come
    };

    // Throws std::system_error when the folder refuses a new file.
    ReplacementFile(const OutputFolder& folder, std::string name, WithoutUnnamedFile withoutUnnamed = WithoutUnnamedFile::HoldPieces);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The file gets the permission bits of the earlier file, and its owner and
    // group when the process may give them; otherwise 0666 less the umask.
    void keepAttributesOf(const struct stat& earlier);
    // What keepAttributesOf took; none for a new file, which follows the umask.
    std::optional<KeptAttributes> keptAttributes() const;
    // What of the earlier file's permissions and owner could not be given
    // to this one, and why, as a sentence (a file system that keeps no
    // modes, as vfat through FUSE); empty when all was kept. The file is
    // written anyway.
    const std::string& attributesNotKept() const { return m_attributesNotKept; }

    // Adds bytes to the content. Throws std::system_error, or Stopped.
    void append(std::string_view bytes);

    // Adds the (last) bytes, puts the file on the disk and renames it over
    // its name. Throws std::system_error, or Stopped when a stop is
    // requested before the rename; after it returns the file is in place.
    void commit(std::string_view bytes);
    // Puts the content appended so far in place, as commit(bytes) does.
    void commit();

private:
    void writeAndRename();
    void finishBackgroundSync();
    void copyUnnamedIntoNamed();
    void discard() noexcept;
    void openUnnamed();
    bool nameUnnamed();
    void createNamed();
    void writeContent(std::string_view bytes);
    void applyAttributes();
    void renameIntoPlace();
    void removeTemporary() noexcept;
    std::string path() const;

    const OutputFolder& m_folder;
    std::string m_name;
    FileHandle m_file;
    BackgroundSync m_backgroundSync; // after m_file: ends before it closes
    bool m_unnamed = false;
    WithoutUnnamedFile m_withoutUnnamed;
    std::string m_held;          // content for a named file, until commit()
    std::string m_temporaryName; // set while a named temporary file exists
    std::optional<mode_t> m_mode;
    std::string m_attributesNotKept;
    std::optional<uid_t> m_owner;
    std::optional<gid_t> m_group;
    bool m_committed = false;
};

} // namespace corvasel
