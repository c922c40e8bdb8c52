/*
 * Sorts a folder's subfolders, files and unopened folders by name, and turns them into bytes and
 * back. encoded and Decoded share one format: three counts, then the entries of each kind, each
 * text after its length. A change to a field's order or width must be made on both sides. encoded
 * writes the entries as they stand, so putInOrder has to run before it if the bytes are to be in
 * order.
 */
#include "FolderRecord.h"

#include "RecordBytes.h"

#include "conversion/rules/NaturalOrder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvasel {

namespace {

void PutText(std::string& out, std::string_view text)
{
    PutNumber(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Takes values off the bytes one after another, checking before each that enough are left. It
// keeps only a view, so the bytes must outlive it.
class Cursor {
public:
    explicit Cursor(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    template<typename Number> Number take()
    {
        need(sizeof(Number));
        const auto value = NumberAt<Number>(m_bytes, m_at);
        m_at += sizeof(Number);
        return value;
    }
    std::string text()
    {
        const auto length = take<std::uint32_t>();
        need(length);
        std::string value(m_bytes.substr(m_at, length));
        m_at += length;
        return value;
    }

private:
    void need(std::size_t count) const
    {
        // m_at never passes the end, so the subtraction cannot wrap.
        if (m_bytes.size() - m_at < count)
            throw std::runtime_error("a listing's temporary file is damaged");
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// The keys stand back to back in one text, so that a folder of many files
// costs a few bytes a name to sort.
template<typename Entry> void SortByName(std::vector<Entry>& entries)
{
    std::string keys;
    std::vector<std::uint32_t> ends;
    ends.reserve(entries.size());
    for (const Entry& entry : entries) {
        AppendNaturalSortKey(keys, entry.name);
        ends.push_back(static_cast<std::uint32_t>(keys.size()));
    }
    // A key starts where the one before it ends: for keys of 3 and 5 bytes ends holds 3 and 8, and
    // the second key is the bytes from 3 up to 8.
    const auto keyOf = [&](std::uint32_t i) {
        const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
        return std::string_view(keys).substr(start, ends[i] - start);
    };
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts numbers instead of entries, so that each entry is moved just once, below. Names with
    // equal keys go by their plain bytes, and equal names keep the order they came in.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::string_view x = keyOf(a), y = keyOf(b);
        if (x != y)
            return x < y;
        return entries[a].name < entries[b].name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const std::uint32_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace

void FolderRecord::putInOrder()
{
    SortByName(subfolders);
    // Equal names stand side by side after the sort, so each repeat is found, and the subfolder
    // that came first stays. Repeated files and unopened folders are kept.
    subfolders.erase(std::unique(subfolders.begin(), subfolders.end(), [](const Subfolder& a, const Subfolder& b) { return a.name == b.name; }),
                     subfolders.end());
    SortByName(files);
    SortByName(unopened);
}

std::string FolderRecord::encoded() const
{
    std::string out;
    PutNumber(out, static_cast<std::uint32_t>(subfolders.size()));
    PutNumber(out, static_cast<std::uint32_t>(files.size()));
    PutNumber(out, static_cast<std::uint32_t>(unopened.size()));
    for (const Subfolder& folder : subfolders) {
        PutText(out, folder.name);
        PutNumber(out, folder.place.offset);
        PutNumber(out, folder.place.length);
    }
    for (const File& file : files) {
        PutText(out, file.name);
        PutNumber(out, file.size);
        PutNumber(out, file.modified);
        PutNumber(out, static_cast<std::uint8_t>(file.timeKnown ? 1 : 0));
    }
    for (const Unopened& folder : unopened) {
        PutText(out, folder.name);
        PutText(out, folder.reason);
    }
    return out;
}

FolderRecord FolderRecord::Decoded(std::string_view bytes)
{
    FolderRecord record;
    // No bytes at all are read as an empty folder too, though encoded gives 12 bytes for one,
    // three counts of zero.
    if (bytes.empty())
        return record;
    Cursor cursor(bytes);
    const auto subfolderCount = cursor.take<std::uint32_t>();
    const auto fileCount = cursor.take<std::uint32_t>();
    const auto unopenedCount = cursor.take<std::uint32_t>();
    // Nothing is reserved by the counts: one that is too large for the bytes ends in the cursor's
    // exception.
    for (std::uint32_t i = 0; i < subfolderCount; ++i) {
        Subfolder folder;
        folder.name = cursor.text();
        folder.place.offset = cursor.take<std::uint64_t>();
        folder.place.length = cursor.take<std::uint64_t>();
        record.subfolders.push_back(std::move(folder));
    }
    // A record of one file named "ab" takes 35 bytes: 12 for the counts, 4 + 2 for the name, 8 for
    // the size, 8 for the time and 1 for timeKnown.
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        File file;
        file.name = cursor.text();
        file.size = cursor.take<std::uint64_t>();
        file.modified = cursor.take<std::int64_t>();
        file.timeKnown = cursor.take<std::uint8_t>() != 0;
        record.files.push_back(std::move(file));
    }
    for (std::uint32_t i = 0; i < unopenedCount; ++i) {
        Unopened folder;
        folder.name = cursor.text();
        folder.reason = cursor.text();
        record.unopened.push_back(std::move(folder));
    }
    return record;
}

} // namespace corvasel
