#include "Conversion.h"

#include "DepthLimit.h"
#include "DirectoryReader.h"
#include "FileView.h"
#include "FolderView.h"
#include "OutputLocation.h"
#include "UnreadableFolder.h"
#include "output/Big5.h"
#include "output/BmpWriter.h"
#include "output/Glyphs.h"
#include "output/OutputFolder.h"
#include "output/PageFile.h"
#include "output/PagePieces.h"
#include "output/Statements.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace corvasel {

namespace {

const char* const EmptyNameMessage = "請輸入檔名!!";
const char* const EmptyNameCaption = "Error";
const char* const FailureMessage = "此路徑無法寫入!!";
const char* const CountingText = "檔案計算中......";
const char* const CompletionCaption = "恭喜您~轉換和輸出HTML List完成!!";

// Thrown out of the walks when the host asks the run to stop.
struct RunStopped {};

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
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return;
    throw std::system_error(error, std::generic_category(), "cannot create folder " + folder);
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

std::string AbsoluteLink(const std::string& folder, const std::string& name) { return folder.ends_with('/') ? folder + name : folder + "/" + name; }

// Shortest decimal form without an exponent, so that a count of any size
// shows as plain digits.
std::string ShortestDecimal(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string Percentage(double done, std::int64_t total)
{
    if (total == 0)
        throw std::runtime_error("files appeared after they were counted (percentage of 0 files)");
    const double quotient = done / static_cast<double>(total);
    return ShortestDecimal(std::floor(quotient * 100.0));
}

} // namespace

Conversion::Conversion(ConversionHost& host)
    : m_host(host)
{
}

RunOutcome Conversion::RunConversion()
{
    RunOutcome outcome;
    try {
        const std::string typedName = m_host.typedName();
        if (typedName.empty()) {
            m_host.showMessage({EmptyNameMessage, EmptyNameCaption, {}});
            outcome.kind = RunOutcome::Kind::Refused;
            return outcome;
        }

        showWaitNoticeAndLockInputs();
        FolderView& folders = m_host.folderView();
        const std::string topFolder = folders.list(folders.listIndex());
        const OutputLocation location = ResolveOutputLocation(typedName, topFolder);
        const OutputFolder folder = prepareOutputFolder(location);

        m_PageText.clear();
        PageFile page(folder, PageName(location));
        m_PageText += PageTemplate();
        m_PageText += SettingsBlock();
        m_PageText += RootStatement();
        m_RootPathSlash = topFolder + "/";
        m_RootPath = topFolder;
        m_linkBase
            = location.OutputDirPart.empty() || !m_host.relativeLinks() ? RelativeLinkBase() : RelativeLinkBase(location.OutputDirPart, topFolder);
        walkTheTree();
        m_PageText += PageTrailer();
        page.commit(EncodeBig5(m_PageText, "\r\n"));

        showFinished(location.PagePath);
        outcome.kind = RunOutcome::Kind::Finished;
        outcome.pagePath = location.PagePath;
        outcome.files = static_cast<std::int64_t>(m_host.progressValue());
    } catch (const RunStopped&) {
        outcome.kind = RunOutcome::Kind::Stopped;
    } catch (const OutputStopped&) {
        outcome.kind = RunOutcome::Kind::Stopped;
    } catch (const std::exception& error) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.cause = error.what();
    } catch (...) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.cause = "unknown failure";
    }
    if (outcome.kind == RunOutcome::Kind::Failed) {
        m_host.setEnabled(Control::Command3, true);
        m_host.showMessage({FailureMessage, {}, outcome.cause});
    }
    return outcome;
}

void Conversion::showWaitNoticeAndLockInputs()
{
    m_host.setVisible(Control::Text3, true);
    yieldOrStop();
    m_host.setLocked(Control::Text5, true);
    m_host.setLocked(Control::Text2, true);
    for (const Control control : {Control::Command1, Control::Combo1, Control::Dir1, Control::File1, Control::Frame1})
        m_host.setEnabled(control, false);
}

OutputFolder Conversion::prepareOutputFolder(const OutputLocation& location)
{
    m_host.setText(Control::Text9, location.glyphFolder());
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
    // both, so the count and the progress agree whatever the tree does.
    DirectorySnapshot snapshot(m_host.folderView().reader());
    m_skippedFolders.clear();
    CountFolder(m_RootPath, 1);
    m_host.setProgressMax(static_cast<double>(m_FileTotal));
    m_host.setProgressMin(0);
    ListFolder(m_RootPath, 1);
}

void Conversion::showFinished(const std::string& pagePath)
{
    m_host.setVisible(Control::Text3, false);
    // The page is in place: a stop asked for now changes nothing, the run
    // finishes as any successful run does.
    m_host.yield();
    m_host.setText(Control::Label4, CompletionCaption);
    m_host.setText(Control::Text4, "一共有" + ShortestDecimal(m_host.progressValue()) + "個檔案!");
    m_host.loadPreview(pagePath);
    m_host.setVisible(Control::WebBrowser1, true);
    m_host.setEnabled(Control::Command3, true);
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
        if (m_skippedFolders.insert(error.path()).second)
            m_host.folderSkipped(error.path(), error.reason());
        return false;
    }
}

bool Conversion::CountFolder(const std::string& path, std::int64_t level)
{
    if (!enterFolder(path, level))
        return false;
    FolderView& folders = m_host.folderView();
    m_host.setText(Control::Text4, CountingText);
    yieldOrStop();
    const std::int64_t limit = DepthLimit(m_host.depthText());
    if (level != limit && folders.listCount() != 0) {
        const std::int64_t n = folders.listCount();
        for (std::int64_t i = 0; i < n; ++i) {
            if (CountFolder(folders.list(i), level + 1))
                returnToParent();
        }
    }
    m_FileTotal += m_host.fileView().listCount();
    return true;
}

bool Conversion::ListFolder(const std::string& path, std::int64_t level)
{
    if (!enterFolder(path, level))
        return false;
    FolderView& folders = m_host.folderView();
    std::string statement;
    AppendFolderStatement(statement, level, LeafName(folders.path(), folders.list(folders.listIndex() - 1)));
    m_PageText += statement;

    const std::int64_t limit = DepthLimit(m_host.depthText());
    if (level != limit && folders.listCount() != 0) {
        const std::int64_t n = folders.listCount();
        for (std::int64_t i = 0; i < n; ++i) {
            if (ListFolder(folders.list(i), level + 1))
                returnToParent();
        }
    }

    const bool relative = m_host.relativeLinks();
    const std::string folderPart = relative ? RelativeFolderPart(folders.path()) : std::string();
    const FileView& files = m_host.fileView();
    const std::int64_t m = files.listCount();
    for (std::int64_t i = 0; i < m; ++i) {
        const std::string name = files.list(i);
        const std::string link = !relative ? AbsoluteLink(folders.path(), name) : folderPart.empty() ? name : folderPart + "/" + name;
        statement.clear();
        AppendDocumentStatement(statement, level, name, link);
        m_PageText += statement;
        m_host.setText(Control::Text4, name);
        m_host.setProgressValue(m_host.progressValue() + 1);
        m_host.setText(Control::Label8, Percentage(m_host.progressValue(), m_FileTotal));
        yieldOrStop();
    }
    return true;
}

// The way from the page's folder to a folder of the walk: the part of its
// path below the top folder when the page is in the top folder; empty for
// the page's own folder.
std::string Conversion::RelativeFolderPart(const std::string& path) const
{
    if (path.starts_with(m_RootPathSlash))
        return m_linkBase.folderPart(path.substr(m_RootPathSlash.size()));
    if (path.starts_with(m_RootPath))
        return m_linkBase.folderPart(path.substr(m_RootPath.size()));
    return m_linkBase.folderPart(path);
}

void Conversion::returnToParent()
{
    FolderView& folders = m_host.folderView();
    folders.setPath(folders.list(folders.listIndex() - 1));
}

void Conversion::yieldOrStop()
{
    if (!m_host.yield())
        throw RunStopped{};
}

} // namespace corvasel
