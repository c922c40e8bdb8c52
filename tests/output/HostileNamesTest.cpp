#include "conversion/Conversion.h"
#include "support/NodeScript.h"
#include "support/RecordingHost.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

// Runs the page checker in Node, which decodes Big5 as browsers do.
std::string CheckPage(const std::string& page, const std::string& top, const char* mode, const std::string& webAddress)
{
    return test::RunNodeChecker(CORVASEL_CHECK_PAGE, {page, top, mode, webAddress});
}

TEST(HostileNames, ShowAsTextAndLinkToTheirFiles)
{
    test::TempTree tree;
    const std::string top = tree.folder("top");
    const char* const names[] = {
        "say \"hi\".txt",
        "it's.txt",
        "back\\slash.txt",
        "a&b.txt",
        "50%.txt",
        "#hash.txt",
        "q?.txt",
        "colon:x.txt",
        "javascript:alert(1)",
        "\"><img src=x onerror=alert(1)>",
        "😀 emoji.txt",
        "中文檔案.txt",
        "Ω.txt",
        "e\xCC\x81.txt",
        "tab\there.txt",
        "new\nline.txt",
        "line\xE2\x80\xA8sep.txt",
        "bad\xFF\xFE.txt",
        "\001ctrl.txt",
        "\xC2\x85nel.txt",
        "<!--x",
        "$1 & `x`.txt",
        "report ",
        " lead",
        " ",
        "   ",
        ". ",
        "a  b",
        "a\tb",
        "a\rb",
        "del\x7F",
        " \t ",
    };
    for (const char* name : names)
        tree.file(std::string("top/") + name, "x");
    tree.file("top/</script>.txt"); // creates the folder "<" holding "script>.txt"
    tree.file("top/中文資料夾/\"q\".txt");
    tree.file("top/😀/a.txt");
    tree.file("top/c|/a.txt"); // a file URL would read "c|" as the drive c:
    tree.file("top/ end /a.txt");

    // Under a web address every link must also reach its file through a
    // static server, which decodes the path's escapes into the name's bytes.
    const std::string webAddress = "http://files.example/pub%20lic/";
    for (const char* mode : {"absolute", "relative", "web"}) {
        test::RecordingHost host(top);
        host.relative = std::string(mode) == "relative";
        if (std::string(mode) == "web")
            host.options.webAddresses = {webAddress};
        host.fileView().setHidden(true); // ". " is a hidden file
        host.name = tree.folder("out") + "/page";
        Conversion conversion(host);
        const RunOutcome outcome = conversion.RunConversion();
        ASSERT_EQ(outcome.kind, RunOutcome::Kind::Finished) << outcome.cause;
        EXPECT_EQ(outcome.files, static_cast<std::int64_t>(std::size(names)) + 5);
        EXPECT_EQ(CheckPage(outcome.pagePath, top, mode, webAddress), "") << mode;
        const std::string page = test::ReadFile(outcome.pagePath);
        EXPECT_EQ(page.find("</script>.txt"), std::string::npos);
        if (std::string(mode) == "web") {
            EXPECT_EQ(test::RunNodeChecker(CORVASEL_FETCH_LINKS, {outcome.pagePath, top, webAddress}), "");
        }
    }
}

} // namespace
} // namespace corvasel
