/*
 * Checks the JSON text that JsonListing hands to its callback block by block. A listing is filled
 * by nested beginFolder and endFolder calls with files between them, and finish ends it with the
 * report of counts. Most tests join the blocks into one string and compare it, or search it for
 * fragments; one looks at the blocks themselves. File times are written in local time with its
 * offset, so tests that compare or check them fix the time zone first. When browser tests are
 * built in, a real folder tree is listed as well and an outside checker holds the result against
 * the disk.
 */
#include "output/listing/JsonListing.h"
#include "support/FixedZone.h"
#include "support/JsonCheck.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <vector>

namespace corvasel {
namespace {

// Runs fill on a fresh listing and returns the joined text. It calls finish itself, so fill must
// not; a fill may leave folders open, as some tests below do when they look only for fragments.
std::string Listed(const std::function<void(JsonListing&)>& fill)
{
    std::string text;
    JsonListing listing([&text](std::string_view block) { text += block; });
    fill(listing);
    listing.finish();
    return text;
}

// The counts the run gives go into the report, in their order, after tree -J's.
TEST(JsonListing, ReportCarriesTheCountsItIsGiven)
{
    std::string text;
    JsonListing listing([&text](std::string_view block) { text += block; });
    listing.beginFolder("Work", "/srv/Work");
    listing.addFile("a.txt", 1, 0);
    listing.endFolder();
    // The zero is there on purpose: a count of 0 is still written, as "vanished":0.
    const JsonListing::Count counts[] = {{"read_only_files", 2}, {"vanished", 0}};
    listing.finish(counts);
    // Only the end is compared, because the file's time above it depends on the zone, which this
    // test does not fix.
    EXPECT_TRUE(text.ends_with("  {\"type\":\"report\",\"directories\":1,\"files\":1,\"left_out\":{\"read_only_files\":2,\"vanished\":0}}\n]\n"))
        << text;
}

TEST(JsonListing, HasTheShapeOfTreeJ)
{
    // POSIX zone strings count westwards, so "CST-8" lies eight hours east of UTC. That is why
    // time 0 is expected as 08:00:00+08:00.
    const test::FixedZone zone("CST-8");
    const std::string text = Listed([](JsonListing& listing) {
        listing.beginFolder("Work", "/srv/Work");
        // An empty path leaves the listing to build it from the folder around it: "/srv/Work" and
        // "Img" give "/srv/Work/Img".
        listing.beginFolder("Img", "");
        listing.addFile("b.png", 1536, 1714538096);
        listing.endFolder();
        listing.beginFolder("empty", "");
        listing.endFolder();
        listing.addFile("a.txt", 0, 0);
        listing.endFolder();
        // A second top folder, and one whose path already ends in a slash: its file must become
        // "/x", not "//x".
        listing.beginFolder("/", "/");
        listing.addFile("x", 7, 1714538096);
        listing.endFolder();
    });
    // The whole text is compared, so commas, indentation and line ends count too. An empty folder
    // closes on its own line, and the 4 directories are Work, Img, empty and "/", top folders
    // included.
    EXPECT_EQ(text,
              "[\n"
              "  {\"type\":\"directory\",\"name\":\"Work\",\"path\":\"/srv/Work\",\"contents\":[\n"
              "    {\"type\":\"directory\",\"name\":\"Img\",\"path\":\"/srv/Work/Img\",\"contents\":[\n"
              "      {\"type\":\"file\",\"name\":\"b.png\",\"path\":\"/srv/Work/Img/b.png\",\"size\":1536,\"time\":\"2024-05-01T12:34:56+08:00\"}\n"
              "    ]},\n"
              "    {\"type\":\"directory\",\"name\":\"empty\",\"path\":\"/srv/Work/empty\",\"contents\":[]},\n"
              "    {\"type\":\"file\",\"name\":\"a.txt\",\"path\":\"/srv/Work/a.txt\",\"size\":0,\"time\":\"1970-01-01T08:00:00+08:00\"}\n"
              "  ]},\n"
              "  {\"type\":\"directory\",\"name\":\"/\",\"path\":\"/\",\"contents\":[\n"
              "    {\"type\":\"file\",\"name\":\"x\",\"path\":\"/x\",\"size\":7,\"time\":\"2024-05-01T12:34:56+08:00\"}\n"
              "  ]},\n"
              "  {\"type\":\"report\",\"directories\":4,\"files\":3}\n"
              "]\n");
}

// JSON text must be valid Unicode, so a broken name is shown with U+FFFD, and a second member
// ending in "_bytes" carries the real bytes, percent-escaped.
TEST(JsonListing, NamesThatAreNoUtf8KeepTheirBytes)
{
    const test::FixedZone zone("UTC0");
    const std::string text = Listed([](JsonListing& listing) {
        listing.beginFolder("caf\xE9", "/t/caf\xE9");
        listing.addFile("ok \"q\"\\\n\x01.txt", 1, 0);
        listing.beginFolder("\xFF", "");
        // The byte C3 opens a two-byte sequence that "(" cannot complete, so C3 alone is replaced
        // and "(" survives. In the bytes "(" is escaped as well, as %28.
        listing.addFile("\xC3(", 2, 0);
        listing.endFolder();
    });
    EXPECT_NE(text.find("{\"type\":\"directory\",\"name\":\"caf\xEF\xBF\xBD\",\"name_bytes\":\"caf%E9\",\"path\":\"/t/caf\xEF\xBF\xBD\","
                        "\"path_bytes\":\"/t/caf%E9\",\"contents\":["),
              std::string::npos)
        << text;
    // A valid name in a folder whose path is not valid still has the path's bytes.
    EXPECT_NE(text.find("\"name\":\"ok \\\"q\\\"\\\\\\n\\u0001.txt\",\"path\":\"/t/caf\xEF\xBF\xBD/ok \\\"q\\\"\\\\\\n\\u0001.txt\","
                        "\"path_bytes\":\"/t/caf%E9/ok%20%22q%22%5C%0A%01.txt\""),
              std::string::npos)
        << text;
    // The path gathers the broken names of both folders above, and its slashes stay unescaped
    // between the parts: caf%E9, %FF, %C3%28.
    EXPECT_NE(text.find("\"name\":\"\xEF\xBF\xBD(\",\"name_bytes\":\"%C3%28\",\"path\":\"/t/caf\xEF\xBF\xBD/\xEF\xBF\xBD/\xEF\xBF\xBD(\","
                        "\"path_bytes\":\"/t/caf%E9/%FF/%C3%28\""),
              std::string::npos)
        << text;
}

// As tree -J shows a folder it could not open: counted, with an "error"
// member and no contents; its name keeps its bytes like any other.
TEST(JsonListing, UnopenedFolderHasAnErrorAndNoContents)
{
    const std::string text = Listed([](JsonListing& listing) {
        listing.beginFolder("t", "/t");
        // An unopened folder takes no endFolder: the next entries, down to the file "a", still
        // belong to "/t".
        listing.addUnopenedFolder("locked", "Permission denied");
        listing.addUnopenedFolder("caf\xE9 \"x\"", "No such file or directory");
        listing.addFile("a", 1, 0);
    });
    EXPECT_NE(text.find("  {\"type\":\"directory\",\"name\":\"t\",\"path\":\"/t\",\"contents\":[\n"
                        "    {\"type\":\"directory\",\"name\":\"locked\",\"path\":\"/t/locked\",\"error\":\"Permission denied\",\"contents\":[]},\n"
                        "    {\"type\":\"directory\",\"name\":\"caf\xEF\xBF\xBD \\\"x\\\"\",\"name_bytes\":\"caf%E9%20%22x%22\","
                        "\"path\":\"/t/caf\xEF\xBF\xBD \\\"x\\\"\",\"path_bytes\":\"/t/caf%E9%20%22x%22\","
                        "\"error\":\"No such file or directory\",\"contents\":[]},\n"
                        "    {\"type\":\"file\",\"name\":\"a\""),
              std::string::npos)
        << text;
    // The folder "t" and the two unopened ones make 3.
    EXPECT_NE(text.find("{\"type\":\"report\",\"directories\":3,\"files\":1}"), std::string::npos) << text;
}

TEST(JsonListing, ValidNamesNeedNoBytes)
{
    const std::string text = Listed([](JsonListing& listing) {
        listing.beginFolder("中文", "/t/中文");
        listing.addFile("é\xE2\x80\xA8.txt", 1, 0);
    });
    // One search rules out both name_bytes and path_bytes.
    EXPECT_EQ(text.find("_bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\":\"é\\u2028.txt\""), std::string::npos) << text;
}

TEST(JsonListing, ComesInBlocksWhateverTheSize)
{
    std::size_t largest = 0, blocks = 0, total = 0;
    JsonListing listing([&](std::string_view block) {
        largest = std::max(largest, block.size());
        ++blocks;
        total += block.size();
    });
    listing.beginFolder("top", "/top");
    for (int i = 0; i < 50000; ++i)
        listing.addFile("file-" + std::to_string(i) + ".txt", 123456, 1714538096);
    listing.endFolder();
    // Asked before finish, so that what finish hands over does not count: the blocks must have
    // come while files were still being added.
    EXPECT_GT(blocks, 50u) << "the listing was held back";
    listing.finish();
    // Each of the 50000 entries takes more than 100 bytes, which shows that nothing was dropped on
    // the way.
    EXPECT_GT(total, 50000u * 100);
    // A block may run past BlockSize, but by less than 1024 bytes, room for several entries of
    // this size.
    EXPECT_LT(largest, JsonListing::BlockSize + 1024);
    EXPECT_EQ(listing.files(), 50000);
    EXPECT_EQ(listing.folders(), 1);
}

#if CORVASEL_BROWSER_TESTS
// Lists a real folder the way a run does (subfolders first, then files),
// so that the checker can hold the listing against the disk.
void ListFromDisk(JsonListing& listing, const std::string& path, std::string_view name)
{
    listing.beginFolder(name, path);
    std::vector<std::string> folders, files;
    DIR* dir = ::opendir(path.c_str());
    ASSERT_NE(dir, nullptr) << path;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        struct stat status {};
        // lstat does not follow links, so a link to a folder is sorted among the files and not
        // walked into. The stat further down does follow it, for the size and time of its target.
        ASSERT_EQ(::lstat((path + "/" + child).c_str(), &status), 0);
        (S_ISDIR(status.st_mode) ? folders : files).push_back(child);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the listing the same on each run.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // The directory is closed before this loop, so the recursion holds one open at a time however
    // deep the tree is.
    for (const std::string& folder : folders)
        ListFromDisk(listing, path + "/" + folder, folder);
    for (const std::string& file : files) {
        struct stat status {};
        ASSERT_EQ(::stat((path + "/" + file).c_str(), &status), 0);
        listing.addFile(file, static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec);
    }
    listing.endFolder();
}

TEST(JsonListing, ParsesAndMatchesTheTreeOnDisk)
{
    const test::FixedZone zone("America/St_Johns"); // named: the checker's JavaScript knows no POSIX zones
    const test::TempTree tree;
    // Names that need JSON escapes, names that are no UTF-8, and "%41", a real name that a percent
    // decoder would turn into "A".
    const char* const names[] = {"a.txt", "say \"hi\".txt", "back\\slash", "tab\there", "new\nline", "\x01\x1F\x7F", "中文檔案.txt",       "é.txt",
                                 "😀",     "bad\xFF\xFE",    "cut\xE4\xB8", "%41",       "sp ace",    ".hidden",      "line\xE2\x80\xA8sep"};
    // Each file holds its own name as content, so the sizes differ: "a.txt" has 5 bytes.
    for (const char* name : names)
        tree.file(std::string("one/") + name, name);
    tree.file("one/sub\xE9/inner\xFF.txt", "12345");
    // Valid names below a folder whose name is not valid, so the path needs its bytes though the
    // name does not.
    tree.file("one/sub\xE9/deeper/ok.txt", "x");
    tree.folder("one/empty");
    tree.file("two/b.bin", std::string(5000, 'b'));
    const std::string old = tree.path("two/b.bin");
    // utimes takes the access time first and the modification time second; the listing uses the
    // second, here a negative number of seconds.
    const timeval times[2] = {{946684800, 0}, {-86400L * 365, 0}}; // modified a year before 1970
    ASSERT_EQ(::utimes(old.c_str(), times), 0);

    // The listing lies beside "one" and "two", not inside them, so it does not turn up in what it
    // lists.
    const std::string path = tree.path("listing.json");
    std::ofstream out(path, std::ios::binary);
    JsonListing listing([&out](std::string_view block) { out.write(block.data(), static_cast<std::streamsize>(block.size())); });
    ListFromDisk(listing, tree.path("one"), "one");
    ListFromDisk(listing, tree.path("two"), "two");
    listing.finish();
    // Closing flushes the stream; otherwise the checker could read a file that lacks its end.
    out.close();
    EXPECT_EQ(test::CheckJsonListing({path, tree.path("one"), tree.path("two"), "--hidden"}), "");
}
#endif

} // namespace
} // namespace corvasel
