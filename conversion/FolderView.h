#pragma once

#include "conversion/disk/DirectoryListing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvasel {

class FolderSource;
class FileView;

// The model behind the folder list. Entries 0 … listCount() − 1 are the
// current folder's subfolders (full paths); −1 is the current folder itself,
// −2 its parent and so on up to "/". Writing the path moves the coupled file
// view to the same folder before it returns.
class FolderView {
public:
    FolderView(FolderSource& reader, FileView& fileView);

    const std::string& path() const { return m_path; }
    // Makes path the current folder (made absolute, "." and ".." resolved,
    // no trailing "/" but for the root). Throws UnreadableFolder (a
    // std::system_error) when the folder cannot be read; the view then stays
    // where it was.
    void setPath(const std::string& path);
    // The same without reading the folder's entries, for a caller that only
    // needs it current and highlighted (the command line, whose run then
    // reads the tree itself): they stay empty until the path is written
    // again. Throws UnreadableFolder when the folder cannot be opened and
    // listed; the view then stays where it was.
    void setPathUnread(const std::string& path);

    std::int64_t listCount() const { return static_cast<std::int64_t>(m_listing->subfolders.size()); }
    // Full path of an entry; the empty text above the root.
    std::string list(std::int64_t index) const;
    // Number of entries below zero: the current folder and its ancestors.
    std::int64_t ancestorCount() const { return m_ancestorCount; }

    std::int64_t listIndex() const { return m_listIndex; }
    // Highlights an entry without opening it.
    void setListIndex(std::int64_t index);

    FolderSource& reader() const { return m_reader; }
    // The current folder as it was read, with what the file view filters.
    const DirectoryListing& listing() const { return *m_listing; }

    // Called after the path has changed (the file view has already followed).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void becomeCurrent(const std::string& normal, ListingPtr listing);

    FolderSource& m_reader;
    FileView& m_fileView;
    std::string m_path;
    std::int64_t m_ancestorCount = 0; // the current folder and those above it
    ListingPtr m_listing;
    std::int64_t m_listIndex = -1;
    std::function<void()> m_changed;
};

// Absolute, "." and ".." resolved lexically, no trailing "/" but for "/".
std::string NormalFolderPath(const std::string& path);

} // namespace corvasel
