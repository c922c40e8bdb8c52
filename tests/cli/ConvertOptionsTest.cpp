#include "CommandLine.h"
#include "ConvertOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corvasel {
namespace {

using Option = ConvertOptions::Option;

// The parser finds an option by its first match, so a name given twice
// would leave the second entry unreachable.
TEST(ConvertOptionsTest, EveryNameIsWellFormedAndOneOptionsOnly)
{
    std::set<std::string> longNames;
    std::set<char> letters;
    for (const Option& option : ConvertOptions::All()) {
        const std::string name(option.longName);
        EXPECT_TRUE(name.size() > 1 && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos && name.front() != '-') << name;
        EXPECT_TRUE(longNames.insert(name).second) << "--" << name << " twice";
        if (option.shortName != '\0') {
            EXPECT_TRUE(letters.insert(option.shortName).second) << "-" << option.shortName << " twice";
        }
        EXPECT_EQ(std::string(option.value).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name << ": " << option.value;
        EXPECT_FALSE(option.help.empty()) << name;
        EXPECT_NE(option.set, nullptr) << name;
    }
}

// Columns a line takes on a terminal: the CJK text of the help is two wide.
std::size_t Columns(const std::string& line)
{
    std::size_t columns = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;
        columns += (byte & 0xF0) == 0xE0 ? 2 : 1;
    }
    return columns;
}

TEST(ConvertOptionsTest, TheHelpFitsAnEightyColumnTerminal)
{
    std::istringstream help(HelpText());
    for (std::string line; std::getline(help, line);)
        EXPECT_LE(Columns(line), 80U) << line;
}

// Each option's line in the help: its names at the third column (the
// letter's place left blank without one), its text from the 23rd, or from
// the 23rd of the next line when the names leave no two blanks before it.
TEST(ConvertOptionsTest, TheHelpListsEachOptionAtItsColumns)
{
    constexpr std::size_t textColumn = 22;
    const std::string help = HelpText();
    for (const Option& option : ConvertOptions::All()) {
        const std::string names = (option.shortName != '\0' ? "  " : "      ") + option.names();
        const std::string text(option.help.substr(0, option.help.find('\n')));
        const std::string line = names.size() + 2 <= textColumn ? names + std::string(textColumn - names.size(), ' ') + text
                                                                : names + "\n" + std::string(textColumn, ' ') + text;
        EXPECT_NE(help.find("\n" + line + "\n"), std::string::npos) << line;
    }
}

// --version is the program's own, not one of convert's.
TEST(ConvertOptionsTest, AnOptionTakenAloneOnlyIsNoneOfConverts)
{
    EXPECT_EQ(CommandLine::Parse({"--version"}).action(), CommandLine::Action::Version);
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"convert", "--version", "F", "N"}, {"-q", "--version", "convert", "F", "N"}, {"convert", "F", "N", "--version"}}) {
        const CommandLine line = CommandLine::Parse(arguments);
        EXPECT_EQ(line.action(), CommandLine::Action::Wrong) << arguments[1];
        EXPECT_EQ(line.problem(), "unknown option '--version'") << arguments[1];
    }
}

} // namespace
} // namespace corvasel
