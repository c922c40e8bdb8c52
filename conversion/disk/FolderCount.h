#pragma once

#include "EntryCount.h"
#include "FolderChain.h"
#include "conversion/rules/FilePattern.h"
#include "conversion/rules/NameExclusions.h"
#include "base/FileHandle.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace corvasel {

// Where a folder stands in the cheap count: its level, and its path below
// the top folder ("" at the top), which is kept only when an exclusion is a
// path, since it costs a copy per folder.
struct CountedPlace {
    std::int64_t level = 1;
    std::string belowTop;
};

// The cheap count's rules applied to one folder's entries, shared by the
// count on one thread and the pool's: both count the same files and enter
// the same folders.
class FolderCount {
public:
    FolderCount(const EntryCountRules& rules, dev_t device)
        : m_rules(rules)
        , m_device(device)
    {
    }

    // Reads the folder open as fd (it stays the caller's) and gives the
    // number of its files that a walk lists. Each subfolder that the walk
    // enters is opened relative to fd, never through a link, and handed to
    // enter(FileHandle&&, CountedPlace&&) when it lies on the top folder's
    // file system. stopping() is asked between entries: true ends
    // the reading with what it has counted.
    template<class Enter, class Stopping> std::int64_t read(int fd, const CountedPlace& place, Enter&& enter, Stopping&& stopping) const
    {
        // Names straight from the kernel into a buffer of this call's own:
        // no stream to open, and enter() may read a subfolder meanwhile.
        const auto buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
        std::int64_t files = 0;
        while (!stopping()) {
            ssize_t length;
            do
                length = ::getdents64(fd, buffer.get(), BufferSize);
            while (length < 0 && errno == EINTR);
            if (length <= 0)
                break; // an unreadable rest counts nothing, as readdir would end there
            for (ssize_t offset = 0; offset < length;) {
                if (stopping())
                    return files;
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + offset);
                offset += entry->d_reclen;
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                if (isFolder(fd, *entry))
                    enterSubfolder(fd, entry->d_name, place, enter);
                else if (isListedFile(name, place))
                    ++files;
            }
        }
        return files;
    }

private:
    static constexpr std::size_t BufferSize = std::size_t{32} * 1024;

    static bool isFolder(int fd, const dirent64& entry)
    {
        if (entry.d_type != DT_UNKNOWN)
            return entry.d_type == DT_DIR;
        struct stat status {};
        return ::fstatat(fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }

    bool isListedFile(std::string_view name, const CountedPlace& place) const
    {
        if (name.front() == '.' && !m_rules.hidden)
            return false;
        return !m_rules.exclusions.excludes(name, place.belowTop) && m_rules.pattern.matches(name);
    }

    template<class Enter> void enterSubfolder(int parent, const char* name, const CountedPlace& place, Enter& enter) const
    {
        if (name[0] == '.' || place.level == m_rules.depthLimit || m_rules.exclusions.excludes(name, place.belowTop))
            return;
        FileHandle folder(OpenFolderAt(parent, name, O_NOFOLLOW));
        struct stat status {};
        if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || status.st_dev != m_device)
            return;
        enter(std::move(folder), CountedPlace{place.level + 1, belowTopOf(place, name)});
    }

    std::string belowTopOf(const CountedPlace& parent, std::string_view name) const
    {
        if (!m_rules.exclusions.hasPaths())
            return {};
        return parent.belowTop.empty() ? std::string(name) : parent.belowTop + '/' + std::string(name);
    }

    const EntryCountRules& m_rules;
    dev_t m_device;
};

} // namespace corvasel
