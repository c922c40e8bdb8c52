#include "conversion/rules/OutputLocation.h"

#include <gtest/gtest.h>

namespace corvasel {
namespace {

struct LocationCase {
    const char* typedName;
    const char* topFolder;
    const char* outputDirPart;
    const char* saveFolder;
    const char* pagePath;
    const char* glyphFolder;
};

class OutputLocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(OutputLocationTest, Resolves)
{
    const LocationCase& c = GetParam();
    const OutputLocation location = ResolveOutputLocation(c.typedName, c.topFolder);
    EXPECT_EQ(location.OutputDirPart, c.outputDirPart);
    EXPECT_EQ(location.SaveFolder, c.saveFolder);
    EXPECT_EQ(location.PagePath, c.pagePath);
    EXPECT_EQ(location.glyphFolder(), c.glyphFolder);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputLocationTest,
                         testing::Values(
                             // No folder part: the page goes into the top folder.
                             LocationCase{"index", "/srv/files", "", "/srv/files/", "/srv/files/index.html", "/srv/files/"},
                             // The root already ends in "/": no second one.
                             LocationCase{"index", "/", "", "/", "/index.html", "/"},
                             // A name of blanks is a name.
                             LocationCase{"   ", "/srv", "", "/srv/", "/srv/   .html", "/srv/"},
                             // A relative folder part stays relative to the current folder.
                             LocationCase{"out/index", "/srv/files", "out/", "", "out/index.html", "out/"},
                             LocationCase{"a/b/index", "/srv", "a/b/", "", "a/b/index.html", "a/b/"},
                             // An absolute folder part.
                             LocationCase{"/tmp/pages/index", "/srv", "/tmp/pages/", "", "/tmp/pages/index.html", "/tmp/pages/"},
                             // A name ending in "/" is all folder: the page is ".html" inside it.
                             LocationCase{"out/", "/srv", "out/", "", "out/.html", "out/"}));

} // namespace
} // namespace corvasel
