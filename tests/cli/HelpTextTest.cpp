// The help text and the manual page say the same: the usage is the
// SYNOPSIS, the options are OPTIONS, the exit statuses EXIT STATUS, word for
// word once both are laid out as plain text, and the manual page's EXAMPLES
// hold every command of the help's examples.

#include "CommandLine.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace corvasel {
namespace {

using test::Lines;

// The manual page as mandoc lays it out for a terminal, without the
// overstriking that makes bold and underlined letters.
std::string RenderedManPage()
{
    const std::string command = std::string(CORVASEL_MANDOC) + " -T utf8 '" + CORVASEL_MAN_PAGE + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return {};
    std::string text;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
        text.append(buffer.data(), n);

    std::string plain;
    for (const char c : text) {
        if (c != '\b') {
            plain += c;
            continue;
        }
        // Drop the character before the backspace (all of its UTF-8 bytes).
        while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80)
            plain.pop_back();
        if (!plain.empty())
            plain.pop_back();
    }
    return plain;
}

// The lines after the heading up to the next heading of the manual page.
std::string ManSection(const std::string& page, const std::string& heading)
{
    std::string section;
    bool inside = false;
    for (const std::string& line : Lines(page)) {
        const bool isHeading = !line.empty() && line[0] != ' ';
        if (isHeading) {
            inside = line == heading;
            continue;
        }
        if (inside)
            section += line + "\n";
    }
    return section;
}

// The lines of the help from the one that starts with heading up to the
// next empty line, without the heading itself.
std::string HelpBlock(const std::string& help, const std::string& heading)
{
    std::string block;
    bool inside = false;
    for (const std::string& line : Lines(help)) {
        if (!inside && line.starts_with(heading)) {
            inside = true;
            block += line.substr(heading.size()) + "\n";
            continue;
        }
        if (inside && line.empty())
            break;
        if (inside)
            block += line + "\n";
    }
    return block;
}

// Words separated by single spaces.
std::string Words(const std::string& text)
{
    std::istringstream stream(text);
    std::string words;
    for (std::string word; stream >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

class HelpTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_page = RenderedManPage();
        ASSERT_NE(m_page.find("SYNOPSIS"), std::string::npos) << "mandoc gave no manual page";
    }

    std::string m_page;
    const std::string m_help = HelpText();
};

TEST_F(HelpTextTest, UsageIsTheSynopsis)
{
    ASSERT_TRUE(m_help.starts_with("Usage: "));
    EXPECT_EQ(Words(HelpBlock(m_help, "Usage:")), Words(ManSection(m_page, "SYNOPSIS")));
}

TEST_F(HelpTextTest, OptionsAreTheManPagesOptions)
{
    const std::string options = Words(HelpBlock(m_help, "Options of convert:"));
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options, Words(ManSection(m_page, "OPTIONS")));
}

TEST_F(HelpTextTest, ExitStatusesAreTheManPagesExitStatuses)
{
    const std::string statuses = Words(HelpBlock(m_help, "Exit status:"));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses, Words(ManSection(m_page, "EXIT STATUS")));
}

TEST_F(HelpTextTest, DescriptionBeginsWithTheHelpsSummary)
{
    const std::string summary = Words(HelpBlock(m_help, "Without a command"));
    EXPECT_TRUE(Words(ManSection(m_page, "DESCRIPTION")).starts_with("Without a command" + summary)) << summary;
}

TEST_F(HelpTextTest, ExamplesAreAmongTheManPagesExamples)
{
    const std::string manExamples = " " + Words(ManSection(m_page, "EXAMPLES")) + " ";
    int commands = 0;
    for (const std::string& line : Lines(HelpBlock(m_help, "Examples:"))) {
        const std::string command = Words(line);
        if (command.empty() || command.starts_with("#"))
            continue;
        ++commands;
        EXPECT_TRUE(command.starts_with("corvasel convert ")) << command;
        EXPECT_NE(manExamples.find(" " + command + " "), std::string::npos) << command;
    }
    // A nightly index, --search --details, several folders and --json.
    EXPECT_GE(commands, 4);
}

} // namespace
} // namespace corvasel
