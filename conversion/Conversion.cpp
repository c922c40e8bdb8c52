#include "Conversion.h"

#include "FileView.h"
#include "FolderView.h"
#include "LeftOutNames.h"
#include "ResolvedFolders.h"
#include "RunTexts.h"
#include "base/Stopped.h"
#include "conversion/disk/FolderSource.h"
#include "conversion/disk/EntryCount.h"
#include "conversion/disk/ReadingWatch.h"
#include "conversion/disk/UnreadableFolder.h"
#include "conversion/rules/DepthLimit.h"
#include "conversion/rules/FilePattern.h"
#include "conversion/rules/FolderPaths.h"
#include "conversion/rules/NaturalOrder.h"
#include "conversion/rules/OutputLocation.h"
#include "output/files/OutputFolder.h"
#include "output/page/Big5.h"
#include "output/page/BmpWriter.h"
#include "output/page/Escaping.h"
#include "output/page/Glyphs.h"
#include "output/listing/ListingFile.h"
#include "output/parts/IndexWriter.h"
#include "output/parts/PartFolderNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace corvasel {

namespace {

// The entries a split run reads ahead of its walk: a few megabytes, enough
// to keep a few threads busy on folders of any size.
constexpr std::size_t SplitReadAheadEntries = 100000;

// Creates the typed folder part when it is missing: one level only. Another
// run may create it at the same moment.
void EnsureOutputFolder(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    if (::mkdir(folder.c_str(), 0777) == 0)
        return;
    const int error = errno;
    if (error != EEXIST)
        throw std::system_error(error, std::generic_category(), "cannot create folder " + folder);
    // Something stands at the name: say what, not that it exists.
    if (::stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return;
        throw std::system_error(ENOTDIR, std::generic_category(), "cannot create folder " + folder);
    }
    // Without its trailing "/", which would make lstat follow the link.
    std::string name = folder;
    while (name.size() > 1 && name.ends_with('/'))
        name.pop_back();
    if (::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        throw std::runtime_error("cannot create folder " + folder + ": it is a link to something that does not exist");
    throw std::system_error(errno, std::generic_category(), "cannot create folder " + folder);
}

// A folder at any of the nine names fails the run before anything is written.
void RefuseFoldersAtOutputNames(const OutputFolder& folder, const std::string& pageName)
{
    for (const Glyph& glyph : GlyphFiles())
        folder.refuseFolderAt(glyph.fileName);
    folder.refuseFolderAt(pageName);
}

void WriteGlyphFiles(const OutputFolder& folder)
{
    for (const Glyph& glyph : GlyphFiles())
        WriteBmpFile(folder, glyph.fileName, glyph.picture);
    folder.sync();
}

// The page's own name: its path below the glyph folder, which holds it.
std::string PageName(const OutputLocation& location) { return location.PagePath.substr(location.glyphFolder().size()); }

// The page's file name without ".html": what its parts' folder is named for.
std::string PageBaseName(const std::string& pageName)
{
    static constexpr std::string_view Extension = ".html";
    return pageName.ends_with(Extension) ? pageName.substr(0, pageName.size() - Extension.size()) : pageName;
}

// The last component of a folder's path: the path without its parent entry.
std::string LeafName(const std::string& path, const std::string& parent)
{
    if (parent.empty())
        return path; // "/" has no parent and is labelled by itself
    const std::string parentSlash = parent + "/";
    if (path.starts_with(parentSlash))
        return path.substr(parentSlash.size());
    if (path.starts_with(parent))
        return path.substr(parent.size());
    return path;
}

// What stands before a file's name in its link: the folder's path and "/"
// (one "/" after "/" itself), or the relative folder part and "/"; nothing
// in the page's own folder.
std::string LinkFolderPart(bool relative, const std::string& folder, const std::string& relativePart)
{
    if (!relative)
        return folder.ends_with('/') ? folder : folder + "/";
    return relativePart.empty() ? std::string() : relativePart + "/";
}

// A stop is obeyed while a folder is read, and a long read-ahead lets the
// host breathe on a timer, since the walks' own yields wait for it.
ReadingWatch WatchOf(ConversionHost& host)
{
    return {[&host] { return host.stopRequested(); }, [&host] { return host.yield(); }};
}

bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, error);
}

// The listing may not take the page's name or a glyph's: one of the two
// would silently replace the other.
void RefuseListingAtAnOutputName(const std::string& listingPath, const OutputLocation& location)
{
    const std::string name = LastComponent(listingPath);
    bool taken = name == PageName(location);
    for (const Glyph& glyph : GlyphFiles())
        taken = taken || name == glyph.fileName;
    if (taken && SameFolder(listingPath.substr(0, listingPath.size() - name.size()), location.glyphFolder()))
        throw std::runtime_error("the JSON listing " + listingPath + " would take the place of the page or a glyph file");
}

} // namespace

Conversion::Conversion(ConversionHost& host)
    : m_host(host)
{
}

TextBuffer Conversion::PageText() const
{
    TextBuffer text;
    if (m_finishedPage.empty())
        return text;
    std::ifstream file(m_finishedPage, std::ios::binary);
    const std::string big5((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string utf8 = DecodeBig5(big5);
    if (utf8.ends_with("\r\n"))
        utf8.resize(utf8.size() - 2); // the line end the write adds
    text += utf8;
    return text;
}

RunOutcome Conversion::RunConversion()
{
    RunOutcome outcome;
    m_run = std::make_unique<RunContext>();
    try {
        const std::string typedName = m_host.typedName();
        if (typedName.empty()) {
            m_host.runRefused({EmptyNameMessage, EmptyNameCaption, {}});
            outcome.kind = RunOutcome::Kind::Refused;
            return outcome;
        }
        showWaitNoticeAndLockInputs();
        outcome = convertTheTree(typedName);
    } catch (const Stopped&) {
        outcome.kind = RunOutcome::Kind::Stopped;
    } catch (const std::exception& error) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.cause = error.what();
    } catch (...) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.cause = "unknown failure";
    }
    m_run.reset();
    if (outcome.kind == RunOutcome::Kind::Failed) {
        m_host.runFailed({FailureMessage, {}, outcome.cause});
    }
    return outcome;
}

RunOutcome Conversion::convertTheTree(const std::string& typedName)
{
    m_run->options = m_host.runOptions();
    const std::string topFolder = takeTopFolders();
    const OutputLocation location = ResolveOutputLocation(typedName, topFolder);
    const OutputFolder folder = prepareOutputFolder(location);
    if (!m_run->options.jsonPath.empty())
        RefuseListingAtAnOutputName(m_run->options.jsonPath, location);
    m_finishedPage.clear();
    RunOutcome outcome;
    outcome.pagePath = location.PagePath;
    const bool published = writePage(folder, location, topFolder, outcome.partsFolder);
    outcome.files = static_cast<std::int64_t>(m_run->listed);
    outcome.leftOut = m_run->leftOut.leftOut();
    if (!published) {
        m_host.pageWithheld();
        outcome.kind = RunOutcome::Kind::Withheld;
        return outcome;
    }
    m_finishedPage = location.PagePath;

    showFinished(location.PagePath);
    outcome.kind = RunOutcome::Kind::Finished;
    return outcome;
}

// The highlighted folder, and after it those the command line adds.
std::string Conversion::takeTopFolders()
{
    FolderView& folders = m_host.folderView();
    std::string topFolder = folders.list(folders.listIndex());
    m_run->topFolders.clear();
    if (m_run->options.highlightedIsTop)
        m_run->topFolders.push_back(topFolder);
    for (const std::string& more : m_run->options.moreTopFolders)
        m_run->topFolders.push_back(NormalFolderPath(more));
    for (const std::string& listing : m_run->options.listingFolders)
        m_run->topFolders.push_back(listing);
    return topFolder;
}

bool Conversion::writePage(const OutputFolder& folder, const OutputLocation& location, const std::string& topFolder, std::string& partsFolder)
{
    // The run's outputs last as long as this step: whatever is not in place
    // when it ends, by failure or stop, is taken back here.
    struct DropOutputs {
        RunContext& run;
        ~DropOutputs() { run.outputs.reset(); }
    } const dropOutputs{*m_run};
    m_run->pageBase = PageBaseName(PageName(location));
    m_run->outputs = std::make_unique<RunOutputs>(
        folder, PageName(location), m_run->pageBase, m_run->options, [this] { return m_host.stopRequested(); }, partsEvents());
    RunOutputs& outputs = *m_run->outputs;
    chooseLeftOutNames(location, outputs.listingFile());
    if (m_run->options.split)
        outputs.startParts();
    outputs.connectSinks(m_run->folderTotals);
    outputs.writeHead();
    m_RootPathSlash = topFolder + "/";
    m_RootPath = topFolder;
    m_run->pageFolder = m_host.relativeLinks() ? location.OutputDirPart : std::string();
    walkTheTree();
    // Known only now, and still nothing is in place: what is withheld is
    // taken back below as a failed run's outputs are, its parts' folder too.
    if (m_run->options.publishOnlyComplete && m_run->leftOut.leftOut().any())
        return false;
    if (!outputs.partsFolderName().empty())
        partsFolder = location.glyphFolder() + outputs.partsFolderName() + "/";
    outputs.finish(m_run->leftOut.leftOut());
    if (!outputs.attributesNotKept().empty())
        m_host.warning(outputs.attributesNotKept());
    return true;
}

void Conversion::chooseLeftOutNames(const OutputLocation& location, const ListingFile* listing)
{
    m_run->exclusions = NameExclusions(m_run->options.exclude);
    m_run->ownOutputs = OwnOutputs();
    if (m_run->options.omitOutput)
        leaveOutOwnOutputs(location, listing ? listing->folder() : std::string(), listing ? listing->name() : std::string());
}

void Conversion::showWaitNoticeAndLockInputs()
{
    m_host.runStarted();
    yieldOrStop();
    m_host.inputsTaken();
}

OutputFolder Conversion::prepareOutputFolder(const OutputLocation& location)
{
    m_host.outputFolderChosen(location.glyphFolder());
    if (!location.OutputDirPart.empty())
        EnsureOutputFolder(location.OutputDirPart);
    OutputFolder folder(location.glyphFolder(), [this] { return m_host.stopRequested(); });
    RefuseFoldersAtOutputNames(folder, PageName(location));
    WriteGlyphFiles(folder);
    return folder;
}

void Conversion::walkTheTree()
{
    // Both walks see one state of the tree, and read each folder once: a
    // folder that changes after the counting walk has read it is listed as it
    // was counted, and one the counting walk could not read is left out by
    // both, so the count and the progress agree whatever the tree does. Each
    // tree is read ahead by a few threads; the walks stay on this one.
    if (m_run->options.split) {
        walkIntoParts();
        return;
    }
    FolderSource& reader = m_host.folderView().reader();
    DirectorySnapshot snapshot(reader, m_host.depthChoice().levelsToRead(), WatchOf(m_host));
    reader.setFileFigures(m_run->options.details || !m_run->options.jsonPath.empty());
    m_run->skippedFolders.clear();
    m_run->folderTotals.clear();
    m_run->depthLimit.reset();
    for (std::size_t i = 0; i < m_run->topFolders.size(); ++i) {
        if (i > 0)
            reader.beginTree();
        m_run->treeTop = m_run->topFolders[i];
        CountFolder(m_run->topFolders[i], 1);
    }
    startListing();
    for (std::size_t i = 0; i < m_run->topFolders.size(); ++i) {
        startTopFolder(i);
        // Top folders may overlap: a folder is let go once listed only in
        // the last tree, so that every tree lists the state that was counted.
        m_run->forgetListed = i + 1 == m_run->topFolders.size();
        ListFolder(m_run->topFolders[i], 1);
    }
    reader.setFileFigures(false);
}

// A split run holds no more of the tree than the folders open on the walk's
// path and a window read ahead of it, and has no counting walk. The progress
// takes its range from a cheap count of the entries instead, and ends full
// at the number the walk listed.
void Conversion::walkIntoParts()
{
    FolderSource& reader = m_host.folderView().reader();
    DirectorySnapshot snapshot(reader, m_host.depthChoice().levelsToRead(), WatchOf(m_host));
    reader.setFileFigures(m_run->options.details || !m_run->options.jsonPath.empty());
    reader.setReadAheadWindow(SplitReadAheadEntries);
    m_run->skippedFolders.clear();
    m_run->depthLimit.reset();
    for (const std::string& top : m_run->topFolders) {
        const std::optional<std::uint64_t> listed = reader.listedFiles(top);
        m_FileTotal += listed ? static_cast<std::int64_t>(*listed) : countFilesCheaply(top);
    }
    if (IndexWriter* const names = m_run->outputs->names())
        names->expectEntries(static_cast<std::uint64_t>(m_FileTotal));
    startListing();
    m_run->forgetListed = true;
    for (std::size_t i = 0; i < m_run->topFolders.size(); ++i) {
        if (i > 0)
            reader.beginTree();
        startTopFolder(i);
        ListFolder(m_run->topFolders[i], 1);
    }
    m_FileTotal = static_cast<std::int64_t>(m_run->listed);
    m_host.listingSettled(m_FileTotal);
    reader.setFileFigures(false);
}

std::int64_t Conversion::countFilesCheaply(const std::string& top)
{
    const FileView& files = m_host.fileView();
    const FilePattern pattern(files.pattern());
    // The depth is read as the counting walk reads it: after its first yield.
    m_host.countingFolder();
    yieldOrStop();
    const EntryCountRules rules{pattern, files.switches().hidden, m_run->exclusions, depthLimit()};
    // The count's threads never touch the host: it yields here as it
    // starts, which is the yield just made, and then on a timer.
    bool starting = true;
    return CountListedEntries(top, rules, [&] {
        if (std::exchange(starting, false))
            return;
        m_host.countingFolder();
        yieldOrStop();
    });
}

// The bar takes its range from the count; the run counts on from where the
// bar stands.
void Conversion::startListing()
{
    m_host.listingStarted(m_FileTotal);
    m_run->listed = m_host.progressValue();
}

// The cheap count may fall short (a folder it could not open that the walk
// could): the range grows rather than the bar running past its end.
void Conversion::keepProgressWithinTotal()
{
    const double next = m_run->listed + 1;
    if (next > static_cast<double>(m_FileTotal))
        m_FileTotal = static_cast<std::int64_t>(next);
}

// Relative links of each top folder lead from the page's folder: the typed
// folder part, or else the first top folder, which then holds the page.
void Conversion::startTopFolder(std::size_t index)
{
    const std::string& top = m_run->topFolders[index];
    m_run->treeTop = top;
    m_RootPathSlash = top + "/";
    m_RootPath = top;
    const std::vector<std::string>& addresses = m_run->options.webAddresses;
    m_run->webAddress = index < addresses.size() ? addresses[index] : std::string();
    if (!m_host.relativeLinks() || (index == 0 && m_run->pageFolder.empty()))
        m_run->linkBase = RelativeLinkBase();
    else
        m_run->linkBase = ResolveLinkBase(m_run->pageFolder.empty() ? m_run->topFolders.front() : m_run->pageFolder, top);
}

void Conversion::leaveOutOwnOutputs(const OutputLocation& location, const std::string& listingFolder, const std::string& listingName)
{
    std::vector<OutputFile> outputs;
    for (const Glyph& glyph : GlyphFiles())
        outputs.push_back({location.glyphFolder(), std::string(glyph.fileName)});
    outputs.push_back({location.glyphFolder(), PageName(location)});
    if (!listingName.empty())
        outputs.push_back({listingFolder, listingName});
    m_run->ownOutputs = ResolveOwnOutputs(outputs, m_run->topFolders);
}

void Conversion::showFinished(const std::string& pagePath)
{
    m_host.pageWritten();
    // The page is in place: a stop asked for now changes nothing, the run
    // finishes as any successful run does.
    m_host.yield();
    m_host.runFinished(pagePath, m_run->listed);
}

// Makes the folder current. A subfolder that cannot be read is reported and
// left out; the view then stays on its parent. The top folder must be read.
bool Conversion::enterFolder(const std::string& path, std::int64_t level)
{
    try {
        m_host.folderView().setPath(path);
        return true;
    } catch (const UnreadableFolder& error) {
        if (level == 1)
            throw;
        if (m_run->skippedFolders.emplace(error.path(), error.reason()).second) {
            m_host.folderSkipped(m_host.folderView().reader().shownPath(error.path()), error.reason());
            noteUnopenedFolder(error.path(), error.reason());
        }
        return false;
    }
}

// The descent both walks share. The folder is made current, the walk arrives
// there, then each subfolder is walked by the same walk down to the depth
// limit, the view going back to this folder after each, and last the walk
// takes this folder's files. The subfolders that could not be opened, those
// the listing showed locked and those that failed when entered, are met in
// the listing's order among the others.
template<typename Arrive, typename MeetUnopened, typename TakeFiles>
bool Conversion::descend(const std::string& path, std::int64_t level, Walk walk, Arrive arrive, MeetUnopened meetUnopened, TakeFiles takeFiles)
{
    if (!enterFolder(path, level))
        return false;
    FolderView& folders = m_host.folderView();
    arrive();
    if (level != depthLimit()) {
        std::size_t nextUnopened = 0;
        const std::int64_t n = folders.listCount();
        for (std::int64_t i = 0; i < n; ++i) {
            const std::string subfolder = folders.list(i);
            if (isLeftOut(subfolder))
                continue;
            meetListedUnopened(nextUnopened, LastComponent(subfolder), meetUnopened);
            if ((this->*walk)(subfolder, level + 1))
                returnToParent();
            else
                meetUnopened(subfolder, skipReason(subfolder));
        }
        meetListedUnopened(nextUnopened, {}, meetUnopened);
    }
    takeFiles();
    return true;
}

template<typename MeetUnopened> void Conversion::meetListedUnopened(std::size_t& next, std::string_view subfolderName, MeetUnopened meetUnopened)
{
    const FolderView& folders = m_host.folderView();
    const std::vector<LeftOutEntry>& leftOut = folders.listing().leftOut;
    for (; next < leftOut.size(); ++next) {
        const LeftOutEntry& entry = leftOut[next];
        if (!subfolderName.empty() && !NaturalLess(entry.name, subfolderName))
            break;
        if (entry.kind == LeftOutEntry::Kind::UnopenedFolder && !m_run->exclusions.excludes(entry.name))
            meetUnopened(ChildPath(folders.path(), entry.name), entry.reason.empty() ? std::generic_category().message(entry.error) : entry.reason);
    }
}

// Read at the first folder of the counting walk, after it has yielded, so
// that a depth box that holds no number fails the run there; the box is
// locked for the rest of the run.
std::int64_t Conversion::depthLimit()
{
    if (!m_run->depthLimit)
        m_run->depthLimit = m_host.depthChoice().limit();
    return *m_run->depthLimit;
}

bool Conversion::CountFolder(const std::string& path, std::int64_t level)
{
    const auto arrive = [this] {
        if (m_run->options.details)
            m_run->folderTotals.enter();
        m_host.countingFolder();
        yieldOrStop();
        countLeftOutFiles();
    };
    const auto countUnopened = [this](const std::string& folder, const std::string& reason) { noteUnopenedFolder(folder, reason); };
    const auto countFiles = [this] {
        std::int64_t files = 0;
        std::uint64_t bytes = 0;
        forEachListedFile([&](std::string_view, const FileFigures& figures) {
            ++files;
            bytes += figures.size;
        });
        m_FileTotal += files;
        if (m_run->options.details)
            m_run->folderTotals.leave(files, bytes);
    };
    return descend(path, level, &Conversion::CountFolder, arrive, countUnopened, countFiles);
}

bool Conversion::ListFolder(const std::string& path, std::int64_t level)
{
    FolderView& folders = m_host.folderView();
    // A split run has no counting walk: the listing walk counts what it leaves out.
    const bool countsLeftOut = m_run->options.split;
    const auto beginFolder = [&] {
        const std::string leaf = LeafName(folders.path(), folders.list(folders.listIndex() - 1));
        const std::string shown = level == 1 ? folders.reader().shownPath(folders.path()) : folders.path();
        const FolderBegun folder{level, leaf, shown};
        for (const std::unique_ptr<WalkSink>& sink : m_run->outputs->sinks())
            sink->beginFolder(folder);
        if (countsLeftOut)
            countLeftOutFiles();
    };
    const auto listUnopened = [&](const std::string& folder, const std::string& reason) {
        for (const std::unique_ptr<WalkSink>& sink : m_run->outputs->sinks())
            sink->addUnopenedFolder(folder, reason);
        if (countsLeftOut)
            noteUnopenedFolder(folder, reason);
    };
    const auto listFiles = [&] {
        const LinkPrefix linkPrefix = linkPrefixHere(); // escaped once for all its files
        forEachListedFile([&](std::string_view name, const FileFigures& figures) {
            const FileListed file{level, name, linkPrefix, figures.size, figures.modified};
            for (const std::unique_ptr<WalkSink>& sink : m_run->outputs->sinks())
                sink->addFile(file);
            if (m_run->options.split)
                keepProgressWithinTotal();
            m_run->listed += 1;
            m_host.fileListed(name, m_run->listed, m_FileTotal);
            yieldOrStop();
        });
        for (const std::unique_ptr<WalkSink>& sink : m_run->outputs->sinks())
            sink->endFolder();
        // Both walks are past this folder.
        if (m_run->forgetListed)
            folders.reader().forget(folders.path());
    };
    return descend(path, level, &Conversion::ListFolder, beginFolder, listUnopened, listFiles);
}

bool Conversion::isLeftOut(const std::string& subfolderPath) const
{
    return (m_run->exclusions.any() && m_run->exclusions.excludes(LastComponent(subfolderPath), currentFolderBelowTop()))
        || isPartFolder(subfolderPath);
}

// A folder of parts of any page, this run's or another's, split run or
// not: never listed, as the page it belongs to lists it in its own way.
bool Conversion::isPartFolder(const std::string& subfolderPath) const
{
    const std::string name = LastComponent(subfolderPath);
    if (!PageBaseOfPartFolder(name))
        return false;
    return IsPartFolderAt(subfolderPath.substr(0, subfolderPath.size() - name.size()), name);
}

PartsEvents Conversion::partsEvents()
{
    PartsEvents events;
    events.carryOn = [this] { return m_host.yield(); };
    events.waitingForLock = [this](const std::string& lockPath) { m_host.waitingForLock(lockPath); };
    events.warning = [this](const std::string& text) { m_host.warning(text); };
    return events;
}

// Asked only where a pattern is a path, as it costs a copy per folder.
std::string Conversion::currentFolderBelowTop() const
{
    return m_run->exclusions.hasPaths() ? PathBelow(m_host.folderView().path(), m_run->treeTop) : std::string();
}

LeftOutNames Conversion::leftOutNamesHere() const
{
    const std::string& folder = m_host.folderView().path();
    return LeftOutNames(m_run->exclusions, currentFolderBelowTop(), m_run->ownOutputs.namesIn(folder));
}

void Conversion::countLeftOutFiles()
{
    const FolderView& folders = m_host.folderView();
    const FileView& files = m_host.fileView();
    const LeftOutNames leftOutNames = leftOutNamesHere();
    for (const LeftOutEntry& entry : folders.listing().leftOut) {
        if (entry.kind == LeftOutEntry::Kind::Vanished && !leftOutNames.excluded(entry.name))
            m_run->leftOut.addFile(LeftOutCounter::File::Vanished);
    }
    const std::int64_t heldBack = files.heldBackCount();
    for (std::int64_t i = 0; i < heldBack; ++i) {
        const FileView::HeldBack file = files.heldBack(i);
        if (leftOutNames.contains(file.name))
            continue;
        if (file.readOnly)
            m_run->leftOut.addFile(LeftOutCounter::File::ReadOnly);
        if (file.protectedFile)
            m_run->leftOut.addFile(LeftOutCounter::File::Protected);
        if (file.danglingLink)
            m_run->leftOut.addFile(LeftOutCounter::File::DanglingLink);
    }
}

const std::string& Conversion::skipReason(const std::string& path) const
{
    static const std::string unknown = "cannot be read";
    const auto found = m_run->skippedFolders.find(path);
    return found == m_run->skippedFolders.end() ? unknown : found->second;
}

void Conversion::noteUnopenedFolder(const std::string& path, const std::string& reason)
{
    m_run->leftOut.addUnopenedFolder(m_host.folderView().reader().shownPath(path), reason);
}

template<typename Visit> void Conversion::forEachListedFile(Visit visit) const
{
    const FileView& files = m_host.fileView();
    const LeftOutNames leftOutNames = leftOutNamesHere();
    const std::int64_t m = files.listCount();
    for (std::int64_t i = 0; i < m; ++i) {
        const std::string_view name = files.name(i);
        if (!leftOutNames.contains(name))
            visit(name, files.figures(i));
    }
}

// The way from the page's folder to a folder of the walk: the part of its
// path below the top folder when the page is in the top folder; empty for
// the page's own folder.
std::string Conversion::RelativeFolderPart(const std::string& path) const
{
    if (path.starts_with(m_RootPathSlash))
        return m_run->linkBase.folderPart(path.substr(m_RootPathSlash.size()));
    if (path.starts_with(m_RootPath))
        return m_run->linkBase.folderPart(path.substr(m_RootPath.size()));
    return m_run->linkBase.folderPart(path);
}

LinkPrefix Conversion::linkPrefixHere() const
{
    const std::string& folder = m_host.folderView().path();
    if (!m_run->webAddress.empty()) {
        const std::string below = PathBelow(folder, m_run->treeTop);
        return LinkPrefix::UnderWebAddress(m_run->webAddress, below.empty() ? below : below + "/");
    }
    const bool relative = m_host.relativeLinks();
    const std::string folderPart = relative ? RelativeFolderPart(folder) : std::string();
    return LinkPrefix(LinkFolderPart(relative, folder, folderPart));
}

void Conversion::returnToParent()
{
    FolderView& folders = m_host.folderView();
    folders.setPath(folders.list(folders.listIndex() - 1));
}

void Conversion::yieldOrStop()
{
    if (!m_host.yield())
        throw Stopped{};
}

} // namespace corvasel
