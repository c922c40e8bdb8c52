#include "CommandLine.h"

#include "ConvertOptions.h"
#include "TopFolderChoices.h"
#include "conversion/rules/DepthLimit.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace corvasel {

namespace {

bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// Edits (insertions, deletions, replacements, swaps of neighbours) that turn
// one text into the other.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The known long option a mistyped one most likely meant, if one is close:
// at most two edits, and fewer than half its letters.
std::string_view NearestLongOption(std::string_view name)
{
    std::string_view nearest;
    std::size_t best = 3;
    for (const ConvertOptions::Option& option : ConvertOptions::All()) {
        if (!option.ofConvert())
            continue;
        const std::size_t distance = EditDistance(name, option.longName);
        if (distance < best && distance * 2 < name.size()) {
            best = distance;
            nearest = option.longName;
        }
    }
    return nearest;
}

// A first operand that is no folder may have been meant as a command.
std::string CommandWordHint(std::string_view operand)
{
    static constexpr std::string_view Command = "convert";
    if (operand == "help")
        return "for the help, use corvasel --help";
    if (operand != Command && EditDistance(operand, Command) <= 2)
        return "did you mean convert?";
    return {};
}

std::string UnknownLongOption(std::string_view name)
{
    std::string problem = "unknown option '--" + std::string(name) + "'";
    const std::string_view nearest = NearestLongOption(name);
    if (!nearest.empty())
        problem += "; did you mean --" + std::string(nearest) + "?";
    return problem;
}

// Where the command word stands when options come before it: the first
// argument that is neither an option nor an option's value.
std::optional<std::size_t> CommandWordAt(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--")
            return std::nullopt;
        if (!IsOption(argument))
            return argument == "convert" ? std::optional<std::size_t>(i) : std::nullopt;
        if (argument.starts_with("--")) {
            const ConvertOptions::Option* option = ConvertOptions::FindLong(std::string_view(argument).substr(2));
            if (option && option->takesValue())
                ++i;
            continue;
        }
        for (std::size_t letter = 1; letter < argument.size(); ++letter) {
            const ConvertOptions::Option* option = ConvertOptions::FindShort(argument[letter]);
            if (option && option->takesValue()) {
                if (letter + 1 == argument.size())
                    ++i;
                break;
            }
        }
    }
    return std::nullopt;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// What the window's name box would be given: the box takes the name
// without its extension, so a typed ".html" is not doubled.
std::string NameWithoutExtension(std::string name)
{
    constexpr std::string_view extension = ".html";
    if (name.ends_with(extension))
        name.resize(name.size() - extension.size());
    // Blanks alone are no name, as an empty text is none.
    if (IsBlank(name))
        name.clear();
    return name;
}

// The help before the options, and after them. Kept word for word in the man
// page's SYNOPSIS, OPTIONS and EXIT STATUS (data/corvasel.1.in), whose
// EXAMPLES hold the commands of the examples; tests compare the two and run
// every example.
constexpr std::string_view HelpUsage = "Usage: corvasel [FOLDER]\n"
                                       "       corvasel convert [OPTION]... FOLDER... NAME\n"
                                       "       corvasel -h | --help | --version\n"
                                       "\n"
                                       "Without a command, open the window, at FOLDER when one is given.\n"
                                       "convert writes the page NAME.html, a collapsible tree of the files in\n"
                                       "FOLDER, and the eight glyph pictures beside it, as the window's Convert does.\n"
                                       "Several FOLDERs stand side by side under the page's root, in the order given.\n"
                                       "\n";

constexpr std::string_view HelpStatusesAndExamples = "\n"
                                                     "Exit status:\n"
                                                     "  0  the page and its glyph files were written, or the window ran\n"
                                                     "  1  the run failed, or the window could not start\n"
                                                     "  2  wrong usage: an unknown option, missing operands, a FOLDER that is\n"
                                                     "     missing or no folder, a depth the run would refuse, a NAME or FILE\n"
                                                     "     that names no file, a FILE that is no regular file, --strict with\n"
                                                     "     --json -, an empty NAME\n"
                                                     "  3  --strict: the run left out entries and put nothing in place\n"
                                                     "\n"
                                                     "Examples:\n"
                                                     "  # a file server's nightly index, links relative, not listing itself\n"
                                                     "  corvasel convert -q -r --omit-output /srv/files /srv/files/index\n"
                                                     "  # a search field above the tree, each file's size and date beside it\n"
                                                     "  corvasel convert --search --details ~/archive out/archive\n"
                                                     "  # two folders side by side under one root, the page in the first\n"
                                                     "  corvasel convert -r ~/docs ~/photos index\n"
                                                     "  # the listing as JSON too, for other programs\n"
                                                     "  corvasel convert --json out/archive.json ~/archive out/archive\n";

} // namespace

// The options between the two come from their table.
const char* HelpText()
{
    static const std::string text
        = std::string(HelpUsage) + "Options of convert:\n" + ConvertOptions::HelpList() + std::string(HelpStatusesAndExamples);
    return text.c_str();
}

const char* HelpHint() { return "Try 'corvasel --help' for more information.\n"; }

std::string WindowFolderProblem(const std::string& folder, const std::string& problem)
{
    const std::string hint = CommandWordHint(folder);
    return hint.empty() ? problem : problem + "; " + hint;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    if (arguments.empty()) {
        line.m_action = Action::OpenWindow;
        return line;
    }
    const std::string& first = arguments.front();
    if (first == "convert") {
        line.parseConvert({arguments.begin() + 1, arguments.end()});
    } else if (const ConvertOptions::Option* alone = ConvertOptions::FindAlone(first)) {
        if (arguments.size() > 1)
            line.fail("unexpected argument '" + arguments[1] + "' after " + first);
        else
            line.apply(*alone, {});
    } else if (first == "--") {
        line.parseWindow({arguments.begin() + 1, arguments.end()});
    } else if (IsOption(first)) {
        line.parseOptionsFirst(arguments);
    } else {
        line.parseWindow(arguments);
    }
    return line;
}

// `corvasel FOLDER`: what a file manager's "Open with" runs.
void CommandLine::parseWindow(const std::vector<std::string>& operands)
{
    if (operands.size() > 1 && !CommandWordHint(operands.front()).empty()) {
        fail("unknown command '" + operands.front() + "'; " + CommandWordHint(operands.front()));
        return;
    }
    if (operands.size() > 1) {
        fail("unexpected argument '" + operands[1] + "': the window opens at one FOLDER; to write a page, use corvasel convert FOLDER NAME");
        return;
    }
    if (!operands.empty() && operands.front().empty()) {
        fail("FOLDER is empty");
        return;
    }
    m_action = Action::OpenWindow;
    if (!operands.empty())
        m_windowFolder = operands.front();
}

// `corvasel -q convert ...`: convert's options may come before the word too.
void CommandLine::parseOptionsFirst(const std::vector<std::string>& arguments)
{
    if (const std::optional<std::size_t> word = CommandWordAt(arguments)) {
        std::vector<std::string> rest = arguments;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*word));
        parseConvert(rest);
        return;
    }
    // Without the word, an unknown option is named as such, and a known one
    // says which command it belongs to.
    m_action = Action::Convert;
    std::vector<std::string> operands;
    if (readOptions(arguments, operands))
        fail("option '" + arguments.front() + "' belongs to convert: corvasel convert [OPTION]... FOLDER... NAME");
}

void CommandLine::parseConvert(const std::vector<std::string>& arguments)
{
    m_action = Action::Convert;
    std::vector<std::string> operands;
    if (!readOptions(arguments, operands))
        return;
    takeOperands(operands);
    if (m_action == Action::Convert)
        checkDepth();
}

// Applies the options and collects the operands; false once an option is
// wrong or asks for the help.
bool CommandLine::readOptions(const std::vector<std::string>& arguments, std::vector<std::string>& operands)
{
    bool optionsEnded = false;
    std::size_t next = 0;
    while (next < arguments.size()) {
        const std::string& argument = arguments[next];
        if (optionsEnded || !IsOption(argument)) {
            operands.push_back(argument);
            ++next;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            ++next;
            continue;
        }
        const bool parsed = argument.starts_with("--") ? parseLongOption(arguments, next) : parseShortOptions(arguments, next);
        if (!parsed || m_action == Action::Help)
            return false;
    }
    return true;
}

// "--name", "--name=value" or "--name value"; moves next past what it used.
bool CommandLine::parseLongOption(const std::vector<std::string>& arguments, std::size_t& next)
{
    const std::string_view argument = std::string_view(arguments[next]).substr(2);
    ++next;
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const ConvertOptions::Option* option = ConvertOptions::FindLong(name);
    if (!option)
        return fail(UnknownLongOption(name));
    if (equals != std::string_view::npos) {
        if (!option->takesValue())
            return fail("option '--" + std::string(name) + "' takes no value");
        return apply(*option, argument.substr(equals + 1));
    }
    if (option->takesValue()) {
        if (next >= arguments.size())
            return fail("option '--" + std::string(name) + "' needs a value");
        noteValueTaken("--" + std::string(name), arguments[next]);
        return apply(*option, arguments[next++]);
    }
    return apply(*option, {});
}

// "-rq", "-d2", "-d 2", "-rd 2": switches may be bundled, and a letter that
// takes a value takes the rest of the argument or else the next one.
bool CommandLine::parseShortOptions(const std::vector<std::string>& arguments, std::size_t& next)
{
    const std::string_view letters = std::string_view(arguments[next]).substr(1);
    ++next;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const ConvertOptions::Option* option = ConvertOptions::FindShort(letters[i]);
        if (!option)
            return fail("unknown option '-" + std::string(1, letters[i]) + "'");
        if (!option->takesValue()) {
            if (!apply(*option, {}))
                return false;
            if (m_action == Action::Help)
                return true;
            continue;
        }
        if (i + 1 < letters.size())
            return apply(*option, letters.substr(i + 1));
        if (next >= arguments.size())
            return fail("option '-" + std::string(1, letters[i]) + "' needs a value");
        noteValueTaken("-" + std::string(1, letters[i]), arguments[next]);
        return apply(*option, arguments[next++]);
    }
    return true;
}

// False when the option may be given only once and was given before.
bool CommandLine::apply(const ConvertOptions::Option& option, std::string_view value)
{
    if (!option.set(m_parsed, value))
        return fail("option '--" + std::string(option.longName) + "' given more than once");
    if (m_parsed.version)
        m_action = Action::Version;
    else if (m_parsed.help)
        m_action = Action::Help;
    return true;
}

// FOLDER... NAME: the last operand is the name, every other one a folder.
void CommandLine::takeOperands(const std::vector<std::string>& operands)
{
    // With listings a NAME alone will do.
    const bool listings = !m_parsed.request.listings.empty();
    if (operands.size() < (listings ? 1U : 2U)) {
        fail((operands.empty() ? (listings ? "missing NAME" : "missing FOLDER and NAME") : "missing NAME") + m_valuesTaken);
        return;
    }
    // An empty folder would silently mean the current one; an empty name is
    // the run's own refusal and goes through.
    for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
        if (operands[i].empty()) {
            fail("FOLDER is empty");
            return;
        }
    }
    if (operands.size() > 1) {
        m_parsed.request.folder = operands[0];
        m_parsed.request.options.moreTopFolders.assign(operands.begin() + 1, operands.end() - 1);
    }
    m_nameOperand = operands.back();
    m_parsed.request.name = NameWithoutExtension(operands.back());
    if (!checkListingFile())
        return;
    if (std::string problem = ChooseForTopFolders(m_parsed); !problem.empty())
        fail(std::move(problem));
}

// The listing's FILE must name a file: "" or a folder ("dir/", "..") cannot be one.
bool CommandLine::checkListingFile()
{
    const std::string& path = m_parsed.request.options.jsonPath;
    if (path.empty() && !m_parsed.jsonGiven)
        return true;
    // The listing would be out before the run knows whether it keeps the page.
    if (path == "-" && m_parsed.request.options.publishOnlyComplete)
        return fail("--strict and --json - cannot be given together: the listing goes out as the walk goes, before --strict decides; "
                    "give --json a FILE");
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return fail("the JSON FILE '" + path + "' names no file");
    return true;
}

// A depth the run would refuse fails the run only after it has written the
// glyph files; on the command line it is a mistake in the arguments.
bool CommandLine::checkDepth()
{
    try {
        m_parsed.request.depthLimit = DepthLimit(m_parsed.request.depth);
    } catch (const std::runtime_error& error) {
        return fail(std::string(error.what()) + " (give " + std::string(UnlimitedDepthText) + ", or a number from -32768 to 32767)");
    }
    return true;
}

// An operand an option took as its value, in case operands then run short.
void CommandLine::noteValueTaken(const std::string& option, const std::string& value)
{
    m_valuesTaken += "; option '" + option + "' took '" + value + "' as its value";
}

bool CommandLine::fail(std::string problem)
{
    m_action = Action::Wrong;
    m_problem = std::move(problem);
    return false;
}

} // namespace corvasel
