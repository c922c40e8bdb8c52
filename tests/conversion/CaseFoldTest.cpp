// One rule of letter case for the program's patterns and the page's search:
// the table made at build time is the C library's C.UTF-8 rule, and the
// page's search finds exactly the names that the same pattern matches.
#include "conversion/rules/FilePattern.h"
#include "base/CaseFold.h"
#include "support/NodeScript.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <locale.h>
#include <string>
#include <vector>
#include <wctype.h>

namespace corvasel {
namespace {

TEST(CaseFoldTest, TableIsTheLibrarysRuleForEveryCodePoint)
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(locale, static_cast<locale_t>(nullptr));
    int differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto wide = static_cast<wint_t>(c);
        const auto library = static_cast<char32_t>(::towlower_l(::towupper_l(wide, locale), locale));
        if (FoldedCase(c) != library && ++differences <= 10)
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << " folds to U+" << static_cast<unsigned>(FoldedCase(c))
                          << ", the library says U+" << static_cast<unsigned>(library);
    }
    ::freelocale(locale);
    EXPECT_EQ(differences, 0);
}

// Letters whose case rules differ between engines, one name each.
const char* const Letters[] = {
    "\u00b5", "\u03bc", "\u039c",                     // micro sign, mu, capital mu
    "\u03d0", "\u03b2", "\u0392",                     // curled beta, beta, capital beta
    "\u017f", "s",      "S",                          // long s
    "\u0130", "i",      "I",      "\u0131",           // dotted capital I, dotless i
    "\u00df", "\u1e9e", "ss",                         // sharp s, capital sharp s
    "\u03c2", "\u03c3", "\u03a3",                     // final sigma, sigma, capital sigma
    "\u212a", "k",      "K",                          // Kelvin sign
    "\uff41", "\uff21", "\u212b", "\u00e5", "\u00c5", // fullwidth a and A, Angstrom sign, a ring
};

TEST(CaseFoldTest, PatternsFoldTheLettersThatEnginesDisagreeOn)
{
    const auto matches = [](const std::string& pattern, const std::string& name) { return FilePattern(pattern).matches(name); };
    EXPECT_TRUE(matches("*\u00b5*", "\u039c"));
    EXPECT_TRUE(matches("*\u03bc*", "\u00b5"));
    EXPECT_TRUE(matches("*\u03d0*", "\u0392"));
    EXPECT_TRUE(matches("*\u017f*", "S"));
    EXPECT_TRUE(matches("*\u03c2*", "\u03a3"));
    EXPECT_TRUE(matches("*k*", "\u212a"));
    EXPECT_TRUE(matches("*\uff21*", "\uff41"));
    EXPECT_FALSE(matches("*\u00df*", "ss"));
    EXPECT_FALSE(matches("*\uff41*", "a"));
}

#if CORVASEL_BROWSER_TESTS
// The page's search, run in Node on the script as a page with the search
// carries it, against the pattern *query* for one-letter queries.
TEST(CaseFoldTest, SearchFindsWhatThePatternMatches)
{
    test::TempTree tree;
    const std::string table = tree.path("table.txt");
    std::ofstream out(table);
    for (const char* query : Letters)
        for (const char* name : Letters)
            out << query << '\t' << name << '\t' << (FilePattern(std::string("*") + query + "*").matches(name) ? '1' : '0') << '\n';
    out.close();
    EXPECT_EQ(test::RunNodeChecker(CORVASEL_SEARCH_FOLD_CHECK, {CORVASEL_PAGE_SCRIPT_DIR, table}), "");
}
#endif

} // namespace
} // namespace corvasel
