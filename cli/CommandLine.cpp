#include "CommandLine.h"

#include <array>

namespace corvasel {

namespace {

struct Option {
    std::string_view longName;
    char shortName; // '\0': long form only
    bool takesValue;
};

constexpr std::array<Option, 9> ConvertOptions{{
    {"depth", 'd', true},
    {"relative", 'r', false},
    {"pattern", 'p', true},
    {"system", '\0', false},
    {"read-only", '\0', false},
    {"protected", '\0', false},
    {"hidden", '\0', false},
    {"quiet", 'q', false},
    {"help", '\0', false},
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

} // namespace

const char* UsageText()
{
    return "corvasel                                  open the window\n"
           "corvasel convert [options] FOLDER NAME    write NAME.html and the eight glyph files\n"
           "corvasel --help | --version\n"
           "  -d, --depth TEXT     depth limit as in the window's depth box (default 不限)\n"
           "  -r, --relative       links relative to FOLDER (the window's 轉相對路徑 box)\n"
           "  -p, --pattern TEXT   file-name pattern (default *.*)\n"
           "      --system --read-only --protected --hidden\n"
           "                       also list files with that attribute (the four boxes)\n"
           "  -q, --quiet          no progress output\n";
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
    } else if (first == "--help" || first == "--version") {
        if (arguments.size() > 1)
            line.fail("unexpected argument '" + arguments[1] + "' after " + first);
        else
            line.m_action = first == "--help" ? Action::Help : Action::Version;
    } else if (IsOption(first)) {
        line.fail("unknown option '" + first + "'");
    } else {
        line.fail("unknown command '" + first + "'");
    }
    return line;
}

void CommandLine::parseConvert(const std::vector<std::string>& arguments)
{
    m_action = Action::Convert;
    std::vector<std::string> operands;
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
            return;
    }
    takeOperands(operands);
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
        return fail("unknown option '--" + std::string(name) + "'");
    if (equals != std::string_view::npos) {
        if (!option->takesValue)
            return fail("option '--" + std::string(name) + "' takes no value");
        apply(option->longName, std::string(argument.substr(equals + 1)));
        return true;
    }
    if (option->takesValue) {
        if (next >= arguments.size())
            return fail("option '--" + std::string(name) + "' needs a value");
        apply(option->longName, arguments[next++]);
        return true;
    }
    apply(option->longName, {});
    return true;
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
            continue;
        }
        if (i + 1 < letters.size()) {
            apply(option->longName, std::string(letters.substr(i + 1)));
            return true;
        }
        if (next >= arguments.size())
            return fail("option '-" + std::string(1, letters[i]) + "' needs a value");
        apply(option->longName, arguments[next++]);
        return true;
    }
    return true;
}

void CommandLine::apply(std::string_view name, std::string value)
{
    if (name == "depth")
        m_request.depth = std::move(value);
    else if (name == "pattern")
        m_request.pattern = std::move(value);
    else if (name == "relative")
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
    else if (name == "help")
        m_action = Action::Help;
}

void CommandLine::takeOperands(const std::vector<std::string>& operands)
{
    if (operands.size() < 2) {
        fail(operands.empty() ? "missing FOLDER and NAME" : "missing NAME");
        return;
    }
    if (operands.size() > 2) {
        fail("unexpected argument '" + operands[2] + "'");
        return;
    }
    // An empty folder would silently mean the current one; an empty name is
    // the run's own refusal and goes through.
    if (operands[0].empty()) {
        fail("FOLDER is empty");
        return;
    }
    m_request.folder = operands[0];
    m_request.name = operands[1];
}

bool CommandLine::fail(std::string problem)
{
    m_action = Action::Wrong;
    m_problem = std::move(problem);
    return false;
}

} // namespace corvasel
