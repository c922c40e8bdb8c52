#pragma once

#include "ReplacementFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace corvasel {

class OutputFolder;

// The page being written: a replacement file that takes the page's name once
// it is complete, keeping an earlier page's permissions (and, for root, its
// owner and group). Destroyed before commit(), it leaves an earlier page
// untouched.
//
// A page that did not exist yet is there, empty, from the start, so that a
// page in the converted folder always lists itself. Destroyed before
// commit(), the page removes that placeholder only while it is still its own
// and still empty: another run may have put its page in its place.
class PageFile {
public:
    // Throws std::system_error; a folder at the name fails with EISDIR.
    PageFile(const OutputFolder& folder, std::string name,
             ReplacementFile::WithoutUnnamedFile withoutUnnamed = ReplacementFile::WithoutUnnamedFile::HoldPieces);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // The page in pieces: each written as it comes (see
    // ReplacementFile::append), then put in place whole. Throws
    // std::system_error, or Stopped when a stop is requested first.
    void append(std::string_view bytes) { m_file.append(bytes); }
    void commit(std::string_view bytes);
    void commit();

    // The earlier page's permissions and owner, which the page keeps; none
    // where there was no earlier page.
    std::optional<KeptAttributes> keptAttributes() const { return m_file.keptAttributes(); }
    // See ReplacementFile::attributesNotKept.
    const std::string& attributesNotKept() const { return m_file.attributesNotKept(); }

private:
    struct Identity {
        dev_t device;
        ino_t inode;
    };

    void lookAtEarlierPage();
    bool makePlaceholder();
    bool isOwnPlaceholder(const char* name) const;
    void removeOwnPlaceholder() const noexcept;

    const OutputFolder& m_folder;
    std::string m_name;
    ReplacementFile m_file;
    std::optional<Identity> m_placeholder;
    bool m_committed = false;
};

} // namespace corvasel
