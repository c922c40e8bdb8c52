#include "RunOutputs.h"

#include "conversion/rules/FilePattern.h"
#include "output/listing/ListingFile.h"
#include "output/page/PagePieces.h"
#include "output/parts/IndexWriter.h"
#include "output/parts/OnePageInPlace.h"
#include "output/parts/PageParts.h"
#include "output/parts/PartFolder.h"
#include "sinks/JsonListingSink.h"
#include "sinks/NameIndexSink.h"
#include "sinks/PagePartsSink.h"
#include "sinks/PageStatementsSink.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace corvasel {

namespace {

// The entries a part holds; CORVASEL_PART_ENTRIES sets it lower (and a
// pack's entries with it), so that a test's small tree is split as a large
// one would be; CORVASEL_PACK_ENTRIES then sets the entries a pack holds.
PartLimits SplitLimits()
{
    PartLimits limits;
    if (const char* const entries = std::getenv("CORVASEL_PART_ENTRIES")) {
        const long value = std::strtol(entries, nullptr, 10);
        if (value > 0) {
            limits.entriesPerPart = static_cast<std::size_t>(value);
            limits.pageEntries = std::min(limits.pageEntries, limits.entriesPerPart);
            limits.entriesPerPack = limits.entriesPerPart;
        }
    }
    if (const char* const entries = std::getenv("CORVASEL_PACK_ENTRIES")) {
        const long value = std::strtol(entries, nullptr, 10);
        if (value > 0)
            limits.entriesPerPack = static_cast<std::size_t>(value);
    }
    return limits;
}

// How the search's index is cut; CORVASEL_INDEX_CHUNK sets the characters a
// bucket's chunk holds lower, CORVASEL_INDEX_INLINE the nodes a character or
// pair lists before it has a list of its own and CORVASEL_INDEX_CAPTIONS the
// captions a file of them holds, so that a test's small index is cut as a
// large one would be.
NameIndexLimits IndexLimits()
{
    NameIndexLimits limits;
    const auto setFrom = [](const char* name, std::size_t& limit) {
        if (const char* const text = std::getenv(name)) {
            const long value = std::strtol(text, nullptr, 10);
            if (value > 0)
                limit = static_cast<std::size_t>(value);
        }
    };
    setFrom("CORVASEL_INDEX_CHUNK", limits.chunkCharacters);
    setFrom("CORVASEL_INDEX_INLINE", limits.inlineNodes);
    setFrom("CORVASEL_INDEX_CAPTIONS", limits.captionNodes);
    return limits;
}

PageFeatures FeaturesOf(const RunOptions& options) { return {options.search, options.details, options.title, std::nullopt}; }

// Every kind, none left out included, so that a script reads each count
// without asking whether it is there.
std::array<JsonListing::Count, 5> ReportCounts(const LeftOut& leftOut)
{
    return {{{"read_only_files", leftOut.readOnlyFiles},
             {"protected_files", leftOut.protectedFiles},
             {"dangling_links", leftOut.danglingLinks},
             {"unopened_folders", leftOut.unopenedFolders},
             {"vanished", leftOut.vanished}}};
}

} // namespace

RunOutputs::RunOutputs(const OutputFolder& folder, const std::string& pageName, const std::string& pageBase, const RunOptions& options,
                       const StopCheck& stop, PartsEvents events)
    : m_folder(folder)
    , m_pageName(pageName)
    , m_pageBase(pageBase)
    , m_events(std::move(events))
    , m_options(options)
    , m_page(folder, pageName)
    , m_text(m_page)
{
    // The listing is made where it is asked for, like the page, before the walks.
    if (!m_options.jsonPath.empty())
        m_listingFile = std::make_unique<ListingFile>(m_options.jsonPath, stop);
}

RunOutputs::~RunOutputs() = default;

void RunOutputs::startParts()
{
    const PartLimits limits = SplitLimits();
    // The parts are as private as the page: they take what it keeps of the earlier page.
    m_partFolder = std::make_unique<PartFolder>(m_folder, m_pageBase, m_pageName, m_page.keptAttributes(), m_events);
    m_parts = std::make_unique<PageParts>(*m_partFolder, m_options.details, limits);
    if (m_options.search)
        m_names = std::make_unique<IndexWriter>(*m_partFolder, FoldCase, limits.entriesPerPart, IndexLimits());
}

std::string RunOutputs::partsFolderName() const { return m_partFolder ? m_partFolder->name() : std::string(); }

void RunOutputs::connectSinks(FolderTotals& totals)
{
    if (m_parts)
        m_sinks.push_back(std::make_unique<PagePartsSink>(*m_parts, m_options.details));
    else
        m_sinks.push_back(std::make_unique<PageStatementsSink>(m_text, m_options.details ? &totals : nullptr));
    if (m_names)
        m_sinks.push_back(std::make_unique<NameIndexSink>(*m_names));
    if (m_listingFile)
        m_sinks.push_back(std::make_unique<JsonListingSink>(m_listingFile->listing()));
}

void RunOutputs::writeHead()
{
    PageFeatures features = FeaturesOf(m_options);
    if (m_partFolder)
        features.partsFolder = m_partFolder->name();
    m_text += PageTemplate(features);
    m_text += SettingsBlock(features);
    m_text += RootStatement(features);
}

void RunOutputs::finish(const LeftOut& leftOut)
{
    if (m_parts) {
        m_parts->finish();
        m_text += m_parts->pageStatements();
    }
    if (m_names)
        m_names->finish();
    m_text += PageTrailer();
    m_text += "\r\n";
    // The listing goes into place just before the page, whose rename ends the run.
    if (m_listingFile)
        m_listingFile->commit(ReportCounts(leftOut));
    if (m_partFolder)
        m_partFolder->publish([this] { m_text.finish(); });
    else
        PutOnePageInPlace(m_folder, m_pageBase, m_pageName, m_events, [this] { m_text.finish(); });
}

} // namespace corvasel
