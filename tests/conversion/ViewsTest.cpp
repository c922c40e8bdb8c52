/*
 * Checks a folder view and a file view that share one directory reader, against real files in a
 * temporary tree. Setting a path on the folder view reads that folder and moves the file view with
 * it; pattern and switches then decide which of its files are listed. A path that cannot be opened
 * throws and leaves both views where they were. The last test does its listing in a child process,
 * because permission bits do not hold root back.
 */
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace corvasel {
namespace {

using test::TempTree;

// Keeps the view's own order, so comparing the result with a literal vector checks the sorting as
// well as the content.
std::vector<std::string> Names(const FileView& view)
{
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < view.listCount(); ++i)
        names.push_back(view.list(i));
    return names;
}

// Counts up from 0, so the ancestors at negative indices stay out. Entries are full paths, unlike
// the bare names a file view lists.
std::vector<std::string> Subfolders(const FolderView& view)
{
    std::vector<std::string> paths;
    for (std::int64_t i = 0; i < view.listCount(); ++i)
        paths.push_back(view.list(i));
    return paths;
}

// Members are constructed in declaration order: files is initialised from reader, and folders from
// both, so reader has to stay first and folders last.
struct Views {
    DirectoryReader reader;
    FileView files{reader};
    FolderView folders{reader, files};
};

// Natural order compares digit runs as numbers: a2 comes before a10, where a plain byte comparison
// would put a10 first. Below zero the list climbs: -1 is the folder itself, -2 its parent.
TEST(FolderView, ListsSubfoldersInNaturalOrderAndAncestorsBelowZero)
{
    TempTree tree;
    // Created in exactly the reverse of the expected order, so creation order cannot pass for
    // sorting.
    for (const char* name : {"b", "a10", "a2", "A1"})
        tree.folder(std::string("top/") + name);
    Views views;
    views.folders.setPath(tree.path("top"));

    EXPECT_EQ(views.folders.path(), tree.path("top"));
    EXPECT_EQ(views.folders.listIndex(), -1);
    EXPECT_EQ(Subfolders(views.folders),
              (std::vector<std::string>{tree.path("top/A1"), tree.path("top/a2"), tree.path("top/a10"), tree.path("top/b")}));
    EXPECT_EQ(views.folders.list(-1), tree.path("top"));
    EXPECT_EQ(views.folders.list(-2), tree.root());
    // The ancestor count includes the folder itself, so its negative is the index of the root. One
    // step past either end gives an empty string, not an exception.
    EXPECT_EQ(views.folders.list(-views.folders.ancestorCount()), "/");
    EXPECT_EQ(views.folders.list(-views.folders.ancestorCount() - 1), "");
    EXPECT_EQ(views.folders.list(views.folders.listCount()), "");
}

TEST(FolderView, PathIsNormalised)
{
    TempTree tree;
    tree.folder("a/b");
    Views views;
    views.folders.setPath(tree.path("a/b/../b/./"));
    EXPECT_EQ(views.folders.path(), tree.path("a/b"));
    views.folders.setPath("/");
    EXPECT_EQ(views.folders.path(), "/");
    // The root counts as its own single ancestor: -1 would be "/", and -2 is already past the end.
    EXPECT_EQ(views.folders.ancestorCount(), 1);
    EXPECT_EQ(views.folders.list(-2), "");
}

TEST(FolderView, LeavesOutHiddenAndLinkedFoldersAndFiles)
{
    TempTree tree;
    tree.folder("top/shown");
    tree.folder("top/.hidden");
    tree.folder("elsewhere");
    tree.file("top/file.txt");
    ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), tree.path("top/linked").c_str()), 0);
    // A link back up to top, one level below the listed folder; the list of top must come out the
    // same with it there.
    ASSERT_EQ(::symlink(tree.path("top").c_str(), tree.path("top/shown/loop").c_str()), 0);
    Views views;
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Subfolders(views.folders), std::vector<std::string>{tree.path("top/shown")});
    // A linked folder is no file either.
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"file.txt"});
}

TEST(FolderView, StaysOnItsOwnFileSystem)
{
    struct stat root {
    }, proc{};
    // The test tells file systems apart by device number, so without a /proc on a device of its
    // own there is nothing to leave out.
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a separate file system here";
    Views views;
    views.folders.setPath("/");
    const auto paths = Subfolders(views.folders);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/proc"), 0);
    // Keeps the check above from passing on an empty list. The counts are added so that either
    // folder is enough.
    EXPECT_NE(std::count(paths.begin(), paths.end(), "/tmp") + std::count(paths.begin(), paths.end(), "/usr"), 0);
}

TEST(FolderView, WritingThePathMovesTheFileViewBeforeItReturns)
{
    TempTree tree;
    tree.file("one/a.txt");
    tree.file("two/b.txt");
    Views views;
    std::vector<std::string> seenByFolderHandler;
    // The handler records the file view's path at the moment the folder view reports its change.
    // Getting "one" and then "two" shows that the file view had already moved each time; the
    // reverse order would record the previous path.
    views.folders.setChangeHandler([&] { seenByFolderHandler.push_back(views.files.path()); });
    views.folders.setPath(tree.path("one"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"a.txt"});
    views.folders.setPath(tree.path("two"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(seenByFolderHandler, (std::vector<std::string>{tree.path("one"), tree.path("two")}));
}

TEST(FolderView, HighlightChangesNoPath)
{
    TempTree tree;
    tree.file("top/sub/x.txt");
    tree.file("top/y.txt");
    Views views;
    views.folders.setPath(tree.path("top"));
    // Moves the highlight alone: the file view goes on listing y.txt from top, not x.txt from the
    // highlighted sub.
    views.folders.setListIndex(0);
    EXPECT_EQ(views.folders.listIndex(), 0);
    EXPECT_EQ(views.folders.list(views.folders.listIndex()), tree.path("top/sub"));
    EXPECT_EQ(views.folders.path(), tree.path("top"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"y.txt"});
    views.folders.setListIndex(5); // no such entry: ignored
    EXPECT_EQ(views.folders.listIndex(), 0);
    // Writing the path that is already current still resets the highlight to -1, the folder
    // itself.
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(views.folders.listIndex(), -1);
}

TEST(FolderView, MissingFolderThrowsAndChangesNothing)
{
    TempTree tree;
    tree.file("here/a.txt");
    Views views;
    views.folders.setPath(tree.path("here"));
    EXPECT_THROW(views.folders.setPath(tree.path("gone")), std::system_error);
    EXPECT_EQ(views.folders.path(), tree.path("here"));
    // Both views are checked, since one that took the new path before the failure would leave the
    // pair on different folders.
    EXPECT_EQ(views.files.path(), tree.path("here"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"a.txt"});
}

// A folder with one file of each kind the switches tell apart.
class FileSwitchesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_tree.file("files/normal.txt");
        m_tree.file("files/.hidden.txt");
        m_tree.file("files/readonly.txt");
        ::chmod(m_tree.path("files/readonly.txt").c_str(), 0444);
        // Carries two attributes at once, so neither switch alone may bring it into the list.
        m_tree.file("files/.hidden-readonly.txt");
        ::chmod(m_tree.path("files/.hidden-readonly.txt").c_str(), 0444);
        ASSERT_EQ(::mkfifo(m_tree.path("files/pipe").c_str(), 0644), 0);
        // A relative target is resolved from the link's own folder, so this link reaches the
        // normal.txt beside it.
        ASSERT_EQ(::symlink("normal.txt", m_tree.path("files/link.txt").c_str()), 0);
        // The target is never created. The length of its name matters as well: it is the link's
        // size in the figures test.
        ASSERT_EQ(::symlink("nowhere", m_tree.path("files/broken.txt").c_str()), 0);
        // A folder among the files, which must not turn up in the file list under any switches.
        m_tree.folder("files/sub");
    }

    // Uses fresh views for each call, so no switch carries over from the previous case. The
    // filters are set before the folder is opened; SwitchesRefilterAtOnce covers the opposite
    // order. The default pattern also matches names without a dot, such as "pipe".
    std::vector<std::string> listed(const FileSwitches& switches, const std::string& pattern = "*.*")
    {
        Views views;
        views.files.setSwitches(switches);
        views.files.setPattern(pattern);
        views.folders.setPath(m_tree.path("files"));
        return Names(views.files);
    }

    // GoogleTest builds a new fixture object for each test, so the socket one test adds is not in
    // another test's tree.
    TempTree m_tree;
};

TEST_F(FileSwitchesTest, EachAttributeNeedsItsSwitch)
{
    struct Case {
        FileSwitches switches;
        std::vector<std::string> names;
    };
    // A switch left out of a row keeps its default, and normal is on by default. Designated
    // initialisers have to follow the order in which the struct declares its members.
    const Case cases[] = {
        {{}, {"link.txt", "normal.txt"}},
        {{.hidden = true}, {".hidden.txt", "link.txt", "normal.txt"}},
        {{.readOnly = true}, {"link.txt", "normal.txt", "readonly.txt"}},
        {{.readOnly = true, .hidden = true}, {".hidden-readonly.txt", ".hidden.txt", "link.txt", "normal.txt", "readonly.txt"}},
        {{.system = true}, {"link.txt", "normal.txt", "pipe"}},
        {{.system = true, .readOnly = true, .protectedFiles = true, .hidden = true, .normal = false},
         {".hidden-readonly.txt", ".hidden.txt", "pipe", "readonly.txt"}},
        {{.normal = false}, {}},
        // A link whose target is missing, under its own name.
        {{.danglingLinks = true}, {"broken.txt", "link.txt", "normal.txt"}},
        {{.system = true, .readOnly = true, .protectedFiles = true, .hidden = true, .normal = false, .danglingLinks = true},
         {".hidden-readonly.txt", ".hidden.txt", "broken.txt", "pipe", "readonly.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.switches), c.names) << "system " << c.switches.system << " readOnly " << c.switches.readOnly << " hidden "
                                               << c.switches.hidden << " normal " << c.switches.normal;
}

TEST_F(FileSwitchesTest, PatternFiltersToo)
{
    EXPECT_EQ(listed({}, "n*"), std::vector<std::string>{"normal.txt"});
    // An empty pattern filters nothing out.
    EXPECT_EQ(listed({}, ""), (std::vector<std::string>{"link.txt", "normal.txt"}));
    // Pattern and switches both have to let a file through: the system switch admits the pipe, but
    // its name does not end in ".txt".
    EXPECT_EQ(listed({.system = true}, "*.txt"), (std::vector<std::string>{"link.txt", "normal.txt"}));
}

// What the read-only and the dangling-links switch alone keep out is held
// back, for the run to report; a dangling link's figures are its own.
TEST_F(FileSwitchesTest, DanglingLinkIsHeldBackUntilItsSwitchIsOn)
{
    Views views;
    views.reader.setFileFigures(true);
    views.folders.setPath(m_tree.path("files"));
    std::vector<std::string> heldBack;
    // Only files that a single one of these two switches keeps out are expected. The hidden
    // read-only file is missing because the hidden switch would exclude it anyway, and the pipe
    // because it needs the system switch.
    for (std::int64_t i = 0; i < views.files.heldBackCount(); ++i) {
        const FileView::HeldBack file = views.files.heldBack(i);
        heldBack.push_back(std::string(file.name) + (file.readOnly ? " read-only" : "") + (file.danglingLink ? " dangling" : ""));
    }
    EXPECT_EQ(heldBack, (std::vector<std::string>{"broken.txt dangling", "readonly.txt read-only"}));

    views.files.setSwitches({.danglingLinks = true});
    // An assertion that stops the test, because the figures below are read at index 0 and mean
    // something only if broken.txt is there.
    ASSERT_EQ(Names(views.files), (std::vector<std::string>{"broken.txt", "link.txt", "normal.txt"}));
    struct stat link {};
    // lstat describes the link itself; stat would follow it and fail on the missing target.
    ASSERT_EQ(::lstat(m_tree.path("files/broken.txt").c_str(), &link), 0);
    // A symbolic link's size is the length of its target path, here 7 bytes for "nowhere".
    EXPECT_EQ(views.files.figures(0).size, std::string("nowhere").size());
    EXPECT_EQ(views.files.figures(0).modified, link.st_mtim.tv_sec);
    // broken.txt has moved into the list, which leaves readonly.txt as the one file held back.
    EXPECT_EQ(views.files.heldBackCount(), 1);
}

TEST_F(FileSwitchesTest, SocketIsASystemFile)
{
    const std::string path = m_tree.path("files/sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves at least one zero byte of the cleared array after the path as
    // its terminator, and stops the test before a long temporary path could overrun the array.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding creates the socket file, and closing the descriptor does not remove it, so it is
    // still there to be listed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(listed({}, "sock"), std::vector<std::string>{});
    EXPECT_EQ(listed({.system = true}, "sock"), std::vector<std::string>{"sock"});
}

TEST_F(FileSwitchesTest, SwitchesRefilterAtOnce)
{
    Views views;
    views.folders.setPath(m_tree.path("files"));
    const auto before = Names(views.files);
    int changes = 0;
    // Installed after the folder is opened, so that move is not counted. The three settings below
    // must each report exactly one change, without the path being written again.
    views.files.setChangeHandler([&] { ++changes; });
    views.files.setHidden(true);
    EXPECT_NE(Names(views.files), before);
    views.files.setHidden(false);
    EXPECT_EQ(Names(views.files), before);
    views.files.setPattern("normal.txt");
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"normal.txt"});
    EXPECT_EQ(changes, 3);
}

// The command line only opens its top folder; the run reads it.
TEST(FolderView, PathWrittenUnreadIsCurrentWithNoEntriesYet)
{
    TempTree tree;
    tree.file("top/a.txt");
    tree.folder("top/sub");
    Views views;
    views.folders.setPath(tree.path("top/sub"));
    views.folders.setPathUnread(tree.path("top") + "/");
    EXPECT_EQ(views.folders.path(), tree.path("top"));
    EXPECT_EQ(views.folders.list(views.folders.listIndex()), tree.path("top"));
    // top holds a file and a subfolder, so zero entries in both views show that it was not read.
    EXPECT_EQ(views.folders.listCount(), 0);
    EXPECT_EQ(views.files.path(), tree.path("top"));
    EXPECT_EQ(views.files.listCount(), 0);

    // Although nothing is listed, the path is still checked: a missing folder and a plain file are
    // both refused, and the current path stays.
    EXPECT_THROW(views.folders.setPathUnread(tree.path("missing")), std::system_error);
    tree.file("top/file");
    EXPECT_THROW(views.folders.setPathUnread(tree.path("top/file")), std::system_error);
    EXPECT_EQ(views.folders.path(), tree.path("top"));
    // The path is already current, yet writing it the ordinary way has to read the folder: both
    // files now appear.
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Names(views.files), (std::vector<std::string>{"a.txt", "file"}));
}

// Coming back up to a folder shows its files as the pattern and switches in
// force then filter them, and as the folder is now when no run holds it.
TEST(FileView, ReturningToAFolderFiltersItAnew)
{
    TempTree tree;
    tree.file("top/a.txt");
    tree.file("top/b.log");
    tree.file("top/sub/c.txt");
    Views views;
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Names(views.files), (std::vector<std::string>{"a.txt", "b.log"}));

    views.folders.setPath(tree.path("top/sub"));
    // Changed while the view is in sub, so the earlier listing of top, which included b.log, is no
    // longer right on return.
    views.files.setPattern("*.txt");
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"a.txt"});

    tree.file("top/d.txt");
    views.folders.setPath(tree.path("top/sub"));
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Names(views.files), (std::vector<std::string>{"a.txt", "d.txt"}));

    // Within a run's snapshot the folder is read once and filtered once.
    DirectorySnapshot snapshot(views.reader);
    // The first visit inside the snapshot fixes what top holds. e.txt is created only afterwards,
    // so it stays out of every later listing here.
    views.folders.setPath(tree.path("top"));
    tree.file("top/e.txt");
    views.folders.setPath(tree.path("top/sub"));
    EXPECT_EQ(Names(views.files), std::vector<std::string>{"c.txt"});
    views.folders.setPath(tree.path("top"));
    EXPECT_EQ(Names(views.files), (std::vector<std::string>{"a.txt", "d.txt"}));
    // b.log comes back without a new read, so the snapshot must keep the unfiltered entries. e.txt
    // is still absent, which a fresh read would have shown.
    views.files.setPattern("*.*");
    EXPECT_EQ(Names(views.files), (std::vector<std::string>{"a.txt", "b.log", "d.txt"}));
}

// Flattens a list, because the child process hands back one string. Each name gets its own ";", so
// an empty list gives an empty part.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += name + ";";
    return text;
}

TEST(FileView, UnreadableFileIsProtectedAndUnopenableFolderIsLeftOut)
{
    TempTree tree;
    tree.file("box/open.txt");
    tree.file("box/secret.txt");
    tree.folder("box/locked");
    tree.folder("box/free");
    ::chmod(tree.path("box/secret.txt").c_str(), 0200);
    ::chmod(tree.path("box/locked").c_str(), 0700);
    // The ordinary user must reach the fixture.
    ::chmod(tree.root().c_str(), 0777);
    ::chmod(tree.path("box").c_str(), 0777);
    ::chmod(tree.path("box/free").c_str(), 0777);
    ::chmod(tree.path("box/open.txt").c_str(), 0666);
    // Without root the process owns these files itself, and the owner bits left above would still
    // let it in, so they are cleared too.
    if (::geteuid() != 0) {
        ::chmod(tree.path("box/secret.txt").c_str(), 0000);
        ::chmod(tree.path("box/locked").c_str(), 0000);
    }

    // As an ordinary user, where read rights mean something.
    const std::string seen = test::InChild([&]() -> std::string {
        // The message becomes the child's result, so the comparison at the end fails and shows the
        // reason.
        if (!test::BecomeOrdinaryUser())
            return "cannot become nobody";
        Views views;
        views.folders.setPath(tree.path("box"));
        // The result has three parts separated by "|": files with the protected switch off, files
        // with it on, and subfolders.
        std::string text = Joined(Names(views.files)) + "|";
        views.files.setProtected(true);
        text += Joined(Names(views.files)) + "|";
        std::vector<std::string> folders;
        // Cuts off the temporary tree's varying prefix, so that the expected text can be a
        // constant.
        for (std::int64_t i = 0; i < views.folders.listCount(); ++i)
            folders.push_back(views.folders.list(i).substr(tree.path("box/").size()));
        return text + Joined(folders);
    });
    // The switch brings back secret.txt but not the locked folder, as it acts on files only.
    EXPECT_EQ(seen, "open.txt;|open.txt;secret.txt;|free;");
}

} // namespace
} // namespace corvasel
