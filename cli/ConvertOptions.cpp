/*
 * Keeps a constant table in which an option's names, scope and help text stand beside a function
 * that stores its value. The look-ups walk the table in order and return a pointer to the first
 * entry that fits, or nullptr; its set then writes into the ParsedOptions it is handed. The
 * setters capture nothing, so whatever decides how a repeated option is treated has to be kept in
 * ParsedOptions. HelpList walks the same table, so the order of the entries is the order of the
 * printed help.
 */
#include "ConvertOptions.h"

#include <array>
#include <sys/stat.h>
#include <string>

namespace corvasel {

namespace {

using Option = ConvertOptions::Option;
using Scope = ConvertOptions::Scope;

// Two patterns given apart list what either lists; one with no piece lists
// every file, so the two together do too.
std::string JoinedPatterns(std::string_view earlier, std::string_view more)
{
    // A pattern of blanks and semicolons has no piece: "*.cpp" joined with " ; " widens to "*.*"
    // instead of staying "*.cpp".
    const auto hasPiece = [](std::string_view pattern) { return pattern.find_first_not_of(" ;") != std::string_view::npos; };
    if (!hasPiece(earlier) || !hasPiece(more))
        return "*.*";
    // Both have a piece here, so "*.h" and "*.cpp" give "*.h;*.cpp".
    return std::string(earlier) + ";" + std::string(more);
}

// "[LABEL=]FILE": a text that names a file, or "-", is the FILE alone.
ListingInput ListingChoiceOf(std::string_view value)
{
    // The copy gives stat the terminating null that a string_view does not promise.
    const std::string text(value);
    struct stat status {};
    // The first "=" divides the text, so "a=b=c" gives the label "a" and the file "b=c".
    const std::size_t equals = text.find('=');
    // An existing file whose own name holds "=" wins over the reading as a label. stat comes last,
    // so the disk is asked only about a text with "="; a text without one is passed on whether or
    // not the file exists.
    if (text == "-" || equals == std::string::npos || ::stat(text.c_str(), &status) == 0)
        return {{}, text};
    // "=x.json" gives an empty label, the same as a text without a label.
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// A switch's setter: sets the flag the member names.
template<bool ConvertRequest::*Flag> bool Switch(ParsedOptions& parsed, std::string_view /*value*/)
{
    // The member is a template argument, so each switch becomes a plain function that fits
    // Option::set. Giving a switch twice changes nothing and is accepted.
    parsed.request.*Flag = true;
    return true;
}

// The same for a switch of what the window has no control for.
template<bool RunOptions::*Flag> bool PageSwitch(ParsedOptions& parsed, std::string_view /*value*/)
{
    parsed.request.options.*Flag = true;
    return true;
}

// The help's lines keep the breaks they are printed with, so that the help
// and the manual page's OPTIONS, which a test compares word for word, read
// as one text.
constexpr std::array<Option, 21> Options{{
    {"depth", 'd', "TEXT", Scope::Convert,
     "depth limit as in the window's depth box: 不限 (the\n"
     "default, no limit) or a number from -32768 to 32767;\n"
     "0 or less lists every level",
     [](ParsedOptions& parsed, std::string_view value) {
         // The text is stored as given, without reading it as a number; a later --depth replaces
         // an earlier one.
         parsed.request.depth = value;
         return true;
     }},
    {"relative", 'r', "", Scope::Convert, "links relative to FOLDER (the window's 轉相對路徑 box)", Switch<&ConvertRequest::relative>},
    {"pattern", 'p', "TEXT", Scope::Convert,
     "file-name pattern, several separated by \";\" or given\n"
     "in more --pattern options (default *.*)",
     [](ParsedOptions& parsed, std::string_view value) {
         // The request starts with "*.*", so the flag must tell that default from a pattern that
         // was given. Without it a first "*.cpp" would be joined to the default as "*.*;*.cpp" and
         // still list every file.
         if (parsed.patternGiven)
             parsed.request.pattern = JoinedPatterns(parsed.request.pattern, value);
         else
             parsed.request.pattern = value;
         parsed.patternGiven = true;
         return true;
     }},
    {"system", '\0', "", Scope::Convert, "also list system files: devices, pipes, sockets", Switch<&ConvertRequest::system>},
    {"read-only", '\0', "", Scope::Convert, "also list read-only files", Switch<&ConvertRequest::readOnly>},
    {"protected", '\0', "", Scope::Convert, "also list files you may not read", Switch<&ConvertRequest::protectedFiles>},
    {"hidden", '\0', "", Scope::Convert, "also list hidden files, whose names begin with \".\"", Switch<&ConvertRequest::hidden>},
    {"dangling", '\0', "", Scope::Convert,
     "also list dangling symlinks, links whose target is\n"
     "missing, under their own names",
     Switch<&ConvertRequest::danglingLinks>},
    {"quiet", 'q', "", Scope::Convert,
     "print nothing on success; failures, warnings and\n"
     "entries that could not be read still go to standard\n"
     "error, not what the switches leave out",
     Switch<&ConvertRequest::quiet>},
    {"strict", '\0', "", Scope::Convert,
     "when the run left out entries it reports (read-only\n"
     "or protected files, dangling symlinks, folders that\n"
     "could not be opened, vanished entries), put nothing in\n"
     "place and exit with status 3: an earlier page, its\n"
     "parts and its JSON stay as they were; not with --json -",
     PageSwitch<&RunOptions::publishOnlyComplete>},
    {"search", '\0', "", Scope::Convert,
     "a search field above the tree, which finds files and\n"
     "folders in closed folders too",
     PageSwitch<&RunOptions::search>},
    {"details", '\0', "", Scope::Convert,
     "each file's size and modification date, each folder's\n"
     "total of the files and bytes listed below it",
     PageSwitch<&RunOptions::details>},
    {"title", '\0', "TEXT", Scope::Convert, "the page's title and the root's caption",
     [](ParsedOptions& parsed, std::string_view value) {
         // This asks whether a title is there, not whether it has text, so an empty title also
         // counts as the one allowed.
         if (parsed.request.options.title)
             return false;
         parsed.request.options.title = std::string(value);
         return true;
     }},
    {"exclude", '\0', "PATTERN", Scope::Convert,
     "leave out files and folders whose names match, as\n"
     "--pattern matches; several separated by \";\" or given\n"
     "in more --exclude options; a folder left out is not read;\n"
     "one with a \"/\" matches the path below FOLDER, its * and\n"
     "? never a \"/\" (build/tmp, */cache)",
     [](ParsedOptions& parsed, std::string_view value) {
         // Repeats are joined in order: "build" and then "*.o" give "build;*.o". There is no
         // default to replace, so no flag is needed as for --pattern, and an empty value does not
         // widen the list.
         std::string& exclude = parsed.request.options.exclude;
         exclude += (exclude.empty() ? "" : ";") + std::string(value);
         return true;
     }},
    {"omit-output", '\0', "", Scope::Convert,
     "leave out the page, its glyph files and the JSON\n"
     "listing of this run, wherever they lie in the tree",
     PageSwitch<&RunOptions::omitOutput>},
    {"json", '\0', "FILE", Scope::Convert,
     "also write the listing as JSON (UTF-8) to FILE; FILE -\n"
     "is standard output, and the count goes to standard error",
     [](ParsedOptions& parsed, std::string_view value) {
         // A flag of its own, as testing the path for text would let a second --json through after
         // an empty first one.
         if (parsed.jsonGiven)
             return false;
         parsed.request.options.jsonPath = value;
         parsed.jsonGiven = true;
         return true;
     }},
    {"split", '\0', "", Scope::Convert,
     "a page that loads each folder's entries when it is\n"
     "opened, from a folder of parts beside it",
     PageSwitch<&RunOptions::split>},
    {"base-url", '\0', "URL", Scope::Convert,
     "write each file's link as URL (http:// or https://)\n"
     "and the file's path below its FOLDER, percent-encoded;\n"
     "FOLDER=URL gives one FOLDER its own URL, a URL alone\n"
     "is every other FOLDER's; not with -r",
     [](ParsedOptions& parsed, std::string_view value) {
         // Kept whole and in the order given; FOLDER=URL is not taken apart here.
         parsed.webAddresses.emplace_back(value);
         return true;
     }},
    {"listing", '\0', "FILE", Scope::Convert,
     "read a listing made elsewhere (corvasel convert --json,\n"
     "tree -J, rclone lsjson -R; FILE - is standard input)\n"
     "as one more top folder, captioned LABEL if given as\n"
     "LABEL=FILE; it needs a --base-url, and FOLDER may then\n"
     "be left out; --read-only, --protected and --system\n"
     "never apply to it",
     [](ParsedOptions& parsed, std::string_view value) {
         // Each --listing adds one more input, so their order on the command line is kept.
         parsed.request.listings.push_back(ListingChoiceOf(value));
         return true;
     }},
    {"help", 'h', "", Scope::ConvertAndAlone, "print this help and exit",
     [](ParsedOptions& parsed, std::string_view /*value*/) {
         parsed.help = true;
         return true;
     }},
    {"version", '\0', "", Scope::Alone, "print the version and exit",
     [](ParsedOptions& parsed, std::string_view /*value*/) {
         parsed.version = true;
         return true;
     }},
}};

// Where the help's text of each option begins; names too long to leave two
// blanks before it put the text on the next line.
constexpr std::size_t HelpColumn = 22;

} // namespace

// The placeholder follows the long name alone: "-d, --depth=TEXT", and for a switch without a
// letter just "--hidden".
std::string ConvertOptions::Option::names() const
{
    std::string names;
    // The braces make a text of two characters; with parentheses '-' would be taken as a repeat
    // count for the letter.
    if (shortName != '\0')
        names += std::string{'-', shortName} + ", ";
    names += "--" + std::string(longName);
    if (takesValue())
        names += "=" + std::string(value);
    return names;
}

// The span views the static table, so it and pointers into it stay valid as long as the program
// runs.
std::span<const ConvertOptions::Option> ConvertOptions::All() { return Options; }

// The name comes without its dashes and must match in full: "dep" does not find "depth", and
// "version" finds nothing, as it is no option of convert.
const ConvertOptions::Option* ConvertOptions::FindLong(std::string_view name)
{
    for (const Option& option : Options) {
        if (option.ofConvert() && option.longName == name)
            return &option;
    }
    return nullptr;
}

const ConvertOptions::Option* ConvertOptions::FindShort(char letter)
{
    for (const Option& option : Options) {
        // The test for '\0' keeps a null letter from matching the first entry that has no short
        // form.
        if (option.ofConvert() && option.shortName != '\0' && option.shortName == letter)
            return &option;
    }
    return nullptr;
}

// Takes the argument with its dashes, so "-h", "--help" and "--version" are found, while "--quiet"
// is passed over for its scope.
const ConvertOptions::Option* ConvertOptions::FindAlone(std::string_view argument)
{
    for (const Option& option : Options) {
        if (!option.standsAlone())
            continue;
        if (argument == "--" + std::string(option.longName) || (option.shortName != '\0' && argument == std::string{'-', option.shortName}))
            return &option;
    }
    return nullptr;
}

std::string ConvertOptions::HelpList()
{
    std::string list;
    for (const Option& option : Options) {
        // Six blanks are as wide as the two blanks and "-d, " of an entry with a letter, so the
        // long names line up.
        std::string names = std::string(option.shortName != '\0' ? "  " : "      ") + option.names();
        // "  -p, --pattern=TEXT" is 20 characters and just fits, with two blanks after it; "
        // --exclude=PATTERN" is 23, so its help starts on the next line. The comparison also keeps
        // the unsigned subtraction from wrapping round.
        names += names.size() + 2 <= HelpColumn ? std::string(HelpColumn - names.size(), ' ') : "\n" + std::string(HelpColumn, ' ');
        list += names;
        // Each break inside the help text is followed by the indent, so a help text must not end
        // in a break: that would leave a line of blanks.
        for (const char c : option.help) {
            list += c;
            if (c == '\n')
                list += std::string(HelpColumn, ' ');
        }
        list += '\n';
    }
    return list;
}

} // namespace corvasel
