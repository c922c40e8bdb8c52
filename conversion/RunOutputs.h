#pragma once

#include "LeftOut.h"
#include "RunOptions.h"
#include "base/FileHandle.h"
#include "output/files/PageFile.h"
#include "output/page/PageStream.h"
#include "output/parts/PartsEvents.h"
#include "sinks/WalkSink.h"

#include <memory>
#include <string>
#include <vector>

namespace corvasel {

class FolderTotals;
class IndexWriter;
class ListingFile;
class OutputFolder;
class PageParts;
class PartFolder;

// What one run writes: the page, and as asked the JSON listing, the split
// page's parts and its index; and the sinks through which the listing walk
// reaches them. Each is made where it is asked for, before the walks, and
// whatever is not finished is taken back when the run ends.
class RunOutputs {
public:
    // The page and the listing: made first, so that the names the walks
    // leave out can be resolved against them. pageBase: the page's name
    // without ".html", for which its parts, their folders and lock are
    // named; events: what the work on them tells the host.
    RunOutputs(const OutputFolder& folder, const std::string& pageName, const std::string& pageBase, const RunOptions& options, const StopCheck& stop,
               PartsEvents events);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    const ListingFile* listingFile() const { return m_listingFile.get(); }

    // The parts and the index of a split page (--split).
    void startParts();
    // The sinks of the listing walk, once the parts are started or not;
    // totals give the details column of the one page.
    void connectSinks(FolderTotals& totals);
    const std::vector<std::unique_ptr<WalkSink>>& sinks() const { return m_sinks; }

    // The head of the page: template, settings and the root statement.
    void writeHead();
    // The index's writer is told how many entries to expect (split runs with a search).
    IndexWriter* names() const { return m_names.get(); }
    // After the walks: the rest of the page, then every file into place, the
    // page last (a split page once every part it names is on the disk); then
    // the folders of parts no reader needs go, also after a one-page run. The
    // listing's report says what the run left out.
    void finish(const LeftOut& leftOut);

    std::string attributesNotKept() const { return m_page.attributesNotKept(); }
    // The split page's folder of parts, beside the page; empty for one page.
    std::string partsFolderName() const;

private:
    const OutputFolder& m_folder;
    std::string m_pageName;
    std::string m_pageBase;
    PartsEvents m_events;
    RunOptions m_options;
    PageFile m_page;
    PageStream m_text;
    std::unique_ptr<ListingFile> m_listingFile;
    std::unique_ptr<PartFolder> m_partFolder;
    std::unique_ptr<PageParts> m_parts;
    std::unique_ptr<IndexWriter> m_names;
    std::vector<std::unique_ptr<WalkSink>> m_sinks;
};

} // namespace corvasel
