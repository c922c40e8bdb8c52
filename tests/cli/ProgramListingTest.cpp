// Listings made elsewhere (corvasel's own --json, tree -J, rclone lsjson -R)
// in place of walks: the page a listing gives is the page the walk of the
// same tree gives, and bad listings are refused before anything is written.

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// Walks and listings are given this same address, so that their links can match byte for byte.
const std::string WebAddress = "http://files.example/pub/";

// Keeps spaces and other special characters from the shell. The text must hold no single quote,
// which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// One way to make a listing. The words in capitals in its command are placeholders that
// makeListing fills in.
struct Maker {
    const char* title;
    // A shell command that writes the listing of TREE into LISTING.
    const char* command;
    // When false, the option sets with --details are skipped, since the listing lacks the figures
    // that the walk would show.
    bool figures = true; // sizes and times: --details gives the walk's

    friend void PrintTo(const Maker& value, std::ostream* out) { *out << value.title; }
};

class ProgramListingTest : public ProgramFixture, public testing::WithParamInterface<Maker> {
protected:
    // The names are picked to make the two sides differ if either handles them in its own way:
    // spaces and non-ASCII letters, file10 and file2 (whose order by bytes is not their order by
    // number), a hidden file, an empty folder, and a .tmp file for the exclusion to catch.
    void makeListingTree() const
    {
        makeSmallTree();
        m_tree.file("tree/中文/檔 案.txt", "中文");
        m_tree.file("tree/file10", "0123456789");
        m_tree.file("tree/file2", "01");
        m_tree.file("tree/.hidden", "h");
        m_tree.file("tree/sub/skip.tmp", "t");
        m_tree.folder("tree/empty");
        // An age of 400 days sets this time well apart from those of the files just made, so
        // --details shows whether the listing's own time is used.
        fs::last_write_time(m_tree.path("tree/a.txt"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    }

    // Runs the maker's command in a shell and returns the path of the listing. It lies beside the
    // tree, not in it, so later walks do not meet it.
    std::string makeListing() const
    {
        const std::string listing = m_tree.path("listing.json");
        std::string command = GetParam().command;
        // The match is case-sensitive, so the command name "tree" stays as it is. Each later pass
        // also scans the paths already put in, so these must not contain a later placeholder.
        command = std::regex_replace(command, std::regex("TREE"), Quoted(tree()));
        command = std::regex_replace(command, std::regex("LISTING"), Quoted(listing));
        command = std::regex_replace(command, std::regex("PROGRAM"), Quoted(CORVASEL_PROGRAM));
        // The maker's own page goes to a separate folder, which keeps it out of work/out, where
        // written() collects files. The shell joins the quoted folder and the "/page" after it
        // into one word.
        command = std::regex_replace(command, std::regex("SCRATCH"), Quoted(m_tree.folder("scratch")));
        // An ASSERT cannot be used in a function that returns a value, so a failed command, such
        // as a tool that is not installed, is recorded here and the test goes on.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return listing;
    }

    // Every file the run wrote into work/out, by its path there, the parts'
    // folder named alike in every run.
    std::map<std::string, std::string> written() const
    {
        std::map<std::string, std::string> files;
        // The folder's name differs from run to run and also occurs inside the written files, so
        // it is replaced in both the keys and the contents. "page.parts-1f-2/x" becomes the key
        // "PARTS/x".
        const std::regex partsFolder("page\\.parts-[0-9a-f-]+");
        for (const auto& entry : fs::recursive_directory_iterator(m_tree.path("work/out"))) {
            if (!entry.is_regular_file())
                continue;
            const std::string relative = fs::relative(entry.path(), m_tree.path("work/out")).string();
            files[std::regex_replace(relative, partsFolder, "PARTS")] = std::regex_replace(ReadFile(entry.path().string()), partsFolder, "PARTS");
        }
        // Clears the way for the next run, so that no file of this one is taken for its output.
        // Call this once after each run: with the folder gone, a second call would throw.
        fs::remove_all(m_tree.path("work/out"));
        return files;
    }
};

// For each option set, walks the tree, collects what was written, then does the same from the
// listing and compares the two file by file.
TEST_P(ProgramListingTest, GivesThePageTheWalkGives)
{
    makeListingTree();
    // Made once and read by all the runs below. It holds the hidden and .tmp entries too, so the
    // options have to filter a listing just as they filter a walk.
    const std::string listing = makeListing();
    const std::vector<std::vector<std::string>> optionSets{
        {},
        {"--details"},
        {"--hidden", "--search"},
        {"-p", "*.txt;*.md;file*"},
        {"--exclude", "sub/deeper;*.tmp"},
        {"-d", "2"},
        {"--split", "--search", "--details"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        if (!GetParam().figures && std::find(options.begin(), options.end(), "--details") != options.end())
            continue;
        std::vector<std::string> walked{"convert", "--base-url", WebAddress, tree(), "out/page"};
        // Position 1 is just after "convert", so the options come before the other arguments.
        walked.insert(walked.begin() + 1, options.begin(), options.end());
        const ProgramResult walk = run(walked);
        ASSERT_EQ(walk.exitCode, 0) << walk.err;
        const std::map<std::string, std::string> fromWalk = written();

        // The label gives the listing's top folder the caption that the walked folder has. Without
        // it the caption would hang on what each format says about its top, and the pages could
        // differ.
        std::vector<std::string> read{"convert", "--listing", "tree=" + listing, "--base-url", WebAddress, "out/page"};
        read.insert(read.begin() + 1, options.begin(), options.end());
        const ProgramResult result = run(read);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto countLine = [](const std::string& out) { return out.substr(0, out.find('\n')); };
        EXPECT_EQ(countLine(result.out), countLine(walk.out));
        EXPECT_EQ(result.err, "");
        const std::map<std::string, std::string> fromListing = written();
        // The loop below goes over the walk's files only, so this is what catches an extra file
        // from the listing.
        ASSERT_EQ(fromListing.size(), fromWalk.size()) << testing::PrintToString(options);
        // The count check comes first because at() throws for a missing name. Comparing inside
        // EXPECT_TRUE keeps whole pages out of the failure message.
        for (const auto& [name, content] : fromWalk)
            EXPECT_TRUE(fromListing.count(name) && fromListing.at(name) == content) << name << " " << testing::PrintToString(options);
    }
}

// The time format for tree includes %z, the offset from UTC, so the times can be read without
// knowing the zone. The empty rclone configuration keeps the user's own settings out of the test.
INSTANTIATE_TEST_SUITE_P(Formats, ProgramListingTest,
                         testing::Values(Maker{"Corvasel", "PROGRAM convert -q --hidden --json LISTING TREE SCRATCH/page"},
                                         Maker{"Tree", "tree -J -a -s -D --timefmt '%Y-%m-%dT%H:%M:%S%z' TREE > LISTING"},
                                         Maker{"TreeWithoutSizesOrTimes", "tree -J -a TREE > LISTING", false},
                                         Maker{"Rclone", "rclone lsjson -R --config /dev/null TREE > LISTING 2>/dev/null"}),
                         [](const testing::TestParamInfo<Maker>& info) { return info.param.title; });

class ProgramListingUseTest : public ProgramFixture {};

TEST_F(ProgramListingUseTest, StandsBesideTheFoldersWithItsOwnAddress)
{
    makeSmallTree();
    // No entry stands for the folder x itself; only the path of y.txt implies it.
    m_tree.file("listing.json", R"([{"Path":"x/y.txt","Size":3,"IsDir":false},{"Path":"z z","Size":1,"IsDir":false}])");
    const std::string listing = m_tree.path("listing.json");
    // The address with "nas=" serves the listing of that label, and the plain one serves the
    // walked folder. The count of 5 is the three files of the small tree plus the two listed here.
    const ProgramResult result
        = run({"convert", "--base-url", "nas=https://nas.example/", "--base-url", WebAddress, tree(), "--listing", "nas=" + listing, "out/page"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "一共有5個檔案!\ncorvasel: wrote out/page.html\n");
    const std::string page = ReadFile(m_tree.path("work/out/page.html"));
    EXPECT_NE(page.find("aux1 = insFld(level0, gFld(\"{tree}\""), std::string::npos);
    EXPECT_NE(page.find("aux1 = insFld(level0, gFld(\"{nas}\""), std::string::npos);
    EXPECT_LT(page.find("{tree}"), page.find("{nas}"));
    EXPECT_NE(page.find("\"http://files.example/pub/sub/b.png\""), std::string::npos);
    EXPECT_NE(page.find("\"https://nas.example/x/y.txt\""), std::string::npos);
    EXPECT_NE(page.find("\"https://nas.example/z%20z\""), std::string::npos);
}

TEST_F(ProgramListingUseTest, ReadsStandardInputAndCountsItsErrorsForStrict)
{
    // The error entry sits in the contents of "locked", so that is the folder reported, its path
    // joined from the names above it: "/srv/files" and "locked".
    const std::string listing = m_tree.file("locked.json", R"([
  {"type":"directory","name":"/srv/files","contents":[
    {"type":"directory","name":"locked","contents":[{"error": "error opening dir"}
  ]},
    {"type":"file","name":"a.txt","size":1}
  ]}
,
  {"type":"report","directories":2,"files":1}
]
)");
    // The shell takes the final "sh" as $0, so "$@" is exactly the program and its arguments. With
    // exec the program replaces the shell, so the exit code seen is its own.
    const Launch fromFile{{"/bin/sh", "-c", "exec \"$@\" < " + Quoted(listing), "sh"}, {}};
    const ProgramResult strict = m_program.run({"convert", "--strict", "--listing", "-", "--base-url", WebAddress, "page"}, work(), fromFile);
    EXPECT_EQ(strict.exitCode, 3) << strict.err;
    EXPECT_EQ(strict.out, "");
    EXPECT_EQ(strict.err,
              "corvasel: left out: 1 folder that could not be opened: /srv/files/locked\n"
              "corvasel: the page was not put in place (--strict), as entries were left out; an earlier page stays as it was\n");
    EXPECT_FALSE(Exists(m_tree.path("work/page.html")));
    // The same Launch can serve twice, as the shell opens the file anew and reading starts at its
    // first byte.
    const ProgramResult result = m_program.run({"convert", "-q", "--listing", "-", "--base-url", WebAddress, "page"}, work(), fromFile);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "corvasel: left out: 1 folder that could not be opened: /srv/files/locked\n");
    // Without a FOLDER the page goes into the current folder.
    const std::string page = ReadFile(m_tree.path("work/page.html"));
    // With no label given, the caption is the last part of the top folder's name, "/srv/files".
    // That name does not enter the links, as the next check shows.
    EXPECT_NE(page.find("aux1 = insFld(level0, gFld(\"{files}\""), std::string::npos);
    EXPECT_NE(page.find("\"http://files.example/pub/a.txt\""), std::string::npos);
}

TEST_F(ProgramListingUseTest, StopsWhileItWaitsForAPipe)
{
    const std::string pipe = m_tree.path("listing.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Started without waiting for its end, because the test has to feed the pipe and send the
    // signal while the program runs.
    RunningProgram running = m_program.start({"convert", "--listing", pipe, "--base-url", WebAddress, "index"}, work(), {});
    // Opened once the program has opened it to read, with its stop signals in place.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // One whole entry and a comma, but no closing bracket, so the program has to wait for more.
    const std::string start = "[{\"Path\":\"a\",\"IsDir\":false},\n";
    EXPECT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ASSERT_EQ(::kill(running.pid(), SIGINT), 0);
    // The writer is closed only after this. Closing it earlier would end the input, and the
    // program could stop over a listing cut short instead of over the signal.
    const ProgramResult result = running.finish();
    ::close(writer);
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.signal, SIGINT);
    // Nothing may be left behind by the stopped run, not even a glyph file.
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

struct BadListingCase {
    const char* title;
    const char* content; // of work/../bad.json; nullptr: no such file
    std::vector<std::string> options;
    // In the cases below, 2 goes with bad arguments and with a listing that cannot be opened or is
    // wrong from its first byte; 1 goes with one that begins well and breaks later.
    int exitCode;
    std::string err; // "FILE" stands for the listing's path

    friend void PrintTo(const BadListingCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramBadListingTest : public ProgramFixture, public testing::WithParamInterface<BadListingCase> {};

TEST_P(ProgramBadListingTest, IsRefusedBeforeAnythingIsWritten)
{
    // An earlier page that must survive the refusal unchanged. As the folder's only entry, it also
    // shows up any file the run adds.
    m_tree.file("work/index.html", "earlier");
    const std::string file = m_tree.path("bad.json");
    if (GetParam().content)
        m_tree.file("bad.json", GetParam().content);
    // The case's options follow a first --listing that is always there, so
    // "TwiceFromStandardInput" passes three listings, two of which claim standard input.
    std::vector<std::string> arguments{"convert", "--base-url", WebAddress, "--listing", file};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.push_back("index");
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_EQ(result.out, "");
    // Messages about arguments do not contain FILE and are compared as they stand.
    EXPECT_EQ(result.err, std::regex_replace(GetParam().err, std::regex("FILE"), file));
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{"index.html"});
    EXPECT_EQ(ReadFile(m_tree.path("work/index.html")), "earlier");
}

// Bytes count from 0. In "BrokenLater" the first line with its newline takes bytes 0 to 28, so the
// second entry's brace is byte 29 and its "Path" key begins at byte 30. "CutShort" is 44 bytes
// long, so byte 44 is the point just past its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramBadListingTest,
    testing::Values(
        BadListingCase{"NoJson", "<html>", {}, 2, "corvasel: listing FILE, line 1 (byte 0): no listing: it is not JSON\n"},
        BadListingCase{"OtherJson", "{\"a\": 1}", {}, 2, "corvasel: listing FILE, line 1 (byte 0): no listing: it does not begin with '['\n"},
        BadListingCase{"Missing", nullptr, {}, 2, "corvasel: listing FILE, line 0 (byte 0): cannot be opened: No such file or directory\n"},
        BadListingCase{"BrokenLater",
                       "[{\"Path\":\"a\",\"IsDir\":false},\n{\"Path\":\"../../etc/passwd\",\"IsDir\":false}]",
                       {},
                       1,
                       "corvasel: listing FILE, line 2 (byte 30): a \"Path\" that is no path below the listing's top: '../../etc/passwd'\n"},
        BadListingCase{"CutShort",
                       "[{\"type\":\"directory\",\"name\":\"x\",\"contents\":[",
                       {},
                       1,
                       "corvasel: listing FILE, line 1 (byte 44): the listing ends early\n"},
        BadListingCase{"TwiceFromStandardInput",
                       "[]",
                       {"--listing", "-", "--listing", "-"},
                       2,
                       "corvasel: only one --listing may read standard input (-)\nTry 'corvasel --help' for more information.\n"},
        BadListingCase{"LabelWithASlash",
                       "[]",
                       {"--listing", "a/b=-"},
                       2,
                       "corvasel: the listing's LABEL 'a/b' is no caption of a folder (no \"/\", not \".\" or \"..\")\n"
                       "Try 'corvasel --help' for more information.\n"}),
    [](const testing::TestParamInfo<BadListingCase>& info) { return info.param.title; });

// The address is required even for a listing with no entries, which would have no links to make,
// and its lack is reported before anything is written.
TEST_F(ProgramListingUseTest, NeedsAWebAddress)
{
    m_tree.file("listing.json", "[]");
    const ProgramResult result = run({"convert", "--listing", m_tree.path("listing.json"), "index"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "corvasel: the listing '" + m_tree.path("listing.json")
                  + "' needs a web address for its links: give --base-url\nTry 'corvasel --help' for more information.\n");
    EXPECT_EQ(FolderEntries(work()), std::vector<std::string>{});
}

} // namespace
} // namespace corvasel::test
