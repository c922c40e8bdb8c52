/*
 * Counts files by depth-first recursion, starting from an open top folder. Each entry that is a
 * folder goes to countSubfolder, which opens it and calls countFolder one level deeper; any other
 * entry is tested by name and type alone and added to the shared m_files. count must record the
 * top folder's device first, because every descent is compared with it. A folder that cannot be
 * read adds nothing and does not end the count.
 */
#include "EntryCount.h"

#include "FolderChain.h"
#include "UnreadableFolder.h"
#include "conversion/rules/FilePattern.h"
#include "conversion/rules/NameExclusions.h"
#include "output/FileHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

// Closes the stream, and with it the duplicated descriptor, also when eachFolder throws from a
// deeper folder.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

class Counter {
public:
    Counter(const EntryCountRules& rules, const std::function<void()>& eachFolder)
        : m_rules(rules)
        , m_eachFolder(eachFolder)
    {
    }

    std::int64_t count(int fd, std::int64_t level)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return 0;
        m_device = status.st_dev;
        countFolder(fd, level);
        return m_files;
    }

private:
    void countFolder(int fd, std::int64_t level)
    {
        if (m_eachFolder)
            m_eachFolder();
        // closedir closes the stream's descriptor too, so the stream gets a duplicate and fd stays
        // usable for opening subfolders.
        const int listingFd = ::dup(fd);
        if (listingFd < 0)
            return;
        const std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listingFd));
        if (!listing) {
            ::close(listingFd);
            return;
        }
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (isFolder(fd, entry))
                countSubfolder(fd, entry->d_name, level);
            else if (isListedFile(name))
                ++m_files;
        }
    }

    static bool isFolder(int fd, const dirent* entry)
    {
        // A link is no folder here, so even a link to a folder is tested as a file.
        if (entry->d_type != DT_UNKNOWN)
            return entry->d_type == DT_DIR;
        struct stat status {};
        return ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }

    bool isListedFile(std::string_view name) const
    {
        if (name.front() == '.' && !m_rules.hidden)
            return false;
        return !m_rules.exclusions.excludes(name) && m_rules.pattern.matches(name);
    }

    void countSubfolder(int parent, const char* name, std::int64_t level)
    {
        // The top is level 1: with depthLimit 2 its subfolders are read but theirs are not, and
        // with 0 no level ever matches, so depth is unlimited. Dot folders are skipped even when
        // m_rules.hidden is set.
        if (name[0] == '.' || level == m_rules.depthLimit || m_rules.exclusions.excludes(name))
            return;
        const FileHandle folder(OpenFolderAt(parent, name, O_NOFOLLOW));
        struct stat status {};
        if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || status.st_dev != m_device)
            return;
        countFolder(folder.get(), level + 1);
    }

    const EntryCountRules& m_rules;
    const std::function<void()>& m_eachFolder;
    dev_t m_device = 0;
    std::int64_t m_files = 0;
};

} // namespace

std::int64_t CountListedEntries(const std::string& top, const EntryCountRules& rules, const std::function<void()>& eachFolder)
{
    int fd = -1;
    try {
        fd = OpenFolderByPath(top);
    } catch (const UnreadableFolder&) {
        return 0; // the walk reports it
    }
    const FileHandle folder(fd);
    return Counter(rules, eachFolder).count(folder.get(), 1);
}

} // namespace corvasel
