// Runs over a tree that changes under the walks, as a folder that other people
// write to does: a folder swapped for a link or a mount, deleted or locked
// after it was listed is left out and reported, the run still finishes, and
// the walk never leaves the tree; depth sets no limit.
#include "WalkFixture.h"

#include "conversion/disk/FolderChain.h"
#include "conversion/FolderView.h"
#include "support/ChildProcess.h"
#include "support/DeepFolders.h"

#include <dirent.h>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// Text4 shows this during the counting walk, so the tests use it to tell that walk from the later
// one that writes the page.
const char* const CountingText = "檔案計算中......";
constexpr uid_t Nobody = 65534;

// FolderStatement(2, "aux1", "a") gives aux2 = insFld(aux1, gFld("{a}", "javascript:undefined")).
// The name goes in unescaped, so this serves only names without special characters.
std::string FolderStatement(int level, const std::string& parent, const std::string& name)
{
    return "aux" + std::to_string(level) + " = insFld(" + parent + ", gFld(\"{" + name + "}\", \"javascript:undefined\"))";
}

// The level is that of the folder holding the file: a file directly in top hangs on aux1, one in
// top/a on aux2.
std::string DocumentStatement(int level, const std::string& name, const std::string& link)
{
    return "insDoc(aux" + std::to_string(level) + ", gLnk(\"B\", \"" + name + "\", \"" + link + "\"))";
}

// The page goes into a folder beside "top", so relative links climb out of it first.
std::string RelativeDocumentStatement(int level, const std::string& name, const std::string& linkInTop)
{
    return DocumentStatement(level, name, "../top/" + linkInTop);
}

// "/c/c/…/c", levels deep.
std::string Chain(int levels)
{
    std::string path;
    for (int level = 0; level < levels; ++level)
        path += "/c";
    return path;
}

int OpenDescriptors()
{
    // Iterating opens a descriptor of its own, which is counted as well. Callers compare two
    // counts, so it cancels out.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// What a run did, as one text, so that a run in a child process can be
// compared as well as one in this process.
std::string Summary(const RunOutcome& outcome, const Conversion& conversion, const RecordingHost& host)
{
    // The order is fixed: outcome, totals, skipped folders, then the page's statements. As the
    // whole text is compared, one surplus or misplaced line fails the test.
    std::string text = outcome.kind == RunOutcome::Kind::Finished ? "finished" : "not finished: " + outcome.cause;
    text += "\nfiles " + std::to_string(conversion.FileTotal()) + ", progress " + std::to_string(static_cast<long>(host.progressValue())) + "\n";
    for (const auto& [path, reason] : host.skipped)
        text += "skipped " + path + ": " + reason + "\n";
    for (const std::string& line : LinesOf(StatementsOf(conversion)))
        text += line + "\n";
    return text;
}

// The text may sit in the stream's buffer until flush(), and files in /proc refuse bad content at
// the write itself. The result is therefore taken after flushing; a file that could not be opened
// gives false too.
bool WriteTo(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

// Puts this (child) process into a mount namespace of its own, through a user
// namespace where it is no root. Returns why it cannot, or nothing.
std::string EnterMountNamespace()
{
    // Enough with sufficient privilege. Otherwise a new user namespace supplies the right to
    // mount.
    if (::unshare(CLONE_NEWNS) != 0) {
        // Both ids are read before unshare(): in a new user namespace without a mapping they would
        // come back as the overflow id.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // The order matters: an unprivileged process may write gid_map only after setgroups has
        // been denied. For uid 1000 the map reads "0 1000 1": id 0 inside is 1000 outside, for one
        // id.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteTo("/proc/self/setgroups", "deny")
            || !WriteTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") || !WriteTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("no mount namespace: ") + std::strerror(errno);
    }
    // Makes every mount private, so that what the test mounts does not propagate to the namespace
    // it came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace: ") + std::strerror(errno);
    return {};
}

// Each of these runs in a child process, Here included; that value only means that neither the
// user nor the namespace is changed first.
enum class Runs { Here, AsOrdinaryUser, InMountNamespace };

struct ChangeCase {
    const char* title;
    Runs runs;
    // Changes top/b; top, and outside beside it, are given.
    std::function<void(const std::string& b, const std::string& outside)> change;
    // What the host has to be told about b: the walk's own wording, or the system's text for the
    // error.
    std::string reason;

    friend void PrintTo(const ChangeCase& value, std::ostream* out) { *out << value.title; }
};

class ChangedAfterListingTest : public WalkFixture, public testing::WithParamInterface<ChangeCase> {};

// top/a/a.txt, top/b/inside.txt and top/t.txt; outside/secret.txt beside it.
// top/b changes once the counting walk has listed top, before it opens b.
TEST_P(ChangedAfterListingTest, FolderIsLeftOutAndTheRunFinishes)
{
    const ChangeCase& change = GetParam();
    m_tree.file("top/a/a.txt");
    m_tree.file("top/b/inside.txt");
    m_tree.file("top/t.txt");
    m_tree.file("outside/secret.txt");
    m_tree.folder("out");
    const std::string top = m_tree.path("top");
    const std::string b = m_tree.path("top/b");
    // A folder of mode 0 does not stop root, so the locked case needs an ordinary user. That user
    // must get through the tree's root folder, "top" and "a", and write to "out", hence the open
    // modes.
    if (change.runs == Runs::AsOrdinaryUser) {
        for (const char* folder : {"", "top", "top/a", "out"})
            ASSERT_EQ(::chmod(m_tree.path(folder).c_str(), 0777), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(b.c_str(), Nobody, Nobody), 0); // so that nobody may lock it
        }
    }

    // Changing user or namespace affects the whole process, so it happens in a child. What goes
    // wrong there comes back as text in place of the summary and is judged by the parent.
    const std::string summary = InChild([&]() -> std::string {
        if (change.runs == Runs::AsOrdinaryUser && !BecomeOrdinaryUser())
            return "cannot become nobody";
        if (change.runs == Runs::InMountNamespace) {
            if (const std::string why = EnterMountNamespace(); !why.empty())
                return why;
        }
        RecordingHost host(top);
        host.relative = true;
        bool changed = false;
        host.onYield = [&](int) {
            // Counting text with the view on top marks the moment when top has been listed but b
            // not yet opened. The flag keeps later yields from repeating the change, which would
            // fail or undo the setup.
            if (!changed && host.lastText(Control::Text4) == CountingText && host.folderView().path() == top) {
                changed = true;
                change.change(b, m_tree.path("outside"));
            }
            return true;
        };
        Conversion conversion(host);
        const RunOutcome outcome = convert(top, host, conversion);
        return Summary(outcome, conversion, host);
    });
    // A system that forbids such namespaces says nothing about the walk, so the case is skipped,
    // not failed.
    if (summary.starts_with("no mount namespace"))
        GTEST_SKIP() << summary;

    // Only a.txt and t.txt count, and progress reaches the same 2, so b is missing from both walks
    // alike. b has no folder statement, and secret.txt appearing anywhere would break the
    // comparison.
    EXPECT_EQ(summary,
              "finished\nfiles 2, progress 2\nskipped " + b + ": " + change.reason + "\n" + FolderStatement(1, "level0", "top") + "\n"
                  + FolderStatement(2, "aux1", "a") + "\n" + RelativeDocumentStatement(2, "a.txt", "a/a.txt") + "\n"
                  + RelativeDocumentStatement(1, "t.txt", "t.txt") + "\n");
}

// Throws with the system's reason when a change could not be made, since the walk would otherwise
// run over an unchanged tree. It reads errno, so it has to follow the call directly.
void Check(bool done, const char* what)
{
    if (!done)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterListingTest,
    testing::Values(ChangeCase{"ReplacedByALinkToAnOutsideFolder", Runs::Here,
                               [](const std::string& b, const std::string& outside) {
                                   // The moved folder stays inside top under a new name. It is
                                   // still absent from the expected page, because top was listed
                                   // before the move.
                                   fs::rename(b, b + ".moved");
                                   fs::create_directory_symlink(outside, b);
                               },
                               "replaced by a link after it was listed"},
                    ChangeCase{"Deleted", Runs::Here, [](const std::string& b, const std::string&) { fs::remove_all(b); },
                               "No such file or directory"},
                    ChangeCase{"ReplacedByAFile", Runs::Here,
                               [](const std::string& b, const std::string&) {
                                   fs::remove_all(b);
                                   // The temporary stream closes at the end of the statement, so
                                   // the file is complete before the walk goes on.
                                   std::ofstream{b} << "now a file";
                               },
                               "no longer a folder"},
                    ChangeCase{"ReplacedByAnotherFolder", Runs::Here,
                               [](const std::string& b, const std::string& outside) {
                                   // The replacement is a real folder under the expected name, so
                                   // neither its type nor its name gives it away. Only its
                                   // identity differs from what was listed.
                                   fs::rename(b, b + ".moved");
                                   fs::rename(outside, b);
                               },
                               "replaced by another folder or a mount after it was listed"},
                    ChangeCase{"LockedForAnOrdinaryUser", Runs::AsOrdinaryUser,
                               [](const std::string& b, const std::string&) { Check(::chmod(b.c_str(), 0) == 0, "chmod"); }, "Permission denied"},
                    ChangeCase{"CoveredByATmpfsMount", Runs::InMountNamespace,
                               [](const std::string& b, const std::string&) { Check(::mount("test", b.c_str(), "tmpfs", 0, nullptr) == 0, "mount"); },
                               "replaced by another folder or a mount after it was listed"},
                    ChangeCase{"CoveredByABindMountOfTheSameFileSystem", Runs::InMountNamespace,
                               [](const std::string& b, const std::string& outside) {
                                   // A bind mount within one file system keeps the device number,
                                   // so comparing devices alone would not notice it.
                                   Check(::mount(outside.c_str(), b.c_str(), nullptr, MS_BIND, nullptr) == 0, "mount");
                               },
                               "replaced by another folder or a mount after it was listed"}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.title); });

class ChangingTreeTest : public WalkFixture {};

// A mount point below the top folder is not listed, whatever it mounts; the
// top folder itself may be one.
TEST_F(ChangingTreeTest, MountPointsAreLeftOut)
{
    m_tree.file("top/plain/p.txt");
    m_tree.folder("top/bound");
    m_tree.folder("top/tmp");
    m_tree.file("outside/secret.txt");
    const std::string top = m_tree.path("top");
    const std::string seen = InChild([&]() -> std::string {
        if (const std::string why = EnterMountNamespace(); !why.empty())
            return why;
        // Binding top on itself makes the top folder a mount point. This comes first because a
        // plain bind does not carry along mounts below it: made later, it would hide the two
        // others behind ordinary empty folders.
        if (::mount(top.c_str(), top.c_str(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(m_tree.path("outside").c_str(), m_tree.path("top/bound").c_str(), nullptr, MS_BIND, nullptr) != 0
            || ::mount("test", m_tree.path("top/tmp").c_str(), "tmpfs", 0, nullptr) != 0)
            return std::string("mount failed: ") + std::strerror(errno);
        RecordingHost host(top);
        host.relative = true;
        Conversion conversion(host);
        const RunOutcome outcome = convert(top, host, conversion);
        return Summary(outcome, conversion, host);
    });
    if (seen.starts_with("no mount namespace"))
        GTEST_SKIP() << seen;
    // There is no "skipped" line: a mount point found while listing is left out silently, whereas
    // a folder covered after it was listed is reported.
    EXPECT_EQ(seen,
              "finished\nfiles 1, progress 1\n" + FolderStatement(1, "level0", "top") + "\n" + FolderStatement(2, "aux1", "plain") + "\n"
                  + RelativeDocumentStatement(2, "p.txt", "plain/p.txt") + "\n");
}

// Both walks read one snapshot: what the counting walk read is what the page lists.
TEST_F(ChangingTreeTest, FolderDeletedOnceTheCountingWalkReadItIsListedAsCounted)
{
    m_tree.file("top/a.txt");
    m_tree.file("top/b/inside.txt");
    const std::string top = m_tree.path("top");
    RecordingHost host(top);
    host.relative = true;
    host.onYield = [&](int) {
        // With the view on b during the counting walk, b's content has been read. Later yields may
        // call remove_all again, which does nothing for a path that is gone.
        if (host.folderView().path() == m_tree.path("top/b") && host.lastText(Control::Text4) == CountingText)
            fs::remove_all(m_tree.path("top/b"));
        return true;
    };
    Conversion conversion(host);
    ASSERT_EQ(convert(top, host, conversion).kind, RunOutcome::Kind::Finished);
    // Proves that the deletion took place; without it the test would pass on an untouched tree.
    EXPECT_FALSE(Exists(m_tree.path("top/b")));
    EXPECT_TRUE(host.skipped.empty());
    EXPECT_EQ(conversion.FileTotal(), 2);
    EXPECT_EQ(host.progressValue(), 2);
    EXPECT_EQ(host.lastText(Control::Label8), "100");
    // b and its file are listed although they no longer exist, in the usual order of subfolders
    // before the files beside them.
    EXPECT_EQ(LinesOf(StatementsOf(conversion)),
              (std::vector<std::string>{FolderStatement(1, "level0", "top"), FolderStatement(2, "aux1", "b"),
                                        RelativeDocumentStatement(2, "inside.txt", "b/inside.txt"), RelativeDocumentStatement(1, "a.txt", "a.txt")}));
}

// Each folder is reported once although both walks come to it.
TEST_F(ChangingTreeTest, LeftOutFolderIsReportedOnceAndItsSiblingsAreListed)
{
    for (const char* file : {"top/1/one.txt", "top/2/two.txt", "top/3/three.txt"})
        m_tree.file(file);
    const std::string top = m_tree.path("top");
    RecordingHost host(top);
    // Keeps only the skip reports and the Text4 changes, so the expected list shows their order
    // without the host's other calls.
    host.recordOnly = {"skipped", "text Text4"};
    bool removed = false;
    host.onYield = [&](int) {
        // The first arrival at top/1 is in the counting walk. By then top has been listed with
        // folder 2 in it, but 2 has not been opened.
        if (!removed && host.folderView().path() == m_tree.path("top/1")) {
            removed = true;
            fs::remove_all(m_tree.path("top/2"));
        }
        return true;
    };
    Conversion conversion(host);
    ASSERT_EQ(convert(top, host, conversion).kind, RunOutcome::Kind::Finished);
    // The skip falls among the counting texts, before the first file name. The page walk then goes
    // from one.txt to three.txt without a second report.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"text Text4 " + std::string(CountingText), "text Text4 " + std::string(CountingText),
                                        "skipped " + m_tree.path("top/2"), "text Text4 " + std::string(CountingText), "text Text4 one.txt",
                                        "text Text4 three.txt", "text Text4 一共有2個檔案!"}));
    EXPECT_EQ(conversion.FileTotal(), 2);
}

TEST_F(ChangingTreeTest, TopFolderThatCannotBeReadStillFailsTheRun)
{
    m_tree.file("top/a.txt");
    const std::string top = m_tree.path("top");
    RecordingHost host(top);
    // The run is started directly here, so the test sets the page name itself, in a folder that
    // exists: the missing top folder is then what makes the run fail.
    host.name = m_tree.folder("out") + "/page";
    fs::remove_all(top); // after it was chosen, before the run reads it
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(outcome.cause, "cannot open folder " + top + ": No such file or directory");
    // The top folder is no skipped folder: without it there is nothing to list, so the run fails.
    // The cause holds the path and the system's reason, while the message shown is a fixed text.
    EXPECT_TRUE(host.skipped.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "此路徑無法寫入!!");
}

// Linux takes at most 4096 bytes of path in one call, so a path this long can only be reached in
// steps, from one open folder to the next.
TEST_F(ChangingTreeTest, PathOf6000BytesIsWalkedAndBrowsed)
{
    const std::string top = m_tree.folder("top");
    const std::string deepest = MakeDeepFolders(top, 6000, {"bottom.txt"});
    ASSERT_GT(deepest.size(), 6000u);
    m_tree.file("top/a.txt");

    RecordingHost host(top);
    Conversion conversion(host);
    const RunOutcome outcome = convert(top, host, conversion);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
    EXPECT_TRUE(host.skipped.empty());
    EXPECT_EQ(conversion.FileTotal(), 2);
    const std::vector<std::string> lines = LinesOf(StatementsOf(conversion));
    // Each slash after top's own path is one level, and top itself is level 1: top/x/y has two
    // slashes and lies at level 3.
    const int levels = static_cast<int>(std::count(deepest.begin() + static_cast<long>(top.size()), deepest.end(), '/')) + 1;
    // One statement per folder plus the two files. Subfolders come before files, so a.txt in top
    // is last and bottom.txt just before it.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(levels) + 2);
    EXPECT_EQ(lines[lines.size() - 2], DocumentStatement(levels, "bottom.txt", deepest + "/bottom.txt"));
    // After the run the folder view is back on the folder it started from.
    EXPECT_EQ(host.folderView().path(), top);

    // Browsing reaches it by its path too.
    host.folderView().setPath(deepest);
    EXPECT_EQ(host.folderView().path(), deepest);
    ASSERT_EQ(host.fileView().listCount(), 1);
    EXPECT_EQ(host.fileView().list(0), "bottom.txt");
    // Index -2 gives the parent of the current folder.
    EXPECT_EQ(host.folderView().list(-2), deepest.substr(0, deepest.rfind('/')));
}

enum class Move { Nothing, ASubtreeAway, AFolderAndItsSubtreeAway };

struct DeepCase {
    const char* title;
    Move move;
    // Each entry is the path after top, then ": " and the reason.
    std::vector<std::string> skipped; // below top
    int files;

    friend void PrintTo(const DeepCase& value, std::ostream* out) { *out << value.title; }
};

class DeeperThanTheOpenFoldersTest : public WalkFixture, public testing::WithParamInterface<DeepCase> {};

// Also the number of files, since each level holds one.
constexpr int Depth = 150;

// top/c/c/…/c, 150 levels, far more than the walk keeps open; every c holds
// s/f.txt, which the walk reaches on its way back up, through folders it let
// go of and opened again. At the deepest folder, parts of the tree move.
TEST_P(DeeperThanTheOpenFoldersTest, EveryFolderIsReachedWithFewDescriptorsOpen)
{
    // Should MaxOpen grow to half the depth or more, the walk might no longer have to let go of
    // enough folders, and the test would lose its point. This stops the build instead.
    static_assert(Depth > static_cast<int>(FolderChain::MaxOpen) * 2);
    const DeepCase& deep = GetParam();
    for (int level = 1; level <= Depth; ++level)
        m_tree.file("top" + Chain(level) + "/s/f.txt");
    const std::string top = m_tree.path("top");
    const std::string deepest = top + Chain(Depth);
    auto levelPath = [&](int level) { return top + Chain(level); };

    RecordingHost host(top);
    // Taken once the host exists, so that descriptors it may hold do not count as the walk's.
    const int before = OpenDescriptors();
    int most = before;
    bool moved = false;
    host.onYield = [&](int) {
        most = std::max(most, OpenDescriptors());
        if (!moved && host.folderView().path() == deepest) {
            moved = true;
            if (deep.move == Move::ASubtreeAway) {
                // Folder 21 now has top as its parent, so climbing through ".." would arrive in
                // the wrong folder. The new name in top is not walked, as top was listed long
                // before.
                fs::rename(levelPath(21), m_tree.path("top/moved"));
            } else if (deep.move == Move::AFolderAndItsSubtreeAway) {
                // Folder 21 has to go first: moving 20 would take it along, and its old path would
                // no longer exist. The new empty folder then stands at the path of 20, and the
                // walk must not take it for the one it listed.
                fs::rename(levelPath(21), m_tree.path("top/x"));
                fs::rename(levelPath(20), m_tree.path("top/y"));
                fs::create_directory(levelPath(20));
            }
        }
        return true;
    };
    Conversion conversion(host);
    const RunOutcome outcome = convert(top, host, conversion);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
    // Holds for the case without moves too, since the flag is set on reaching the deepest folder.
    // It shows that the walk got there and that the change was made.
    ASSERT_TRUE(moved);

    std::vector<std::string> skipped;
    // Cuts off the temporary tree's own path, so the cases can state their expectations as
    // constants.
    for (const auto& [path, reason] : host.skipped)
        skipped.push_back(path.substr(top.size()) + ": " + reason);
    EXPECT_EQ(skipped, deep.skipped);
    EXPECT_EQ(conversion.FileTotal(), deep.files);
    EXPECT_EQ(host.progressValue(), deep.files);
    // The limit does not depend on Depth: one descriptor per level would come to about 150. The
    // peak is sampled at the yields.
    EXPECT_LE(most - before, static_cast<int>(FolderChain::MaxOpen) + 2);
    const std::vector<std::string> lines = LinesOf(StatementsOf(conversion));
    // Counts the files on the page itself, so the page walk has to agree with the counted total.
    // In the last case only the file of level 20 is lost: 150 - 1 = 149, with the levels above and
    // below it still listed.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("insDoc("); }), deep.files);
}

INSTANTIATE_TEST_SUITE_P(Moves, DeeperThanTheOpenFoldersTest,
                         testing::Values(DeepCase{"NothingMoves", Move::Nothing, {}, Depth},
                                         // Folder 20 is found again from the top by name.
                                         DeepCase{"SubtreeBelowLevel20MovesAway", Move::ASubtreeAway, {}, Depth},
                                         // Folder 20 is gone: what the walk has not read of it is left out.
                                         DeepCase{"Level20AndItsSubtreeMoveAway",
                                                  Move::AFolderAndItsSubtreeAway,
                                                  {Chain(20) + "/s: its parent folder was moved during the walk"},
                                                  Depth - 1}),
                         [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.title); });

} // namespace
} // namespace corvasel::test
