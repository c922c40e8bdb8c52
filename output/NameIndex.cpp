/*
 * Builds a trigram index of the tree's names as script files that a search can load piece by
 * piece. Each folder and file gets a rising node number; node runs map it back to a folder and
 * position, and folder records lead on to the parent. The shown name's trigrams are hashed to
 * buckets, which keep their node numbers as Rice-coded gaps in chunks. Folders must be begun and
 * ended in nesting order, the expected count given before the first entry, and finish called last,
 * as it writes what is still held and the table of chunks.
 */
#include "NameIndex.h"

#include "Escaping.h"
#include "PartFolder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvasel {

namespace {

constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Enough that a small tree's query still loads few of its parts.
constexpr std::uint32_t MinBuckets = 64;
constexpr std::uint32_t MaxBuckets = 65536;
// About this many trigrams a name: what the bucket count is chosen for.
constexpr std::uint64_t PostingsPerEntry = 12;

// Five bits a digit, lowest first; digits from 32 up say that more follow, so numbers need no
// separator. 100 is 3 * 32 + 4 and becomes "kD".
void AppendNumber(std::string& out, std::uint64_t value)
{
    while (value >= 32) {
        out += Digits[32 + (value & 31)];
        value >>= 5;
    }
    out += Digits[value];
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small steps either way stay short. Adding one before
// negating keeps the lowest value from overflowing.
std::uint64_t ZigZag(std::int64_t value)
{
    return value >= 0 ? static_cast<std::uint64_t>(value) * 2 : static_cast<std::uint64_t>(-(value + 1)) * 2 + 1;
}

// The Rice parameter that suits differences of this mean.
int RiceBitsFor(double mean)
{
    // The power of two at or below mean * ln 2: a mean of 100 gives 69.3, so 6 bits.
    const double scaled = mean * std::log(2.0);
    return scaled < 2 ? 0 : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(scaled))) - 1;
}

} // namespace

NameIndex::NameIndex(const PartFolder& folder, CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits)
    : m_folder(folder)
    , m_fold(fold)
    , m_entriesPerPart(std::max<std::size_t>(entriesPerPart, 1))
    , m_limits(limits)
{
    // The first two are divisors; a zero in the third would drive any tree with entries to
    // MaxBuckets.
    m_limits.nodesPerPart = std::max<std::size_t>(m_limits.nodesPerPart, 1);
    m_limits.foldersPerPart = std::max<std::size_t>(m_limits.foldersPerPart, 1);
    m_limits.postingsPerBucket = std::max<std::size_t>(m_limits.postingsPerBucket, 1);
}

std::uint32_t NameIndex::TrigramHash(char32_t a, char32_t b, char32_t c)
{
    // Mixes whole code points, then folds the high bits down, because the bucket is taken from the
    // low bits alone. A search must compute the same value to find the bucket.
    std::uint32_t h = 2166136261u;
    for (const char32_t code : {a, b, c}) {
        h ^= static_cast<std::uint32_t>(code);
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// The search compares a no-break space as a space. ASCII folds to its own
// lower case by every rule, without a call.
void NameIndex::FoldForIndex(std::u32string& shown, CaseFold fold)
{
    for (char32_t& c : shown) {
        if (c < 0x80)
            c = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        else if (c == 0xA0)
            c = ' ';
        else
            c = fold(c);
    }
}

void NameIndex::chooseBuckets(std::uint64_t entries)
{
    // Doubling keeps the count a power of two, which the mask in addPostings relies on. With 100
    // postings a bucket, 10000 entries mean 120000 postings and 2048 buckets.
    std::uint32_t count = MinBuckets;
    while (count < MaxBuckets && std::uint64_t{count} * m_limits.postingsPerBucket < entries * PostingsPerEntry)
        count *= 2;
    m_bucketCount = count;
    m_buckets.resize(count);
}

void NameIndex::expectEntries(std::uint64_t entries)
{
    // Once chosen, the count stays: postings already filed would be in the wrong buckets under
    // another.
    if (m_bucketCount == 0)
        chooseBuckets(entries);
}

void NameIndex::beginFolder(std::int64_t id, std::string_view leafName)
{
    const std::int64_t parent = m_open.empty() ? 0 : m_open.back().id;
    const std::uint32_t position = m_open.empty() ? m_topEntries++ : m_open.back().entries++;
    addFolder(id, parent, position);
    // The braces are indexed with the name, so even a one-character caption yields a trigram.
    m_text.assign(1, U'{');
    AppendShownCaption(m_text, leafName);
    m_text += U'}';
    addEntry(parent, position);
    // Opened only after its own entry is added, which belongs to the parent.
    m_open.push_back({id, 0});
}

void NameIndex::addFile(std::string_view name)
{
    // Needs an open folder: files have no top-level case as folders do.
    OpenFolder& folder = m_open.back();
    m_text.clear();
    AppendShownCaption(m_text, name);
    addEntry(folder.id, folder.entries++);
}

void NameIndex::endFolder() { m_open.pop_back(); }

void NameIndex::addEntry(std::int64_t folder, std::uint32_t position)
{
    // Postings store only this number. As it only rises, each bucket's list is sorted without
    // further work, which the gap coding needs.
    ++m_lastNode;
    addNode(folder, position);
    FoldForIndex(m_text, m_fold);
    addPostings();
}

void NameIndex::addNode(std::int64_t folder, std::uint32_t position)
{
    // Neighbouring entries of one folder share a run: positions 4, 5 and 6 of folder 9 become (9,
    // 4, 3). A run stops at a part's edge, so each part can be read alone.
    const bool partStarts = m_lastNode % m_limits.nodesPerPart == 0;
    if (!partStarts && m_run.length > 0 && m_run.folder == folder && m_run.position + m_run.length == position) {
        ++m_run.length;
        return;
    }
    // The old run must be written out first, or it would be missing from the part about to be
    // closed.
    endRun();
    if (partStarts)
        writeNodesPart();
    m_run = {folder, position, 1};
}

void NameIndex::endRun()
{
    if (m_run.length == 0)
        return;
    AppendNumber(m_nodes, ZigZag(m_run.folder - m_lastRunFolder));
    AppendNumber(m_nodes, m_run.position);
    AppendNumber(m_nodes, m_run.length);
    m_lastRunFolder = m_run.folder;
    m_run.length = 0;
}

void NameIndex::writeNodesPart()
{
    if (!m_nodes.empty()) {
        const std::string part = std::to_string(m_nodesPart);
        m_folder.write("n" + part + ".js", "searchNodes(" + part + ", \"" + m_nodes + "\")\r\n");
    }
    m_nodes.clear();
    // Each part's first folder difference counts from zero, so it needs no earlier part.
    m_lastRunFolder = 0;
    m_nodesPart = static_cast<std::uint32_t>(m_lastNode / m_limits.nodesPerPart);
}

void NameIndex::addFolder(std::int64_t id, std::int64_t parent, std::uint32_t position)
{
    if (static_cast<std::uint64_t>(id) / m_limits.foldersPerPart != m_foldersPart)
        writeFoldersPart();
    m_foldersPart = static_cast<std::uint32_t>(static_cast<std::uint64_t>(id) / m_limits.foldersPerPart);
    // Parents must have lower ids than their subfolders, or the unsigned distance wraps. Folder 12
    // at position 5 of folder 9 is stored as 3, 5.
    AppendNumber(m_folders, static_cast<std::uint64_t>(id - parent));
    AppendNumber(m_folders, position);
    m_lastFolder = id;
}

void NameIndex::writeFoldersPart()
{
    if (m_folders.empty())
        return;
    const std::string part = std::to_string(m_foldersPart);
    m_folder.write("f" + part + ".js", "searchFolders(" + part + ", \"" + m_folders + "\")\r\n");
    m_folders.clear();
}

void NameIndex::addPostings()
{
    const std::u32string& text = m_text;
    if (text.size() < 3)
        return;
    if (m_bucketCount == 0)
        chooseBuckets(0);
    m_nameBuckets.clear();
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        m_nameBuckets.push_back(TrigramHash(text[i], text[i + 1], text[i + 2]) & (m_bucketCount - 1));
    // A name goes into a bucket once, even if trigrams repeat or collide. A repeated node would
    // make the gap less one in addToChunk wrap around.
    std::sort(m_nameBuckets.begin(), m_nameBuckets.end());
    m_nameBuckets.erase(std::unique(m_nameBuckets.begin(), m_nameBuckets.end()), m_nameBuckets.end());
    for (const std::uint32_t bucket : m_nameBuckets)
        m_buckets[bucket].pending.push_back(m_lastNode);
    // Counts waiting nodes over all buckets, which bounds the memory they take.
    m_pending += m_nameBuckets.size();
    if (m_pending >= m_limits.pendingPostings)
        flushBuckets();
}

void NameIndex::flushBuckets()
{
    for (std::uint32_t i = 0; i < m_bucketCount; ++i)
        if (!m_buckets[i].pending.empty())
            flushBucket(i);
    m_pending = 0;
}

// Adds the bucket's waiting nodes to its chunks, ending each that is full;
// the chunk under way goes on in its file at the next call.
void NameIndex::flushBucket(std::uint32_t index)
{
    Bucket& bucket = m_buckets[index];
    m_bytes.clear();
    for (std::size_t i = 0; i < bucket.pending.size(); ++i) {
        if (bucket.chunkCount == 0)
            openChunk(index, i);
        else
            addToChunk(bucket, bucket.pending[i]);
        // Set after the node is coded, since addToChunk measures the gap from the previous one.
        bucket.last = bucket.pending[i];
        if (bucket.characters >= m_limits.chunkCharacters)
            endChunk(index);
    }
    bucket.count += bucket.pending.size();
    bucket.pending.clear();
    if (bucket.chunkCount > 0)
        writeChunkText(index);
}

// A chunk opens with its first node, and a Rice parameter for the gaps of
// the nodes that follow it here, or of the bucket so far where few do.
void NameIndex::openChunk(std::uint32_t index, std::size_t from)
{
    Bucket& bucket = m_buckets[index];
    const std::uint32_t first = bucket.pending[from];
    const std::size_t following = bucket.pending.size() - from - 1;
    double mean = 0.0;
    // With first node 100 and eight more up to 900, the mean gap is 100. The second test also
    // keeps the division below from meeting zero.
    if (following >= 8 || bucket.count + from == 0)
        mean = following == 0 ? static_cast<double>(first) : static_cast<double>(bucket.pending.back() - first) / static_cast<double>(following);
    else
        mean = static_cast<double>(bucket.last) / static_cast<double>(bucket.count + from);
    bucket.riceBits = RiceBitsFor(mean);
    // The first node stands outside the coded bits, so a chunk can be decoded without those before
    // it.
    bucket.firsts.push_back(first);
    bucket.chunkCount = 1;
    bucket.characters = 0;
    m_bytes = "searchBucket(" + std::to_string(index) + ", " + std::to_string(bucket.firsts.size() - 1) + ", " + std::to_string(first) + ", "
        + std::to_string(bucket.riceBits) + ", \"";
}

void NameIndex::putBit(Bucket& bucket, std::uint32_t bit)
{
    bucket.bits = bucket.bits << 1 | bit;
    // Six bits, highest first, make a digit. An unfinished group waits in the bucket, so a chunk
    // can continue after a flush.
    if (++bucket.bitCount == 6) {
        m_bytes += Digits[bucket.bits];
        ++bucket.characters;
        bucket.bits = 0;
        bucket.bitCount = 0;
    }
}

void NameIndex::addToChunk(Bucket& bucket, std::uint32_t node)
{
    const int k = bucket.riceBits;
    // Nodes differ by at least one, so the gap less one is coded: ones for the quotient, a zero,
    // then k low bits. From 100 to 171 with k = 6, 70 becomes 10 000110.
    const std::uint32_t value = node - bucket.last - 1;
    for (std::uint32_t q = value >> k; q > 0; --q)
        putBit(bucket, 1);
    putBit(bucket, 0);
    for (int b = k - 1; b >= 0; --b)
        putBit(bucket, (value >> b) & 1);
    ++bucket.chunkCount;
}

void NameIndex::endChunk(std::uint32_t index)
{
    Bucket& bucket = m_buckets[index];
    if (bucket.bitCount > 0) {
        // Pads the last digit with zero bits, which could pass for further nodes; the count
        // written after the text tells where to stop.
        m_bytes += Digits[bucket.bits << (6 - bucket.bitCount)];
        bucket.bits = 0;
        bucket.bitCount = 0;
    }
    m_bytes += "\", " + std::to_string(bucket.chunkCount) + ")\r\n";
    writeChunkText(index);
    bucket.chunkCount = 0;
    bucket.chunkWritten = false;
}

// The chunk's text so far goes to its file, made by its first piece.
void NameIndex::writeChunkText(std::uint32_t index)
{
    Bucket& bucket = m_buckets[index];
    const std::string name = "s" + std::to_string(index) + "." + std::to_string(bucket.firsts.size() - 1) + ".js";
    if (bucket.chunkWritten)
        m_folder.append(name, m_bytes);
    else
        m_folder.write(name, m_bytes);
    bucket.chunkWritten = true;
    m_bytes.clear();
}

std::string NameIndex::chunkTable() const
{
    std::string table;
    for (const Bucket& bucket : m_buckets) {
        // Buckets come in order without their numbers, so an empty one still writes its two zeros.
        // Chunk firsts are stored as differences: 100 and 900 become 100, 800.
        AppendNumber(table, bucket.firsts.size());
        AppendNumber(table, bucket.count);
        std::uint32_t before = 0;
        for (const std::uint32_t first : bucket.firsts) {
            AppendNumber(table, first - before);
            before = first;
        }
    }
    return table;
}

void NameIndex::finish()
{
    endRun();
    writeNodesPart();
    writeFoldersPart();
    if (m_bucketCount == 0)
        chooseBuckets(0);
    // Must come before chunkTable, as these last flushes can still add chunks and raise counts.
    for (std::uint32_t i = 0; i < m_bucketCount; ++i) {
        flushBucket(i);
        if (m_buckets[i].chunkCount > 0)
            endChunk(i);
    }
    m_pending = 0;
    m_folder.write("index.js",
                   "searchIndex({buckets: " + std::to_string(m_bucketCount) + ", nodes: " + std::to_string(m_lastNode)
                       + ", folders: " + std::to_string(m_lastFolder) + ", nodesPerPart: " + std::to_string(m_limits.nodesPerPart)
                       + ", foldersPerPart: " + std::to_string(m_limits.foldersPerPart) + ", entriesPerPart: " + std::to_string(m_entriesPerPart)
                       + ", chunks: \"" + chunkTable() + "\"})\r\n");
}

} // namespace corvasel
