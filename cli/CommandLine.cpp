#include "CommandLine.h"

#include "conversion/rules/DepthLimit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace corvasel {

namespace {

struct Option {
    std::string_view longName;
    char shortName; // '\0': long form only
    bool takesValue;
};

constexpr std::array<Option, 17> ConvertOptions{{
    {"depth", 'd', true},
    {"relative", 'r', false},
    {"pattern", 'p', true},
    {"system", '\0', false},
    {"read-only", '\0', false},
    {"protected", '\0', false},
    {"hidden", '\0', false},
    {"quiet", 'q', false},
    {"strict", '\0', false},
    {"search", '\0', false},
    {"details", '\0', false},
    {"title", '\0', true},
    {"exclude", '\0', true},
    {"omit-output", '\0', false},
    {"json", '\0', true},
    {"split", '\0', false},
    {"help", 'h', false},
}};

const Option* FindLong(std::string_view name)
{
    for (const auto& option : ConvertOptions) {
        if (option.longName == name)
            return &option;
    }
    return nullptr;
}

const Option* FindShort(char name)
{
    for (const auto& option : ConvertOptions) {
        if (option.shortName != '\0' && option.shortName == name)
            return &option;
    }
    return nullptr;
}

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
    for (const auto& option : ConvertOptions) {
        const std::size_t distance = EditDistance(name, option.longName);
        if (distance < best && distance * 2 < name.size()) {
            best = distance;
            nearest = option.longName;
        }
    }
    return nearest;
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
            const Option* option = FindLong(std::string_view(argument).substr(2));
            if (option && option->takesValue)
                ++i;
            continue;
        }
        for (std::size_t letter = 1; letter < argument.size(); ++letter) {
            const Option* option = FindShort(argument[letter]);
            if (option && option->takesValue) {
                if (letter + 1 == argument.size())
                    ++i;
                break;
            }
        }
    }
    return std::nullopt;
}

// Two patterns given apart list what either lists; one with no piece lists
// every file, so the two together do too.
std::string JoinedPatterns(const std::string& earlier, const std::string& more)
{
    const auto hasPiece = [](const std::string& pattern) { return pattern.find_first_not_of(" ;") != std::string::npos; };
    if (!hasPiece(earlier) || !hasPiece(more))
        return "*.*";
    return earlier + ";" + more;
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

} // namespace

// Kept word for word in the man page's SYNOPSIS, OPTIONS and EXIT STATUS
// (data/corvasel.1.in), whose EXAMPLES hold the commands of the examples;
// tests compare the two and run every example.
const char* HelpText()
{
    return "Usage: corvasel [FOLDER]\n"
           "       corvasel convert [OPTION]... FOLDER... NAME\n"
           "       corvasel -h | --help | --version\n"
           "\n"
           "Without a command, open the window, at FOLDER when one is given.\n"
           "convert writes the page NAME.html, a collapsible tree of the files in\n"
           "FOLDER, and the eight glyph pictures beside it, as the window's Convert does.\n"
           "Several FOLDERs stand side by side under the page's root, in the order given.\n"
           "\n"
           "Options of convert:\n"
           "  -d, --depth=TEXT    depth limit as in the window's depth box: 不限 (the\n"
           "                      default, no limit) or a number from -32768 to 32767;\n"
           "                      0 or less lists every level\n"
           "  -r, --relative      links relative to FOLDER (the window's 轉相對路徑 box)\n"
           "  -p, --pattern=TEXT  file-name pattern, several separated by \";\" or given\n"
           "                      in more --pattern options (default *.*)\n"
           "      --system        also list system files: devices, pipes, sockets\n"
           "      --read-only     also list read-only files\n"
           "      --protected     also list files you may not read\n"
           "      --hidden        also list hidden files, whose names begin with \".\"\n"
           "  -q, --quiet         print nothing on success; failures and warnings still\n"
           "                      go to standard error\n"
           "      --strict        exit with status 1 when the run left out entries it\n"
           "                      reports (read-only or protected files, folders that\n"
           "                      could not be opened, dangling symlinks, vanished\n"
           "                      entries); the page is written all the same\n"
           "      --search        a search field above the tree, which finds files and\n"
           "                      folders in closed folders too\n"
           "      --details       each file's size and modification date, each folder's\n"
           "                      total of the files and bytes listed below it\n"
           "      --title=TEXT    the page's title and the root's caption\n"
           "      --exclude=PATTERN\n"
           "                      leave out files and folders whose names match, as\n"
           "                      --pattern matches; several separated by \";\" or given\n"
           "                      in more --exclude options; a folder left out is not read;\n"
           "                      one with a \"/\" matches the path below FOLDER, its * and\n"
           "                      ? never a \"/\" (build/tmp, */cache)\n"
           "      --omit-output   leave out the page, its glyph files and the JSON\n"
           "                      listing of this run, wherever they lie in the tree\n"
           "      --json=FILE     also write the listing as JSON (UTF-8) to FILE; FILE -\n"
           "                      is standard output, and the count goes to standard error\n"
           "      --split         a page that loads each folder's entries when it is\n"
           "                      opened, from a folder of parts beside it\n"
           "  -h, --help          print this help and exit\n"
           "      --version       print the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the page and its glyph files were written, or the window ran\n"
           "  1  the run failed, or the window could not start; with --strict also\n"
           "     a page that left out entries\n"
           "  2  wrong usage: an unknown option, missing operands, a FOLDER that is\n"
           "     missing or no folder, a depth the run would refuse, a NAME or FILE\n"
           "     that names no file, a FILE that is no regular file\n"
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
}

const char* HelpHint() { return "Try 'corvasel --help' for more information.\n"; }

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
    } else if (first == "-h" || first == "--help" || first == "--version") {
        if (arguments.size() > 1)
            line.fail("unexpected argument '" + arguments[1] + "' after " + first);
        else
            line.m_action = first == "--version" ? Action::Version : Action::Help;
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
    const Option* option = FindLong(name);
    if (!option)
        return fail(UnknownLongOption(name));
    if (equals != std::string_view::npos) {
        if (!option->takesValue)
            return fail("option '--" + std::string(name) + "' takes no value");
        return apply(option->longName, std::string(argument.substr(equals + 1)));
    }
    if (option->takesValue) {
        if (next >= arguments.size())
            return fail("option '--" + std::string(name) + "' needs a value");
        return apply(option->longName, arguments[next++]);
    }
    return apply(option->longName, {});
}

// "-rq", "-d2", "-d 2", "-rd 2": switches may be bundled, and a letter that
// takes a value takes the rest of the argument or else the next one.
bool CommandLine::parseShortOptions(const std::vector<std::string>& arguments, std::size_t& next)
{
    const std::string_view letters = std::string_view(arguments[next]).substr(1);
    ++next;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Option* option = FindShort(letters[i]);
        if (!option)
            return fail("unknown option '-" + std::string(1, letters[i]) + "'");
        if (!option->takesValue) {
            apply(option->longName, {});
            if (m_action == Action::Help)
                return true;
            continue;
        }
        if (i + 1 < letters.size())
            return apply(option->longName, std::string(letters.substr(i + 1)));
        if (next >= arguments.size())
            return fail("option '-" + std::string(1, letters[i]) + "' needs a value");
        return apply(option->longName, arguments[next++]);
    }
    return true;
}

// False when the option may be given only once and was given before.
bool CommandLine::apply(std::string_view name, std::string value)
{
    if ((name == "json" && m_jsonGiven) || (name == "title" && m_request.options.title))
        return fail("option '--" + std::string(name) + "' given more than once");
    if (name == "depth")
        m_request.depth = std::move(value);
    else if (name == "pattern") {
        m_request.pattern = m_patternGiven ? JoinedPatterns(m_request.pattern, value) : std::move(value);
        m_patternGiven = true;
    } else if (name == "relative")
        m_request.relative = true;
    else if (name == "system")
        m_request.system = true;
    else if (name == "read-only")
        m_request.readOnly = true;
    else if (name == "protected")
        m_request.protectedFiles = true;
    else if (name == "hidden")
        m_request.hidden = true;
    else if (name == "quiet")
        m_request.quiet = true;
    else if (name == "strict")
        m_request.strict = true;
    else if (name == "search")
        m_request.options.search = true;
    else if (name == "details")
        m_request.options.details = true;
    else if (name == "title")
        m_request.options.title = std::move(value);
    else if (name == "exclude")
        m_request.options.exclude += (m_request.options.exclude.empty() ? "" : ";") + value;
    else if (name == "omit-output")
        m_request.options.omitOutput = true;
    else if (name == "json") {
        m_request.options.jsonPath = std::move(value);
        m_jsonGiven = true;
    } else if (name == "split")
        m_request.options.split = true;
    else if (name == "help")
        m_action = Action::Help;
    return true;
}

// FOLDER... NAME: the last operand is the name, every other one a folder.
void CommandLine::takeOperands(const std::vector<std::string>& operands)
{
    if (operands.size() < 2) {
        fail(operands.empty() ? "missing FOLDER and NAME" : "missing NAME");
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
    m_request.folder = operands[0];
    m_request.options.moreTopFolders.assign(operands.begin() + 1, operands.end() - 1);
    m_nameOperand = operands.back();
    m_request.name = NameWithoutExtension(operands.back());
    checkListingFile();
}

// The listing's FILE must name a file: "" or a folder ("dir/", "..") cannot be one.
bool CommandLine::checkListingFile()
{
    const std::string& path = m_request.options.jsonPath;
    if (path.empty() && !m_jsonGiven)
        return true;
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
        DepthLimit(m_request.depth);
    } catch (const std::runtime_error& error) {
        return fail(std::string(error.what()) + " (give 不限, or a number from -32768 to 32767)");
    }
    return true;
}

bool CommandLine::fail(std::string problem)
{
    m_action = Action::Wrong;
    m_problem = std::move(problem);
    return false;
}

} // namespace corvasel
