#pragma once

#include "ConversionHost.h"
#include "RunContext.h"
#include "RunOutcome.h"
#include "base/TextBuffer.h"
#include "output/parts/PartsEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvasel {

class ListingFile;
class OutputFolder;
struct FileFigures;
struct OutputLocation;
class LeftOutNames;
class LinkPrefix;

// The conversion run behind the Convert button, and the window-level
// variables it keeps between runs.
class Conversion {
public:
    explicit Conversion(ConversionHost& host);

    // Checks the typed name, writes the glyph files and the page, and leaves
    // the host in its finished or failed state.
    RunOutcome RunConversion();

    // Window load and Reconvert set the file count back to 0.
    void ResetFileTotal() { m_FileTotal = 0; }

    // The text of the page the last finished run wrote, read back from its
    // file (empty after a run that did not finish): a run never holds the
    // page whole, it writes each statement as it goes.
    TextBuffer PageText() const;
    const std::string& RootPath() const { return m_RootPath; }
    const std::string& RootPathSlash() const { return m_RootPathSlash; }
    std::int64_t FileTotal() const { return m_FileTotal; }

private:
    RunOutcome convertTheTree(const std::string& typedName);
    std::string takeTopFolders();
    // False when the page is withheld (RunOptions::publishOnlyComplete);
    // partsFolder receives the path of a split page's parts.
    bool writePage(const OutputFolder& folder, const OutputLocation& location, const std::string& topFolder, std::string& partsFolder);
    void chooseLeftOutNames(const OutputLocation& location, const ListingFile* listing);
    void showWaitNoticeAndLockInputs();
    OutputFolder prepareOutputFolder(const OutputLocation& location);
    void walkTheTree();
    void walkIntoParts();
    std::int64_t countFilesCheaply(const std::string& top);
    void startListing();
    void keepProgressWithinTotal();
    void startTopFolder(std::size_t index);
    void leaveOutOwnOutputs(const OutputLocation& location, const std::string& listingFolder, const std::string& listingName);
    void showFinished(const std::string& pagePath);
    // Both return false when the folder was left out because it cannot be read.
    bool CountFolder(const std::string& path, std::int64_t level);
    bool ListFolder(const std::string& path, std::int64_t level);
    using Walk = bool (Conversion::*)(const std::string& path, std::int64_t level);
    // meetUnopened(path, reason) is called for each subfolder that could not
    // be opened, where the walk meets it among the others.
    template<typename Arrive, typename MeetUnopened, typename TakeFiles>
    bool descend(const std::string& path, std::int64_t level, Walk walk, Arrive arrive, MeetUnopened meetUnopened, TakeFiles takeFiles);
    // Those of the current folder's listing before subfolderName (all that
    // are left when it is empty), from next on.
    template<typename MeetUnopened> void meetListedUnopened(std::size_t& next, std::string_view subfolderName, MeetUnopened meetUnopened);
    std::int64_t depthLimit();
    bool enterFolder(const std::string& path, std::int64_t level);
    std::string RelativeFolderPart(const std::string& path) const;
    // What the links of the current folder's files begin with.
    LinkPrefix linkPrefixHere() const;
    bool isLeftOut(const std::string& subfolderPath) const;
    std::string currentFolderBelowTop() const;
    // The names of the current folder's files that the page leaves out
    // though the file view shows them: excluded, or the run's own outputs.
    LeftOutNames leftOutNamesHere() const;
    // Counts the files of the current folder that the run leaves out and must report.
    void countLeftOutFiles();
    void noteUnopenedFolder(const std::string& path, const std::string& reason);
    const std::string& skipReason(const std::string& path) const;
    bool isPartFolder(const std::string& subfolderPath) const;
    // What the work on the folders of parts tells the host, and asks it.
    PartsEvents partsEvents();
    // Calls visit(name, figures) for each file the page lists in the current
    // folder: those the file view shows but the names left out. The name
    // views the file view's listing and lasts until the view moves on.
    template<typename Visit> void forEachListedFile(Visit visit) const;
    void returnToParent();
    void yieldOrStop();

    ConversionHost& m_host;
    std::string m_finishedPage; // the path of the last finished page
    std::string m_RootPath;
    std::string m_RootPathSlash;
    std::int64_t m_FileTotal = 0;
    std::unique_ptr<RunContext> m_run; // of the run under way
};

} // namespace corvasel
