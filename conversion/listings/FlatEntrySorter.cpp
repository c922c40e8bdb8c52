/*
 * Gathers entries in memory, writes them out as a batch sorted by folder whenever the budget is
 * reached, and merges the batches into one ordered stream at the end. BatchWriter and Batch::read
 * are the two ends of one format, so a change to a field's order or width must be made in both.
 * Entries of one folder keep the order they came in: the sort in memory is stable, m_batches
 * stands in order of arrival, and Merge prefers the earlier batch.
 */
#include "FlatEntrySorter.h"

#include "RecordBytes.h"

#include <algorithm>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace corvasel {

// One sorted batch on the disk, read back in order through a buffer: groups
// of a folder's path, the count of its entries and the entries.
struct FlatEntrySorter::Batch {
    static constexpr std::size_t ReadSize = 64 << 10;

    unsigned level = 0; // merged from MergeWidth batches of the level below
    ListingStore file;
    std::uint64_t next = 0;
    std::string buffer;
    std::size_t at = 0;
    std::uint32_t leftInGroup = 0;

    // Makes count unread bytes stand in the buffer, with several reads where count is above
    // ReadSize. It consumes nothing; false means the file ended first, which read takes at a
    // group's start as the end of the batch.
    bool fetch(std::size_t count)
    {
        while (buffer.size() - at < count) {
            if (next >= file.size())
                return false;
            const std::uint64_t length = std::min<std::uint64_t>(ReadSize, file.size() - next);
            // Drops the bytes already taken, so that the buffer does not grow with the file.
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
        // After the name come 17 bytes: 8 for the size, 8 for the time and 1 for the flags.
        need(nameLength + 17);
        entry.name.assign(buffer, at, nameLength);
        at += nameLength;
        entry.size = take<std::uint64_t>();
        entry.modified = take<std::int64_t>();
        const auto flags = take<std::uint8_t>();
        // A folder whose time is known has flags 3, a file whose time is known 2.
        entry.isFolder = (flags & 1) != 0;
        entry.timeKnown = (flags & 2) != 0;
        --leftInGroup;
        return true;
    }
};

// Writes entries in folder order into a batch, a folder's entries as one group.
class FlatEntrySorter::BatchWriter {
public:
    explicit BatchWriter(Batch& batch)
        : m_batch(batch)
    {
    }

    void add(const std::string& folder, std::string_view name, std::uint64_t size, std::int64_t modified, bool isFolder, bool timeKnown)
    {
        // The count stands before the entries on the disk, so a group is held in memory until its
        // folder changes.
        if (m_count > 0 && folder != m_folder)
            endGroup();
        if (m_count == 0)
            m_folder = folder;
        PutNumber(m_group, static_cast<std::uint32_t>(name.size()));
        m_group += name;
        PutNumber(m_group, size);
        PutNumber(m_group, modified);
        PutNumber(m_group, static_cast<std::uint8_t>((isFolder ? 1 : 0) | (timeKnown ? 2 : 0)));
        ++m_count;
    }
    // Must follow the last add: the last folder's group is still in memory until then, and the
    // batch read back would lack it.
    void finish()
    {
        if (m_count > 0)
            endGroup();
        m_batch.file.flush();
    }

private:
    // Called only when the group has entries, since read takes an entry after each header without
    // looking for a count of zero. A folder "a" with one entry "xy" gives a header of 4 + 1 + 4
    // bytes and an entry of 4 + 2 + 17, 32 in all.
    void endGroup()
    {
        std::string header;
        PutNumber(header, static_cast<std::uint32_t>(m_folder.size()));
        header += m_folder;
        PutNumber(header, m_count);
        m_batch.file.append(header);
        m_batch.file.append(m_group);
        m_group.clear();
        m_count = 0;
    }

    Batch& m_batch;
    std::string m_folder;
    std::string m_group;
    std::uint32_t m_count = 0;
};

FlatEntrySorter::FlatEntrySorter(std::size_t budgetBytes)
    : m_budget(budgetBytes)
{
}

// Defaulted here, where Batch is complete, as destroying the pointers to it requires.
FlatEntrySorter::~FlatEntrySorter() = default;

void FlatEntrySorter::add(FlatEntry entry)
{
    // Only the last folder is compared, so a path that comes back later is held a second time;
    // sortedHeld gives both copies one rank. After a spill the list is empty, and the next entry
    // starts it anew.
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
    // Counted into place by rank: stable, and in one pass over the entries.
    std::vector<std::size_t> starts(static_cast<std::size_t>(current) + 2, 0);
    for (const Held& entry : m_entries)
        ++starts[rank[entry.folder] + 1];
    // Now starts[r] is the first place of rank r. With entries in the folders b, a, a, b the ranks
    // are 1, 0, 0, 1, the counts 0, 2, 2 sum to 0, 2, 4, and the order becomes 1, 2, 0, 3.
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::size_t> order(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        order[starts[rank[m_entries[i].folder]]++] = i;
    return order;
}

void FlatEntrySorter::spill()
{
    auto batch = std::make_unique<Batch>();
    BatchWriter writer(*batch);
    for (const std::size_t i : sortedHeld()) {
        const Held& entry = m_entries[i];
        writer.add(m_folders[entry.folder], entry.name, entry.size, entry.modified, entry.isFolder, entry.timeKnown);
    }
    writer.finish();
    m_batches.push_back(std::move(batch));
    m_entries.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back before the
    // merge below.
    m_entries.shrink_to_fit();
    m_folders.clear();
    m_folders.shrink_to_fit();
    m_held = 0;
    mergeFullLevels();
}

// The last MergeWidth batches of one level become one of the next.
void FlatEntrySorter::mergeFullLevels()
{
    // A merged batch can fill the next level in turn, hence the loop: after 255 spills 30 batches
    // stand, 15 of level 1 and 15 of level 0, and the next spill turns them all into one of level
    // 2.
    while (m_batches.size() >= MergeWidth) {
        const auto first = m_batches.end() - static_cast<std::ptrdiff_t>(MergeWidth);
        const unsigned level = (*first)->level;
        if (!std::all_of(first, m_batches.end(), [level](const std::unique_ptr<Batch>& batch) { return batch->level == level; }))
            return;
        std::vector<std::unique_ptr<Batch>> merging(std::make_move_iterator(first), std::make_move_iterator(m_batches.end()));
        m_batches.erase(first, m_batches.end());
        auto merged = std::make_unique<Batch>();
        merged->level = level + 1;
        BatchWriter writer(*merged);
        Merge(merging, [&writer](const FlatEntry& entry) {
            writer.add(entry.folder, entry.name, entry.size, entry.modified, entry.isFolder, entry.timeKnown);
        });
        writer.finish();
        // Goes where the batches it came from stood, at the end, so that m_batches stays in order
        // of arrival, which Merge needs to break ties.
        m_batches.push_back(std::move(merged));
    }
}

std::uint64_t FlatEntrySorter::bytesWritten() const
{
    std::uint64_t bytes = 0;
    for (const std::unique_ptr<Batch>& batch : m_batches)
        bytes += batch->file.size();
    return bytes;
}

// When nothing was spilled, the entries go straight from memory and no file is made. The entry
// handed over is overwritten for a later one, so a visitor must copy what it wants to keep.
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
    // What is still held came last, so it becomes the last batch.
    if (!m_entries.empty())
        spill();
    Merge(m_batches, visit);
    m_batches.clear();
}

void FlatEntrySorter::Merge(std::vector<std::unique_ptr<Batch>>& batches, const std::function<void(const FlatEntry&)>& visit)
{
    // The least entry of each batch, the batch's number breaking ties: the
    // batches stand in the order their entries came.
    struct Head {
        FlatEntry entry;
        std::size_t batch;
    };
    // A priority queue keeps its greatest element on top, so the comparison is turned round to
    // bring up the least folder, and the lowest batch number within it.
    const auto later = [](const Head* a, const Head* b) {
        if (a->entry.folder != b->entry.folder)
            return b->entry.folder < a->entry.folder;
        return a->batch > b->batch;
    };
    // Sized once and never grown, because the queue holds pointers into it.
    std::vector<Head> heads(batches.size());
    std::priority_queue<Head*, std::vector<Head*>, decltype(later)> queue(later);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        heads[i].batch = i;
        if (batches[i]->read(heads[i].entry))
            queue.push(&heads[i]);
    }
    std::string folder;
    while (!queue.empty()) {
        Head* const head = queue.top();
        visit(head->entry);
        // The batch's next entry of the same folder goes before any other batch's.
        folder = head->entry.folder;
        if (!batches[head->batch]->read(head->entry)) {
            queue.pop();
            continue;
        }
        // Within one folder the head's rank in the queue does not change, so it is taken out and
        // put back only when the folder does.
        if (head->entry.folder != folder) {
            queue.pop();
            queue.push(head);
        }
    }
}

} // namespace corvasel
