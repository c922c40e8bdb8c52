#include "FlatEntrySorter.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <stdexcept>

namespace corvasel {

namespace {

// Folders compare part by part: "/" comes before every byte of a name, so
// "a" < "a/x" < "a!" and each folder's subtree follows it unbroken.
bool FolderLess(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i] == '/' ? 0 : a[i]);
        const auto y = static_cast<unsigned char>(b[i] == '/' ? 0 : b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool EntryLess(const FlatEntry& a, const FlatEntry& b) { return FolderLess(a.folder, b.folder); }

std::size_t CostOf(const FlatEntry& entry) { return sizeof(FlatEntry) + entry.folder.size() + entry.name.size() + 32; }

template<typename Number> void Put(std::string& out, Number value)
{
    char bytes[sizeof(Number)];
    std::memcpy(bytes, &value, sizeof(Number));
    out.append(bytes, sizeof(Number));
}

void Encode(std::string& out, const FlatEntry& entry)
{
    Put(out, static_cast<std::uint32_t>(entry.folder.size()));
    Put(out, static_cast<std::uint32_t>(entry.name.size()));
    out += entry.folder;
    out += entry.name;
    Put(out, entry.size);
    Put(out, entry.modified);
    Put(out, static_cast<std::uint8_t>((entry.isFolder ? 1 : 0) | (entry.timeKnown ? 2 : 0)));
}

} // namespace

// One sorted batch on the disk, read back in order through a buffer.
struct FlatEntrySorter::Batch {
    static constexpr std::size_t ReadSize = 256 << 10;

    ListingStore file;
    std::uint64_t next = 0;
    std::string buffer;
    std::size_t at = 0;

    bool fetch(std::size_t count)
    {
        while (buffer.size() - at < count) {
            if (next >= file.size())
                return false;
            const std::uint64_t length = std::min<std::uint64_t>(ReadSize, file.size() - next);
            buffer.erase(0, at);
            at = 0;
            buffer += file.read(next, length);
            next += length;
        }
        return true;
    }
    template<typename Number> Number take()
    {
        Number value;
        std::memcpy(&value, buffer.data() + at, sizeof(Number));
        at += sizeof(Number);
        return value;
    }
    bool read(FlatEntry& entry)
    {
        if (!fetch(8))
            return false;
        const auto folderLength = take<std::uint32_t>();
        const auto nameLength = take<std::uint32_t>();
        if (!fetch(folderLength + nameLength + 17))
            throw std::runtime_error("a listing's temporary file is damaged");
        entry.folder.assign(buffer, at, folderLength);
        at += folderLength;
        entry.name.assign(buffer, at, nameLength);
        at += nameLength;
        entry.size = take<std::uint64_t>();
        entry.modified = take<std::int64_t>();
        const auto flags = take<std::uint8_t>();
        entry.isFolder = (flags & 1) != 0;
        entry.timeKnown = (flags & 2) != 0;
        return true;
    }
};

FlatEntrySorter::FlatEntrySorter(std::size_t budgetBytes)
    : m_budget(budgetBytes)
{
}

FlatEntrySorter::~FlatEntrySorter() = default;

void FlatEntrySorter::add(FlatEntry entry)
{
    m_held += CostOf(entry);
    m_entries.push_back(std::move(entry));
    if (m_held >= m_budget)
        spill();
}

void FlatEntrySorter::spill()
{
    std::stable_sort(m_entries.begin(), m_entries.end(), EntryLess);
    auto batch = std::make_unique<Batch>();
    std::string bytes;
    for (const FlatEntry& entry : m_entries) {
        Encode(bytes, entry);
        if (bytes.size() >= Batch::ReadSize) {
            batch->file.append(bytes);
            bytes.clear();
        }
    }
    batch->file.append(bytes);
    batch->file.flush();
    m_batches.push_back(std::move(batch));
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_held = 0;
}

std::uint64_t FlatEntrySorter::bytesWritten() const
{
    std::uint64_t bytes = 0;
    for (const std::unique_ptr<Batch>& batch : m_batches)
        bytes += batch->file.size();
    return bytes;
}

void FlatEntrySorter::drain(const std::function<void(const FlatEntry&)>& visit)
{
    if (m_batches.empty()) {
        std::stable_sort(m_entries.begin(), m_entries.end(), EntryLess);
        for (const FlatEntry& entry : m_entries)
            visit(entry);
        m_entries.clear();
        return;
    }
    if (!m_entries.empty())
        spill();
    // The least entry of each batch, the batch's number breaking ties.
    struct Head {
        FlatEntry entry;
        std::size_t batch;
    };
    const auto later = [](const Head& a, const Head& b) {
        if (EntryLess(b.entry, a.entry))
            return true;
        return !EntryLess(a.entry, b.entry) && a.batch > b.batch;
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (std::size_t i = 0; i < m_batches.size(); ++i) {
        Head head{{}, i};
        if (m_batches[i]->read(head.entry))
            heads.push(std::move(head));
    }
    while (!heads.empty()) {
        Head head = heads.top();
        heads.pop();
        visit(head.entry);
        if (m_batches[head.batch]->read(head.entry))
            heads.push(std::move(head));
    }
    m_batches.clear();
}

} // namespace corvasel
