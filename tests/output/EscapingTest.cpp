#include "output/page/Escaping.h"
#include "output/page/Statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvasel {
namespace {

struct EscapeCase {
    std::string raw;
    std::string caption; // body of the caption literal
    std::string link;    // body of the link literal
};

class EscapingTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapingTest, CaptionAndLink)
{
    const EscapeCase& c = GetParam();
    std::string caption, link;
    AppendCaptionLiteral(caption, c.raw);
    AppendLinkLiteral(link, c.raw);
    EXPECT_EQ(caption, c.caption) << c.raw;
    EXPECT_EQ(link, c.link) << c.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapingTest,
    testing::Values(
        // Plain names come out exactly as they are.
        EscapeCase{"Work 2024_v1.0-final.txt", "Work 2024_v1.0-final.txt", "Work 2024_v1.0-final.txt"},
        EscapeCase{"/srv/a b/c.txt", "/srv/a b/c.txt", "/srv/a b/c.txt"}, EscapeCase{"中文檔案.txt", "中文檔案.txt", "中文檔案.txt"},
        // Markup and quotes.
        EscapeCase{"say \"hi\".txt", "say &quot;hi&quot;.txt", "say \\\"hi\\\".txt"}, EscapeCase{"it's", "it&#39;s", "it\\'s"},
        EscapeCase{"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&b\\x3Cc>d"}, EscapeCase{"</script>", "&lt;/script&gt;", "\\x3C/script>"},
        EscapeCase{"<!--", "&lt;!--", "\\x3C!--"},
        // Characters with a meaning in a URL.
        EscapeCase{"50%#?.txt", "50%#?.txt", "50%25%23%3F.txt"}, EscapeCase{"back\\slash", "back\\\\slash", "back%5Cslash"},
        EscapeCase{"javascript:alert(1)", "javascript:alert(1)", "javascript%3Aalert(1)"},
        // What Big5 cannot carry.
        EscapeCase{"😀", "&#128512;", "%F0%9F%98%80"}, EscapeCase{"e\xCC\x81", "e&#769;", "e%CC%81"},
        // Controls show as their pictures (C1 ones, which have none, as U+FFFD)
        // and never break the literal; links carry the real bytes.
        EscapeCase{"a\nb\tc", "a&#9226;b&#9225;c", "a%0Ab%09c"}, EscapeCase{"\rcr\x1B", "&#9229;cr&#9243;", "%0Dcr%1B"},
        EscapeCase{"del\x7F", "del&#9249;", "del%7F"}, EscapeCase{"\xC2\x85", "&#65533;", "%C2%85"},
        // A URL parser strips spaces at the ends of a link, HTML folds runs of them.
        EscapeCase{"report ", "report&#9251;", "report%20"}, EscapeCase{" lead", "&#9251;lead", "%20lead"}, EscapeCase{" ", "&#9251;", "%20"},
        EscapeCase{"   ", "&#9251;&#9251;&#9251;", "%20%20%20"}, EscapeCase{". ", ".&#9251;", ".%20"}, EscapeCase{"a  b", "a &nbsp;b", "a  b"},
        EscapeCase{"a   b c", "a &nbsp;&nbsp;b c", "a   b c"}, EscapeCase{"sub dir /x y .txt", "sub dir /x y .txt", "sub dir /x y .txt"},
        EscapeCase{" a  /b ", "&#9251;a &nbsp;/b&#9251;", "%20a  /b%20"},
        // "c|" would be read as the drive c: in a file URL.
        EscapeCase{"c|", "c|", "c%7C"}, EscapeCase{"/top/c|/x|/ab|", "/top/c|/x|/ab|", "/top/c%7C/x%7C/ab|"}, EscapeCase{"1|/|", "1|/|", "1|/|"},
        EscapeCase{"line\xE2\x80\xA8sep", "line&#8232;sep", "line%E2%80%A8sep"},
        // Bytes that are no UTF-8: one replacement character each, raw bytes in the link.
        EscapeCase{"bad\xFF\xFE", "bad&#65533;&#65533;", "bad%FF%FE"}, EscapeCase{"cut\xE4\xB8", "cut&#65533;&#65533;", "cut%E4%B8"},
        EscapeCase{"over\xC0\xAF", "over&#65533;&#65533;", "over%C0%AF"},
        EscapeCase{"sur\xED\xA0\x80", "sur&#65533;&#65533;&#65533;", "sur%ED%A0%80"}));

TEST(Statements, FolderAndDocument)
{
    std::string out;
    AppendFolderStatement(out, 1, "Work");
    AppendFolderStatement(out, 12, "a\"b");
    AppendDocumentStatement(out, 12, "x<y>.txt", "/top/a\"b/x<y>.txt");
    EXPECT_EQ(out,
              "aux1 = insFld(level0, gFld(\"{Work}\", \"javascript:undefined\"))\r\n"
              "aux12 = insFld(aux11, gFld(\"{a&quot;b}\", \"javascript:undefined\"))\r\n"
              "insDoc(aux12, gLnk(\"B\", \"x&lt;y&gt;.txt\", \"/top/a\\\"b/x\\x3Cy>.txt\"))\r\n");
}

// A folder's prefix escaped once and a name after it give the link escaped
// whole, for any prefix and name: spaces at either end, drive-like segments,
// URL syntax, controls, bytes that are no UTF-8.
TEST(LinkPrefix, GivesTheLinkEscapedWhole)
{
    const std::vector<std::string> prefixes{"",         "/",       "/srv/a b/",       " lead/",    "   /",      "c|/",     "a/c|/x/",
                                            "/x/ c| /", "%#?:\\/", "中文/子 資料夾/", "\x01\x7f/", "\xff\xfe/", "../top/", "  ../ x /"};
    const std::vector<std::string> names{"a.txt", "",     " ",     "   ",  " x",       "x ",   "  x  ",      "c|",   "c| ",       " c|",
                                         "a:b",   "x\\y", "50%#?", "\t\n", "中文.txt", "\xff", "say \"hi\"", "it's", "</script>", "\xe2\x80\xa8"};
    for (const std::string& prefix : prefixes) {
        const LinkPrefix escaped(prefix);
        for (const std::string& name : names) {
            std::string whole, inTwo;
            AppendLinkLiteral(whole, prefix + name);
            escaped.appendLink(inTwo, name);
            EXPECT_EQ(inTwo, whole) << '"' << prefix << "\" + \"" << name << '"';
        }
    }
}

} // namespace
} // namespace corvasel
