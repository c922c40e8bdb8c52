// The index of a split page's names: where each node stands, which buckets
// list it, and the same index however little of it waits in memory.
#include "base/Utf8.h"
#include "output/page/Big5.h"
#include "output/page/Escaping.h"
#include "output/parts/NameIndex.h"
#include "output/files/OutputFolder.h"
#include "output/parts/PageParts.h"
#include "output/parts/PartFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace corvasel {
namespace {

// The parts and the index fed alike, as the run's walk feeds them: the
// index numbers the folders as the parts do, in the order they begin.
class PartsAndIndex {
public:
    // The index is kept by reference, so it must outlive this object, and finish() stays with the
    // caller: nothing here calls it.
    PartsAndIndex(const PartFolder& folder, PartLimits limits, NameSink& index)
        : m_parts(folder, false, limits)
        , m_index(index)
    {
    }
    void beginFolder(std::int64_t level, std::string_view leafName)
    {
        // The parts count their folders themselves while the index is told the number, so both
        // must hear of each folder once and in the same order.
        m_parts.beginFolder(level, leafName);
        m_index.beginFolder(++m_lastFolder, leafName);
    }
    void addFile(std::string_view name, const LinkPrefix& link)
    {
        // The link goes to the parts alone, since the index's addFile takes just the name.
        m_parts.addFile(name, link);
        m_index.addFile(name);
    }
    void endFolder()
    {
        m_parts.endFolder();
        m_index.endFolder();
    }

private:
    PageParts m_parts;
    NameSink& m_index;
    // Counts the folders begun and is not lowered when one ends, so a number is never used twice.
    // The first folder gets 1, which leaves 0 for the root.
    std::int64_t m_lastFolder = 0;
};

using test::FolderEntries;
using test::ReadFile;
using test::TempTree;

// A character's place here is its value, 0 to 63. Numbers() takes the value as five bits and a
// flag, ChunkNodes() as six plain bits.
constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Folds A to Z and passes all other characters through, so the expected captions below can be
// written out in lower case by hand.
char32_t AsciiFold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Reads numbers in base 32, lowest digit first. A digit of 32 or more carries its value less 32
// and says that another follows; one below 32 ends the number. So "hB" is 33 and then 1, which
// gives 1 + 1 * 32 = 33, and "A" alone is 0. A number without its closing digit is not returned.
std::vector<std::uint64_t> Numbers(std::string_view text)
{
    std::vector<std::uint64_t> numbers;
    std::uint64_t value = 0, scale = 1;
    for (const char c : text) {
        const std::uint64_t digit = Digits.find(c);
        if (digit < 32) {
            numbers.push_back(value + digit * scale);
            value = 0;
            scale = 1;
        } else {
            value += (digit - 32) * scale;
            scale *= 32;
        }
    }
    return numbers;
}

// A chunk's nodes: its first, then one Rice code a node after it.
std::vector<std::uint32_t> ChunkNodes(std::uint32_t first, int riceBits, std::string_view bits, std::size_t count)
{
    // Each character gives six bits, the highest first, so "B" is 000001.
    std::vector<bool> stream;
    for (const char c : bits)
        for (int b = 5; b >= 0; --b)
            stream.push_back((Digits.find(c) >> b) & 1);
    std::vector<std::uint32_t> nodes{first};
    // The bits are read with at(), so a text too short for its count throws instead of being read
    // past its end.
    std::size_t at = 0;
    std::uint32_t node = first;
    while (nodes.size() < count) {
        std::uint32_t quotient = 0;
        // The quotient is a run of ones closed by a zero. At 16 ones the loop stops before it
        // reads another bit, so there is no closing zero to skip in that case.
        while (quotient < 16 && stream.at(at++))
            ++quotient;
        // After 16 ones the remainder of the quotient follows as an Elias gamma code: some zeros,
        // then a number of one bit more than there were zeros. A quotient of 20 is 16 ones and
        // 00101, since 101 is 5 and 16 + 5 - 1 = 20. A quotient of exactly 16 takes the single bit
        // 1.
        if (quotient == 16) {
            int zeros = 0;
            while (!stream.at(at++))
                ++zeros;
            std::uint32_t rest = 1;
            for (int z = 0; z < zeros; ++z)
                rest = rest * 2 + stream.at(at++);
            quotient += rest - 1;
        }
        // The quotient stands above riceBits low bits. With three of them, the bits 10 101 are a
        // quotient of 1 and a rest of 5, so the value is 13.
        std::uint32_t value = quotient << riceBits;
        for (int b = riceBits - 1; b >= 0; --b)
            value |= static_cast<std::uint32_t>(stream.at(at++)) << b;
        // The code holds the gap less one, because a chunk's nodes strictly ascend. Neighbouring
        // nodes thus have the value 0, and a value of 13 moves on by 14.
        node += value + 1;
        nodes.push_back(node);
    }
    EXPECT_LT(stream.size() - at, 6U) << "no more than the last character's padding is left";
    return nodes;
}

// One chunk as its file gives it; characters is the length of its coded text. ChunkTable() knows
// just where a chunk begins and leaves the other two at 0, so they must not be compared with the
// table's.
struct Chunk {
    std::uint32_t first = 0;
    std::size_t count = 0;
    std::size_t characters = 0;
};

// Where a node or folder stands: the number of the folder that holds it, 0 for the root, and its
// place among that folder's entries, counted from 0 with folders and files in one sequence.
struct Location {
    std::int64_t folder;
    std::uint64_t position;
    bool operator==(const Location&) const = default;
};

// The index as its files give it back.
struct ReadIndex {
    // The members of index.js as text, numbers too, with the quotes of strings taken off.
    std::map<std::string, std::string> description;
    std::map<std::uint32_t, Location> nodes;
    std::map<std::int64_t, Location> folders;
    std::map<std::uint32_t, std::vector<std::uint32_t>> buckets; // every chunk's nodes, in order
    std::map<std::uint32_t, std::vector<std::uint32_t>> quads;   // the buckets of four characters
    // These are the trigram buckets' chunks. Those of the quads and of the overflow are checked
    // while they are read and then dropped.
    std::map<std::uint32_t, std::vector<Chunk>> chunks;
    // Each character's and pair's nodes ((c, 0) for a character alone),
    // whether its group's file lists them or a list of its own; the
    // overflow's buckets.
    std::map<std::pair<char32_t, char32_t>, std::vector<std::uint32_t>> keys;
    std::map<std::pair<char32_t, char32_t>, bool> ownList;
    std::map<std::uint32_t, std::vector<std::uint32_t>> overflow;
    std::map<std::string, std::string> pairsDescription;
    // Each node's caption and each folder's name as the files of captions
    // and of folders give them, in UTF-8.
    std::map<std::uint32_t, std::string> captions;
    std::map<std::int64_t, std::string> folderNames;
};

// The lines of a string literal's body as a script's engine reads it
// (\\, \", \n, \uXXXX with surrogate pairs), in UTF-8.
std::vector<std::string> LiteralLines(std::string_view body)
{
    // There is one line from the start, so an empty body is one empty line and n breaks give n + 1
    // lines.
    std::vector<std::string> lines(1);
    char32_t high = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            lines.back() += body[i];
            continue;
        }
        const char next = body.at(++i);
        if (next == 'n') {
            lines.emplace_back();
        } else if (next == 'u') {
            // i stands on the u here; the four hex digits are skipped below and the loop's own
            // step then leaves the last of them.
            const auto unit = static_cast<char32_t>(std::stoul(std::string(body.substr(i + 1, 4)), nullptr, 16));
            i += 4;
            // A high surrogate adds nothing yet and waits for its partner. D835 and then DCB3 give
            // 10000 + (35 << 10) + B3 = 1D4B3, all in hex.
            if (unit >= 0xD800 && unit < 0xDC00)
                high = unit;
            else
                AppendUtf8(lines.back(), high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : unit);
            // The waiting half is dropped after any other unit, or it would be joined to the next
            // escape as well.
            if (unit < 0xD800 || unit >= 0xDC00)
                high = 0;
        } else {
            lines.back() += next;
        }
    }
    return lines;
}

// Each chunk's file by the chunks' table, which says how many each bucket has,
// how many nodes they hold and where each begins.
std::map<std::uint32_t, std::vector<Chunk>> ChunkTable(std::string_view table, std::uint32_t buckets, std::map<std::uint32_t, std::uint64_t>& counts)
{
    const std::vector<std::uint64_t> numbers = Numbers(table);
    std::map<std::uint32_t, std::vector<Chunk>> chunks;
    std::size_t at = 0;
    for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
        // A bucket's entry is its number of chunks, its number of nodes, and then one gap for each
        // chunk. A bucket without chunks still has its first two numbers, so it gets a count but
        // no entry in the result.
        const std::uint64_t count = numbers.at(at++);
        counts[bucket] = numbers.at(at++);
        std::uint32_t first = 0;
        for (std::uint64_t c = 0; c < count; ++c) {
            // The first chunk's gap is counted from 0 and the others from the chunk before. Gaps
            // of 5 and 120 say that the chunks begin at nodes 5 and 125.
            first += static_cast<std::uint32_t>(numbers.at(at++));
            chunks[bucket].push_back({first, 0, 0});
        }
    }
    EXPECT_EQ(at, numbers.size()) << "nothing after the last bucket";
    return chunks;
}

class NameIndexTest : public testing::Test {
protected:
    ReadIndex read(const NameIndexLimits& limits) const { return read(limits, m_tree, m_parts); }

    // Reads all the files back and checks them against one another on the way. The limits must be
    // the ones the index was written with, because the numbers of nodes and folders are worked out
    // from them and a file's number. Static, so that a test can read a tree other than the
    // fixture's.
    static ReadIndex read(const NameIndexLimits& limits, const TempTree& tree, const PartFolder& parts)
    {
        const auto file = [&](const std::string& name) { return ReadFile(tree.path(parts.name() + "/" + name)); };
        ReadIndex index;
        index.description = Description(file("index.js"));
        index.pairsDescription = Description(file("pairs.js"));
        const std::vector<std::string> names = FolderEntries(tree.path(parts.name()));
        ReadBuckets(file, names, "s", "Bucket", index.description, index.buckets, index.chunks);
        // The quads have a table of their own but as many buckets as the trigrams. Put under the
        // names that ReadBuckets() looks up, both can go through the same reader.
        std::map<std::string, std::string> quads{{"chunks", index.description.at("quadChunks")}, {"buckets", index.description.at("buckets")}};
        std::map<std::uint32_t, std::vector<Chunk>> quadChunks;
        ReadBuckets(file, names, "u", "Quad", quads, index.quads, quadChunks);
        // A count of 0 means that no key went to the overflow. There is no table to read then, and
        // the result's overflow stays empty.
        if (index.pairsDescription.at("overflow") != "0") {
            std::map<std::string, std::string> overflow{{"chunks", index.pairsDescription.at("chunks")},
                                                        {"buckets", index.pairsDescription.at("overflow")}};
            std::map<std::uint32_t, std::vector<Chunk>> overflowChunks;
            ReadBuckets(file, names, "x", "Overflow", overflow, index.overflow, overflowChunks);
        }
        ReadKeys(file, names, index);
        // The pattern covers the whole file, line end included, so a file with anything before or
        // after its one statement is not taken. The names are optional because the nodes'
        // statement has none.
        const std::regex call("^search(Nodes|Folders)\\((\\d+), \"([^\"]*)\"(?:, \"((?:[^\"\\\\]|\\\\.)*)\")?\\)\r\n$");
        const std::regex captions("^searchCaptions\\((\\d+), \"((?:[^\"\\\\]|\\\\.)*)\"\\)\r\n$");
        for (const std::string& name : names) {
            // Decoded here since these files carry names and captions; the numbers of the other
            // kinds are matched on the raw bytes.
            const std::string content = DecodeBig5(file(name));
            std::smatch match;
            if (std::regex_match(content, match, captions)) {
                EXPECT_EQ(name, "c" + match[1].str() + ".js");
                // A file's first node is its number times captionNodes, but nodes count from 1, so
                // file 0 holds one fewer. With two to a file, file 0 has node 1 and file 1 has
                // nodes 2 and 3.
                auto node = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::stoul(match[1]) * limits.captionNodes));
                for (const std::string& caption : LiteralLines(match[2].str()))
                    index.captions[node++] = caption;
                continue;
            }
            if (!std::regex_match(content, match, call))
                continue;
            const auto part = static_cast<std::uint32_t>(std::stoul(match[2]));
            if (match[1] == "Nodes") {
                const std::vector<std::uint64_t> runs = Numbers(match[3].str());
                std::uint32_t node = std::max<std::uint32_t>(1, part * static_cast<std::uint32_t>(limits.nodesPerPart));
                std::int64_t folder = 0;
                // A run is three numbers: the step from the last run's folder, the first position,
                // and how many nodes follow one another there. Even steps go up by half, odd ones
                // down by half of one more. From node 3 on, the numbers 4, 0, 2, 1, 1, 1 put nodes
                // 3 and 4 at positions 0 and 1 of folder 2, and node 5 at position 1 of folder 1.
                for (std::size_t i = 0; i + 2 < runs.size(); i += 3) {
                    folder += runs[i] % 2 ? -static_cast<std::int64_t>(runs[i] + 1) / 2 : static_cast<std::int64_t>(runs[i] / 2);
                    for (std::uint64_t k = 0; k < runs[i + 2]; ++k)
                        index.nodes[node++] = {folder, runs[i + 1] + k};
                }
            } else {
                const std::vector<std::uint64_t> pairs = Numbers(match[3].str());
                // Folder 0 is the root and has no entry, so part 0 begins at 1, as with the nodes.
                // With two folders a part, part 1 holds 2 and 3.
                std::int64_t id = std::max<std::int64_t>(1, part * static_cast<std::int64_t>(limits.foldersPerPart));
                const std::vector<std::string> folderNames = LiteralLines(match[4].str());
                EXPECT_EQ(folderNames.size() * 2, pairs.size()) << name << ": a name a folder";
                for (std::size_t i = 0; i + 1 < pairs.size(); i += 2, ++id) {
                    // The parent is given as the distance back to it, which works because a folder
                    // begins after the one that holds it. Folder 4 with a distance of 4 stands in
                    // the root.
                    index.folders[id] = {id - static_cast<std::int64_t>(pairs[i]), pairs[i + 1]};
                    index.folderNames[id] = folderNames.at(i / 2);
                }
            }
        }
        return index;
    }

    // The groups' files, and the lists of their keys that have their own.
    template<typename File> static void ReadKeys(const File& file, const std::vector<std::string>& names, ReadIndex& index)
    {
        // By list and then by chunk number, so that the chunks join in numeric order whatever
        // order the files are met in.
        std::map<std::uint32_t, std::map<std::size_t, std::vector<std::uint32_t>>> lists;
        const std::regex listCall("^searchList\\((\\d+), (\\d+), (\\d+), (\\d+), \"([^\"]*)\", (\\d+)\\)\r\n$");
        const std::regex keysCall("^searchKeys\\((\\d+), \"([^\"]*)\"\\)\r\n$");
        // The number of groups must be a power of two, since groups - 1 serves as the mask for a
        // key's hash.
        const auto groups = static_cast<std::uint32_t>(std::stoul(index.pairsDescription.at("groups")));
        const std::size_t inlineNodes = std::stoul(index.pairsDescription.at("inline"));
        std::set<std::uint32_t> groupsSeen;
        std::map<std::uint32_t, std::pair<std::size_t, std::vector<std::uint32_t>>> tables; // list: count, firsts
        // Keys whose nodes are in files of their own. They are joined after the loop, because a
        // list's chunks may be met before or after the group that names it.
        std::vector<std::pair<std::pair<char32_t, char32_t>, std::uint32_t>> owners;
        for (const std::string& name : names) {
            const std::string content = file(name);
            std::smatch match;
            if (std::regex_match(content, match, listCall)) {
                EXPECT_EQ(name, "q" + match[1].str() + "." + match[2].str() + ".js");
                lists[static_cast<std::uint32_t>(std::stoul(match[1]))][std::stoul(match[2])]
                    = ChunkNodes(static_cast<std::uint32_t>(std::stoul(match[3])), std::stoi(match[4]), match[5].str(), std::stoul(match[6]));
                continue;
            }
            if (!std::regex_match(content, match, keysCall))
                continue;
            const auto group = static_cast<std::uint32_t>(std::stoul(match[1]));
            EXPECT_EQ(name, "k" + match[1].str() + ".js");
            groupsSeen.insert(group);
            const std::vector<std::uint64_t> numbers = Numbers(match[2].str());
            // The records differ in length, so the body moves the place on itself. Each begins
            // with the key's two characters and the number of its nodes.
            for (std::size_t at = 0; at < numbers.size();) {
                const std::pair<char32_t, char32_t> key{static_cast<char32_t>(numbers.at(at)), static_cast<char32_t>(numbers.at(at + 1))};
                EXPECT_EQ(NameIndex::PairHash(key.first, key.second) & (groups - 1), group) << "a key in its hash's group";
                const std::size_t count = numbers.at(at + 2);
                at += 3;
                index.ownList[key] = count > inlineNodes;
                // A short list follows at once as gaps, the first counted from 0: 3, 2, 4 are the
                // nodes 3, 5 and 9.
                if (count <= inlineNodes) {
                    std::uint32_t node = 0;
                    for (std::size_t i = 0; i < count; ++i)
                        index.keys[key].push_back(node += static_cast<std::uint32_t>(numbers.at(at++)));
                    continue;
                }
                // A longer one is named by its number, followed by how many chunks it has, its
                // count once more, and the gaps between the chunks' first nodes.
                const auto list = static_cast<std::uint32_t>(numbers.at(at));
                const std::size_t chunks = numbers.at(at + 1);
                EXPECT_EQ(numbers.at(at + 2), count) << "the list's table counts its nodes";
                at += 3;
                std::vector<std::uint32_t> firsts;
                std::uint32_t first = 0;
                for (std::size_t c = 0; c < chunks; ++c)
                    firsts.push_back(first += static_cast<std::uint32_t>(numbers.at(at++)));
                tables[list] = {count, firsts};
                owners.push_back({key, list});
            }
        }
        EXPECT_EQ(groupsSeen.size(), groups) << "every group has its file";
        for (const auto& [key, list] : owners) {
            std::vector<std::uint32_t>& nodes = index.keys[key];
            std::vector<std::uint32_t> firsts;
            // Joins the chunks and collects their real first nodes. Comparing those with the table
            // shows a chunk that is absent or out of place, which the total alone might not.
            for (const auto& [chunk, inChunk] : lists[list]) {
                firsts.push_back(inChunk.front());
                nodes.insert(nodes.end(), inChunk.begin(), inChunk.end());
            }
            EXPECT_EQ(firsts, tables[list].second) << "list " << list;
            EXPECT_EQ(nodes.size(), tables[list].first) << "list " << list;
        }
    }

    // Picks each "name: value" out of the script's text, where a value is digits or a quoted
    // string without escapes. Both kinds come back as text, so callers turn the numbers into
    // integers themselves; a name met twice keeps its last value.
    static std::map<std::string, std::string> Description(const std::string& text)
    {
        std::map<std::string, std::string> description;
        const std::regex member("(\\w+): (\\d+|\"[^\"]*\")");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), member); it != std::sregex_iterator(); ++it)
            description[(*it)[1]] = (*it)[2].str()[0] == '"' ? (*it)[2].str().substr(1, (*it)[2].length() - 2) : (*it)[2].str();
        return description;
    }

    // The chunks of one kind of bucket, each checked against the table.
    template<typename File>
    static void ReadBuckets(const File& file, const std::vector<std::string>& names, const std::string& prefix, const std::string& statement,
                            const std::map<std::string, std::string>& description, std::map<std::uint32_t, std::vector<std::uint32_t>>& lists,
                            std::map<std::uint32_t, std::vector<Chunk>>& read)
    {
        std::map<std::uint32_t, std::uint64_t> counts;
        const auto listed = ChunkTable(description.at("chunks"), static_cast<std::uint32_t>(std::stoul(description.at("buckets"))), counts);
        std::map<std::uint32_t, std::map<std::size_t, std::vector<std::uint32_t>>> chunkNodes;
        // The statement's name is put in here, so the same pattern finds searchBucket, searchQuad
        // and searchOverflow.
        const std::regex call("^search" + statement + "\\((\\d+), (\\d+), (\\d+), (\\d+), \"([^\"]*)\", (\\d+)\\)\r\n$");
        for (const std::string& name : names) {
            const std::string content = file(name);
            std::smatch match;
            if (!std::regex_match(content, match, call))
                continue;
            const auto bucket = static_cast<std::uint32_t>(std::stoul(match[1]));
            EXPECT_EQ(name, prefix + match[1].str() + "." + match[2].str() + ".js");
            const auto first = static_cast<std::uint32_t>(std::stoul(match[3]));
            const std::size_t count = std::stoul(match[6]);
            std::vector<Chunk>& chunks = read[bucket];
            const std::size_t chunk = std::stoul(match[2]);
            // Chunks can be met in any order, so the list grows to the highest number seen. A
            // number without a file stays as an empty chunk, and the comparison of sizes below
            // then fails.
            chunks.resize(std::max(chunks.size(), chunk + 1));
            chunks[chunk] = {first, count, static_cast<std::size_t>(match[5].length())};
            chunkNodes[bucket][chunk] = ChunkNodes(first, std::stoi(match[4]), match[5].str(), count);
        }
        for (const auto& [bucket, chunks] : chunkNodes) {
            EXPECT_EQ(chunks.size(), read[bucket].size()) << prefix << bucket << "'s chunks follow one another";
            std::vector<std::uint32_t>& values = lists[bucket];
            for (const auto& [chunk, inChunk] : chunks)
                values.insert(values.end(), inChunk.begin(), inChunk.end());
            // Each chunk ascends by the way it is coded, so this guards the seams between one
            // chunk and the next.
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << prefix << bucket;
            EXPECT_EQ(values.size(), counts[bucket]) << prefix << bucket;
        }
        for (const auto& [bucket, chunks] : listed) {
            // Looked up with find(), since read[bucket] would add an empty entry and the last
            // check would then take the bucket for one with files.
            const auto found = read.find(bucket);
            const std::vector<Chunk> got = found == read.end() ? std::vector<Chunk>{} : found->second;
            EXPECT_EQ(got.size(), chunks.size()) << prefix << bucket;
            // The expectation above does not stop the test when the sizes differ, so the loop
            // keeps to the shorter list.
            for (std::size_t c = 0; c < std::min(got.size(), chunks.size()); ++c)
                EXPECT_EQ(got[c].first, chunks[c].first) << prefix << bucket << " chunk " << c;
        }
        for (const auto& [bucket, count] : counts)
            EXPECT_EQ(count == 0, !read.contains(bucket)) << "a bucket has files where it has numbers, " << prefix << bucket;
    }

    // Work (1) holds Img (2, which holds b.png and Old, 3) and a.txt, and
    // Report.TXT; Top (4) holds z.
    static void WriteTree(const PartFolder& folder, NameIndex& index)
    {
        PartsAndIndex parts(folder, PartLimits{2, 0}, index);
        const LinkPrefix link("");
        parts.beginFolder(1, "Work");
        parts.beginFolder(2, "Img");
        // Old comes before b.png, so it takes position 0 in Img and b.png position 1.
        parts.beginFolder(3, "Old");
        parts.endFolder();
        parts.addFile("b.png", link);
        parts.endFolder();
        parts.addFile("a.txt", link);
        parts.addFile("Report.TXT", link);
        parts.endFolder();
        parts.beginFolder(1, "Top");
        parts.addFile("z", link);
        parts.endFolder();
        // Comes after the last folder has ended and before a test reads any file.
        index.finish();
    }

    TempTree m_tree;
    // The members are built in this order and each uses the one before it, so their declarations
    // must not be rearranged.
    OutputFolder m_folder{m_tree.root() + "/", {}};
    PartFolder m_parts{m_folder, "page"};
};

TEST_F(NameIndexTest, EveryNodeStandsInItsFolderAtItsPositionInTreeOrder)
{
    const NameIndexLimits limits{3, 2, 24576, 1 << 20};
    NameIndex index(m_parts, AsciiFold, 2, limits);
    WriteTree(m_parts, index);
    const ReadIndex read = this->read(limits);

    EXPECT_EQ(read.description.at("nodes"), "8");
    EXPECT_EQ(read.description.at("folders"), "4");
    EXPECT_EQ(read.description.at("entriesPerPart"), "2");
    EXPECT_EQ(read.description.at("buckets"), std::to_string(index.bucketCount()));
    // Work, Img, Old, b.png, a.txt, Report.TXT, Top, z; the root is folder 0.
    const std::map<std::uint32_t, Location> nodes{{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}, {4, {2, 1}},
                                                  {5, {1, 1}}, {6, {1, 2}}, {7, {0, 1}}, {8, {4, 0}}};
    EXPECT_EQ(read.nodes, nodes);
    const std::map<std::int64_t, Location> folders{{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}, {4, {0, 1}}};
    EXPECT_EQ(read.folders, folders);
    const std::vector<std::string> names = FolderEntries(m_tree.path(m_parts.name()));
    // Eight nodes take three files because node 0 does not exist: 1 and 2, then 3 to 5, then 6 to
    // 8.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == 'n'; }), 3) << "three nodes a part";
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == 'f'; }), 3) << "folders 1, 2-3, 4";
}

TEST_F(NameIndexTest, GivesEachCaptionAndEachFoldersNameAsTheyShow)
{
    // Names that the literal must escape, that Big5 carries or cannot, and
    // one of two code units; files of two captions, parts of two folders.
    NameIndexLimits limits{3, 2, 24576, 1 << 20};
    limits.captionNodes = 2;
    NameIndex index(m_parts, AsciiFold, 2, limits);
    PartsAndIndex parts(m_parts, PartLimits{2, 0}, index);
    const LinkPrefix link("");
    const std::vector<std::string> files{"a\\b\".txt", "\xe5\xa0\xb1\xe5\x91\x8a.doc", "caf\xc3\xa9", "\xf0\x9d\x92\xb3 x", "tab\there", " end "};
    parts.beginFolder(1, "W\"o\\rk");
    parts.beginFolder(2, "\xe6\x96\x87\xe4\xbb\xb6");
    for (const std::string& name : files)
        parts.addFile(name, link);
    parts.endFolder();
    parts.endFolder();
    parts.beginFolder(1, "Top");
    parts.endFolder();
    index.finish();
    const ReadIndex read = this->read(limits);
    // The expected caption comes from AppendShownCaption() itself, so this test shows that the
    // files carry it unharmed. What that function makes of a name is pinned by ShownCaptionTest at
    // the end.
    const auto shown = [](std::string_view raw, bool folder) {
        std::u32string text;
        AppendShownCaption(text, raw);
        std::string utf8 = folder ? "{" : "";
        for (const char32_t c : text)
            AppendUtf8(utf8, c);
        return folder ? utf8 + "}" : utf8;
    };
    // The two folders are nodes 1 and 2, the six files are 3 to 8, and Top is 9.
    std::map<std::uint32_t, std::string> captions{{1, shown("W\"o\\rk", true)}, {2, shown("\xe6\x96\x87\xe4\xbb\xb6", true)}};
    for (std::uint32_t i = 0; i < files.size(); ++i)
        captions[3 + i] = shown(files[i], false);
    captions[9] = "{Top}";
    EXPECT_EQ(read.captions, captions);
    // Folders' names come without the braces that their captions have.
    const std::map<std::int64_t, std::string> folderNames{{1, "W\"o\\rk"}, {2, "\xe6\x96\x87\xe4\xbb\xb6"}, {3, "Top"}};
    EXPECT_EQ(read.folderNames, folderNames);
    EXPECT_EQ(read.description.at("captionNodes"), "2");
}

TEST_F(NameIndexTest, EachBucketListsTheNodesWithATrigramOrFourCharactersOfItsHash)
{
    const NameIndexLimits limits;
    NameIndex index(m_parts, AsciiFold, 2, limits);
    WriteTree(m_parts, index);
    const ReadIndex read = this->read(limits);

    // Captions as the search compares them: folded, a folder's in braces;
    // "z" is too short for either.
    const std::map<std::uint32_t, std::u32string> captions{{1, U"{work}"}, {2, U"{img}"},      {3, U"{old}"}, {4, U"b.png"},
                                                           {5, U"a.txt"},  {6, U"report.txt"}, {7, U"{top}"}, {8, U"z"}};
    // The bucket count has to be a power of two for this mask to reach each bucket.
    const std::uint32_t mask = index.bucketCount() - 1;
    // Sets, because a node counts once in a bucket even if its caption has a trigram twice or two
    // trigrams that share the bucket.
    std::map<std::uint32_t, std::set<std::uint32_t>> trigrams;
    std::map<std::uint32_t, std::set<std::uint32_t>> quads;
    for (const auto& [node, caption] : captions) {
        // Written as i + 2 < size, since size - 2 would wrap round for the one character of "z".
        // "{img}" gives three trigrams here and two runs of four below.
        for (std::size_t i = 0; i + 2 < caption.size(); ++i)
            trigrams[NameIndex::TrigramHash(caption[i], caption[i + 1], caption[i + 2]) & mask].insert(node);
        for (std::size_t i = 0; i + 3 < caption.size(); ++i)
            quads[NameIndex::QuadHash(caption[i], caption[i + 1], caption[i + 2], caption[i + 3]) & mask].insert(node);
    }
    const auto lists = [](const std::map<std::uint32_t, std::set<std::uint32_t>>& sets) {
        std::map<std::uint32_t, std::vector<std::uint32_t>> lists;
        for (const auto& [bucket, nodes] : sets)
            lists[bucket].assign(nodes.begin(), nodes.end());
        return lists;
    };
    // The expected lists are built with the same hashes, so trigrams that collide are merged on
    // both sides and the lists must match exactly.
    EXPECT_EQ(read.buckets, lists(trigrams));
    EXPECT_EQ(read.quads, lists(quads));
    EXPECT_NE(NameIndex::QuadHash('w', 'o', 'r', 'k'), NameIndex::QuadHash('k', 'r', 'o', 'w')) << "the order counts";
}

// The captions of WriteTree as the index compares them.
const std::map<std::uint32_t, std::u32string> TreeCaptions{{1, U"{work}"}, {2, U"{img}"},      {3, U"{old}"}, {4, U"b.png"},
                                                           {5, U"a.txt"},  {6, U"report.txt"}, {7, U"{top}"}, {8, U"z"}};

std::map<std::pair<char32_t, char32_t>, std::vector<std::uint32_t>> ExpectedKeys()
{
    std::map<std::pair<char32_t, char32_t>, std::set<std::uint32_t>> expected;
    for (const auto& [node, caption] : TreeCaptions)
        for (std::size_t i = 0; i < caption.size(); ++i) {
            // A character alone has 0 as its second half. "b.png" gives five such keys and four
            // pairs, as its last character has no neighbour after it.
            expected[{caption[i], 0}].insert(node);
            if (i + 1 < caption.size())
                expected[{caption[i], caption[i + 1]}].insert(node);
        }
    std::map<std::pair<char32_t, char32_t>, std::vector<std::uint32_t>> lists;
    for (const auto& [key, nodes] : expected)
        lists[key].assign(nodes.begin(), nodes.end());
    return lists;
}

TEST_F(NameIndexTest, EachCharacterAndPairListsExactlyTheNodesThatHoldIt)
{
    // In the group's file up to so many nodes, else in a list of its own;
    // one group or several; each list in one chunk or many.
    struct Case {
        std::size_t inlineNodes;
        std::size_t chunkCharacters;
    };
    // With 16 each list fits in its group's file, as the tree has just eight nodes. With 1 the
    // lists of two nodes or more get files of their own, and the last case also cuts its longer
    // lists into small chunks.
    for (const Case c : {Case{16, 8192}, Case{1, 8192}, Case{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "inline " << c.inlineNodes << ", chunks of " << c.chunkCharacters);
        // A new folder for each case, or the files of the case before would be read along with
        // this one's.
        TempTree other;
        OutputFolder folder{other.root() + "/", {}};
        PartFolder parts{folder, "page"};
        NameIndexLimits limits;
        limits.inlineNodes = c.inlineNodes;
        limits.chunkCharacters = c.chunkCharacters;
        NameIndex index(parts, AsciiFold, 2, limits);
        WriteTree(parts, index);
        const ReadIndex read = this->read(limits, other, parts);
        EXPECT_EQ(read.keys, ExpectedKeys());
        EXPECT_EQ(read.pairsDescription.at("overflow"), "0");
        EXPECT_EQ(read.ownList.at({'t', 0}), c.inlineNodes < 5) << "t is in five names";
        // z is in one name, so even the smallest limit of 1 keeps it in the group's file.
        EXPECT_FALSE(read.ownList.at({'z', 0}));
    }
}

TEST_F(NameIndexTest, KeysPastTheOnesToldApartShareTheOverflowsBuckets)
{
    NameIndexLimits limits;
    // "{work}" alone has eleven keys, six characters and five pairs, so ten run out within the
    // first name.
    limits.pairKeys = 10;
    NameIndex index(m_parts, AsciiFold, 2, limits);
    WriteTree(m_parts, index);
    const ReadIndex read = this->read(limits);
    const auto expected = ExpectedKeys();
    ASSERT_EQ(read.keys.size(), 10U);
    const std::uint32_t buckets = static_cast<std::uint32_t>(std::stoul(read.pairsDescription.at("overflow")));
    // Stops here if there are no buckets, because buckets - 1 would wrap round and be no mask.
    ASSERT_GT(buckets, 0U);
    // The first keys met keep their exact lists; each later one's nodes are
    // in its hash's bucket of the overflow.
    for (const auto& [key, nodes] : expected) {
        const auto kept = read.keys.find(key);
        if (kept != read.keys.end()) {
            EXPECT_EQ(kept->second, nodes);
            continue;
        }
        // A bucket is shared by the keys that fall into it and may list nodes of others, so each
        // node is looked for and the lists are not compared as equal.
        const std::vector<std::uint32_t>& bucket = read.overflow.at(NameIndex::PairHash(key.first, key.second) & (buckets - 1));
        for (const std::uint32_t node : nodes)
            EXPECT_TRUE(std::binary_search(bucket.begin(), bucket.end(), node)) << node;
    }
    EXPECT_TRUE(read.keys.contains({'{', 0}) && read.keys.contains({'{', 'w'})) << "Work's come first";
}

// Many (1) holds files whose names share most of their trigrams.
void WriteMany(const PartFolder& folder, NameIndex& index)
{
    PartsAndIndex parts(folder, PartLimits{4, 0}, index);
    const LinkPrefix link("");
    parts.beginFolder(1, "Many");
    // The numbers run from 1000 to 3183, so all have four digits and the names differ in nothing
    // else.
    for (int i = 0; i < 60; ++i)
        parts.addFile("item " + std::to_string(1000 + i * 37) + " report.txt", link);
    parts.endFolder();
    index.finish();
}

TEST_F(NameIndexTest, BucketsWrittenInPiecesOrCutIntoChunksListWhatOneWriteLists)
{
    const NameIndexLimits whole{16384, 4096, 24576, 1 << 20};
    NameIndex once(m_parts, AsciiFold, 4, whole);
    WriteMany(m_parts, once);
    const ReadIndex expected = read(whole);
    // Makes sure that the reference is uncut, or the comparison below would not set cut buckets
    // against whole ones.
    for (const auto& [bucket, chunks] : expected.chunks)
        EXPECT_EQ(chunks.size(), 1U) << "bucket " << bucket;

    // held: the chunks' text kept before it is appended to their files.
    struct Case {
        std::size_t pending;
        std::size_t chunkCharacters;
        std::size_t held;
    };
    // Small pieces and small chunks are tried apart and together, with the chunks' text held back
    // or not.
    for (const Case c : {Case{3, 8192, 0}, Case{3, 8192, 40}, Case{1 << 20, 2, 1 << 22}, Case{3, 2, 0}, Case{3, 2, 1 << 22}, Case{1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending << ", chunks of " << c.chunkCharacters << ", held " << c.held);
        TempTree other;
        OutputFolder folder{other.root() + "/", {}};
        PartFolder parts{folder, "page"};
        NameIndexLimits limits{16384, 4096, 24576, c.pending, c.chunkCharacters};
        limits.heldCharacters = c.held;
        NameIndex index(parts, AsciiFold, 4, limits);
        WriteMany(parts, index);
        const ReadIndex got = read(limits, other, parts);
        // ReadBuckets() joins the chunks, so the lists must agree however they were cut.
        EXPECT_EQ(got.buckets, expected.buckets);
        std::size_t most = 0;
        for (const auto& [bucket, chunks] : got.chunks) {
            most = std::max(most, chunks.size());
            // Every chunk but the last ends once it is full, and not later
            // than the node that filled it.
            for (std::size_t i = 0; i + 1 < chunks.size(); ++i)
                EXPECT_GE(chunks[i].characters, c.chunkCharacters) << "bucket " << bucket << " chunk " << i;
        }
        // Without this the loop above could pass by having nothing to check, since a bucket of one
        // chunk never enters it.
        if (c.chunkCharacters < 8192) {
            EXPECT_GE(most, 5U) << "the buckets of the shared trigrams are cut";
        }
    }
}

TEST_F(NameIndexTest, AGapFarAboveTheChunksMeanTakesFewBits)
{
    // Names of two characters have no trigram: the bucket of "abc" lists
    // 200 nodes that follow one another, then one 3,000 nodes on.
    const NameIndexLimits limits;
    NameIndex index(m_parts, AsciiFold, 5000, limits);
    PartsAndIndex parts(m_parts, PartLimits{5000, 0}, index);
    const LinkPrefix link("");
    parts.beginFolder(1, "ab");
    for (int i = 0; i < 200; ++i)
        parts.addFile("abc" + std::to_string(i), link);
    // The pairs of letters repeat after 676 names, which does no harm: each file is a node of its
    // own whatever its name.
    for (int i = 0; i < 3000; ++i)
        parts.addFile(std::string{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26)}, link);
    parts.addFile("abc", link);
    parts.endFolder();
    index.finish();

    const std::uint32_t bucket = NameIndex::TrigramHash('a', 'b', 'c') & (index.bucketCount() - 1);
    const ReadIndex read = this->read(limits);
    std::vector<std::uint32_t> expected;
    // The folder is node 1, the 200 names take 2 to 201, the short ones 202 to 3201, and the last
    // "abc" is 3202.
    for (std::uint32_t node = 2; node < 202; ++node)
        expected.push_back(node);
    expected.push_back(3202);
    EXPECT_EQ(read.buckets.at(bucket), expected);
    // 199 codes of four bits and one of 36, where the gap's 375 in unary
    // would take 376 bits.
    EXPECT_LT(read.chunks.at(bucket).at(0).characters, 150U);
}

std::u32string ShownCaption(std::string_view raw)
{
    // Begins with a character that is cut off again, so the function is tried on a text that
    // already holds something: a name's leading spaces must count as leading all the same.
    std::u32string shown = U"[";
    AppendShownCaption(shown, raw);
    return shown.substr(1);
}

TEST(ShownCaptionTest, IsWhatTheCaptionShows)
{
    // Spaces at either end become visible signs; of two inside, the first stays and the second
    // becomes a no-break space, U+00A0.
    EXPECT_EQ(ShownCaption("  a  b "), U"\u2423\u2423a \u00a0b\u2423");
    EXPECT_EQ(ShownCaption("tab\there"), U"tab\u2409here");
    // A byte that is not UTF-8 becomes the replacement character U+FFFD, and the delete character
    // its visible sign.
    EXPECT_EQ(ShownCaption("x\xff\x7f"), U"x\ufffd\u2421");
    // Markup characters come through unchanged, so a caption compares as the text a reader sees.
    EXPECT_EQ(ShownCaption("\xe4\xb8\xad&<'"), U"\u4e2d&<'");
}

} // namespace
} // namespace corvasel
