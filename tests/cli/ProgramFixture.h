#pragma once

#include "Program.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvasel::test {

extern const std::vector<std::string> GlyphFileNames;

// End-to-end tests of build/corvasel: a real temporary folder holding the
// tree to convert ("tree") and a working folder ("work") to run it in.
class ProgramFixture : public testing::Test {
protected:
    ProgramFixture();

    // tree/a.txt, tree/sub/b.png, tree/sub/deeper/c.md: three files on three levels.
    void makeSmallTree() const;

    // In the program's later runs the page cannot be written: its one big
    // write fails with ENOSPC, as on a full disk, after the walks.
    void fillTheDiskForThePage();

    ProgramResult convert(const std::vector<std::string>& options, const std::string& name) const;
    ProgramResult convert(const std::vector<std::string>& options, const std::string& name, const Launch& launch) const;
    ProgramResult run(const std::vector<std::string>& arguments) const;
    std::vector<std::string> convertArguments(const std::vector<std::string>& options, const std::string& name) const;

    // For cases that permission bits decide, which do not stop root: when the
    // tests run as root, the program runs as "nobody", and the fixture's
    // folders are opened to it (the tree readable, the working folder writable).
    Launch asUnprivilegedUser() const;

    // out is what a run without -q printed on its count's stream: the count
    // of files, then a line naming the page, the very file at pagePath.
    void expectCountAndPage(const std::string& out, std::size_t files, const std::string& pagePath) const;

    std::string tree() const { return m_tree.path("tree"); }
    std::string work() const { return m_tree.path("work"); }

    TempTree m_tree;
    Program m_program;
};

// The glyph file names and the given names, sorted.
std::vector<std::string> GlyphsAnd(std::vector<std::string> names);

// What a run without -q prints on its count's stream: the count, then where
// the page went (pagePath as the run spelt it).
std::string CountAndPage(std::size_t files, const std::string& pagePath);

// The document statements of a page: one per listed file, in order.
std::vector<std::string> DocumentStatements(const std::string& page);
// The file names of a page's document statements, in order.
std::vector<std::string> ListedNames(const std::string& page);

} // namespace corvasel::test
