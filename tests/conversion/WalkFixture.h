#pragma once

#include "conversion/Conversion.h"
#include "output/page/PagePieces.h"
#include "support/RecordingHost.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvasel::test {

// The tree statements of the last page: what stands between the root
// statement and the trailer.
inline std::string StatementsOf(const Conversion& conversion)
{
    const std::string page = conversion.PageText().str();
    const std::string head = PageTemplate() + std::string(SettingsBlock()) + std::string(RootStatement());
    EXPECT_TRUE(page.starts_with(head));
    EXPECT_TRUE(page.ends_with(PageTrailer()));
    if (page.size() < head.size() + PageTrailer().size())
        return {};
    return page.substr(head.size(), page.size() - head.size() - PageTrailer().size());
}

inline std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Converts the folder `top` of a temporary tree into a page named "page"
// written into a separate output folder.
class WalkFixture : public testing::Test {
protected:
    RunOutcome convert(const std::string& top, RecordingHost& host, Conversion& conversion)
    {
        host.folderView().setPath(top);
        if (host.name.empty())
            host.name = m_tree.folder("out") + "/page";
        return conversion.RunConversion();
    }

    // Statement lines of a run over `top` with the given depth and link form,
    // the page written into `top` itself (where relative links need no way
    // out) and only ".txt" files listed, so that the page and the glyph files
    // stay out of the listing.
    std::vector<std::string> statements(const std::string& top, const std::string& depth, bool relative)
    {
        RecordingHost host(top);
        host.depth = depth;
        host.relative = relative;
        host.name = "page";
        host.fileView().setPattern("*.txt");
        Conversion conversion(host);
        const RunOutcome outcome = convert(top, host, conversion);
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
        return LinesOf(StatementsOf(conversion));
    }

    TempTree m_tree;
};

} // namespace corvasel::test
