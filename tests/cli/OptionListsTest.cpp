// The lists of the options kept by hand outside the code, the manual page's
// OPTIONS and the completion of bash, zsh and fish, name the option table's
// options, no more and no fewer, each taking a value as the table says. The
// shells' files are read by the shells themselves (tests/cli/completion/).

#include "ConvertOptions.h"

#include "support/TempTree.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corvasel {
namespace {

using Option = ConvertOptions::Option;
using test::Lines;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command; its output (standard error too) and whether it succeeded.
std::pair<std::string, bool> Output(const std::string& command)
{
    FILE* const pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {"popen failed", false};
    std::string text;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), n);
    return {text, ::pclose(pipe) == 0};
}

// "-d" and "--depth": each name an option is given by on its own.
std::vector<std::string> SingleNames(const Option& option)
{
    std::vector<std::string> names;
    if (option.shortName != '\0')
        names.push_back(std::string{'-', option.shortName});
    names.push_back("--" + std::string(option.longName));
    return names;
}

std::string Kind(bool takesValue) { return takesValue ? "value" : "switch"; }

// What the table says a shell's completion knows, in the lines the scripts
// of tests/cli/completion/ print.
std::set<std::string> ExpectedCompletion()
{
    std::set<std::string> facts;
    std::vector<const Option*> lettered;
    for (const Option& option : ConvertOptions::All()) {
        for (const std::string& name : SingleNames(option)) {
            if (option.standsAlone())
                facts.insert("alone " + name);
            if (option.ofConvert())
                facts.insert("convert " + name + " " + Kind(option.takesValue()));
            facts.insert("before " + name + " " + (option.standsAlone() ? "stop" : Kind(option.takesValue())));
        }
        if (option.ofConvert() && option.shortName != '\0')
            lettered.push_back(&option);
    }
    // "-rd" takes a value as -d does; "-dr" is -d with the value "r".
    for (const Option* first : lettered) {
        for (const Option* second : lettered) {
            const bool takesValue = !first->takesValue() && second->takesValue();
            facts.insert("before " + std::string{'-', first->shortName, second->shortName} + " " + Kind(takesValue));
        }
    }
    return facts;
}

// A line of the scripts in words, for a message.
std::string Described(const std::string& fact)
{
    std::istringstream words(fact);
    std::string where;
    std::string name;
    std::string kind;
    words >> where >> name >> kind;
    if (where == "alone")
        return name + " as the first word";
    if (where == "convert")
        return name + " after the word convert, " + (kind == "value" ? "taking a value" : "taking none");
    if (kind == "stop")
        return name + " before the word convert, after which no convert follows";
    return name + " before the word convert, " + (kind == "value" ? "its value the word after it" : "taking no value");
}

// The options offered first, how the words before convert are read after:
// an option missing from a file is named before the bundles it leaves out.
std::vector<std::string> InReadingOrder(const std::set<std::string>& facts)
{
    std::vector<std::string> ordered;
    for (const std::string where : {"alone ", "convert ", "before "}) {
        for (const std::string& fact : facts) {
            if (fact.starts_with(where))
                ordered.push_back(fact);
        }
    }
    return ordered;
}

struct Shell {
    const char* name;
    std::string run; // the interpreter and its arguments
    std::string script;
    std::string file;

    friend void PrintTo(const Shell& value, std::ostream* out) { *out << value.name; }
};

class CompletionOptionsTest : public testing::TestWithParam<Shell> {};

TEST_P(CompletionOptionsTest, AreTheTablesOptions)
{
    const Shell& shell = GetParam();
    // The shells may keep state under HOME; none of it outside the test.
    const test::TempTree home;
    const std::string command = "cd " + Quoted(home.root()) + " && env -u BASH_ENV HOME=" + Quoted(home.root())
        + " XDG_CONFIG_HOME=" + Quoted(home.path("config")) + " XDG_DATA_HOME=" + Quoted(home.path("data")) + " " + shell.run + " "
        + Quoted(shell.script) + " " + Quoted(shell.file);
    const auto [output, succeeded] = Output(command);
    ASSERT_TRUE(succeeded) << shell.script << " on " << shell.file << " failed:\n" << output;

    std::set<std::string> found;
    for (const std::string& line : Lines(output)) {
        const bool readable = line.starts_with("alone ") || line.starts_with("convert ") || line.starts_with("before ");
        EXPECT_TRUE(readable) << shell.script << " printed: " << line;
        if (readable)
            found.insert(line);
    }
    ASSERT_FALSE(found.empty()) << shell.file << ": no option found";
    const std::set<std::string> expected = ExpectedCompletion();
    for (const std::string& fact : InReadingOrder(expected)) {
        if (!found.contains(fact))
            ADD_FAILURE() << shell.file << " lacks what the option table has: " << Described(fact);
    }
    for (const std::string& fact : InReadingOrder(found)) {
        if (!expected.contains(fact))
            ADD_FAILURE() << shell.file << " has what the option table has not: " << Described(fact);
    }
}

const std::string Scripts = CORVASEL_COMPLETION_SCRIPTS;
const std::string Completion = CORVASEL_COMPLETION_FILES;

INSTANTIATE_TEST_SUITE_P(Shells, CompletionOptionsTest,
                         testing::Values(Shell{"Bash", Quoted(CORVASEL_BASH), Scripts + "/bash-options", Completion + "/corvasel.bash"},
                                         Shell{"Zsh", Quoted(CORVASEL_ZSH) + " -f", Scripts + "/zsh-options", Completion + "/_corvasel"},
                                         Shell{"Fish", Quoted(CORVASEL_FISH) + " --no-config", Scripts + "/fish-options",
                                               Completion + "/corvasel.fish"}),
                         [](const testing::TestParamInfo<Shell>& info) { return info.param.name; });

// The text of a roff macro line's arguments as the page shows them, fonts
// left out: ".BR \-d \", \" \-\-depth =\fITEXT\fP" is "-d, --depth=TEXT".
std::string TagText(const std::string& line)
{
    const std::size_t macroEnd = line.find(' ');
    if (macroEnd == std::string::npos)
        return {};
    const std::string macro = line.substr(0, macroEnd);
    // .B and .I join their arguments with blanks, the alternating ones (.BR, .IR ...) without.
    const std::string between = macro.size() == 2 ? " " : "";
    std::string text;
    bool quoted = false;
    bool inArgument = false;
    for (std::size_t i = macroEnd; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
            continue;
        }
        if (c == ' ' && !quoted) {
            inArgument = false;
            continue;
        }
        if (!inArgument && !text.empty())
            text += between;
        inArgument = true;
        if (c == '\\' && i + 1 < line.size()) {
            const char escaped = line[++i];
            if (escaped == 'f' && i + 1 < line.size())
                ++i; // a font: \fI, \fP ...
            else
                text += escaped == 'e' ? '\\' : escaped;
            continue;
        }
        text += c;
    }
    return text;
}

// The tag of each entry (.TP) of the manual page's OPTIONS, in order.
std::vector<std::string> ManPageOptionTags(const std::string& page)
{
    std::vector<std::string> tags;
    bool inOptions = false;
    bool tagNext = false;
    for (const std::string& line : Lines(page)) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions)
            continue;
        if (tagNext)
            tags.push_back(TagText(line));
        tagNext = line == ".TP";
    }
    return tags;
}

TEST(ManPageOptionsTest, AreTheTablesOptions)
{
    const std::string source = CORVASEL_MAN_SOURCE;
    const std::vector<std::string> tags = ManPageOptionTags(test::ReadFile(source));
    ASSERT_FALSE(tags.empty()) << source << ": no OPTIONS";

    std::vector<std::string> names;
    for (const Option& option : ConvertOptions::All())
        names.push_back(option.names());
    const std::set<std::string> tagSet(tags.begin(), tags.end());
    const std::set<std::string> nameSet(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!tagSet.contains(name))
            ADD_FAILURE() << source << ": OPTIONS lacks " << name << " of the option table";
    }
    for (const std::string& tag : tags) {
        if (!nameSet.contains(tag))
            ADD_FAILURE() << source << ": OPTIONS has " << tag << ", which the option table has not";
    }
    EXPECT_EQ(tags, names) << source << ": OPTIONS in the option table's order";
}

} // namespace
} // namespace corvasel
