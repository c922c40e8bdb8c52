// --split end to end: the page and its parts, read back together, hold the
// very statements of the one page; publishing keeps the previous page's parts
// and no more; a failed or stopped run leaves the earlier page and parts; the
// parts and their lock are never listed.

#include "ProgramFixture.h"
#include "output/page/Big5.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <ostream>
#include <sstream>

namespace corvasel::test {
namespace {

// Puts a split page back together and compares the result with the page the same options give
// without --split. SplitPage reads the page, takes the folder of parts from its PARTSFOLDER line
// and replaces insPart lines by the statements of the part files, going down as far as parts name
// further parts. The environment sets a low number of entries per part, so that small trees
// already split. The publishing tests repeat runs on one name inside the listed tree and watch
// which folders of parts remain after a success or a failure.
const std::string PartsInfix = ".parts-";

// The lines of a text, CR LF ends taken off.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline() cuts at LF, so the CR is still at the end of the line and has to go
        // separately.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The folder of parts a page names in its setting; empty without one.
std::string PartsFolderOf(const std::string& page)
{
    // The value starts 15 characters in, and 17 also covers the slash and quote that end the line.
    // PARTSFOLDER = "index.parts-1/" has 30 characters, so 13 are taken: index.parts-1.
    for (const std::string& line : LinesOf(page))
        if (line.starts_with("PARTSFOLDER = \""))
            return line.substr(15, line.size() - 17); // without "/" and the closing quote
    return {};
}

class SplitPage {
public:
    // m_parts is read from m_page, which works because the members are declared in the order
    // folder, page, parts. m_folder keeps its final '/', so a name can be appended directly.
    SplitPage(const std::string& pagePath)
        : m_folder(pagePath.substr(0, pagePath.rfind('/') + 1))
        , m_page(DecodeBig5(ReadFile(pagePath)))
        , m_parts(PartsFolderOf(m_page))
    {
    }

    const std::string& parts() const { return m_parts; }

    // The page's statements with each folder's parts put in place of its
    // insPart line, as the page loads them: the one page's statements.
    std::string statements() const
    {
        std::string out;
        bool inStatements = false;
        for (const std::string& line : LinesOf(m_page)) {
            // The level0 line switches the copying on but is not copied itself; the one page is
            // cut in the same way in the test below.
            if (line.starts_with("level0 = "))
                inStatements = true;
            else if (line.starts_with("<!-- tmp123.gc"))
                inStatements = false;
            else if (inStatements)
                expand(out, line);
        }
        return out;
    }

    // Every pack's file name.
    std::vector<std::string> partFiles() const
    {
        std::vector<std::string> packs = FolderEntries(m_folder + m_parts);
        std::erase_if(packs, [](const std::string& name) { return !name.ends_with(".js"); });
        return packs;
    }

private:
    void expand(std::string& out, const std::string& line) const
    {
        // insPart(auxL, ID, [N0, N1, ...], ENTRIES): part K in pack NK.
        if (!line.starts_with("insPart(")) {
            out += line + "\r\n";
            return;
        }
        const std::size_t open = line.find('['), close = line.find(']');
        ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << line;
        const long id = std::stol(line.substr(line.find(',') + 1));
        std::istringstream packs(line.substr(open + 1, close - open - 1));
        long pack = 0;
        char comma = 0;
        for (long k = 0; packs >> pack; ++k) {
            packs >> comma;
            const std::vector<std::string> lines = partLines(pack, id, k);
            for (const std::string& statement : lines)
                expand(out, statement);
        }
    }

    // The statements of folder id's part k, which pack must hand over.
    std::vector<std::string> partLines(long pack, long id, long k) const
    {
        const std::string name = std::to_string(pack) + ".js";
        const std::vector<std::string> lines = LinesOf(DecodeBig5(ReadFile(m_folder + m_parts + "/" + name)));
        const std::string first = "treePart(" + std::to_string(id) + ", " + std::to_string(k) + ", ";
        const auto begin = std::find_if(lines.begin(), lines.end(), [&](const std::string& text) { return text.starts_with(first); });
        const auto end = std::find(begin, lines.end(), "})");
        EXPECT_TRUE(begin != lines.end() && end != lines.end()) << name << " lacks part " << k << " of folder " << id;
        if (begin == lines.end() || end == lines.end())
            return {};
        return {begin + 1, end};
    }

    std::string m_folder;
    std::string m_page;
    std::string m_parts;
};

std::vector<std::string> PartFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (name.starts_with("index" + PartsInfix))
            found.push_back(name);
    return found;
}

struct SplitCase {
    const char* title;
    std::vector<std::string> options;
    // The entries a pack holds where not those of a part of
    // CORVASEL_PART_ENTRIES=4, and the packs that makes (0: two or more).
    const char* limits = nullptr;
    std::size_t packs = 0;
    friend void PrintTo(const SplitCase& value, std::ostream* out) { *out << value.title; }
};

class ProgramSplitTest : public ProgramFixture, public testing::WithParamInterface<SplitCase> {
protected:
    // Awkward names, a folder of many files that fills several parts, an
    // empty folder, four levels.
    void SetUp() override
    {
        // The names need escaping in script or HTML, hold a byte that is not valid UTF-8, or use a
        // character Big5 lacks.
        for (const char* name : {" blank ends ", "quote\"and\\back", "<b>&amp;", "中文 名.txt", "tab\there", "bad\xFF.bin", "😀 emoji", "x.tmp"})
            m_tree.file(std::string("tree/names/") + name, name);
        for (int i = 0; i < 23; ++i)
            m_tree.file("tree/many/file" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'x'));
        m_tree.folder("tree/empty");
        m_tree.file("tree/one/two/three/deep.txt", "deep");
        m_tree.file("tree/top.txt", "top");
        m_tree.file("second/other.doc", "other");
        m_program.setEnvironment("CORVASEL_PART_ENTRIES=4");
    }

    std::vector<std::string> withFolders(std::vector<std::string> options) const
    {
        for (std::string& option : options)
            if (option == "SECOND")
                option = m_tree.path("second");
        return options;
    }
};

TEST_P(ProgramSplitTest, PageAndPartsHoldTheOnePagesStatements)
{
    std::vector<std::string> split = withFolders(GetParam().options);
    split.push_back("--split");
    if (GetParam().limits != nullptr)
        m_program.setEnvironment(GetParam().limits);
    const ProgramResult splitRun = convert(split, "out/index");
    // A listing asked for is the same whichever page the run writes.
    const std::string listing = work() + "/list.json";
    const std::string splitListing = Exists(listing) ? ReadFile(listing) : std::string();
    const ProgramResult oneRun = convert(withFolders(GetParam().options), "out/one");
    EXPECT_EQ(splitListing, Exists(listing) ? ReadFile(listing) : std::string());
    ASSERT_EQ(splitRun.exitCode, 0) << splitRun.err;
    ASSERT_EQ(oneRun.exitCode, 0) << oneRun.err;

    const SplitPage page(work() + "/out/index.html");
    ASSERT_TRUE(page.parts().starts_with("index" + PartsInfix)) << page.parts();
    // The count line states the files listed; the next line names the page, and its parts.
    const std::string count = oneRun.out.substr(0, oneRun.out.find('\n') + 1);
    EXPECT_EQ(oneRun.out, count + "corvasel: wrote out/one.html\n");
    EXPECT_EQ(splitRun.out, count + "corvasel: wrote out/index.html and its parts in out/" + page.parts() + "/\n");
    if (GetParam().packs == 0)
        EXPECT_GE(page.partFiles().size(), 2u);
    else
        EXPECT_EQ(page.partFiles().size(), GetParam().packs);
    const std::string one = DecodeBig5(ReadFile(work() + "/out/one.html"));
    const std::string expanded = page.statements();
    const auto start = one.find("\r\nlevel0 = gFld(");
    const auto first = one.find("\r\n", start + 2) + 2; // after the root statement
    const std::string oneStatements = one.substr(first, one.find("<!-- tmp123.gc", first) - first);
    EXPECT_EQ(expanded, oneStatements);
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramSplitTest,
                         testing::Values(SplitCase{"Plain", {}}, SplitCase{"DetailsAndRelativeLinks", {"--details", "-r"}},
                                         SplitCase{"ExcludedAndTwoLevels", {"--exclude", "*.tmp;many", "-d", "2"}},
                                         SplitCase{"ExcludedByPath",
                                                   {"--exclude", "one/two;names/*.tmp;/top.txt;/many/file1*", "--search", "--json", "list.json"}},
                                         SplitCase{"SeveralFolders", {"-r", "--details", "SECOND"}},
                                         SplitCase{"PacksOfSeveralParts", {"--details"}, "CORVASEL_PACK_ENTRIES=9"},
                                         SplitCase{"OnePackForASmallTree", {"--details", "SECOND"}, "CORVASEL_PACK_ENTRIES=2000", 1}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.title; });

class ProgramSplitPublishingTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        makeSmallTree();
        m_program.setEnvironment("CORVASEL_PART_ENTRIES=1");
    }
    std::string pageParts() const { return PartsFolderOf(DecodeBig5(ReadFile(tree() + "/index.html"))); }
};

// The first run leaves one folder of parts, the second its own and the first's, the third its own
// and the second's: the count stays at two because the oldest is removed.
TEST_F(ProgramSplitPublishingTest, PreviousPagesPartsStayUntilTheNextRun)
{
    std::vector<std::string> names;
    for (int run = 0; run < 3; ++run) {
        const ProgramResult result = convert({"--split", "--hidden"}, "index");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        names.push_back(pageParts());
        ASSERT_FALSE(names.back().empty());
        const std::vector<std::string> present = PartFolders(tree());
        EXPECT_TRUE(std::find(present.begin(), present.end(), names.back()) != present.end());
        if (run > 0) {
            EXPECT_TRUE(std::find(present.begin(), present.end(), names[run - 1]) != present.end()) << "the previous page's parts";
        }
        EXPECT_EQ(present.size(), run == 0 ? 1u : 2u);
        // Neither a folder of parts nor the lock is listed, in any part.
        for (const std::string& folder : present)
            for (const std::string& part : FolderEntries(tree() + "/" + folder)) {
                // The parts are searched and not the page, since the page has to name its folder
                // of parts. --hidden is on, so a name starting with a dot would show up too.
                const std::string text = ReadFile(tree() + "/" + folder + "/" + part);
                EXPECT_EQ(text.find(".parts"), std::string::npos) << folder << "/" << part;
            }
    }
}

TEST_F(ProgramSplitPublishingTest, FailedRunLeavesTheEarlierPageAndItsParts)
{
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    const std::string page = ReadFile(tree() + "/index.html");
    const std::string parts = pageParts();
    // The texts are kept from before the failing run, so a changed part is noticed as well as a
    // lost one.
    std::map<std::string, std::string> partTexts;
    for (const std::string& part : FolderEntries(tree() + "/" + parts))
        partTexts[part] = ReadFile(tree() + "/" + parts + "/" + part);

    fillTheDiskForThePage();
    const ProgramResult failed = convert({"--split"}, "index");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(ReadFile(tree() + "/index.html"), page);
    EXPECT_EQ(PartFolders(tree()), std::vector<std::string>{parts}) << "the failed run's parts are gone";
    for (const auto& [part, text] : partTexts)
        EXPECT_EQ(ReadFile(tree() + "/" + parts + "/" + part), text) << part;
}

// The parts are written beside the walk: a part that cannot be written in
// the middle of the run still fails it with that part's error, and the
// earlier page and its parts stay as they were.
TEST_F(ProgramSplitPublishingTest, PartThatCannotBeWrittenMidRunFailsItAndKeepsTheEarlierPage)
{
    for (int i = 0; i < 40; ++i)
        m_tree.file("tree/more/file" + std::to_string(i), "x");
    ASSERT_EQ(convert({"--split"}, "index").exitCode, 0);
    const std::string page = ReadFile(tree() + "/index.html");
    const std::string parts = pageParts();
    const std::vector<std::string> partFiles = FolderEntries(tree() + "/" + parts);
    ASSERT_GT(partFiles.size(), 40u);
    std::map<std::string, std::string> partTexts;
    for (const std::string& part : partFiles)
        partTexts[part] = ReadFile(tree() + "/" + parts + "/" + part);

    // A pack of one entry each: pack 20 comes in the middle of the run.
    ASSERT_TRUE(partTexts.count("20.js"));
    ASSERT_TRUE(partTexts.count("40.js"));
    m_program.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    m_program.setEnvironment("CORVASEL_PROGRAM_FAULT_PART_WRITE=20.js");
    m_program.setEnvironment(AsanOptionsBesideAShim());
    const ProgramResult failed = convert({"--split"}, "index");
    EXPECT_EQ(failed.exitCode, 1);
    const std::string start = "此路徑無法寫入!!\ncorvasel: cannot write " + tree() + "/index.parts-";
    const std::string end = "/20.js: No space left on device\n";
    EXPECT_TRUE(failed.err.starts_with(start) && failed.err.ends_with(end) && std::count(failed.err.begin(), failed.err.end(), '\n') == 2)
        << failed.err;
    EXPECT_EQ(ReadFile(tree() + "/index.html"), page);
    EXPECT_EQ(PartFolders(tree()), std::vector<std::string>{parts}) << "the failed run's parts are gone";
    EXPECT_EQ(FolderEntries(tree() + "/" + parts), partFiles);
    for (const auto& [part, text] : partTexts)
        EXPECT_EQ(ReadFile(tree() + "/" + parts + "/" + part), text) << part;
}

// A run stopped in the middle of its parts: the parts waiting to be written
// are dropped, the stopped run's folder goes, the earlier page and its parts
// stay as they were.
TEST_F(ProgramSplitPublishingTest, StoppedRunKeepsTheEarlierPageAndItsParts)
{
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 10; ++file)
            m_tree.file("tree/d" + std::to_string(folder) + "/f" + std::to_string(file), "x");
    ASSERT_EQ(convert({"--split", "--details"}, "index").exitCode, 0);
    const std::string page = ReadFile(tree() + "/index.html");
    const std::string parts = pageParts();
    const std::vector<std::string> partFiles = FolderEntries(tree() + "/" + parts);
    std::map<std::string, std::string> partTexts;
    for (const std::string& part : partFiles)
        partTexts[part] = ReadFile(tree() + "/" + parts + "/" + part);

    m_program.setEnvironment("LD_PRELOAD=" CORVASEL_FILE_SYSTEM_SHIM);
    m_program.setEnvironment("CORVASEL_FS_SIGNAL_AT_STAT=100");
    m_program.setEnvironment(AsanOptionsBesideAShim());
    const ProgramResult stopped = convert({"--split", "--details"}, "index");
    EXPECT_EQ(stopped.signal, SIGTERM) << "exit " << stopped.exitCode << "; " << stopped.err;
    EXPECT_EQ(ReadFile(tree() + "/index.html"), page);
    EXPECT_EQ(PartFolders(tree()), std::vector<std::string>{parts}) << "the stopped run's parts are gone";
    EXPECT_EQ(FolderEntries(tree() + "/" + parts), partFiles);
    for (const auto& [part, text] : partTexts)
        EXPECT_EQ(ReadFile(tree() + "/" + parts + "/" + part), text) << part;
}

} // namespace
} // namespace corvasel::test
