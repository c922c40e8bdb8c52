/*
 * Checks web addresses on their way from given text to a top folder: bringing one into normal
 * form, splitting a choice into key and address, and assigning the choices to folders. Each stage
 * reports bad input by throwing BadWebAddress, never by returning a partial result.
 */
#include "conversion/rules/WebAddress.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

TEST(WebAddressTest, NormalFormIsSafeAsciiEndingInASlash)
{
    // A valid escape is kept while a stray percent sign is escaped: "50%25/100%" becomes
    // "50%25/100%25". The scheme is put in lower case.
    const struct {
        const char* given;
        const char* normal;
    } cases[] = {
        {"http://files.example", "http://files.example/"},
        {"HTTPS://files.example:8443/pub", "https://files.example:8443/pub/"},
        {"http://files.example/pub/", "http://files.example/pub/"},
        {"http://[::1]:8080/a b/", "http://[::1]:8080/a%20b/"},
        {"http://h/\xE4\xB8\xAD\xE6\x96\x87/", "http://h/%E4%B8%AD%E6%96%87/"},
        {"http://h/50%25/100%/", "http://h/50%25/100%25/"},
        {"http://h/it's \"x\"\\<y>/", "http://h/it%27s%20%22x%22%5C%3Cy%3E/"},
        {"http://h/~a_b-c.d!$&()*+,;=:@/", "http://h/~a_b-c.d!$&()*+,;=:@/"},
        {"http://user@h/", "http://user@h/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalWebAddress(c.given), c.normal) << c.given;
}

TEST(WebAddressTest, RefusesWhatNoLinkCanStandUnder)
{
    for (const char* url : {"", "files.example/pub", "ftp://h/", "javascript:alert(1)//", "file:///srv/", "//h/", "http://", "http:///path",
                            "http://h/a?b=1", "http://h/#top", "http://h\xC3\xA9/", "http://h i/", "http://h\\x/", "http://h'/"}) {
        EXPECT_THROW(NormalWebAddress(url), BadWebAddress) << url;
    }
}

TEST(WebAddressTest, ChoiceTakesItsKeyBeforeTheUrl)
{
    const struct {
        const char* given;
        const char* key;
        const char* url;
    } cases[] = {
        {"https://h/pub", "", "https://h/pub/"},
        {"/srv/files=https://h/files", "/srv/files", "https://h/files/"},
        {"a=b=http://h/x=y", "a=b", "http://h/x=y/"},
        {"nas=HTTP://h/", "nas", "http://h/"},
    };
    for (const auto& c : cases) {
        const WebAddressChoice choice = ParseWebAddressChoice(c.given);
        EXPECT_EQ(choice.key, c.key) << c.given;
        EXPECT_EQ(choice.url, c.url) << c.given;
    }
    for (const char* text : {"=http://h/", "/srv/files", "/srv/files=ftp://h/", "x=http://h/?q"})
        EXPECT_THROW(ParseWebAddressChoice(text), BadWebAddress) << text;
}

TEST(WebAddressTest, EachTopFolderTakesItsOwnAddressOrTheCommonOne)
{
    // A folder may answer to several names. An empty key is the common address, used where no
    // named choice matches.
    const std::vector<TopFolderNames> tops{{{"/srv/a", "a"}}, {{"/srv/b"}}, {{"nas.json", "nas"}}};
    EXPECT_EQ(AssignWebAddresses({}, tops), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(AssignWebAddresses({{"nas", "http://nas/"}, {"", "http://h/"}}, tops),
              (std::vector<std::string>{"http://h/", "http://h/", "http://nas/"}));
    EXPECT_EQ(AssignWebAddresses({{"a", "http://a/"}}, tops), (std::vector<std::string>{"http://a/", "", ""}));

    // Refused are a key that names no folder, two choices reaching one folder through its
    // different names, and two common addresses.
    const std::vector<std::vector<WebAddressChoice>> refused{
        {{"/srv/c", "http://c/"}},
        {{"/srv/a", "http://a/"}, {"a", "http://b/"}},
        {{"", "http://a/"}, {"", "http://b/"}},
    };
    for (const std::vector<WebAddressChoice>& choices : refused)
        EXPECT_THROW(AssignWebAddresses(choices, tops), BadWebAddress) << choices.front().key;
}

} // namespace
} // namespace corvasel
