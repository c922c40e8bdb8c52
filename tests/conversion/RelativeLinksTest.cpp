#include "WalkFixture.h"

#include "support/CurrentFolder.h"

#include <filesystem>

namespace corvasel::test {
namespace {

namespace fs = std::filesystem;

// The links of a page's document statements, in order.
std::vector<std::string> LinksOf(const Conversion& conversion)
{
    std::vector<std::string> links;
    for (const std::string& line : LinesOf(StatementsOf(conversion))) {
        if (!line.starts_with("insDoc("))
            continue;
        const std::size_t open = line.rfind(", \"");
        links.push_back(line.substr(open + 3, line.size() - open - 3 - 3));
    }
    return links;
}

struct PlacementCase {
    const char* title;
    const char* current; // the current folder, below the tree's root
    const char* typed;   // the typed name; "@" stands for the tree's root
    std::vector<std::string> links;
    bool fromRealPath = false; // the page is reached by its real path only

    friend void PrintTo(const PlacementCase& value, std::ostream* out) { *out << value.title; }
};

// The tree's root holds the top folder T (a.txt, d/b.txt), its sibling S,
// the deeper folder x/y, a link L to the root itself, a link LT to T and a
// link LS to x/y.
class RelativeLinksTest : public WalkFixture, public testing::WithParamInterface<PlacementCase> {};

TEST_P(RelativeLinksTest, LinksStartFromThePagesOwnFolder)
{
    const PlacementCase& c = GetParam();
    m_tree.file("T/a.txt");
    m_tree.file("T/d/b.txt");
    m_tree.folder("S");
    m_tree.folder("x/y");
    fs::create_directory_symlink(m_tree.root(), m_tree.path("L"));
    fs::create_directory_symlink(m_tree.path("T"), m_tree.path("LT"));
    fs::create_directory_symlink(m_tree.path("x/y"), m_tree.path("LS"));

    std::string typed = c.typed;
    if (typed.starts_with("@"))
        typed = m_tree.root() + typed.substr(1);
    CurrentFolder current(m_tree.path(c.current));
    RecordingHost host(m_tree.path("T"));
    host.relative = true;
    host.name = typed;
    host.fileView().setPattern("*.txt"); // the page and the glyphs stay out
    Conversion conversion(host);
    const RunOutcome outcome = conversion.RunConversion();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;

    const std::vector<std::string> links = LinksOf(conversion);
    EXPECT_EQ(links, c.links);
    // Resolved as a browser does, against the page's folder as it is opened.
    const fs::path page = fs::absolute(outcome.pagePath);
    const fs::path base = c.fromRealPath ? fs::canonical(page).parent_path() : page.lexically_normal().parent_path();
    for (const std::string& link : links)
        EXPECT_TRUE(fs::is_regular_file((base / link).lexically_normal())) << link << " from " << base;
}

INSTANTIATE_TEST_SUITE_P(Placements, RelativeLinksTest,
                         testing::Values(PlacementCase{"TopFolder", "", "page", {"d/b.txt", "a.txt"}},
                                         PlacementCase{"TopFolderByItsPath", "", "@/T/page", {"d/b.txt", "a.txt"}},
                                         PlacementCase{"TopFolderThroughALink", "", "@/LT/page", {"d/b.txt", "a.txt"}},
                                         PlacementCase{"TopFolderAsTheCurrentFolder", "T", "./page", {"d/b.txt", "a.txt"}},
                                         PlacementCase{"NewSubfolder", "", "@/T/out/page", {"../d/b.txt", "../a.txt"}},
                                         PlacementCase{"SubfolderWithFiles", "", "@/T/d/page", {"b.txt", "../a.txt"}},
                                         PlacementCase{"Sibling", "", "@/S/page", {"../T/d/b.txt", "../T/a.txt"}},
                                         PlacementCase{"Parent", "", "@/page", {"T/d/b.txt", "T/a.txt"}},
                                         PlacementCase{"AbsoluteElsewhere", "", "@/x/y/z/page", {"../../../T/d/b.txt", "../../../T/a.txt"}},
                                         PlacementCase{"RelativeFolderPart", "", "out/page", {"../T/d/b.txt", "../T/a.txt"}},
                                         PlacementCase{"RelativeFolderPartUpwards", "T/d", "../../S/page", {"../T/d/b.txt", "../T/a.txt"}},
                                         PlacementCase{"RelativeFolderPartWithDots", "S", "./../x/./y/page", {"../../T/d/b.txt", "../../T/a.txt"}},
                                         PlacementCase{"PageFolderThroughALink", "", "@/LS/page", {"../T/d/b.txt", "../T/a.txt"}},
                                         PlacementCase{"PageFolderBelowALinkToTheRoot", "", "@/L/S/page", {"../../T/d/b.txt", "../../T/a.txt"}},
                                         // "LS/.." is x, not the tree's root: the page is only where its real path says.
                                         PlacementCase{"UpwardsAfterALink", "", "LS/../out/page", {"../../T/d/b.txt", "../../T/a.txt"}, true}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.title; });

// The top folder spelt through a link: the links still start at the page.
TEST_F(RelativeLinksTest, TopFolderThroughALink)
{
    m_tree.file("T/a.txt");
    m_tree.folder("S");
    fs::create_directory_symlink(m_tree.root(), m_tree.path("L"));
    RecordingHost host(m_tree.path("L/T"));
    host.relative = true;
    host.name = m_tree.path("S/page");
    host.fileView().setPattern("*.txt");
    Conversion conversion(host);
    ASSERT_EQ(conversion.RunConversion().kind, RunOutcome::Kind::Finished);
    EXPECT_EQ(LinksOf(conversion), std::vector<std::string>{"../L/T/a.txt"});
    EXPECT_TRUE(fs::is_regular_file(fs::path(m_tree.path("S/../L/T/a.txt")).lexically_normal()));
}

} // namespace
} // namespace corvasel::test
