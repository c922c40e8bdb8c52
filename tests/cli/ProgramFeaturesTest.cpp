// The options beyond the window's controls, each checked in what the built
// program writes: the page's statements and head, the JSON listing held
// against the tree on disk, the count line and the exit status.

#include "ProgramFixture.h"
#include "output/page/Big5.h"
#include "support/FixedZone.h"
#include "support/JsonCheck.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// The fixture gives a.txt this time and b.png one 61 seconds later, and the Details case spells
// both out as 12:34:56 and 12:35:57. A change here has to be carried into those expected texts.
constexpr std::int64_t May1st = 1714538096; // 2024-05-01T12:34:56+08:00

const std::vector<std::string> Glyphs{"ftv2blank.bmp", "ftv2lastnode.bmp",  "ftv2mlastnode.bmp", "ftv2mnode.bmp",
                                      "ftv2node.bmp",  "ftv2plastnode.bmp", "ftv2pnode.bmp",     "ftv2vertline.bmp"};

// The assertion ends just this helper when utimes() fails; the caller goes on, with the test
// already marked as failed.
void SetModified(const std::string& path, std::int64_t seconds)
{
    // utimes() takes the access time first and the modification time second. Both get the same
    // whole second, with no microseconds.
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// One run of the program with what its page, its count line and, where asked for, its JSON listing
// must show. The title becomes part of the test's name, so it has to be made of letters and
// digits.
struct FeatureCase {
    const char* title;
    // After "convert"; TREE, SECOND and WORK stand for those folders.
    std::vector<std::string> arguments;
    // Unlike the arguments, which the program resolves from its working folder, this starts at the
    // temporary root: "out/page" becomes "work/out/page.html". A bare "index" lands in the first
    // folder listed, as "tree/index.html".
    std::string page; // the page, below the temporary root
    // The number expected in the count line. It covers the listed files and not the folders, so it
    // has to equal the length of the list below: 7 for the whole tree.
    std::int64_t files;
    // Captions are HTML, so a character that Big5 lacks stands here as its numeric reference, as
    // in "bad&#65533;.bin".
    std::vector<std::string> listed;    // the page's files in order, as their captions show them
    std::vector<std::string> inPage;    // texts the page holds (UTF-8, compared in Big5)
    std::vector<std::string> notInPage; // texts it must not hold
    // The checker's arguments after the listing's path, when the run writes
    // one at work/list.json; the same placeholders.
    std::vector<std::string> json;

    // GoogleTest finds this by argument-dependent lookup and prints the title in its reports
    // instead of the bytes of the struct.
    friend void PrintTo(const FeatureCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramFeaturesTest : public ProgramFixture, public testing::WithParamInterface<FeatureCase> {
protected:
    // tree/ with three levels, a temporary file, a folder to leave out, a
    // Chinese folder and a name that is no UTF-8; second/ beside it.
    void SetUp() override
    {
        // The sizes are chosen for the details the page prints: 1536 bytes are shown as "1.5K",
        // and the 2048 of b.png as "2.0K".
        SetModified(m_tree.file("tree/a.txt", std::string(1536, 'a')), May1st);
        SetModified(m_tree.file("tree/sub/b.png", std::string(2048, 'b')), May1st + 61);
        // Time zero checks that the epoch is printed as a real date: with the zone eight hours
        // ahead it reads 1970-01-01T08:00:00+08:00.
        SetModified(m_tree.file("tree/sub/deeper/c.md", "0123456789"), 0);
        m_tree.file("tree/skip.tmp", "t");
        m_tree.file("tree/node_modules/x.js", "x");
        // The content counts towards the totals by its UTF-8 bytes: two characters of three bytes
        // each make 6.
        m_tree.file("tree/中文/說明.txt", "說明");
        // The byte FF occurs in no valid UTF-8, so the page shows U+FFFD in its place. The dot
        // also ends the hexadecimal escape; a hexadecimal digit right after it would be read as
        // part of the escape.
        m_tree.file("tree/bad\xFF.bin", "?");
        m_tree.file("second/x.doc", "12345");
        // The program gets its zone here, so the +08:00 in the expected texts does not depend on
        // the machine's own setting.
        m_program.setEnvironment("TZ=Asia/Taipei");
    }

    const FixedZone m_zone{"Asia/Taipei"}; // for the listing's checker

    // Replacement is purely textual: the capitals TREE, SECOND and WORK are replaced wherever they
    // occur in a text, so a new case must not use them in any other sense.
    std::string substituted(std::string text) const
    {
        // The first pair names its type because the braces after it have none from which the
        // list's type could be deduced. After a replacement the search resumes behind the inserted
        // path; otherwise a path that itself contains the mark would be expanded again and again.
        for (const auto& [mark, path] : {std::pair<std::string, std::string>{"TREE", tree()}, {"SECOND", m_tree.path("second")}, {"WORK", work()}})
            for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += path.size())
                text.replace(at, mark.size(), path);
        return text;
    }

    // Serves the arguments and the expected texts alike, so a case can state a link to an absolute
    // path, such as TREE/a.txt, before the temporary folder is known.
    std::vector<std::string> substituted(const std::vector<std::string>& texts) const
    {
        std::vector<std::string> result;
        for (const std::string& text : texts)
            result.push_back(substituted(text));
        return result;
    }
};

// The page is held in Big5, so the expected names are encoded and the page's bytes are compared as
// they are. "說明.txt", for instance, is 10 bytes in UTF-8 but 8 in Big5.
std::vector<std::string> InBig5(const std::vector<std::string>& names)
{
    std::vector<std::string> encoded;
    for (const std::string& name : names)
        encoded.push_back(EncodeBig5(name));
    return encoded;
}

// Runs the program once per case and then reads what it left on disk. The exit status is asserted
// first, because after a failed run the page to read may not exist.
TEST_P(ProgramFeaturesTest, PageAndListingHoldWhatTheOptionsAsk)
{
    const FeatureCase& param = GetParam();
    std::vector<std::string> arguments{"convert"};
    for (const std::string& argument : substituted(param.arguments))
        arguments.push_back(argument);
    const ProgramResult result = run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // No warning may appear either, even though the tree holds a name that is not UTF-8.
    EXPECT_EQ(result.err, "");
    expectCountAndPage(result.out, static_cast<std::size_t>(param.files), m_tree.path(param.page));

    const std::string page = ReadFile(m_tree.path(param.page));
    // The whole list is compared, so a wrong order, an extra name or a repeated one fails here.
    // The text searches below would notice none of these.
    EXPECT_EQ(ListedNames(page), InBig5(param.listed));
    for (const std::string& text : substituted(param.inPage))
        EXPECT_NE(page.find(EncodeBig5(text)), std::string::npos) << text;
    // These texts need the same encoding as the page. A Chinese text left in UTF-8 would hardly be
    // found in it, and the check would pass without proving anything.
    for (const std::string& text : substituted(param.notInPage))
        EXPECT_EQ(page.find(EncodeBig5(text)), std::string::npos) << text;
#if CORVASEL_BROWSER_TESTS
    // A case may write a listing and still leave this empty, as the one with --omit-output does;
    // then just its page is checked. A case that fills it must name list.json in the work folder,
    // since that path is fixed here.
    if (!param.json.empty()) {
        std::vector<std::string> check{work() + "/list.json"};
        for (const std::string& argument : substituted(param.json))
            check.push_back(argument);
        // The checker's answer is a text describing what differs, so an empty one means that the
        // listing agrees.
        EXPECT_EQ(CheckJsonListing(check), "");
    }
#endif
}

// At each level the folders come before the files. So x.js of node_modules leads, then c.md from
// sub/deeper ahead of b.png from sub, then the file in 中文, and last the three files of the tree's
// top.
const std::vector<std::string> AllOfTree{"x.js", "c.md", "b.png", "說明.txt", "a.txt", "bad&#65533;.bin", "skip.tmp"};
// The same order without skip.tmp and without node_modules, whose x.js goes with it: 7 names
// become 5.
const std::vector<std::string> AllButExcluded{"c.md", "b.png", "說明.txt", "a.txt", "bad&#65533;.bin"};

// Takes the first list by value, so the shared constants stay as they are. The additions go to the
// end, which fits names that the page lists later.
std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// The page's own files where the page lies in the tree: glyphs, then the page, in natural order.
const std::vector<std::string> OwnFilesInTree{"a.txt",         "bad&#65533;.bin", "ftv2blank.bmp",     "ftv2lastnode.bmp", "ftv2mlastnode.bmp",
                                              "ftv2mnode.bmp", "ftv2node.bmp",    "ftv2plastnode.bmp", "ftv2pnode.bmp",    "ftv2vertline.bmp",
                                              "index.html",    "skip.tmp"};

INSTANTIATE_TEST_SUITE_P(
    Options, ProgramFeaturesTest,
    testing::Values(
        FeatureCase{"NoNewOption",
                    {"TREE", "out/page"},
                    "work/out/page.html",
                    7,
                    AllOfTree,
                    {"<title>檔案樹狀超連結</title>", "level0 = gFld(\"<b>Vandrel之檔案樹狀超連結</b>\", \"javascript:undefined\")\r\n",
                     "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"TREE/a.txt\"))\r\n"},
                    {"\r\nUSESEARCH = 1\r\n", "\r\nUSEDETAILS = 1\r\n"},
                    {}},
        FeatureCase{"Details",
                    {"--details", "-r", "TREE", "index"},
                    "tree/index.html",
                    16,
                    With({"x.js", "c.md", "b.png", "說明.txt"}, OwnFilesInTree),
                    {"PRESERVESTATE = 1\r\nUSEDETAILS = 1\r\n\r\n",
                     "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\", 1536, \"1.5K\", \"2024-05-01T12:34:56+08:00\"))\r\n",
                     "insDoc(aux2, gLnk(\"B\", \"b.png\", \"sub/b.png\", 2048, \"2.0K\", \"2024-05-01T12:35:57+08:00\"))\r\n",
                     "insDoc(aux3, gLnk(\"B\", \"c.md\", \"sub/deeper/c.md\", 10, \"10\", \"1970-01-01T08:00:00+08:00\"))\r\n",
                     "aux2 = insFld(aux1, gFld(\"{sub}\", \"javascript:undefined\", 2, 2058, \"2.1K\"))\r\n",
                     "aux3 = insFld(aux2, gFld(\"{deeper}\", \"javascript:undefined\", 1, 10, \"10\"))\r\n",
                     // The page lists its placeholder, still empty when the walk read it.
                     "insDoc(aux1, gLnk(\"B\", \"index.html\", \"index.html\", 0, \"0\", \""},
                    {"\r\nUSESEARCH = 1\r\n"},
                    {}},
        FeatureCase{"DetailsTotalsAfterExclusionsAndDepth",
                    {"--details", "--exclude", "*.tmp;*.bin", "-d", "2", "TREE", "out/page"},
                    "work/out/page.html",
                    4,
                    {"x.js", "b.png", "說明.txt", "a.txt"},
                    {"aux1 = insFld(level0, gFld(\"{tree}\", \"javascript:undefined\", 4, 3591, \"3.6K\"))\r\n"},
                    {"c.md", "skip.tmp"},
                    {}},
        FeatureCase{"Search",
                    {"--search", "TREE", "out/page"},
                    "work/out/page.html",
                    7,
                    AllOfTree,
                    {"PRESERVESTATE = 1\r\nUSESEARCH = 1\r\n\r\nlevel0 = gFld(", "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"TREE/a.txt\"))\r\n"},
                    {"\r\nUSEDETAILS = 1\r\n"},
                    {}},
        FeatureCase{"TitleEscapedLikeAName",
                    {"--title", "檔案 <伺服器> & \"共用\"", "TREE", "out/page"},
                    "work/out/page.html",
                    7,
                    AllOfTree,
                    {"<title>檔案 &lt;伺服器&gt; &amp; &quot;共用&quot;</title>",
                     "level0 = gFld(\"<b>檔案 &lt;伺服器&gt; &amp; &quot;共用&quot;</b>\", \"javascript:undefined\")\r\n"},
                    {"檔案樹狀超連結", "<伺服器>"},
                    {}},
        FeatureCase{"ExcludedFilesAndFoldersAreAbsent",
                    {"--exclude", "*.TMP", "--exclude=node_modules", "TREE", "out/page", "--json", "list.json"},
                    "work/out/page.html",
                    5,
                    AllButExcluded,
                    {},
                    {"skip.tmp", "{node_modules}", "x.js"},
                    {"TREE", "--absent", "skip.tmp", "--absent", "node_modules"}},
        FeatureCase{"ExcludedPathsBelowTheFolder",
                    {"--exclude", "sub/deeper;中文/*.TXT", "--exclude=/skip.tmp", "TREE", "out/page", "--json", "list.json"},
                    "work/out/page.html",
                    4,
                    {"x.js", "b.png", "a.txt", "bad&#65533;.bin"},
                    {"gFld(\"{中文}\"", "gFld(\"{sub}\""},
                    {"{deeper}", "c.md", "skip.tmp"},
                    {"TREE", "--absent", "deeper", "--absent", "說明.txt", "--absent", "skip.tmp"}},
        FeatureCase{"ExcludedPathsStarStopsAtASlash",
                    {"--exclude", "*/b.png;*/c.md;sub/*.md;/sub/deeper/*/c.md", "TREE", "out/page"},
                    "work/out/page.html",
                    6,
                    {"x.js", "c.md", "說明.txt", "a.txt", "bad&#65533;.bin", "skip.tmp"},
                    {"gFld(\"{deeper}\""},
                    {"b.png"},
                    {}},
        FeatureCase{"ExcludedPathsBelowEachFolder",
                    {"TREE", "SECOND", "out/page", "--exclude", "/x.doc;/a.txt;/sub/b.png"},
                    "work/out/page.html",
                    5,
                    {"x.js", "c.md", "說明.txt", "bad&#65533;.bin", "skip.tmp"},
                    {"gFld(\"{second}\""},
                    {"x.doc"},
                    {}},
        FeatureCase{"PageInItsTreeListsItself",
                    {"TREE", "index"},
                    "tree/index.html",
                    16,
                    With({"x.js", "c.md", "b.png", "說明.txt"}, OwnFilesInTree),
                    {},
                    {},
                    {}},
        FeatureCase{"OmitOutputLeavesThePageAndGlyphsOut",
                    {"--omit-output", "--json", "TREE/list.json", "TREE", "index"},
                    "tree/index.html",
                    7,
                    AllOfTree,
                    {},
                    {"gLnk(\"B\", \"index.html\"", "gLnk(\"B\", \"ftv2", "gLnk(\"B\", \"list.json\""},
                    {}},
        FeatureCase{
            "SeveralFoldersUnderOneRoot",
            {"-r", "TREE", "SECOND", "index", "--json", "WORK/list.json", "--omit-output"},
            "tree/index.html",
            8,
            With(AllOfTree, {"x.doc"}),
            {"aux1 = insFld(level0, gFld(\"{tree}\", \"javascript:undefined\"))\r\n",
             "aux1 = insFld(level0, gFld(\"{second}\", \"javascript:undefined\"))\r\ninsDoc(aux1, gLnk(\"B\", \"x.doc\", \"../second/x.doc\"))\r\n"},
            {},
            {"TREE",     "SECOND",           "--absent", "index.html",        "--absent", "ftv2blank.bmp",
             "--absent", "ftv2lastnode.bmp", "--absent", "ftv2mlastnode.bmp", "--absent", "ftv2mnode.bmp",
             "--absent", "ftv2node.bmp",     "--absent", "ftv2plastnode.bmp", "--absent", "ftv2pnode.bmp",
             "--absent", "ftv2vertline.bmp"}},
        FeatureCase{
            "SeveralFoldersPageElsewhere",
            {"-r", "SECOND", "TREE", "out/index"},
            "work/out/index.html",
            8,
            With({"x.doc"}, AllOfTree),
            {"insDoc(aux1, gLnk(\"B\", \"x.doc\", \"../../second/x.doc\"))\r\n", "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"../../tree/a.txt\"))\r\n"},
            {},
            {}},
        FeatureCase{"JsonMatchesTheTreeOnDisk",
                    {"--json=list.json", "--hidden", "TREE", "out/page"},
                    "work/out/page.html",
                    7,
                    AllOfTree,
                    {},
                    {},
                    {"TREE", "--hidden"}}),
    [](const testing::TestParamInfo<FeatureCase>& info) { return info.param.title; });

// ---------------------------------------------------------------------------
// The listing is written as carefully as the page.

class ProgramListingTest : public ProgramFixture {};

// Something other than a regular file, put where the listing should go. The kind is the wording
// the program's message must use for it, article included.
struct SpecialListingCase {
    const char* title;
    std::string kind;
    // Gets the full path of the listing's name, and the tree for whatever else the case needs,
    // such as the file a link points to.
    std::function<void(const std::string& at, const TempTree& tree)> make;
    // Looks at the object after the run. For links it covers the target too: a victim file must
    // keep its content, and a missing target must not have been created through the link.
    std::function<bool(const std::string& at)> stillThere;

    friend void PrintTo(const SpecialListingCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramSpecialListingTest : public ProgramFixture, public testing::WithParamInterface<SpecialListingCase> {};

// Whatever stands at the name is left as it is, and so is everything else:
// not even the glyph files are written.
TEST_P(ProgramSpecialListingTest, SomethingOtherThanARegularFileAtTheListingsNameIsRefused)
{
    makeSmallTree();
    m_tree.file("work/out/page.html", "earlier");
    // The same place that the run below calls list.json, because relative names start at the work
    // folder.
    const std::string at = m_tree.path("work/list.json");
    GetParam().make(at, m_tree);
    const ProgramResult result = convert({"--json", "list.json"}, "out/page");
    // Status 2 stands for wrong usage, found before any work is done; a run that fails on the way
    // ends with 1.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The message quotes the name as it was given on the command line, not the full path.
    EXPECT_EQ(result.err,
              "corvasel: the JSON FILE 'list.json' is " + GetParam().kind
                  + "; only a regular file is replaced\n"
                    "Try 'corvasel --help' for more information.\n");
    EXPECT_TRUE(GetParam().stillThere(at));
    // The earlier page is the sole entry, so neither a glyph nor a temporary file was written
    // beside it.
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), std::vector<std::string>{"page.html"});
    EXPECT_EQ(ReadFile(m_tree.path("work/out/page.html")), "earlier");
}

// The link checks combine is_symlink(), which looks at the link itself, with calls that follow it:
// ReadFile() reaches the victim, and exists() stays false while the target is missing. The pipe is
// checked by its type alone, since opening one without a partner at the other end would block.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgramSpecialListingTest,
    testing::Values(SpecialListingCase{"LinkToAFile", "a symbolic link",
                                       [](const std::string& at, const TempTree& tree) { fs::create_symlink(tree.file("victim.txt", "victim"), at); },
                                       [](const std::string& at) { return fs::is_symlink(at) && ReadFile(at) == "victim"; }},
                    SpecialListingCase{"DanglingLink", "a symbolic link",
                                       [](const std::string& at, const TempTree& tree) { fs::create_symlink(tree.path("nothing"), at); },
                                       [](const std::string& at) { return fs::is_symlink(at) && !fs::exists(at); }},
                    SpecialListingCase{"Folder", "a folder", [](const std::string& at, const TempTree&) { fs::create_directory(at); },
                                       [](const std::string& at) { return fs::is_directory(at) && FolderEntries(at).empty(); }},
                    SpecialListingCase{"NamedPipe", "a named pipe",
                                       [](const std::string& at, const TempTree&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                                       [](const std::string& at) { return fs::is_fifo(at); }}),
    [](const testing::TestParamInfo<SpecialListingCase>& info) { return info.param.title; });

// As root a device would be replaced by the listing; it is refused by its
// kind. A node of its own, so that a fault here cannot take the system's.
TEST_F(ProgramListingTest, DeviceAsTheListingIsRefused)
{
    makeSmallTree();
    const std::string device = m_tree.path("null");
    // Device 1:3 is the null device on Linux. Making a node takes a privilege that ordinary users
    // lack, so for them the test is skipped rather than failed.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    const ProgramResult result = convert({"--json=" + device}, "out/page");
    EXPECT_EQ(result.exitCode, 2);
    // The line that points to --help follows this one, so just the beginning is compared.
    EXPECT_TRUE(result.err.starts_with("corvasel: the JSON FILE '" + device + "' is a device; only a regular file is replaced\n")) << result.err;
    EXPECT_TRUE(fs::is_character_file(device));
    // Not even the folder "out" was made: the refusal comes before the page's place is prepared.
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

TEST_F(ProgramListingTest, ListingToStandardOutputPutsTheCountOnStandardError)
{
    makeSmallTree();
    // The second round repeats the run with -q, over the page that the first one left. The count
    // stays at 3 because that page lies outside the tree.
    for (const bool quiet : {false, true}) {
        std::vector<std::string> options{"--json=-", "--hidden"};
        if (quiet)
            options.push_back("-q");
        const ProgramResult result = convert(options, "out/page");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Standard output carries the JSON and nothing else, so the count line moves to standard
        // error, and -q removes it there.
        EXPECT_EQ(result.err, quiet ? "" : CountAndPage(3, "out/page.html"));
        // The checker reads a file, so the output is saved as listing-0.json or listing-1.json. It
        // goes beside the tree, not into it, where it would be one file more than the listing
        // knows.
        const std::string listing = m_tree.file("listing-" + std::to_string(quiet) + ".json", result.out);
#if CORVASEL_BROWSER_TESTS
        EXPECT_EQ(CheckJsonListing({listing, tree(), "--hidden"}), "");
#endif
        EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{"out"}) << "no file named -";
        EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));
    }
}

TEST_F(ProgramListingTest, ListingThatStandardOutputRefusesFailsTheRun)
{
    makeSmallTree();
    m_tree.file("work/out/page.html", "earlier");
    // On Linux each write to /dev/full fails with ENOSPC, the error of a full disk.
    m_program.setStandardOutput("/dev/full");
    const ProgramResult result = convert({"--json", "-"}, "out/page");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "此路徑無法寫入!!\ncorvasel: cannot write the JSON listing to standard output: No space left on device\n");
    EXPECT_EQ(ReadFile(m_tree.path("work/out/page.html")), "earlier");
    // The glyphs are there although the run failed: they are written before the listing, while the
    // page is replaced after it.
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({"page.html"}));
}

// A reader that goes away (`| head`) fails the run like a full disk: it is not
// ended by the broken pipe half-way, with its placeholder left behind.
TEST_F(ProgramListingTest, ListingToAReaderThatLeavesFailsTheRunAndCleansUp)
{
    // The listing must exceed what a pipe holds, by default 64 KiB on Linux, or it could be
    // written in full before the reader is gone. Each name has at least 56 characters, so 2000 of
    // them come to more than 112,000 bytes.
    for (int i = 0; i < 2000; ++i)
        m_tree.file("tree/a-file-whose-name-makes-the-listing-outgrow-a-pipe-" + std::to_string(i) + ".txt");
    Launch launch;
    // The last "bash" becomes $0 of the script, and the program with its arguments becomes "$@".
    // /bin/true exits without reading, and pipefail passes on the program's status instead of the
    // 0 of /bin/true.
    launch.wrapper = {"/bin/bash", "-c", "set -o pipefail; \"$@\" | /bin/true", "bash"};
    const ProgramResult result = convert({"--json=-"}, "out/page", launch);
    EXPECT_EQ(result.signal, 0);
    // The direct child is the shell, so the signal checked above is the shell's own. Had SIGPIPE
    // ended the program, the shell would report 128 + 13 = 141 here; a 1 shows that the program
    // handled the failed write itself.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot write the JSON listing to standard output: Broken pipe"), std::string::npos) << result.err;
    EXPECT_EQ(FolderEntries(m_tree.path("work/out")), GlyphsAnd({})) << "no page, no placeholder, no temporary file";
}

TEST_F(ProgramListingTest, ListingInAMissingFolderFailsTheRunAndWritesNoPage)
{
    makeSmallTree();
    // The folder for the page is created when it is missing, but the one for the listing is not.
    const ProgramResult result = convert({"--json", "missing/list.json"}, "out/page");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("此路徑無法寫入!!\ncorvasel: ")) << result.err;
    // The exact wording of the cause is left open; the message just has to name the folder.
    EXPECT_NE(result.err.find("missing"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(m_tree.path("work/out/page.html")));
}

TEST_F(ProgramListingTest, FurtherFolderThatCannotBeOpenedFailsTheRun)
{
    makeSmallTree();
    const std::string locked = m_tree.folder("locked");
    // Root may open a folder whatever its mode, so without this the chmod() below would not lock
    // anything.
    const Launch launch = asUnprivilegedUser();
    // A first run without the locked folder leaves a good listing, which the failing run must not
    // touch.
    const ProgramResult result = convert({"--json", "list.json"}, "out/page", launch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string listing = ReadFile(m_tree.path("work/list.json"));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // The locked folder comes second, after one that can be read, so the failure arises when part
    // of the listing's content is already known.
    const ProgramResult failed = m_program.run({"convert", tree(), locked, "out/page", "--json", "list.json"}, work(), launch);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("locked: Permission denied"), std::string::npos) << failed.err;
    EXPECT_EQ(ReadFile(m_tree.path("work/list.json")), listing) << "the earlier listing stays";
}

// A further folder that does not exist counts as wrong usage, with status 2, whereas one that
// exists but cannot be opened fails the run with status 1.
TEST_F(ProgramListingTest, MissingFurtherFolderIsWrongUsage)
{
    makeSmallTree();
    const ProgramResult failed = run({"convert", tree(), m_tree.path("nowhere"), "out/page", "--json", "list.json"});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.err.starts_with("corvasel: FOLDER '" + m_tree.path("nowhere") + "' does not exist\n")) << failed.err;
    // The check comes before any output: neither the listing nor the page's folder has been
    // created.
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

} // namespace
} // namespace corvasel::test
