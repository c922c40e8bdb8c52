// Listings made elsewhere, read into their stores and walked through their
// sources as the views walk a disk.
#include "conversion/disk/UnreadableFolder.h"
#include "conversion/listings/BadListing.h"
#include "conversion/listings/FlatEntrySorter.h"
#include "conversion/listings/ListingParser.h"
#include "conversion/listings/ListingSource.h"
#include "conversion/listings/ListingStore.h"
#include "base/UnknownTime.h"
#include "support/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvasel {
namespace {

// Feeds hand-written listing texts through the parser and compares, folder by folder, what a
// source then answers. ReadText puts the text in a temporary file, parses it into a store and
// builds a source over that store; Shown turns one folder's answer into a line of text, so a
// single string comparison covers names, order, sizes, times, hidden marks and left-out entries.
// Refused texts must throw BadListing naming the exact line and byte. Two tests leave the parser
// aside and drive FlatEntrySorter alone. The instant below is the fixed present handed to each
// parse, so no expectation needs today's date.
constexpr std::time_t Now = 1767225600; // 2026-01-01T00:00:00Z

// A parse's result together with a source built over the same store. The store is no field here:
// ReadText passes its shared pointer on to the source.
struct Read {
    ParsedListing parsed;
    std::unique_ptr<ListingSource> source;
};

// Parses the text as a file called nas.json, the name that error messages quote and that gives the
// caption "nas" where a listing names no single top folder. The default sort budget is 64 << 20 =
// 67108864, large enough to keep the small listings of these tests in memory; a budget of 1 forces
// the sorter onto the disk.
Read ReadText(const std::string& text, const std::string& label = {}, std::size_t sortBudget = std::size_t(64) << 20)
{
    test::TempTree tree;
    const std::string file = tree.file("nas.json", text);
    const int fd = ::open(file.c_str(), O_RDONLY);
    auto store = std::make_shared<ListingStore>();
    Read read;
    try {
        read.parsed = ParseListing(fd, "nas.json", label, *store, Now, sortBudget);
    } catch (...) {
        ::close(fd);
        // BadListing must reach the test unchanged, so the descriptor is closed on this path too
        // and the exception goes on.
        throw;
    }
    ::close(fd);
    // The source is built after the descriptor is closed, so folders are answered from the store,
    // not from the file. Its root is "/L/" plus the caption, which is why the tests ask for paths
    // such as "/L/files" or "/L/nas".
    read.source = std::make_unique<ListingSource>("/L/" + read.parsed.caption, store, read.parsed.top, read.parsed.files);
    return read;
}

// A folder as "sub1 sub2 | file:size … | !unopened(reason)".
std::string Shown(ListingSource& source, const std::string& path)
{
    // An unreadable path throws UnreadableFolder from here; nothing is caught, so a test that
    // expects it calls read() itself.
    const ListingPtr listing = source.read(path);
    std::string text;
    for (const Subfolder& folder : listing->subfolders)
        text += folder.name + " ";
    text += "|";
    // files and figures run in parallel: figures[i] holds the size and time of files[i].
    for (std::size_t i = 0; i < listing->files.size(); ++i) {
        text += " " + std::string(listing->nameOf(listing->files[i])) + ":" + std::to_string(listing->figures[i].size);
        // An unknown time prints nothing, while a time of 0 prints "@0". The two must stay apart,
        // since 0 is a real instant, 1970-01-01T00:00:00Z.
        if (listing->figures[i].modified != UnknownTime)
            text += "@" + std::to_string(listing->figures[i].modified);
        if (listing->files[i].hidden)
            text += "(hidden)";
    }
    for (const LeftOutEntry& entry : listing->leftOut)
        text += " !" + entry.name + "(" + entry.reason + ")";
    return text;
}

// The input mixes what a tree listing can hold: a link with contents, a pipe, a folder that could
// not be opened, a folder without contents and keys the parser does not know. Unknown keys are
// skipped with their whole value, and a missing size reads as 0.
TEST(ListingReadTest, TreeJsonStandsAsItsTopFolderInTheWalksOrder)
{
    Read read = ReadText(R"([
  {"type":"directory","name":"/srv/files","size":4096,"contents":[
    {"type":"file","name":"file10","size":1},
    {"type":"file","name":"File2","size":2,"time":"2024-05-01T12:34:56+08:00"},
    {"type":"link","name":"to-a","target":"file10"},
    {"type":"link","name":"to-dir","target":"b","contents":[{"type":"file","name":"x"}]},
    {"type":"fifo","name":"pipe"},
    {"type":"directory","name":"locked","contents":[{"error": "error opening dir"}
  ]},
    {"type":"directory","name":"b","contents":[
      {"type":"file","name":".hidden","size":3,"contents":[  ]},
      {"type":"directory","name":"empty"}
    ]},
    {"type":"directory","name":"a","unknown":{"x":[1,2]}}
  ]}
,
  {"type":"report","directories":4,"files":5}
]
)");
    EXPECT_EQ(read.parsed.format, ParsedListing::Format::Tree);
    // The caption is the last part of the top folder's name, "/srv/files" giving "files";
    // shownPath keeps the whole.
    EXPECT_EQ(read.parsed.caption, "files");
    EXPECT_EQ(read.parsed.shownPath, "/srv/files");
    // Counted are file10, File2, to-a and .hidden. The link to-dir has contents and the pipe is no
    // file, so neither counts nor shows, and the x below to-dir goes with it.
    EXPECT_EQ(read.parsed.files, 4U);
    ListingSource& source = *read.source;
    // Folders come sorted, a before b, though the listing has b first. "locked" holds only an
    // error object in its contents, so it moves from the subfolders to the left-out entries with
    // that error as its reason.
    EXPECT_EQ(Shown(source, "/L/files"), "a b | File2:2@1714538096 file10:1 to-a:0 !locked(error opening dir)");
    EXPECT_EQ(Shown(source, "/L/files/b"), "empty | .hidden:3(hidden)");
    EXPECT_EQ(Shown(source, "/L/files/b/empty"), "|");
    EXPECT_EQ(Shown(source, "/L/files/a"), "|");
    // A left-out folder, a name that was never listed and a path outside the source's root all end
    // in the same exception.
    EXPECT_THROW(source.read("/L/files/locked"), UnreadableFolder);
    EXPECT_THROW(source.read("/L/files/nothing"), UnreadableFolder);
    EXPECT_THROW(source.read("/L/other"), UnreadableFolder);
    // Any order, any number of times.
    EXPECT_EQ(Shown(source, "/L/files/b"), "empty | .hidden:3(hidden)");
    EXPECT_EQ(Shown(source, "/L/files"), "a b | File2:2@1714538096 file10:1 to-a:0 !locked(error opening dir)");
}

TEST(ListingReadTest, CorvaselJsonGivesBackItsNamesBytesAndErrors)
{
    Read read = ReadText(R"([
  {"type":"directory","name":"Work","path":"/srv/Work","contents":[
    {"type":"directory","name":"caf\ufffd","name_bytes":"caf%E9","path":"/srv/Work/caf\ufffd","path_bytes":"/srv/Work/caf%E9","contents":[
      {"type":"file","name":"\u4e2d\ud83d\ude00","path":"/srv/Work/caf\ufffd/x","size":5,"time":"1970-01-01T08:00:00+08:00"}
    ]},
    {"type":"directory","name":"locked","path":"/srv/Work/locked","error":"Permission denied","contents":[]},
    {"type":"file","name":"a.txt","path":"/srv/Work/a.txt","size":0,"time":"2024-05-01T12:34:56Z"}
  ]},
  {"type":"report","directories":3,"files":2}
]
)",
                         "Label");
    EXPECT_EQ(read.parsed.format, ParsedListing::Format::Corvasel);
    EXPECT_EQ(read.parsed.caption, "Label");
    EXPECT_EQ(read.parsed.shownPath, "/srv/Work");
    // "name_bytes" wins over "name": caf%E9 gives back the single byte E9 where "name" only has
    // the replacement character. Here the error stands on the folder itself, not inside its
    // contents, and leaves the folder out all the same.
    EXPECT_EQ(Shown(*read.source, "/L/Label"), "caf\xE9 | a.txt:0@1714566896 !locked(Permission denied)");
    EXPECT_EQ(Shown(*read.source, "/L/Label/caf\xE9"), "| \xE4\xB8\xAD\xF0\x9F\x98\x80:5@0");
}

// The entries are flat and in no useful order: z/deep/f.txt comes before z, and neither "a" nor
// "z/deep" has an entry of its own. Such folders must arise from the paths below them.
TEST(ListingReadTest, RcloneIsSortedIntoFoldersAlsoThroughTheDisk)
{
    const std::string text = R"([
{"Path":"z/deep/f.txt","Name":"f.txt","Size":4,"MimeType":"text/plain","ModTime":"2027-01-04T02:18:33.334916600Z","IsDir":false},
{"Path":"b","Name":"b","Size":-1,"ModTime":"2027-01-04T02:18:33Z","IsDir":true},
{"Path":"top.txt","Name":"top.txt","Size":7,"ModTime":"","IsDir":false},
{"Path":"a!","Name":"a!","Size":1,"IsDir":false},
{"Path":"a/x","Name":"x","Size":2,"IsDir":false},
{"Path":"z","Name":"z","Size":-1,"IsDir":true},
{"Path":"a/y","Name":"y","Size":-1,"IsDir":false,"Hashes":{"md5":"00"}}
]
)";
    // The whole in memory, and in batches of a few entries on the disk.
    for (const std::size_t budget : {std::size_t(64) << 20, std::size_t(1)}) {
        // Both budgets must give identical folders, so sorting through the disk may change neither
        // order nor content.
        Read read = ReadText(text, {}, budget);
        EXPECT_EQ(read.parsed.format, ParsedListing::Format::Rclone);
        EXPECT_EQ(read.parsed.caption, "nas");
        EXPECT_EQ(read.parsed.files, 5U);
        ListingSource& source = *read.source;
        EXPECT_EQ(Shown(source, "/L/nas"), "a b z | a!:1 top.txt:7") << budget;
        // A size of -1 means unknown and reads as 0, as y shows.
        EXPECT_EQ(Shown(source, "/L/nas/a"), "| x:2 y:0") << budget;
        EXPECT_EQ(Shown(source, "/L/nas/b"), "|") << budget;
        EXPECT_EQ(Shown(source, "/L/nas/z"), "deep |") << budget;
        // The fraction of a second is dropped: 02:18:33.334916600Z on 2027-01-04 is 1799029113.
        EXPECT_EQ(Shown(source, "/L/nas/z/deep"), "| f.txt:4@1799029113") << budget;
    }
    // An empty array is a valid listing of one empty folder, unlike an empty text, which is
    // refused.
    EXPECT_EQ(Shown(*ReadText("[]").source, "/L/nas"), "|");
}

// With more than one top folder there is no single name to take, so the caption falls back to the
// listing's own. Each top folder keeps the last part of its name, "top/a" showing as "a", and the
// closing report adds nothing.
TEST(ListingReadTest, SeveralTopFoldersStandInOneNamedForTheListing)
{
    Read read = ReadText(R"([{"type":"directory","name":"top/a","contents":[]},{"type":"directory","name":"b"},{"type":"report"}])");
    EXPECT_EQ(read.parsed.caption, "nas");
    EXPECT_EQ(Shown(*read.source, "/L/nas"), "a b |");
}

TEST(ListingReadTest, BadInputIsNamedWithItsPlace)
{
    const struct {
        const char* text;
        // True while the text has not yet been recognised as one of the known listings, false for
        // an error found after that.
        bool atStart;
        // Bytes count from 0 and lines from 1. In the "../x" case the first line takes 45 bytes
        // with its newline, so the entry's brace is byte 45. A bad value is named at the value
        // instead: "Tuesday" follows 33 bytes later, at 78.
        const char* message;
    } cases[] = {
        {"", true, "listing nas.json, line 1 (byte 0): the listing is empty"},
        {"hello", true, "listing nas.json, line 1 (byte 0): no listing: it is not JSON"},
        {"{\"type\":\"directory\"}", true, "listing nas.json, line 1 (byte 0): no listing: it does not begin with '['"},
        {"[1,2]", true, "listing nas.json, line 1 (byte 1): no listing: its first element is no object"},
        {"[{\"files\":[]}]", true,
         "listing nas.json, line 1 (byte 2): no listing of corvasel --json, tree -J or rclone lsjson -R: its first element begins with 'files'"},
        {"[{\"type\":\"directory\",\"name\":\"a\",\"contents\":[\n{\"type\":\"file\",\"name\":\"../x\"}]}]", false,
         "listing nas.json, line 2 (byte 45): a name that is no file name: '../x'"},
        {"[{\"type\":\"directory\",\"name\":\"a\",\"contents\":[\n{\"type\":\"file\",\"name\":\"x/y\"}]}]", false,
         "listing nas.json, line 2 (byte 45): a name that is no file name: 'x/y'"},
        {"[{\"type\":\"directory\",\"name\":\"a\",\"contents\":[\n{\"type\":\"file\",\"name\":\"x\",\"time\":\"Tuesday\"}]}]", false,
         "listing nas.json, line 2 (byte 78): a time in a form not read (ISO 8601, or tree -D's own): 'Tuesday'"},
        {"[{\"type\":\"directory\",\"name\":\"a\",\"contents\":[\n{\"type\":\"file\"", false,
         "listing nas.json, line 2 (byte 59): the listing ends early"},
        {"[{\"Path\":\"a/../b\",\"IsDir\":false}]", false,
         "listing nas.json, line 1 (byte 2): a \"Path\" that is no path below the listing's top: 'a/../b'"},
        {"[{\"Path\":\"a\",\"IsDir\":false},\n{\"Name\":\"b\"}]", false, "listing nas.json, line 2 (byte 30): an entry without a \"Path\""},
        {"[{\"Path\":\"a\",\"Size\":1.5}]", false, "listing nas.json, line 1 (byte 20): a size that is no whole number of bytes: 1.5"},
        {"[{\"Path\":\"a\"}] x", false, "listing nas.json, line 1 (byte 15): more text after the end of the listing"},
        {"[{\"Path\":\"a\u0001\"}]", false, "listing nas.json, line 1 (byte 9): a control character inside a string"},
    };
    for (const auto& c : cases) {
        try {
            ReadText(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const BadListing& error) {
            // Converting to std::string makes this compare the characters; two plain pointers
            // would be compared as addresses.
            EXPECT_EQ(error.what(), std::string(c.message)) << c.text;
            EXPECT_EQ(error.atStart(), c.atStart) << c.text;
        }
    }
}

// Enough entries before the one at hand that its block is lexed after the
// format is known: its object is then worked out beside the reader.
constexpr int FillerFiles = 120000;

std::string NestedWith(const std::string& entry)
{
    std::string text = "[{\"type\":\"directory\",\"name\":\"top\",\"contents\":[\n";
    for (int i = 0; i < FillerFiles; ++i)
        text += "{\"type\":\"file\",\"name\":\"f" + std::to_string(i) + "\",\"size\":" + std::to_string(i) + ",\"time\":\"2024-05-01T12:34:56Z\"},\n";
    return text + entry + "\n]}]\n";
}

// Files are dealt in turn to d0, d1 and d2, 40000 each. No filler declares these folders, so they
// exist only through their files' paths.
std::string RcloneWith(const std::string& entry)
{
    std::string text = "[\n";
    for (int i = 0; i < FillerFiles; ++i)
        text += "{\"Path\":\"d" + std::to_string(i % 3) + "/f" + std::to_string(i) + "\",\"Size\":" + std::to_string(i) + ",\"IsDir\":false},\n";
    return text + entry + "\n]\n";
}

TEST(ListingReadTest, EntriesWorkedOutBesideTheReaderReadAsTheRest)
{
    Read nested = ReadText(NestedWith("{\"type\":\"file\",\"name\":\"last\",\"size\":5,\"time\":\"\",\"x\":[1]},"
                                      "{\"type\":\"link\",\"name\":\"to\",\"target\":\"f1\"},{\"type\":\"fifo\",\"name\":\"p\"},"
                                      "{\"type\":\"directory\",\"name\":\"empty\"}"));
    // The two extra files are "last" and the link "to"; the pipe is dropped and "empty" is a
    // folder.
    EXPECT_EQ(nested.parsed.files, FillerFiles + 2U);
    const std::string top = Shown(*nested.source, "/L/top");
    EXPECT_EQ(top.substr(0, 40), "empty | f0:0@1714566896 f1:1@1714566896 ");
    // f119999 is the last of the fillers because digits are compared as numbers; by plain bytes
    // f99999 would come after it.
    EXPECT_TRUE(top.ends_with(" f119999:119999@1714566896 last:5 to:0")) << top.substr(top.size() - 200);
    // d1 is declared only after thousands of files were placed in it, and must not appear twice;
    // the check of "d0 d1 d" below would then fail.
    Read rclone = ReadText(RcloneWith("{\"Path\":\"d1\",\"IsDir\":true,\"Size\":-1},{\"Path\":\"e\",\"IsDir\":true}"));
    EXPECT_EQ(rclone.parsed.files, std::uint64_t{FillerFiles});
    EXPECT_EQ(Shown(*rclone.source, "/L/nas").substr(0, 7), "d0 d1 d");
    const std::string d2 = Shown(*rclone.source, "/L/nas/d2");
    EXPECT_EQ(d2.substr(0, 13), "| f2:2 f5:5 f");
    EXPECT_NE(d2.find(" f119999:119999"), std::string::npos);
}

TEST(ListingReadTest, BadEntryWorkedOutBesideTheReaderIsNamedAtItsPlace)
{
    const struct {
        bool rclone;
        const char* entry;
        // Nested entries with a bad or missing name are named at their brace, rclone entries at
        // their first key, or at the closing brace when they have none.
        const char* at; // the text whose first byte the message names
        const char* problem;
    } cases[] = {
        {false, "{\"type\":\"file\",\"name\":\"../x\"}", "{", "a name that is no file name: '../x'"},
        {false, "{\"type\":\"file\"}", "{", "an entry without a \"name\""},
        {false, "{\"type\":\"file\",\"name\":\"x\",\"time\":\"Tuesday\"}", "\"Tuesday",
         "a time in a form not read (ISO 8601, or tree -D's own): 'Tuesday'"},
        {false, "{\"type\":\"file\",\"name\":\"x\",\"size\":1.5}", "1.5", "a size that is no whole number of bytes: 1.5"},
        {false, "{\"type\":\"file\",\"name\":\"x\",\"size\":\"7\"}", "\"7", "a size that is no number"},
        {false, "{\"name\":3,\"type\":\"file\"}", "3", "\"name\" is no string"},
        {false, "{\"type\":\"file\",\"name\":\"x\",\"contents\":1}", "1}", "\"contents\" that is no array"},
        {false, "{\"type\":\"file\",\"name_bytes\":\"%zz\"}", "\"%zz", "\"name_bytes\" that is not percent-encoded"},
        {true, "{\"Path\":\"a/../b\",\"IsDir\":false}", "\"Path", "a \"Path\" that is no path below the listing's top: 'a/../b'"},
        {true, "{\"Name\":\"b\"}", "\"Name", "an entry without a \"Path\""},
        {true, "{}", "}", "an entry without a \"Path\""},
        {true, "{\"Path\":\"a\",\"Size\":1.5}", "1.5", "a size that is no whole number of bytes: 1.5"},
        {true, "{\"Path\":\"a\",\"IsDir\":1}", "1}", "\"IsDir\" that is neither true nor false"},
        {true, "{\"Path\":\"a\",\"ModTime\":7}", "7}", "\"time\" is no string"},
    };
    for (const auto& c : cases) {
        const std::string text = c.rclone ? RcloneWith(c.entry) : NestedWith(c.entry);
        // The entry under test stands last, so the search runs from the end; the text to be named
        // is then looked for only from there, past the same characters in the fillers.
        const std::size_t entry = text.rfind(c.entry);
        const std::size_t at = text.find(c.at, entry);
        const std::string place = "line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'))
            + " (byte " + std::to_string(at) + ")";
        try {
            ReadText(text);
            ADD_FAILURE() << "read: " << c.entry;
        } catch (const BadListing& error) {
            EXPECT_EQ(error.what(), "listing nas.json, " + place + ": " + c.problem) << c.entry;
        }
    }
}

// Folder parts are joined by a zero byte, which sorts below every other byte, so a folder is
// followed directly by all that lies below it. With '/' (2F) the name "a!" (21) would come between
// "a" and "a/x".
TEST(ListingReadTest, SorterMergesItsBatchesInFolderOrder)
{
    FlatEntrySorter sorter(1);
    std::vector<std::string> folders{"b", "a/x", "", "a", "a!", "a/x/y", "", "b"};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::replace(folders[i].begin(), folders[i].end(), '/', '\0');
        sorter.add({folders[i], "n" + std::to_string(i), false, i, 0, false});
    }
    // With a budget of 1 each entry fills a batch by itself: eight entries, eight batches, still
    // too few to be merged on the way.
    EXPECT_EQ(sorter.batchesWritten(), folders.size());
    EXPECT_GT(sorter.bytesWritten(), 0U);
    std::vector<std::string> order;
    sorter.drain([&](const FlatEntry& entry) {
        std::string folder = entry.folder;
        std::replace(folder.begin(), folder.end(), '\0', '/');
        order.push_back(folder + ":" + entry.name);
    });
    // Entries of one folder keep the order they were added in: n2 before n6, n0 before n7.
    EXPECT_EQ(order, (std::vector<std::string>{":n2", ":n6", "a:n3", "a/x:n1", "a/x/y:n5", "a!:n4", "b:n0", "b:n7"}));
}

TEST(ListingReadTest, SorterMergesManyBatchesIntoFewKeepingTheOrder)
{
    // One batch an entry: batches are merged sixteen at a time, level after level.
    FlatEntrySorter sorter(1);
    std::vector<FlatEntry> entries;
    for (std::size_t i = 0; i < 300; ++i) {
        // Gives ten folders: five letters, each alone for i divisible by 3 and otherwise with a
        // part "x" below it. i = 1 gives 'c' with "x", i = 3 plain 'b'. The zero byte is built as
        // a string of its own because a literal would end at it.
        std::string folder = std::string(1, static_cast<char>('a' + (i * 7) % 5)) + (i % 3 ? std::string(1, '\0') + "x" : "");
        entries.push_back({folder, "n" + std::to_string(i), i % 2 == 0, i, static_cast<std::int64_t>(i), true});
        sorter.add(entries.back());
    }
    // If every sixteen batches of a level become one of the next, 300 = 256 + 2 * 16 + 12 leaves 1
    // + 2 + 12 = 15.
    EXPECT_LT(sorter.batchesWritten(), 2 * FlatEntrySorter::MergeWidth);
    // Sorted by folder alone and stably, so this expected order also settles ties: each folder
    // holds 20 or 40 entries that must come out as added.
    std::stable_sort(entries.begin(), entries.end(), [](const FlatEntry& a, const FlatEntry& b) { return a.folder < b.folder; });
    std::size_t next = 0;
    sorter.drain([&](const FlatEntry& entry) {
        // A failed ASSERT leaves only this lambda, not the test; it keeps a surplus entry from
        // indexing past the end.
        ASSERT_LT(next, entries.size());
        EXPECT_EQ(entry.folder, entries[next].folder);
        EXPECT_EQ(entry.name, entries[next].name);
        EXPECT_EQ(entry.size, entries[next].size);
        EXPECT_EQ(entry.isFolder, entries[next].isFolder);
        ++next;
    });
    // Catches entries lost in a merge, which the comparisons above would not notice at the end.
    EXPECT_EQ(next, entries.size());
}

} // namespace
} // namespace corvasel
