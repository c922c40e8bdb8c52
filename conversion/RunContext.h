#pragma once

#include "RunOptions.h"
#include "RunOutputs.h"
#include "conversion/rules/FolderTotals.h"
#include "conversion/rules/NameExclusions.h"
#include "conversion/rules/OwnOutputs.h"
#include "conversion/rules/RelativeLinkBase.h"
#include "LeftOutCounter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvasel {

// The state of the run under way, made anew by each run: what was asked of
// it, what its walks leave out, and what it writes.
struct RunContext {
    RunOptions options;
    std::vector<std::string> topFolders;
    std::string pageFolder; // the typed folder part, empty when the page is in the first top folder
    std::string pageBase;   // the page's file name without ".html"
    NameExclusions exclusions;
    std::string treeTop;       // the top folder the walks are in, whose paths exclusions see
    OwnOutputs ownOutputs;     // left out with --omit-output
    RelativeLinkBase linkBase; // of the top folder being listed
    std::string webAddress;    // of the top folder being listed; empty: none
    FolderTotals folderTotals; // for --details
    std::optional<std::int64_t> depthLimit;
    std::unordered_map<std::string, std::string> skippedFolders; // with the reason
    LeftOutCounter leftOut;
    bool forgetListed = true; // a listed folder's listing is let go
    double listed = 0;        // the bar's value: the files listed, from where the bar stood
    // While the page is written; gone again before the run shows its end.
    std::unique_ptr<RunOutputs> outputs;
};

} // namespace corvasel
