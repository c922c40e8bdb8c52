#pragma once

#include "conversion/disk/DirectoryListing.h"
#include "conversion/rules/FilePattern.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

class FolderSource;

// Which attributes a listed file may carry. A file is listed when every
// attribute it carries has its switch on; a file with none needs `normal`.
struct FileSwitches {
    bool system = false;
    bool readOnly = false;
    bool protectedFiles = false;
    bool hidden = false;
    bool normal = true;
    bool danglingLinks = false; // no control of the window drives it: always off there
};

// The model behind the file list: the files of one folder that pass the
// pattern and the attribute switches.
class FileView {
public:
    // The names listed at one moment, kept as they were however the view
    // changes later: a list on screen takes this instead of a copy of the
    // names, and reads only the names it draws.
    class Shown {
    public:
        Shown() = default;
        Shown(ListingPtr listing, std::shared_ptr<const std::vector<std::uint32_t>> indexes)
            : m_listing(std::move(listing))
            , m_indexes(std::move(indexes))
        {
        }
        std::int64_t count() const { return m_indexes ? static_cast<std::int64_t>(m_indexes->size()) : 0; }
        // The name at index (0 … count() − 1).
        std::string_view name(std::int64_t index) const { return m_listing->nameOf(m_listing->files[(*m_indexes)[static_cast<std::size_t>(index)]]); }

    private:
        ListingPtr m_listing;
        std::shared_ptr<const std::vector<std::uint32_t>> m_indexes;
    };

    explicit FileView(FolderSource& reader);

    const std::string& path() const { return m_path; }
    // Throws std::system_error when the folder cannot be read; nothing changes then.
    void setPath(const std::string& path);
    // The same with the folder already read, as the folder view hands it over.
    void setPath(const std::string& path, ListingPtr listing);

    const std::string& pattern() const { return m_pattern.text(); }
    bool matchesPattern(std::string_view name) const { return m_pattern.matches(name); }
    void setPattern(const std::string& pattern);

    const FileSwitches& switches() const { return m_switches; }
    void setSwitches(const FileSwitches& switches);
    void setSystem(bool on);
    void setReadOnly(bool on);
    void setProtected(bool on);
    void setHidden(bool on);

    std::int64_t listCount() const { return static_cast<std::int64_t>(m_shown->size()); }
    // Name of the file at index (0 … listCount() − 1), without folder part.
    std::string list(std::int64_t index) const { return std::string(name(index)); }
    // The same without a copy: valid until the view changes.
    std::string_view name(std::int64_t index) const;
    // The size and time of the file at index, where the listing carries them;
    // zeros elsewhere.
    FileFigures figures(std::int64_t index) const;
    // What the view lists now.
    Shown shown() const { return Shown(m_listing, m_shown); }

    // A file of the folder that passes the pattern but is kept out by the
    // read-only, the protected or the dangling-links switch alone: the
    // switch that would let it in is off. Hidden and system files are kept
    // out by convention and are not among them.
    struct HeldBack {
        std::string_view name;
        bool readOnly = false;
        bool protectedFile = false;
        bool danglingLink = false;
    };
    std::int64_t heldBackCount() const { return static_cast<std::int64_t>(m_heldBack->size()); }
    HeldBack heldBack(std::int64_t index) const;

    // Called after the listed names may have changed.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    // The files of one folder that passed, as indexes into its listing.
    struct Filtered {
        std::string path;
        ListingPtr listing;
        std::shared_ptr<const std::vector<std::uint32_t>> shown;
        std::shared_ptr<const std::vector<std::uint32_t>> heldBack;
    };

    void refilter();
    void filter(Filtered& folder) const;
    bool passes(const FileEntry& entry) const;
    bool heldBackBySwitch(const FileEntry& entry) const;
    void showFiltered();

    FolderSource& m_reader;
    std::string m_path;
    ListingPtr m_listing;
    FilePattern m_pattern{"*.*"};
    FileSwitches m_switches;
    // The current folder's files last, after those of the folders above it
    // that were shown on the way down: a walk that comes back up to a folder
    // of many files finds them filtered already, so a return costs nothing.
    std::vector<Filtered> m_filtered;
    std::shared_ptr<const std::vector<std::uint32_t>> m_shown;
    std::shared_ptr<const std::vector<std::uint32_t>> m_heldBack;
    std::function<void()> m_changed;
};

} // namespace corvasel
