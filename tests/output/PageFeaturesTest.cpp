// What the command line's options add to the page: nothing at all when they
// are off, and the smallest additions to the statement format when on.

#include "output/page/Big5.h"
#include "output/page/PagePieces.h"
#include "output/page/Statements.h"

#include <gtest/gtest.h>

#include <ostream>

namespace corvasel {
namespace {

// The overloads without an argument are the reference: default features must give the same
// template, settings and root statement, byte for byte.
TEST(PageFeatures, NoneLeavesTheFixedPieces)
{
    const PageFeatures none;
    EXPECT_EQ(PageTemplate(none), PageTemplate());
    EXPECT_EQ(SettingsBlock(none), SettingsBlock());
    EXPECT_EQ(RootStatement(none), RootStatement());
}

// The two options decide independently which functions the script must hold; the expected result
// is worked out in the test from these flags.
struct ScriptCase {
    bool search;
    bool details;

    // GoogleTest finds this by argument-dependent lookup and prints it when a case fails;
    // otherwise it would dump the bytes of the struct.
    friend void PrintTo(const ScriptCase& value, std::ostream* out) { *out << "search " << value.search << ", details " << value.details; }
};

class ScriptFeatureTest : public testing::TestWithParam<ScriptCase> {};

// The text of the template between its fixed head and its fixed tail.
std::string ScriptOf(const std::string& page)
{
    // Both markers must match the template byte for byte, down to the lone spaces between the line
    // ends, since the slice is measured from where they are found.
    static constexpr std::string_view Open = "<script language=\"JavaScript\">\r\n\r\n \r\n\r\n";
    static constexpr std::string_view Close = " \r\n\r\n \r\n\r\n \r\n\r\n<!-- tmp123.gc3 ";
    const std::size_t start = page.find(Open) + Open.size();
    // substr takes a length, not an end, so the start is taken off the position of the tail.
    return page.substr(start, page.find(Close) - start);
}

TEST_P(ScriptFeatureTest, ScriptCarriesTheCodeOfItsOptionsOnly)
{
    PageFeatures features;
    features.search = GetParam().search;
    features.details = GetParam().details;
    const std::string page = PageTemplate(features);
    const std::string script = ScriptOf(page);
    // The names are looked up with "function " before and "(" after, so a mere call or a longer
    // name does not count as carrying the code.
    const auto carries = [&](std::string_view name) { return script.find(name) != std::string::npos; };
    EXPECT_EQ(carries("function searchRun("), features.search);
    EXPECT_EQ(carries("function detailsFigures("), features.details);
    // Both options need this shared function: search alone and details alone each bring it in, and
    // the page with neither must not have it.
    EXPECT_EQ(carries("function treeGrouped("), features.search || features.details);
    EXPECT_TRUE(carries("function initializeDocument("));
    // The script is one function called on the spot, and 'use strict' has to be its first
    // statement to take effect for all of it.
    EXPECT_TRUE(script.starts_with("(function () {\r\n\r\n'use strict';\r\n\r\n")) << script.substr(0, 80);
    EXPECT_TRUE(script.ends_with("}());\r\n\r\n")) << script.substr(script.size() - 80);
    // The fixed lines around the script are the same for every page.
    const std::string& plain = PageTemplate();
    const std::string plainScript = ScriptOf(plain);
    // Whatever stands before the script is compared with the plain page, and the next check does
    // the same for what follows, so the options may change nothing but the script.
    EXPECT_EQ(page.substr(0, page.find(script)), plain.substr(0, plain.find(plainScript)));
    EXPECT_EQ(page.substr(page.find(script) + script.size()), plain.substr(plain.find(plainScript) + plainScript.size()));
    // Whole-line comments stay out of the page; a "//" in a string stays in.
    EXPECT_EQ(script.find("\n//"), std::string::npos);
    // A match starts at the line feed that ends the line before, so this finds only comments
    // indented by exactly two spaces.
    EXPECT_EQ(script.find("\n  //"), std::string::npos);
    // This string holds "//" in the middle of a line, so removing comments must not cut at every
    // double slash.
    EXPECT_TRUE(carries("'http://'"));
}

INSTANTIATE_TEST_SUITE_P(Options, ScriptFeatureTest,
                         testing::Values(ScriptCase{false, false}, ScriptCase{true, false}, ScriptCase{false, true}, ScriptCase{true, true}));

struct SettingsCase {
    bool search;
    bool details;
    // Each added line brings its own line end, so an empty string adds nothing, not even an empty
    // line.
    const char* added;

    friend void PrintTo(const SettingsCase& value, std::ostream* out) { *out << "search " << value.search << ", details " << value.details; }
};

class SettingsFeatureTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFeatureTest, SettingsFollowTheSixAndPrecedeTheEmptyLine)
{
    PageFeatures features;
    features.search = GetParam().search;
    features.details = GetParam().details;
    // With both options on, this makes the six fixed lines, two added ones and then the empty line
    // that closes the block.
    EXPECT_EQ(SettingsBlock(features),
              "USETEXTLINKS = 1\r\nSTARTALLOPEN = 0\r\nUSEFRAMES = 0\r\nUSEICONS = 0\r\nWRAPTEXT = 1\r\nPRESERVESTATE = 1\r\n"
                  + std::string(GetParam().added) + "\r\n");
}

// The last case also fixes the order: search comes before details.
INSTANTIATE_TEST_SUITE_P(Options, SettingsFeatureTest,
                         testing::Values(SettingsCase{false, false, ""}, SettingsCase{true, false, "USESEARCH = 1\r\n"},
                                         SettingsCase{false, true, "USEDETAILS = 1\r\n"},
                                         SettingsCase{true, true, "USESEARCH = 1\r\nUSEDETAILS = 1\r\n"}));

// Title and caption part ways only at a backslash: HTML leaves it alone, while the caption also
// stands in a script string, where it must be doubled.
struct TitleCase {
    std::string raw;
    std::string title;   // between <title> and </title>
    std::string caption; // the root caption's literal body

    friend void PrintTo(const TitleCase& value, std::ostream* out) { *out << testing::PrintToString(value.raw); }
};

class TitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, TitleAndRootCaptionShowTheTextEscaped)
{
    PageFeatures features;
    features.title = GetParam().raw;
    const std::string page = PageTemplate(features);
    EXPECT_NE(page.find("\r\n<title>" + GetParam().title + "</title>\r\n\r\n<style>"), std::string::npos) << page.substr(0, 300);
    // Each page less its own title must be equally long, so the title replaces the default once
    // and nothing else changes. The default has 7 characters, 21 bytes in UTF-8; a title of 5
    // characters takes 15, so that page is 6 bytes shorter.
    EXPECT_EQ(page.size() - GetParam().title.size(), PageTemplate().size() - std::string("檔案樹狀超連結").size());
    EXPECT_EQ(RootStatement(features), "level0 = gFld(\"<b>" + GetParam().caption + "</b>\", \"javascript:undefined\")\r\n");
    // The finished text must fit into Big5, so characters such as the emoji have to be numeric
    // references by now.
    EXPECT_NO_THROW(EncodeBig5(page + RootStatement(features)));
}

// The line feed becomes &#9226;, the visible symbol for it, since a raw one would break the
// caption's string literal. The empty title gives empty tags and does not fall back to the
// default.
INSTANTIATE_TEST_SUITE_P(Texts, TitleTest,
                         testing::Values(TitleCase{"檔案伺服器", "檔案伺服器", "檔案伺服器"},
                                         TitleCase{"Files & more", "Files &amp; more", "Files &amp; more"},
                                         TitleCase{"</title><script>alert(1)</script>", "&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                                                   "&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
                                         TitleCase{"say \"hi\" \\ it's", "say &quot;hi&quot; \\ it&#39;s", "say &quot;hi&quot; \\\\ it&#39;s"},
                                         TitleCase{"😀 é\n", "&#128512; &#233;&#9226;", "&#128512; &#233;&#9226;"}, TitleCase{"", "", ""}));

TEST(DetailStatements, CarryTheFiguresAsTrailingArguments)
{
    std::string out;
    // 1049600 is 1024 bytes more than a mebibyte, about 1.001, and shows as 1.1M: the short form
    // rounds up to the next tenth.
    AppendFolderStatement(out, 1, "Work", FolderDetails{3, 1049600});
    AppendFolderStatement(out, 2, "empty", FolderDetails{0, 0});
    // The name is escaped as HTML, so its quotes become &quot;, while the link keeps them and only
    // gets backslashes for the script string.
    AppendDocumentStatement(out, 2, "b \"1\".png", "/top/b \"1\".png", FileDetails{1536, "2024-05-01T12:34:56+08:00"});
    // Back at level 1 the file goes to aux1, which still holds Work although level 2 was used in
    // between. The time lies before 1970 and has an offset with a half hour.
    AppendDocumentStatement(out, 1, "a.txt", "a.txt", FileDetails{0, "1969-12-31T20:30:00-03:30"});
    EXPECT_EQ(out,
              "aux1 = insFld(level0, gFld(\"{Work}\", \"javascript:undefined\", 3, 1049600, \"1.1M\"))\r\n"
              "aux2 = insFld(aux1, gFld(\"{empty}\", \"javascript:undefined\", 0, 0, \"0\"))\r\n"
              "insDoc(aux2, gLnk(\"B\", \"b &quot;1&quot;.png\", \"/top/b \\\"1\\\".png\", 1536, \"1.5K\", \"2024-05-01T12:34:56+08:00\"))\r\n"
              "insDoc(aux1, gLnk(\"B\", \"a.txt\", \"a.txt\", 0, \"0\", \"1969-12-31T20:30:00-03:30\"))\r\n");
}

} // namespace
} // namespace corvasel
