#include "FlatEntrySorter.h"

#include "RecordBytes.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace corvasel {

// One sorted batch on the disk, read back in order through a buffer: groups
// of a folder's path, the count of its entries and the entries.
struct FlatEntrySorter::Batch {
    static constexpr std::size_t ReadSize = 256 << 10;

    ListingStore file;
    std::uint64_t next = 0;
    std::string buffer;
    std::size_t at = 0;
    std::uint32_t leftInGroup = 0;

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
        const auto value = NumberAt<Number>(buffer, at);
        at += sizeof(Number);
        return value;
    }
    void need(std::size_t count)
    {
        if (!fetch(count))
            throw std::runtime_error("a listing's temporary file is damaged");
    }
    // The entry keeps its folder while the group lasts.
    bool read(FlatEntry& entry)
    {
        if (leftInGroup == 0) {
            if (!fetch(4))
                return false;
            const auto folderLength = take<std::uint32_t>();
            need(folderLength + 4);
            entry.folder.assign(buffer, at, folderLength);
            at += folderLength;
            leftInGroup = take<std::uint32_t>();
        }
        need(4);
        const auto nameLength = take<std::uint32_t>();
        need(nameLength + 17);
        entry.name.assign(buffer, at, nameLength);
        at += nameLength;
        entry.size = take<std::uint64_t>();
        entry.modified = take<std::int64_t>();
        const auto flags = take<std::uint8_t>();
        entry.isFolder = (flags & 1) != 0;
        entry.timeKnown = (flags & 2) != 0;
        --leftInGroup;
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
    if (m_folders.empty() || m_folders.back() != entry.folder) {
        m_held += entry.folder.size() + sizeof(std::string);
        m_folders.push_back(std::move(entry.folder));
    }
    m_held += sizeof(Held) + entry.name.size();
    m_entries.push_back(
        {static_cast<std::uint32_t>(m_folders.size() - 1), std::move(entry.name), entry.isFolder, entry.timeKnown, entry.size, entry.modified});
    if (m_held >= m_budget)
        spill();
}

std::vector<std::size_t> FlatEntrySorter::sortedHeld() const
{
    // The folders' paths are sorted once; each entry then goes by its
    // folder's rank, in the order it came.
    std::vector<std::uint32_t> folders(m_folders.size());
    std::iota(folders.begin(), folders.end(), 0);
    std::sort(folders.begin(), folders.end(), [this](std::uint32_t a, std::uint32_t b) { return m_folders[a] < m_folders[b]; });
    std::vector<std::uint32_t> rank(m_folders.size());
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0 && m_folders[folders[i]] != m_folders[folders[i - 1]])
            ++current;
        rank[folders[i]] = current;
    }
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[m_entries[a].folder] < rank[m_entries[b].folder]; });
    return order;
}

void FlatEntrySorter::spill()
{
    auto batch = std::make_unique<Batch>();
    std::string bytes;
    const std::vector<std::size_t> order = sortedHeld();
    for (std::size_t i = 0; i < order.size();) {
        // A group: the entries of one folder's path.
        const std::string& folder = m_folders[m_entries[order[i]].folder];
        std::size_t end = i + 1;
        while (end < order.size() && m_folders[m_entries[order[end]].folder] == folder)
            ++end;
        PutNumber(bytes, static_cast<std::uint32_t>(folder.size()));
        bytes += folder;
        PutNumber(bytes, static_cast<std::uint32_t>(end - i));
        for (; i < end; ++i) {
            const Held& entry = m_entries[order[i]];
            PutNumber(bytes, static_cast<std::uint32_t>(entry.name.size()));
            bytes += entry.name;
            PutNumber(bytes, entry.size);
            PutNumber(bytes, entry.modified);
            PutNumber(bytes, static_cast<std::uint8_t>((entry.isFolder ? 1 : 0) | (entry.timeKnown ? 2 : 0)));
        }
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
    m_folders.clear();
    m_folders.shrink_to_fit();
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
        FlatEntry entry;
        for (const std::size_t i : sortedHeld()) {
            Held& held = m_entries[i];
            if (entry.folder != m_folders[held.folder])
                entry.folder = m_folders[held.folder];
            entry.name = std::move(held.name);
            entry.isFolder = held.isFolder;
            entry.timeKnown = held.timeKnown;
            entry.size = held.size;
            entry.modified = held.modified;
            visit(entry);
        }
        m_entries.clear();
        m_folders.clear();
        return;
    }
    if (!m_entries.empty())
        spill();
    // The least entry of each batch, the batch's number breaking ties.
    struct Head {
        FlatEntry entry;
        std::size_t batch;
    };
    const auto later = [](const Head* a, const Head* b) {
        if (a->entry.folder != b->entry.folder)
            return b->entry.folder < a->entry.folder;
        return a->batch > b->batch;
    };
    std::vector<Head> heads(m_batches.size());
    std::priority_queue<Head*, std::vector<Head*>, decltype(later)> queue(later);
    for (std::size_t i = 0; i < m_batches.size(); ++i) {
        heads[i].batch = i;
        if (m_batches[i]->read(heads[i].entry))
            queue.push(&heads[i]);
    }
    std::string folder;
    while (!queue.empty()) {
        Head* const head = queue.top();
        visit(head->entry);
        // The batch's next entry of the same folder goes before any other batch's.
        folder = head->entry.folder;
        if (!m_batches[head->batch]->read(head->entry)) {
            queue.pop();
            continue;
        }
        if (head->entry.folder != folder) {
            queue.pop();
            queue.push(head);
        }
    }
    m_batches.clear();
}

} // namespace corvasel
