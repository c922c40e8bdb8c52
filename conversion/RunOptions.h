#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvasel {

// What the command line may ask of a run beyond the window's controls. The
// window asks for none of it, and a run without any is the window's run.
struct RunOptions {
    // Further top folders, after the highlighted one, each a top-level folder
    // under the page's one root, in this order.
    std::vector<std::string> moreTopFolders;
    bool search = false;  // a search field above the tree
    bool details = false; // sizes, dates and folder totals beside the captions
    std::optional<std::string> title;
    std::string exclude;     // ";"-separated name patterns left out, folders not walked
    bool omitOutput = false; // the run's own outputs left out of the listing
    std::string jsonPath;    // also write the listing as JSON there; empty: not
    bool split = false;      // the page loads each folder's entries from parts beside it
    // A run that left out entries it reports (LeftOut::any) puts nothing in
    // place: an earlier page, its parts and its listing stay as they were.
    bool publishOnlyComplete = false;
    // The web address of each top folder, in their order ("": none), in its
    // normal form: a file's link is then that address and the file's path
    // below its top folder, percent-encoded.
    std::vector<std::string> webAddresses;
    // The top folders of listings made elsewhere (their paths in the folder
    // view's source), after the walked ones.
    std::vector<std::string> listingFolders;
    // false: the highlighted folder is no top folder, only where a NAME
    // without "/" puts the page (a run of listings alone).
    bool highlightedIsTop = true;
};

} // namespace corvasel
