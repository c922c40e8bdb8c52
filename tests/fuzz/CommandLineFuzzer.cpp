// Any bytes as the program's arguments (cut at every NUL): the parser comes
// to one decision, the same each time, and a refusal says why.
#include "FuzzCheck.h"

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using corvasel::CommandLine;
    using corvasel::fuzz::Require;
    const std::vector<std::string> arguments = size ? corvasel::fuzz::Fields(corvasel::fuzz::Bytes(data, size)) : std::vector<std::string>();
    const CommandLine line = CommandLine::Parse(arguments);
    Require((line.action() == CommandLine::Action::Wrong) == !line.problem().empty(), "a refusal, and only a refusal, says why");
    const CommandLine again = CommandLine::Parse(arguments);
    Require(again.action() == line.action() && again.problem() == line.problem(), "the same arguments, the same decision");
    // A run never starts at an empty folder: it would quietly mean the current one.
    if (line.action() == CommandLine::Action::Convert) {
        Require(!line.request().folder.empty(), "a run has a top folder");
        for (const std::string& folder : line.request().options.moreTopFolders)
            Require(!folder.empty(), "every further top folder is named");
    }
    return 0;
}
