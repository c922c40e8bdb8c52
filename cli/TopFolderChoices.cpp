#include "TopFolderChoices.h"

#include "conversion/rules/WebAddress.h"

#include <vector>

namespace corvasel {

namespace {

std::string WithoutEndSlashes(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

// A FOLDER is named as it was given, with or without "/" at its end.
TopFolderNames NamesOfFolder(const std::string& folder) { return {{WithoutEndSlashes(folder)}}; }

} // namespace

std::string ChooseForTopFolders(ParsedOptions& parsed)
{
    ConvertRequest& request = parsed.request;
    if (parsed.webAddresses.empty())
        return {};
    if (request.relative)
        return "--base-url and -r (--relative) exclude each other: links go under the web address";
    std::vector<TopFolderNames> topFolders;
    topFolders.push_back(NamesOfFolder(request.folder));
    for (const std::string& folder : request.options.moreTopFolders)
        topFolders.push_back(NamesOfFolder(folder));
    try {
        std::vector<WebAddressChoice> choices;
        for (const std::string& text : parsed.webAddresses) {
            choices.push_back(ParseWebAddressChoice(text));
            choices.back().key = WithoutEndSlashes(choices.back().key);
        }
        request.options.webAddresses = AssignWebAddresses(choices, topFolders);
    } catch (const BadWebAddress& problem) {
        return problem.what();
    }
    return {};
}

} // namespace corvasel
