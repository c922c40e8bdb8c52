/*
 * Checks the options about top folders against each other and turns the --base-url texts into one
 * web address for each top folder. The listings are checked first, then the case without a web
 * address is settled, and only then are names gathered and addresses assigned. A problem comes
 * back as text, and the request is changed only at the very end, so a refused one is left as it
 * was.
 */
#include "TopFolderChoices.h"

#include "conversion/rules/WebAddress.h"

#include <utility>
#include <vector>

namespace corvasel {

namespace {

std::string WithoutEndSlashes(std::string path)
{
    // The size test keeps the root: "photos//" becomes "photos", but "/" stays "/".
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

// A FOLDER is named as it was given, with or without "/" at its end.
TopFolderNames NamesOfFolder(const std::string& folder) { return {{WithoutEndSlashes(folder)}}; }

// A listing is named by its LABEL and by its FILE.
TopFolderNames NamesOfListing(const ListingInput& listing)
{
    TopFolderNames names{{listing.file}};
    if (!listing.label.empty())
        names.names.push_back(listing.label);
    return names;
}

std::string ListingProblem(const std::vector<ListingInput>& listings)
{
    bool standardInput = false;
    for (const ListingInput& listing : listings) {
        if (listing.file.empty())
            return "--listing names no FILE";
        const std::string& label = listing.label;
        // An empty LABEL passes, as the listing then goes by its FILE alone; one of blanks only
        // does not.
        if (!label.empty()
            && (label.find('/') != std::string::npos || label == "." || label == ".." || label.find_first_not_of(' ') == std::string::npos))
            return "the listing's LABEL '" + label + "' is no caption of a folder (no \"/\", not \".\" or \"..\")";
        // exchange() hands back the old flag while setting it, so the first "-" passes and the
        // second is refused.
        if (listing.file == "-" && std::exchange(standardInput, true))
            return "only one --listing may read standard input (-)";
    }
    return {};
}

} // namespace

std::string ChooseForTopFolders(ParsedOptions& parsed)
{
    ConvertRequest& request = parsed.request;
    if (std::string problem = ListingProblem(request.listings); !problem.empty())
        return problem;
    if (parsed.webAddresses.empty()) {
        if (!request.listings.empty())
            return "the listing '" + request.listings.front().file + "' needs a web address for its links: give --base-url";
        return {};
    }
    if (request.relative)
        return "--base-url and -r (--relative) exclude each other: links go under the web address";
    // The order matters: the FOLDER, the further ones, then the listings. The addresses are
    // matched to it by position below, with the listings expected at the end.
    std::vector<TopFolderNames> topFolders;
    if (!request.folder.empty())
        topFolders.push_back(NamesOfFolder(request.folder));
    for (const std::string& folder : request.options.moreTopFolders)
        topFolders.push_back(NamesOfFolder(folder));
    for (const ListingInput& listing : request.listings)
        topFolders.push_back(NamesOfListing(listing));
    try {
        std::vector<WebAddressChoice> choices;
        for (const std::string& text : parsed.webAddresses) {
            choices.push_back(ParseWebAddressChoice(text));
            // Trimmed as the folders' names are, so that "photos/=URL" and the operand "photos"
            // are spelled alike.
            choices.back().key = WithoutEndSlashes(choices.back().key);
        }
        std::vector<std::string> addresses = AssignWebAddresses(choices, topFolders);
        // With two FOLDERs and one listing, walked is 2 and address 2 belongs to listing 0. A
        // FOLDER may go without an address; a listing may not.
        const std::size_t walked = addresses.size() - request.listings.size();
        for (std::size_t i = walked; i < addresses.size(); ++i) {
            if (addresses[i].empty())
                return "the listing '" + request.listings[i - walked].file + "' needs a web address for its links: give --base-url";
        }
        // The run numbers its top folders from the highlighted one, which is none without a FOLDER.
        request.options.webAddresses = std::move(addresses);
    } catch (const BadWebAddress& problem) {
        return problem.what();
    }
    return {};
}

} // namespace corvasel
