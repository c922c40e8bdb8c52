/*
 * Checks the messages for operands of a conversion that cannot work: folders to read, the page's
 * NAME and the JSON listing file. The static checks are tried one at a time, NAME with a table of
 * cases, the others against real entries in a temporary tree. The fixture's problems() puts the
 * operands into a ConvertRequest and so tests which messages are given together and in what order.
 * An empty string or an empty vector means that nothing is wrong.
 */
#include "OperandCheck.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvasel {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

struct NameCase {
    const char* title;
    std::string name;
    std::string problem; // empty: the name gives a file name

    // googletest finds this friend by argument-dependent lookup and prints the title for a case
    // instead of the bytes of the struct.
    friend void PrintTo(const NameCase& value, std::ostream* out) { *out << value.title; }
};

class NameProblemTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameProblemTest, NamesWhatGivesNoFileName) { EXPECT_EQ(OperandCheck::NameProblem(GetParam().name), GetParam().problem); }

// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The extension is taken off before the last part is judged: "out/..html" without
// ".html" is "out/.", hence the message about '.'. Three dots are an ordinary name, unlike one or
// two.
INSTANTIATE_TEST_SUITE_P(
    Names, NameProblemTest,
    testing::Values(NameCase{"Plain", "index", ""}, NameCase{"WithFolderPart", "out/sub/index", ""}, NameCase{"PageFile", "out/index.html", ""},
                    NameCase{"LastPartOfSpaces", "out/  ", ""}, NameCase{"SpacesBeforeTheExtension", "out/ .html", ""},
                    NameCase{"DotsInside", "out/a..b", ""}, NameCase{"ThreeDots", "...", ""},
                    // The run refuses these itself, as the window does.
                    NameCase{"Empty", "", ""}, NameCase{"ExtensionAlone", ".html", ""},
                    NameCase{"Root", "/", "NAME '/' gives no file name: it ends in '/'"},
                    NameCase{"FolderWithSlash", "out/", "NAME 'out/' gives no file name: it ends in '/'"},
                    NameCase{"Dot", ".", "NAME '.' gives no file name: its last part is '.'"},
                    NameCase{"DotDot", "..", "NAME '..' gives no file name: its last part is '..'"},
                    NameCase{"DotDotInAFolder", "out/..", "NAME 'out/..' gives no file name: its last part is '..'"},
                    NameCase{"DotAndTheExtension", "out/..html", "NAME 'out/..html' gives no file name: its last part is '.'"},
                    NameCase{"ExtensionAloneInAFolder", "out/.html", "NAME 'out/.html' gives no file name before '.html'"},
                    NameCase{"ControlCharactersShownAsQuestionMarks", "a\x1b[2J/", "NAME 'a?[2J/' gives no file name: it ends in '/'"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.title; });

class OperandCheckTest : public testing::Test {
protected:
    // The first folder goes into request.folder and the others into moreTopFolders, so {a, gone}
    // gives a and a list holding gone. At least one folder is needed, as front() on an empty
    // vector is undefined. Without json the listing path stays empty, which gives no problem.
    std::vector<std::string> problems(const std::vector<std::string>& folders, const std::string& name, const std::string& json = {}) const
    {
        ConvertRequest request;
        request.folder = folders.front();
        request.options.moreTopFolders.assign(folders.begin() + 1, folders.end());
        request.options.jsonPath = json;
        return OperandCheck(request, name).problems();
    }

    TempTree m_tree;
};

TEST_F(OperandCheckTest, FolderThatIsMissingOrNoFolder)
{
    const std::string file = m_tree.file("plain.txt");
    const std::string missing = m_tree.path("missing");
    EXPECT_EQ(OperandCheck::FolderProblem(m_tree.root()), "");
    EXPECT_EQ(OperandCheck::FolderProblem(missing), "FOLDER '" + missing + "' does not exist");
    EXPECT_EQ(OperandCheck::FolderProblem(missing + "/deeper"), "FOLDER '" + missing + "/deeper' does not exist");
    EXPECT_EQ(OperandCheck::FolderProblem(file), "FOLDER '" + file + "' is not a folder");
    // A path that leads through a plain file counts as missing, not as "not a folder": only the
    // last entry itself can be called that.
    EXPECT_EQ(OperandCheck::FolderProblem(file + "/inner"), "FOLDER '" + file + "/inner' does not exist");
    // Links are followed for a FOLDER: one to a folder is accepted, and one whose target is
    // missing is reported under the link's own path.
    fs::create_symlink(m_tree.root(), m_tree.path("to-folder"));
    fs::create_symlink(missing, m_tree.path("dangling"));
    EXPECT_EQ(OperandCheck::FolderProblem(m_tree.path("to-folder")), "");
    EXPECT_EQ(OperandCheck::FolderProblem(m_tree.path("dangling")), "FOLDER '" + m_tree.path("dangling") + "' does not exist");
}

TEST_F(OperandCheckTest, FurtherFoldersAreHeldToTheSame)
{
    const std::string a = m_tree.folder("a");
    const std::string gone = m_tree.path("gone");
    // The same folder given twice is no problem here.
    EXPECT_EQ(problems({a, a}, "index"), std::vector<std::string>{});
    EXPECT_EQ(problems({a, gone}, "index"), std::vector<std::string>{"FOLDER '" + gone + "' does not exist"});
}

TEST_F(OperandCheckTest, NameThatIsAFolderHintsAtTheOrder)
{
    const std::string site = m_tree.folder("site");
    // Never created, so as a FOLDER it is missing. Together with an existing folder as NAME this
    // is what swapped operands look like.
    const std::string page = m_tree.path("out/index");
    const std::string hint = "NAME '" + site + "/' is a folder: the order is FOLDER... NAME, the page's NAME last";
    EXPECT_EQ(problems({page}, site + "/"), (std::vector<std::string>{"FOLDER '" + page + "' does not exist", hint}));
    // Without a folder at NAME, no hint; the folder's problem comes before the name's.
    EXPECT_EQ(problems({page}, m_tree.path("none/")), std::vector<std::string>{"FOLDER '" + page + "' does not exist"});
    // The folder exists here, so the order is not in doubt and the plain message about the final
    // '/' takes the place of the hint.
    EXPECT_EQ(problems({site}, site + "/"), std::vector<std::string>{"NAME '" + site + "/' gives no file name: it ends in '/'"});
}

TEST_F(OperandCheckTest, ListingFileThatIsNoRegularFileIsRefused)
{
    const std::string regular = m_tree.file("list.json", "[]");
    const std::string folder = m_tree.folder("folder");
    const std::string fifo = m_tree.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(regular, m_tree.path("link"));
    fs::create_symlink(m_tree.path("nothing"), m_tree.path("dangling"));
    const std::string socketPath = m_tree.path("socket");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating null, which copy() does not write; it comes
    // from the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket's entry in the file system, and the entry stays after the descriptor
    // is closed, so the check below still finds it.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);

    const auto refused = [](const std::string& path, const std::string& kind) {
        return "the JSON FILE '" + path + "' is " + kind + "; only a regular file is replaced";
    };
    EXPECT_EQ(OperandCheck::ListingFileProblem(regular), "");
    EXPECT_EQ(OperandCheck::ListingFileProblem(m_tree.path("new.json")), "");
    // A missing parent folder is not reported by this check, which only refuses an existing entry
    // of the wrong kind.
    EXPECT_EQ(OperandCheck::ListingFileProblem(m_tree.path("missing/new.json")), "");
    EXPECT_EQ(OperandCheck::ListingFileProblem("-"), "");
    EXPECT_EQ(OperandCheck::ListingFileProblem(folder), refused(folder, "a folder"));
    EXPECT_EQ(OperandCheck::ListingFileProblem(fifo), refused(fifo, "a named pipe"));
    // Unlike a FOLDER, the link itself is judged here: it is refused even though its target is a
    // regular file, and the dangling one gets the same message.
    EXPECT_EQ(OperandCheck::ListingFileProblem(m_tree.path("link")), refused(m_tree.path("link"), "a symbolic link"));
    EXPECT_EQ(OperandCheck::ListingFileProblem(m_tree.path("dangling")), refused(m_tree.path("dangling"), "a symbolic link"));
    EXPECT_EQ(OperandCheck::ListingFileProblem(socketPath), refused(socketPath, "a socket"));
    EXPECT_EQ(OperandCheck::ListingFileProblem("/dev/null"), refused("/dev/null", "a device"));

    const std::string top = m_tree.folder("top");
    // The same refusal has to arrive through the whole request, where jsonPath carries the path,
    // and a regular file has to pass there too.
    EXPECT_EQ(problems({top}, "index", fifo), std::vector<std::string>{refused(fifo, "a named pipe")});
    EXPECT_EQ(problems({top}, "index", regular), std::vector<std::string>{});
}

} // namespace
} // namespace corvasel
