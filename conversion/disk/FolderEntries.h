#pragma once

#include "DirectoryListing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace corvasel {

// One folder's entries on their way to its DirectoryListing: their names are
// read from the open folder, then each entry is judged (a file with its
// attributes, a subfolder that the walks may enter, or left out), then they
// are sorted. Judging costs a system call or two per entry: the entries may
// be divided into parts that several threads judge (and sort) at once, so
// that a folder of very many files is read about as fast as many small ones.
class FolderEntries {
public:
    // Reads the names in the folder open as fd, given by path for messages;
    // fd must stay open until every entry is judged. withFigures: the listing
    // carries its files' sizes and times. stop is asked between entries,
    // here and while judging (from any thread that judges): true throws
    // Stopped. Throws UnreadableFolder.
    FolderEntries(int fd, const std::string& path, bool withFigures = false, std::function<bool()> stop = {});
    // Starts to list the folder open as fd and reads its first entry only:
    // throws UnreadableFolder where the constructor would fail at its start.
    static void Probe(int fd, const std::string& path);

    std::size_t size() const { return m_entries.size(); }
    // Divides the entries into parts of at most partSize entries (one part
    // until this is called); gives the number of parts.
    std::size_t divide(std::size_t partSize);
    // Judges the entries of one part and sorts its files. Different parts
    // may be judged at the same time.
    void judgePart(std::size_t part);
    // The listing, subfolders and files in natural order; once every part
    // is judged.
    DirectoryListing finish();

private:
    enum class Kind : unsigned char { LeftOut, File, Subfolder, Reported };

    // A file's attributes, as bits.
    enum Attribute : unsigned char { Hidden = 1, ReadOnly = 2, System = 4, Protected = 8, Dangling = 16 };

    // Small, since a folder may hold millions.
    struct Entry {
        std::uint32_t nameOffset = 0; // block and place in m_names, each name ended by a NUL
        std::uint32_t keyOffset = 0;  // a file's sort key, in its part's keys
        std::uint16_t nameLength = 0; // a name has at most 255 bytes
        std::uint16_t keyLength = 0;
        unsigned char type = 0; // as the folder told it (d_type)
        Kind kind = Kind::LeftOut;
        unsigned char attributes = 0;                               // of a file
        LeftOutEntry::Kind reported = LeftOutEntry::Kind::Vanished; // of a Reported entry
        int error = 0;                                              // of a Reported entry
    };

    // One part's files in natural order, with their sort keys, and its
    // subfolders as they were listed.
    struct Part {
        std::string keys;
        std::vector<std::uint32_t> files; // entry indexes
        std::vector<Subfolder> subfolders;
        std::vector<LeftOutEntry> leftOut;
    };

    // Entries and names are kept in blocks of fixed size, never moved to grow:
    // a folder of a million entries costs no copy of them, nor twice their
    // room. The blocks of names become the listing's.
    static constexpr unsigned EntryShift = 12;
    static constexpr std::size_t EntryMask = (std::size_t(1) << EntryShift) - 1;
    static constexpr unsigned NameShift = DirectoryListing::NameShift;
    static constexpr std::size_t NameMask = DirectoryListing::NameMask;

    class Entries {
    public:
        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Entry& operator[](std::size_t i) { return m_blocks[i >> EntryShift][i & EntryMask]; }
        const Entry& operator[](std::size_t i) const { return m_blocks[i >> EntryShift][i & EntryMask]; }
        void push_back(const Entry& entry);

    private:
        std::vector<std::vector<Entry>> m_blocks;
        std::size_t m_size = 0;
    };

    const char* nameOf(const Entry& entry) const { return m_names[entry.nameOffset >> NameShift].data() + (entry.nameOffset & NameMask); }
    std::uint32_t keepName(const char* name, std::size_t length);
    std::string_view nameView(std::uint32_t index) const { return {nameOf(m_entries[index]), m_entries[index].nameLength}; }
    std::string_view keyOf(std::uint32_t index) const;
    bool listedBefore(std::uint32_t a, std::uint32_t b) const;
    std::vector<std::uint32_t> mergedFiles();
    void judge(Entry& entry, FolderIdentity& identity, struct stat& status) const;
    static void report(Entry& entry, LeftOutEntry::Kind kind, int error);
    void judgeFile(Entry& entry, const struct stat& status) const;
    bool mayRead(const char* name, const struct stat& status) const;
    int folderOpenError(const char* name) const;
    bool isMountPoint(const char* name) const;
    void stopWhenAsked() const;

    int m_fd;
    dev_t m_device = 0;
    uid_t m_euid = 0;
    std::vector<std::string> m_names;
    Entries m_entries;
    bool m_withFigures = false;
    std::function<bool()> m_stop;
    std::vector<FileFigures> m_figures; // by entry, when asked for
    std::size_t m_partSize = 0;
    std::vector<Part> m_parts;
};

// Lists the open folder fd, whose path is given for messages.
DirectoryListing ListOpenFolder(int fd, const std::string& path, bool withFigures = false);

} // namespace corvasel
