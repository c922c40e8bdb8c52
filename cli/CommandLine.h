#pragma once

#include "ConvertOptions.h"
#include "ConvertRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// Reads the program's arguments into what to do. Options and operands of
// `convert` may come in any order, its options also before the word
// convert; "--" ends the options.
class CommandLine {
public:
    enum class Action {
        OpenWindow, // no arguments, or one FOLDER
        Convert,
        Help,
        Version,
        Wrong, // see problem()
    };

    // The arguments after the program's own name.
    static CommandLine Parse(const std::vector<std::string>& arguments);

    Action action() const { return m_action; }
    const ConvertRequest& request() const { return m_parsed.request; }
    // The folder the window opens at; empty for the working folder.
    const std::string& windowFolder() const { return m_windowFolder; }
    // NAME as it was given, ".html" and all.
    const std::string& nameOperand() const { return m_nameOperand; }
    const std::string& problem() const { return m_problem; }

private:
    void parseWindow(const std::vector<std::string>& operands);
    void parseOptionsFirst(const std::vector<std::string>& arguments);
    void parseConvert(const std::vector<std::string>& arguments);
    bool readOptions(const std::vector<std::string>& arguments, std::vector<std::string>& operands);
    bool parseLongOption(const std::vector<std::string>& arguments, std::size_t& next);
    bool parseShortOptions(const std::vector<std::string>& arguments, std::size_t& next);
    bool apply(const ConvertOptions::Option& option, std::string_view value);
    void takeOperands(const std::vector<std::string>& operands);
    bool checkDepth();
    bool checkListingFile();
    void noteValueTaken(const std::string& option, const std::string& value);
    bool fail(std::string problem);

    Action m_action = Action::Wrong;
    ParsedOptions m_parsed;
    std::string m_windowFolder;
    std::string m_nameOperand;
    std::string m_problem;
    std::string m_valuesTaken; // "; option '-d' took 'F' as its value", for each
};

// What --help prints: the usage, the options and the exit statuses.
const char* HelpText();

// The line that follows every usage error.
const char* HelpHint();

// The problem with the FOLDER the window was to open at, and a hint when the
// FOLDER looks like a mistyped command (conver, help).
std::string WindowFolderProblem(const std::string& folder, const std::string& problem);

} // namespace corvasel
