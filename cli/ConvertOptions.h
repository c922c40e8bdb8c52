#pragma once

#include "ParsedOptions.h"

#include <span>
#include <string>
#include <string_view>

namespace corvasel {

// The options of `corvasel convert`, and the two the program takes alone, one
// entry each: the parser, the help and the checks of the manual page and of
// the shells' completion all read this one table.
class ConvertOptions {
public:
    // Where an option may stand.
    enum class Scope {
        Convert,         // among convert's arguments, or before the word convert
        ConvertAndAlone, // also as the program's one argument (-h)
        Alone,           // only as the program's one argument (--version)
    };

    struct Option {
        std::string_view longName;
        char shortName;         // '\0': long form only
        std::string_view value; // the value's placeholder as the help shows it; empty: takes none
        Scope scope;
        std::string_view help; // the help's lines for it, without their indent
        // Applies the option with its value (empty for a switch); false when
        // it may be given only once and was given before.
        bool (*set)(ParsedOptions& parsed, std::string_view value);

        bool takesValue() const { return !value.empty(); }
        bool ofConvert() const { return scope != Scope::Alone; }
        bool standsAlone() const { return scope != Scope::Convert; }
        // "-d, --depth=TEXT": its names as the help and the manual page list them.
        std::string names() const;
    };

    static std::span<const Option> All();
    // An option of convert by its long name ("depth") or its letter; nullptr for none.
    static const Option* FindLong(std::string_view name);
    static const Option* FindShort(char letter);
    // An option the program takes alone, by the whole argument ("--version"); nullptr for none.
    static const Option* FindAlone(std::string_view argument);

    // The help's list of the options: their names indented by two, the help
    // from the 23rd column on, below the names where they are too long.
    static std::string HelpList();
};

} // namespace corvasel
