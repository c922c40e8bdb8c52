/*
 * Turns a walk over folders and files into the script files a search page loads. Folders and files
 * get node numbers in the order they arrive, from 1 on. An entry's place goes into a run of nodes
 * and its caption, still unfolded, into a captions file; then the caption is folded and cut into
 * trigrams, runs of four, pairs and single characters, listed under the node. Files under way are
 * written when a number crosses into the next part. finish() writes what is left, and index.js
 * last.
 */
#include "NameIndex.h"

#include "BucketFiles.h"
#include "output/page/Big5.h"
#include "output/page/Escaping.h"
#include "PartFolder.h"
#include "base/Utf8.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace corvasel {

namespace {

// Enough that a small tree's query still loads few of its parts.
constexpr std::uint32_t MinBuckets = 64;
// This and MinBuckets are powers of two, and the count only doubles between them, so that count -
// 1 serves as a bit mask.
constexpr std::uint32_t MaxBuckets = 65536;
// About this many trigrams a name: what the bucket count is chosen for.
constexpr std::uint64_t PostingsPerEntry = 12;

void AppendNumber(std::string& out, std::uint64_t value) { BucketFiles::AppendNumber(out, value); }

// FNV-1a over the characters, then a finaliser that spreads the bits, so
// that the low bits a bucket is chosen by depend on every character; the
// page computes the same.
std::uint32_t MixedHash(std::initializer_list<char32_t> codes)
{
    std::uint32_t h = 2166136261u;
    for (const char32_t code : codes) {
        // A whole code point goes in at a step, not a byte, and the products wrap at 32 bits; a
        // copy of this hash must do both.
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

void AppendEscape(std::string& out, std::uint32_t unit)
{
    constexpr std::string_view Hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Hex[(unit >> shift) & 15];
}

// Shown text as the body of a string literal in a Big5 script.
void AppendShownLiteral(std::string& out, const std::u32string& shown)
{
    for (const char32_t c : shown) {
        // Tested before the printable range, which holds both characters: bare, a quote would end
        // the literal and a backslash would start an escape.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c >= 0x80 && Big5CanEncode(c)) {
            char bytes[4];
            AppendBig5(out, Utf8Of(c, bytes));
        } else if (c < 0x10000) {
            AppendEscape(out, c);
        } else {
            AppendEscape(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendEscape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small differences of either sign stay short. Adding 1 before
// negating keeps the lowest int64 from overflowing.
std::uint64_t ZigZag(std::int64_t value)
{
    return value >= 0 ? static_cast<std::uint64_t>(value) * 2 : static_cast<std::uint64_t>(-(value + 1)) * 2 + 1;
}

} // namespace

// Members are built in the order the class declares them: m_stop is ready for m_pairs and
// m_encoder, but m_encoder comes after the three lists given it, whose constructors may therefore
// only keep the reference.
NameIndex::NameIndex(const PartFolder& folder, CaseFold fold, std::size_t entriesPerPart, NameIndexLimits limits, StopCheck stop)
    : m_folder(folder)
    , m_stop(stop ? std::move(stop) : StopCheck(folder.stopCheck()))
    , m_fold(fold)
    , m_entriesPerPart(std::max<std::size_t>(entriesPerPart, 1))
    , m_limits(limits)
    , m_trigrams(folder, m_encoder, "s", "searchBucket", {limits.pendingPostings, limits.chunkCharacters, limits.heldCharacters})
    , m_quads(folder, m_encoder, "u", "searchQuad", {limits.pendingPostings, limits.chunkCharacters, limits.heldCharacters})
    , m_pairs(folder, m_encoder,
              {limits.pairKeys, limits.inlineNodes, 64, 1024, {limits.pendingPostings, limits.chunkCharacters, limits.heldCharacters}}, m_stop)
    , m_encoder(m_stop)
{
    // Three of these are divisors, so 0 must not stand. With postingsPerBucket at 0, any expected
    // entry would drive the bucket count to its maximum.
    m_limits.nodesPerPart = std::max<std::size_t>(m_limits.nodesPerPart, 1);
    m_limits.foldersPerPart = std::max<std::size_t>(m_limits.foldersPerPart, 1);
    m_limits.captionNodes = std::max<std::size_t>(m_limits.captionNodes, 1);
    m_limits.postingsPerBucket = std::max<std::size_t>(m_limits.postingsPerBucket, 1);
}

// No caption holds U+0000: a character alone is the pair (c, 0).
std::uint32_t NameIndex::PairHash(char32_t a, char32_t b) { return TrigramHash(a, b, 0); }

std::uint32_t NameIndex::QuadHash(char32_t a, char32_t b, char32_t c, char32_t d) { return MixedHash({a, b, c, d}); }

// Gives the full 32-bit hash; addPostings() masks it down to a bucket.
std::uint32_t NameIndex::TrigramHash(char32_t a, char32_t b, char32_t c) { return MixedHash({a, b, c}); }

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

// Doubles the count until the expected postings fit: 1,000,000 entries make 12,000,000 postings,
// and at 24576 a bucket 256 buckets are too few, so 512 are taken. For 0 entries it stays at 64.
void NameIndex::chooseBuckets(std::uint64_t entries)
{
    std::uint32_t count = MinBuckets;
    while (count < MaxBuckets && std::uint64_t{count} * m_limits.postingsPerBucket < entries * PostingsPerEntry)
        count *= 2;
    m_bucketCount = count;
    m_trigrams.resize(count);
    m_quads.resize(count);
}

// Ignored once a count is set, since postings already placed by one mask could not be found by
// another.
void NameIndex::expectEntries(std::uint64_t entries)
{
    if (m_bucketCount == 0)
        chooseBuckets(entries);
}

void NameIndex::beginFolder(std::int64_t id, std::string_view leafName)
{
    // Parent and position come from the folder open now, so the new one is pushed only at the end.
    // Folders and files share one count of positions.
    const std::int64_t parent = m_open.empty() ? 0 : m_open.back().id;
    const std::uint32_t position = m_open.empty() ? m_topEntries++ : m_open.back().entries++;
    addFolder(id, parent, position, leafName);
    // The braces are indexed too: "{src}" gives the trigrams "{sr", "src" and "rc}".
    m_text.assign(1, U'{');
    AppendShownCaption(m_text, leafName);
    m_text += U'}';
    addEntry(parent, position);
    m_open.push_back({id, 0});
}

// Needs an open folder: files at the top level have no place here.
void NameIndex::addFile(std::string_view name)
{
    OpenFolder& folder = m_open.back();
    m_text.clear();
    AppendShownCaption(m_text, name);
    addEntry(folder.id, folder.entries++);
}

// Pairs with one beginFolder(); the parent's count of entries then goes on where it stood.
void NameIndex::endFolder() { m_open.pop_back(); }

// Expects the caption in m_text. addCaption() must run before the folding, which overwrites the
// text in place, and addPostings() after it.
void NameIndex::addEntry(std::int64_t folder, std::uint32_t position)
{
    ++m_lastNode;
    addNode(folder, position);
    addCaption();
    FoldForIndex(m_text, m_fold);
    addPostings();
}

void NameIndex::addNode(std::int64_t folder, std::uint32_t position)
{
    // A new part also breaks a run, so that its file can be read alone. The old run is ended
    // first, while m_nodes still belongs to the old part.
    const bool partStarts = m_lastNode % m_limits.nodesPerPart == 0;
    if (!partStarts && m_run.length > 0 && m_run.folder == folder && m_run.position + m_run.length == position) {
        ++m_run.length;
        return;
    }
    endRun();
    if (partStarts)
        writeNodesPart();
    m_run = {folder, position, 1};
}

void NameIndex::endRun()
{
    // Length 0 means no run is open, as before the first node.
    if (m_run.length == 0)
        return;
    // After a run in folder 3, two nodes of folder 1 from position 4 on are written as 3, 4, 2:
    // the difference -2 in zig-zag, the position, the length.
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
        m_folder.write("n" + part + ".js", "searchNodes(" + part + ", \"" + m_nodes + "\")\r\n", m_stop);
    }
    m_nodes.clear();
    // The next file's first run then gives its folder's number whole, as a difference from 0.
    m_lastRunFolder = 0;
    m_nodesPart = static_cast<std::uint32_t>(m_lastNode / m_limits.nodesPerPart);
}

void NameIndex::addFolder(std::int64_t id, std::int64_t parent, std::uint32_t position, std::string_view leafName)
{
    // The file under way goes out under its old number before m_foldersPart moves on: with 512 a
    // part, folder 512 sends off file 0, holding 1 to 511.
    if (static_cast<std::uint64_t>(id) / m_limits.foldersPerPart != m_foldersPart)
        writeFoldersPart();
    m_foldersPart = static_cast<std::uint32_t>(static_cast<std::uint64_t>(id) / m_limits.foldersPerPart);
    // Tests the numbers, not the names, so that an empty first name still keeps its line. The
    // separator is a backslash and an n, which the script reads as a line break.
    if (!m_folders.empty())
        m_folderNames += "\\n";
    // Folder numbers are not stored, so they must come without gaps; a folder's is above its
    // parent's, so the difference needs no sign.
    AppendNumber(m_folders, static_cast<std::uint64_t>(id - parent));
    AppendNumber(m_folders, position);
    std::u32string shown;
    AppendShownCaption(shown, leafName);
    AppendShownLiteral(m_folderNames, shown);
    m_lastFolder = id;
}

void NameIndex::writeFoldersPart()
{
    if (m_folders.empty())
        return;
    const std::string part = std::to_string(m_foldersPart);
    m_folder.write("f" + part + ".js", "searchFolders(" + part + ", \"" + m_folders + "\", \"" + m_folderNames + "\")\r\n", m_stop);
    m_folders.clear();
    m_folderNames.clear();
}

// The entry's caption as it shows, before it is folded, to the captions'
// file of its node.
void NameIndex::addCaption()
{
    const auto file = static_cast<std::uint32_t>(m_lastNode / m_limits.captionNodes);
    if (file != m_captionsFile)
        writeCaptions();
    m_captionsFile = file;
    // Counted rather than tested for empty text, so that an empty caption keeps its line and later
    // nodes still match theirs.
    if (m_captionCount++ > 0)
        m_captions += "\\n";
    AppendShownLiteral(m_captions, m_text);
}

void NameIndex::writeCaptions()
{
    if (m_captionCount == 0)
        return;
    const std::string file = std::to_string(m_captionsFile);
    m_folder.write("c" + file + ".js", "searchCaptions(" + file + ", \"" + m_captions + "\")\r\n", m_stop);
    m_captions.clear();
    m_captionCount = 0;
}

void NameIndex::addPostings()
{
    const std::u32string& text = m_text;
    if (m_bucketCount == 0)
        chooseBuckets(0);
    // Written as i + 2 < size because size - 2 would wrap for shorter captions, which simply give
    // no trigram. A caption can hand a bucket its node twice, as "aaaa" does.
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        m_trigrams.add(TrigramHash(text[i], text[i + 1], text[i + 2]) & (m_bucketCount - 1), m_lastNode);
    for (std::size_t i = 0; i + 3 < text.size(); ++i)
        m_quads.add(QuadHash(text[i], text[i + 1], text[i + 2], text[i + 3]) & (m_bucketCount - 1), m_lastNode);
    // "abc" gives a, ab, b, bc, c: the last character has no pair.
    for (std::size_t i = 0; i < text.size(); ++i) {
        m_pairs.add(text[i], 0, m_lastNode);
        if (i + 1 < text.size())
            m_pairs.add(text[i], text[i + 1], m_lastNode);
    }
}

void NameIndex::finish()
{
    // The open run must reach m_nodes before the nodes' file is written.
    endRun();
    writeNodesPart();
    writeFoldersPart();
    writeCaptions();
    // Without entries or an expected number no count was chosen yet; the index then still gets its
    // 64 buckets.
    if (m_bucketCount == 0)
        chooseBuckets(0);
    // The lists end before description() and table() are read for the two files below.
    m_trigrams.finish();
    m_quads.finish();
    m_pairs.finish();
    m_folder.write("pairs.js", "searchPairs({" + m_pairs.description() + "})\r\n", m_stop);
    m_folder.write("index.js",
                   "searchIndex({buckets: " + std::to_string(m_bucketCount) + ", nodes: " + std::to_string(m_lastNode)
                       + ", folders: " + std::to_string(m_lastFolder) + ", nodesPerPart: " + std::to_string(m_limits.nodesPerPart)
                       + ", foldersPerPart: " + std::to_string(m_limits.foldersPerPart) + ", entriesPerPart: " + std::to_string(m_entriesPerPart)
                       + ", captionNodes: " + std::to_string(m_limits.captionNodes) + ", chunks: \"" + m_trigrams.table() + "\", quadChunks: \""
                       + m_quads.table() + "\"})\r\n",
                   m_stop);
}

} // namespace corvasel
