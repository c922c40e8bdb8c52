#include "WalkFixture.h"

#include "conversion/FolderView.h"
#include "output/page/BmpWriter.h"
#include "output/page/Glyphs.h"
#include "support/CurrentFolder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// Spelled out here instead of being read from GlyphFiles(), so a glyph that is renamed, added or
// dropped makes the folder listings below fail.
const char* const GlyphNames[] = {"ftv2mlastnode.bmp", "ftv2blank.bmp",     "ftv2lastnode.bmp", "ftv2mnode.bmp",
                                  "ftv2node.bmp",      "ftv2plastnode.bmp", "ftv2pnode.bmp",    "ftv2vertline.bmp"};

// Gives the listing expected of an output folder after a run. An empty page name stands for a run
// that left no page, so only the glyph names come back.
std::vector<std::string> GlyphsAndPage(const std::string& page)
{
    std::vector<std::string> names(std::begin(GlyphNames), std::end(GlyphNames));
    if (!page.empty())
        names.push_back(page);
    // Needed even without a page, since GlyphNames is not in sorted order (ftv2mlastnode.bmp comes
    // first) and the listings are compared element by element.
    std::sort(names.begin(), names.end());
    return names;
}

class ConversionTest : public WalkFixture {};

// The message is the single host call expected, so the refusal must come before the controls are
// locked and before the first yield. The folder listing shows that no glyph was written either.
TEST_F(ConversionTest, EmptyNameIsRefusedBeforeAnythingChanges)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    EXPECT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(host.calls, std::vector<std::string>{"message 請輸入檔名!! | Error"});
    EXPECT_EQ(FolderEntries(m_tree.path("T")), std::vector<std::string>{"a.txt"});
}

// Every host call of a small run, in order.
TEST_F(ConversionTest, HostSeesTheStepsInOrder)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/b.txt");
    m_tree.file("T/s/c.txt");
    const std::string top = m_tree.path("T");
    const std::string out = m_tree.folder("out");
    RecordingHost host(top);
    host.name = out + "/page";
    Conversion conversion(host);
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
    // The file in the subfolder, c.txt, comes before the top folder's own a.txt and b.txt. Label8
    // is the share done with the fraction cut off: 1 of 3 gives 33, 2 of 3 gives 66, 3 of 3 gives
    // 100. The counting notice and its yield come twice because there are two folders, T and s.
    // Text3 is hidden again only after the last file, and the preview comes after the totals are
    // shown.
    const std::vector<std::string> expected{
        "visible Text3 1",
        "yield",
        "locked Text5 1",
        "locked Text2 1",
        "enabled Command1 0",
        "enabled Combo1 0",
        "enabled Dir1 0",
        "enabled File1 0",
        "enabled Frame1 0",
        "text Text9 " + out + "/",
        "text Text4 檔案計算中......",
        "yield",
        "text Text4 檔案計算中......",
        "yield",
        "max 3",
        "min 0",
        "text Text4 c.txt",
        "value 1",
        "text Label8 33",
        "yield",
        "text Text4 a.txt",
        "value 2",
        "text Label8 66",
        "yield",
        "text Text4 b.txt",
        "value 3",
        "text Label8 100",
        "yield",
        "visible Text3 0",
        "yield",
        "text Label4 恭喜您~轉換和輸出HTML List完成!!",
        "text Text4 一共有3個檔案!",
        "preview " + out + "/page.html",
        "visible WebBrowser1 1",
        "enabled Command3 1",
    };
    EXPECT_EQ(host.calls, expected);
}

TEST_F(ConversionTest, PageIsTheFixedPiecesAroundTheStatementsInBig5)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    const std::string page = ReadFile(m_tree.path("out/page.html"));
    // PageText() holds the page in UTF-8, while the file holds it in Big5. Checks on Chinese
    // wording therefore search text, and checks on bytes search page.
    const std::string text = conversion.PageText().str();

    EXPECT_TRUE(page.starts_with("<html>\r\n\r\n<head>\r\n\r\n"));
    EXPECT_TRUE(page.ends_with("</html>\r\n\r\n"));
    EXPECT_NE(text.find("<script language=\"JavaScript\">\r\n\r\n USETEXTLINKS = 1\r\nSTARTALLOPEN = 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("PRESERVESTATE = 1\r\n\r\nlevel0 = gFld(\"<b>Vandrel之檔案樹狀超連結</b>\", \"javascript:undefined\")\r\naux1 = "),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("<!-- tmp123.gc 結尾處 -->\r\n</script>\r\n\r\n<span class=TreeviewSpanArea>\r\n"
                               "<script>initializeDocument()</script>\r\n<noscript>\r\n"
                               "A tree for site navigation will open here if you enable JavaScript in your browser.\r\n"
                               "</noscript>\r\n</span>\r\n</body>\r\n</html>\r\n"));
    // Big5: "之檔案樹狀超連結" takes two bytes a character, and no byte-order mark.
    EXPECT_EQ(page.find("\xEF\xBB\xBF"), std::string::npos);
    // The literal is UTF-8, so finding it would mean that the text reached the file without being
    // converted.
    EXPECT_EQ(page.find("之"), std::string::npos);
    std::size_t chinese = 0; // three bytes in UTF-8, two in Big5
    for (const char c : text)
        chinese += static_cast<unsigned char>(c) >= 0xE0;
    // A floor that keeps the size check below from passing on a page without Chinese: with no such
    // characters at all, a missing conversion would go unnoticed there.
    EXPECT_GE(chinese, 3u + 3u + 8u);
    // The file has one more CR LF at its end than the text, which adds 2 bytes, and each Chinese
    // character shrinks from three bytes to two, which takes 1 away. With 14 such characters the
    // file would be 12 bytes shorter than the text.
    EXPECT_EQ(page.size(), text.size() + 2 - chinese);
    // No lone CR or LF anywhere.
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Both directions are checked, so a CR and a LF occur only as a pair. The index tests come
        // first in each condition and keep the neighbour's index inside the page.
        if (page[i] == '\n') {
            ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "lone LF at " << i;
        }
        if (page[i] == '\r') {
            ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "lone CR at " << i;
        }
    }
}

TEST_F(ConversionTest, GlyphsAndPageLandInTheTopFolderWithoutAFolderPart)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    host.name = "index";
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
    EXPECT_EQ(outcome.pagePath, m_tree.path("T/index.html"));
    EXPECT_EQ(host.lastText(Control::Text9), m_tree.path("T") + "/");
    // The output folder is also the folder being listed, so the source file a.txt stands among the
    // results and has to be sorted in with them.
    auto expected = GlyphsAndPage("index.html");
    expected.push_back("a.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(m_tree.path("T")), expected);
    for (const Glyph& glyph : GlyphFiles())
        EXPECT_EQ(ReadFile(m_tree.path("T/") + std::string(glyph.fileName)), EncodeBmp(glyph.picture)) << glyph.fileName;
    // Written before the walks, the glyphs and the page itself are in the tree.
    EXPECT_EQ(conversion.FileTotal(), 10);
    // The link target is the full path, while the label is the bare file name.
    const std::string statements = StatementsOf(conversion);
    EXPECT_NE(statements.find("gLnk(\"B\", \"index.html\", \"" + m_tree.path("T/index.html") + "\")"), std::string::npos);
    EXPECT_NE(statements.find("gLnk(\"B\", \"ftv2blank.bmp\""), std::string::npos);
}

// Only a name of no characters is refused. Blanks are neither trimmed nor treated as empty, so two
// of them give a page called "  .html".
TEST_F(ConversionTest, NameOfBlanksIsAName)
{
    m_tree.folder("T");
    RecordingHost host(m_tree.path("T"));
    host.name = "  ";
    Conversion conversion(host);
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
    EXPECT_TRUE(Exists(m_tree.path("T/  .html")));
}

struct FolderPartCase {
    const char* typed;      // relative to the current folder, which is the tree's root
    const char* prepare;    // folder to create first, or ""
    const char* pageFolder; // where page and glyphs land
    const char* page;       // the page's file name
};

// The folder part is everything up to and including the last "/". At most its last folder is
// created: "made" appears by itself, but "parent/child" needs "parent" to be there already.
TEST_F(ConversionTest, FolderPartIsRelativeToTheCurrentFolderAndMadeOneLevelDeep)
{
    m_tree.file("T/a.txt");
    // Each case uses a folder of its own, so a listing shows the files of one run and nothing left
    // by an earlier case.
    const FolderPartCase cases[] = {
        {"made/page", "", "made", "page.html"},
        {"existing/page", "existing", "existing", "page.html"},
        {"parent/child/page", "parent", "parent/child", "page.html"},
        {"ends/", "ends", "ends", ".html"},
    };
    // The typed names are relative, so without this they would resolve against whatever folder the
    // test program was started in.
    CurrentFolder current(m_tree.root());
    for (const FolderPartCase& c : cases) {
        if (*c.prepare)
            m_tree.folder(c.prepare);
        RecordingHost host(m_tree.path("T"));
        host.name = c.typed;
        Conversion conversion(host);
        const RunOutcome outcome = conversion.RunConversion();
        ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << c.typed << ": " << outcome.cause;
        const std::string typed = c.typed;
        // The same cut as the conversion makes: "parent/child/page" gives "parent/child/", and
        // "ends/" gives all of itself, which leaves an empty page name and so ".html".
        EXPECT_EQ(host.lastText(Control::Text9), typed.substr(0, typed.rfind('/') + 1));
        EXPECT_EQ(FolderEntries(m_tree.path(c.pageFolder)), GlyphsAndPage(c.page)) << c.typed;
    }
}

TEST_F(ConversionTest, MissingParentOfTheFolderPartFailsBeforeAnyFile)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    // Two levels are missing here, "no" and "no/such", and a run creates no more than one.
    host.name = m_tree.path("no/such/page");
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
    EXPECT_NE(outcome.cause.find(m_tree.path("no/such/")), std::string::npos) << outcome.cause;
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "此路徑無法寫入!!");
    EXPECT_EQ(host.messages[0].caption, "");
    // The host gets the same cause as the caller, kept apart from the message text.
    EXPECT_EQ(host.messages[0].detail, outcome.cause);
    EXPECT_FALSE(Exists(m_tree.path("no")));
    // The failed state: Reconvert enabled, the wait notice still shown, inputs locked.
    const std::vector<std::string> tail(host.calls.end() - 2, host.calls.end());
    // Command3 is enabled before the message is shown, and nothing follows the message.
    EXPECT_EQ(tail, (std::vector<std::string>{"enabled Command3 1", "message 此路徑無法寫入!! | "}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "visible Text3 0"), 0);
}

// The folder part names a plain file, so nothing can be created beneath it. The listing and the
// empty content show that the file was neither replaced nor written to.
TEST_F(ConversionTest, UnwritableFolderFailsAtTheFirstGlyph)
{
    m_tree.file("T/a.txt");
    const std::string notAFolder = m_tree.file("plain-file");
    RecordingHost host(m_tree.path("T"));
    host.name = notAFolder + "/page";
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(FolderEntries(m_tree.root()), (std::vector<std::string>{"T", "plain-file"}));
    EXPECT_EQ(ReadFile(notAFolder), "");
}

TEST_F(ConversionTest, FailureInsideAWalkKeepsAnEarlierPageIntact)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    // A depth that cannot be read as a number makes the run fail once the walks begin, after the
    // glyphs are written but before a page is complete.
    host.depth = "abc";
    const std::string out = m_tree.folder("out");
    const std::string earlier = m_tree.file("out/page.html", "earlier page");
    Conversion conversion(host);
    const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
    EXPECT_NE(outcome.cause.find("abc"), std::string::npos) << outcome.cause;
    EXPECT_EQ(ReadFile(earlier), "earlier page");
    EXPECT_EQ(FolderEntries(out), GlyphsAndPage("page.html")); // glyphs written, no temporary file left
    EXPECT_EQ(host.lastText(Control::Text4), "檔案計算中......");
    // The failure falls in the counting, ahead of the first file, so the total stays at zero and
    // Text4 still shows the counting notice.
    EXPECT_EQ(conversion.FileTotal(), 0);
}

// The counterpart of the test above: with no earlier page to keep, the folder must hold the glyphs
// alone, without an empty or partial page.
TEST_F(ConversionTest, FailureWithoutEarlierPageLeavesNoPage)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    host.depth = "many";
    Conversion conversion(host);
    EXPECT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(FolderEntries(m_tree.path("out")), GlyphsAndPage(""));
}

TEST_F(ConversionTest, FolderInThePagesPlaceFailsBeforeTheWalks)
{
    m_tree.file("T/a.txt");
    m_tree.folder("out/page.html");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    EXPECT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Failed);
    // The counting notice is the first thing a walk shows, so its absence proves that neither walk
    // started.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "text Text4 檔案計算中......"), 0);
}

TEST_F(ConversionTest, StopAtAYieldLeavesNoTraceOfThePage)
{
    m_tree.file("T/a.txt");
    m_tree.file("T/b.txt");
    // With one folder and two files, yield 1 follows the wait notice, yield 2 the counting notice
    // and yield 3 the first of the files, so every one of these stops falls before the page is
    // finished.
    for (const int stopAt : {1, 2, 3}) {
        RecordingHost host(m_tree.path("T"));
        // Written anew for each stop, so the check below does not depend on what the previous
        // round left.
        const std::string earlier = m_tree.file("out/page.html", "earlier page");
        host.onYield = [stopAt](int yieldNumber) { return yieldNumber < stopAt; };
        Conversion conversion(host);
        EXPECT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Stopped);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadFile(earlier), "earlier page");
        const auto entries = FolderEntries(m_tree.path("out"));
        // Only temporary files are ruled out, because how many glyphs exist depends on how far the
        // run got before it stopped.
        EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const std::string& name) { return name.ends_with(".tmp"); }))
            << "stopped at yield " << stopAt;
    }
}

// A split run in the window that meets another run's lock waits for it
// yielding, so that the window repaints, shows nothing the window was not
// designed to show meanwhile, goes on once the other lets go, and stops at
// once when the window closes.
TEST_F(ConversionTest, WindowRunWaitingForTheLockRepaintsAndStopsWhenClosed)
{
    m_tree.file("T/a.txt");
    const std::string out = m_tree.folder("out");
    std::string earlier;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed while it waits" : "the other lets go");
        std::atomic<int> held = ::open((out + "/.page.parts.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held.load(), 0);
        ASSERT_EQ(::fchmod(held, 0600), 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const auto letGo = [&] {
            if (const int fd = held.exchange(-1); fd >= 0)
                ::close(fd);
        };
        // Should the run never yield while it waits, it is let go all the same, and the test fails.
        const std::jthread watchdog([&](const std::stop_token& stop) {
            std::mutex mutex;
            std::unique_lock lock(mutex);
            std::condition_variable_any().wait_for(lock, stop, std::chrono::seconds(20), [] { return false; });
            if (!stop.stop_requested())
                letGo();
        });
        RecordingHost host(m_tree.path("T"));
        host.options.split = true;
        int lastWhileHeld = 0;
        host.onYield = [&](int yieldNumber) {
            if (held.load() < 0)
                return true;
            lastWhileHeld = yieldNumber;
            if (yieldNumber < 30)
                return true;
            letGo();
            return !closed;
        };
        Conversion conversion(host);
        const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
        EXPECT_EQ(outcome.kind, closed ? RunOutcome::Kind::Stopped : RunOutcome::Kind::Finished) << outcome.cause;
        EXPECT_EQ(lastWhileHeld, 30);
        // While it waits, it yields and does nothing else.
        long longest = 0;
        for (auto at = host.calls.begin(); at != host.calls.end();) {
            const auto end = std::find_if(at, host.calls.end(), [](const std::string& call) { return call != "yield"; });
            longest = std::max<long>(longest, end - at);
            at = end == host.calls.end() ? end : end + 1;
        }
        EXPECT_GE(longest, 29);
        if (closed) {
            EXPECT_EQ(ReadFile(out + "/page.html"), earlier);
        } else {
            earlier = ReadFile(out + "/page.html");
            EXPECT_NE(earlier.find("PARTSFOLDER"), std::string::npos);
        }
    }
}

TEST_F(ConversionTest, StopAskedOnceThePageIsInPlaceChangesNothing)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    // The yields: the wait notice, counting, the one file, and the one after the page is in place.
    host.onYield = [](int yieldNumber) { return yieldNumber < 4; };
    Conversion conversion(host);
    const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(host.yields, 4);
    // The closing steps still run after the refused yield: the total is shown and Command3 is
    // enabled exactly once.
    EXPECT_EQ(host.lastText(Control::Text4), "一共有1個檔案!");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "enabled Command3 1"), 1);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ConversionTest, SecondRunReplacesPageAndGlyphs)
{
    m_tree.file("T/a.txt");
    const std::string out = m_tree.folder("out");
    // The stale files make the first run replace foreign content, and the second run then replaces
    // the output of the first.
    for (const char* name : GlyphNames)
        m_tree.file(std::string("out/") + name, "stale");
    m_tree.file("out/page.html", "stale");
    for (int run = 0; run < 2; ++run) {
        RecordingHost host(m_tree.path("T"));
        Conversion conversion(host);
        ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    }
    EXPECT_EQ(FolderEntries(out), GlyphsAndPage("page.html"));
    EXPECT_NE(ReadFile(out + "/page.html"), "stale");
    // Relies on ftv2blank.bmp being the second entry of GlyphFiles(); reordering that list means
    // changing the index here.
    EXPECT_EQ(ReadFile(out + "/ftv2blank.bmp"), EncodeBmp(GlyphFiles()[1].picture));
}

// A page that kept the owner-only mode usual for temporary files would show 0600 here. An ordinary
// new file gets 0666 without the umask bits, and 0666 less 022 is 0644.
TEST_F(ConversionTest, PageGetsTheUsualPermissions)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    // The umask belongs to the whole process. It is fixed so that the result does not depend on
    // the user's shell, and put back before the first ASSERT, which could leave the test early.
    const mode_t previous = ::umask(022);
    const RunOutcome outcome = convert(m_tree.path("T"), host, conversion);
    ::umask(previous);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished);
    struct stat status {};
    ASSERT_EQ(::stat(m_tree.path("out/page.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// The total outlives the run that counted it; only the explicit reset brings it back to zero.
TEST_F(ConversionTest, FileTotalIsKeptUntilReset)
{
    m_tree.file("T/a.txt");
    RecordingHost host(m_tree.path("T"));
    Conversion conversion(host);
    ASSERT_EQ(convert(m_tree.path("T"), host, conversion).kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(conversion.FileTotal(), 1);
    conversion.ResetFileTotal();
    EXPECT_EQ(conversion.FileTotal(), 0);
}

} // namespace
} // namespace corvasel::test
