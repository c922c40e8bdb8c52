/*
 * Gives each test its own folder tree, runs the program on it and picks its output apart. The
 * constructor makes the tree and working folders. Every run goes through m_program with work() as
 * current folder, so relative page names land there, and settings made on m_program last for later
 * runs of the same test. The free functions cut a page's text into statements and names to compare
 * with the files a test made.
 */
#include "ProgramFixture.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace corvasel::test {

namespace fs = std::filesystem;

const std::vector<std::string> GlyphFileNames{
    "ftv2mlastnode.bmp", "ftv2blank.bmp",     "ftv2lastnode.bmp", "ftv2mnode.bmp",
    "ftv2node.bmp",      "ftv2plastnode.bmp", "ftv2pnode.bmp",    "ftv2vertline.bmp",
};

ProgramFixture::ProgramFixture()
    : m_program(CORVASEL_PROGRAM)
{
    m_tree.folder("tree");
    m_tree.folder("work");
}

void ProgramFixture::makeSmallTree() const
{
    m_tree.file("tree/a.txt", "a");
    m_tree.file("tree/sub/b.png", "b");
    m_tree.file("tree/sub/deeper/c.md", "c");
}

void ProgramFixture::fillTheDiskForThePage()
{
    // Glyph files are 1,110 bytes; the page, with its script, is far larger.
    m_program.setEnvironment("LD_PRELOAD=" CORVASEL_PROGRAM_FAULT_SHIM);
    // The limit lies between the two sizes, so the small glyph files still get written and only
    // the page's write goes over it.
    m_program.setEnvironment("CORVASEL_PROGRAM_FAULT_WRITE_OVER=4096");
    m_program.setEnvironment(AsanOptionsBesideAShim());
}

std::vector<std::string> ProgramFixture::convertArguments(const std::vector<std::string>& options, const std::string& name) const
{
    std::vector<std::string> arguments{"convert"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(tree());
    arguments.push_back(name);
    return arguments;
}

ProgramResult ProgramFixture::convert(const std::vector<std::string>& options, const std::string& name) const
{
    return run(convertArguments(options, name));
}

ProgramResult ProgramFixture::convert(const std::vector<std::string>& options, const std::string& name, const Launch& launch) const
{
    return m_program.run(convertArguments(options, name), work(), launch);
}

Launch ProgramFixture::asUnprivilegedUser() const
{
    // Without root the permission bits already bind the test's own user, so an empty Launch is
    // enough.
    if (::geteuid() != 0)
        return {};
    // The root folder is opened too, as "nobody" must pass through it to reach the other two.
    // Modes of entries inside the tree stay as the test set them.
    for (const auto& [folder, mode] : {std::pair{m_tree.root(), 0755}, std::pair{tree(), 0755}, std::pair{work(), 0777}})
        fs::permissions(folder, static_cast<fs::perms>(mode));
    // The "--" ends setpriv's own options, so the program and its arguments can follow. Clearing
    // the groups keeps root's from granting access.
    return {{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}, {}};
}

void ProgramFixture::expectCountAndPage(const std::string& out, std::size_t files, const std::string& pagePath) const
{
    const std::string count = "一共有" + std::to_string(files) + "個檔案!\ncorvasel: wrote ";
    ASSERT_TRUE(out.starts_with(count) && out.ends_with(".html\n")) << out;
    // Drops the count text and the final newline: "...wrote out/page.html\n" leaves
    // "out/page.html".
    const fs::path written = out.substr(count.size(), out.size() - count.size() - 1);
    EXPECT_EQ(written.filename(), fs::path(pagePath).filename()) << out;
    // A relative path is resolved against work(), where the program ran, not against the test's
    // own current folder.
    EXPECT_TRUE(fs::equivalent(written.is_absolute() ? written : work() / written, pagePath)) << out;
}

ProgramResult ProgramFixture::run(const std::vector<std::string>& arguments) const { return m_program.run(arguments, work()); }

std::string CountAndPage(std::size_t files, const std::string& pagePath)
{
    return "一共有" + std::to_string(files) + "個檔案!\ncorvasel: wrote " + pagePath + "\n";
}

std::vector<std::string> DocumentStatements(const std::string& page)
{
    std::vector<std::string> statements;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("insDoc("))
            statements.push_back(line);
    }
    return statements;
}

std::vector<std::string> ListedNames(const std::string& page)
{
    // insDoc(auxN, gLnk("B", "NAME", "LINK"))
    static const std::string before = "gLnk(\"B\", \"";
    std::vector<std::string> names;
    for (const std::string& statement : DocumentStatements(page)) {
        // With no match, start is npos and the sum below wraps round to a small offset. That
        // search does no harm, as start is checked before either value is used.
        const auto start = statement.find(before);
        const auto end = statement.find("\", \"", start + before.size());
        if (start != std::string::npos && end != std::string::npos)
            names.push_back(statement.substr(start + before.size(), end - start - before.size()));
    }
    return names;
}

std::vector<std::string> GlyphsAnd(std::vector<std::string> names)
{
    names.insert(names.end(), GlyphFileNames.begin(), GlyphFileNames.end());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace corvasel::test
