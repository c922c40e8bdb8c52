#pragma once

#include "RunOptions.h"
#include "conversion/rules/DepthChoice.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

class FolderView;
class FileView;

// The window controls a run reads or writes. The window implements them with
// its widgets, the command line with a console, the tests with a recorder.
enum class Control {
    Text2,       // output name box
    Text3,       // wait notice
    Text4,       // status line
    Text5,       // file pattern box
    Text9,       // save-folder display
    Label4,      // prompt / completion caption
    Label8,      // percentage
    Command1,    // Convert
    Command3,    // Reconvert
    Combo1,      // depth limit
    Dir1,        // folder list
    File1,       // file list
    Frame1,      // attribute switches
    WebBrowser1, // preview pane
};

const char* ControlName(Control control);

struct Message {
    std::string text;
    std::string caption; // empty: the window system's own caption
    std::string detail;  // the real cause, for a detail text or the command line
};

// Whoever drives a run: the window, the command line, a test. The run reads
// its inputs here and reports its phases and figures as they come, in
// order; each host shows them its own way.
class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    virtual std::string typedName() const = 0;   // Text2
    virtual DepthChoice depthChoice() const = 0; // Combo1, or a number given at the start
    virtual bool relativeLinks() const = 0;      // Check5
    virtual FolderView& folderView() = 0;        // Dir1
    virtual FileView& fileView() = 0;            // File1
    // Where the progress bar stands as the run begins to list: the run counts on from there.
    virtual double progressValue() const = 0;

    // The run has begun: it yields next, then takes the inputs.
    virtual void runStarted() = 0;
    // The inputs are taken: nothing the user does changes the run from now on.
    virtual void inputsTaken() = 0;
    // The pictures and the page go into this folder.
    virtual void outputFolderChosen(const std::string& folder) = 0;
    // The counting walk is at another folder (or the count of a split run at another step).
    virtual void countingFolder() = 0;
    // The listing walk begins; total is the files counted.
    virtual void listingStarted(std::int64_t total) = 0;
    // A file is listed: done files of total (which may have grown since the
    // listing began, where a cheap count fell short).
    virtual void fileListed(std::string_view name, double done, std::int64_t total) = 0;
    // A split run's listing is over: total is the files it listed.
    virtual void listingSettled(std::int64_t total) = 0;
    // The page is in place; the run yields once more, then reports it finished.
    virtual void pageWritten() = 0;
    virtual void runFinished(const std::string& pagePath, double files) = 0;
    // The walks are over, but the run left out entries and was asked to
    // publish only a complete page: nothing was put in place, and the run
    // ends with this. The window never asks for it.
    virtual void pageWithheld() {}
    // The run refused to start (no name) or failed; the message says so.
    virtual void runRefused(const Message& message) = 0;
    virtual void runFailed(const Message& message) = 0;

    // A folder below the top folder could not be opened or read (gone,
    // refused, or no longer the folder that was listed): it is left out of
    // the page and the run goes on. Called once per folder, while the run works.
    virtual void folderSkipped(const std::string& path, const std::string& reason) = 0;

    // Something the user should know of that does not fail the run (the
    // page's permissions could not be kept); the command line prints it.
    virtual void warning(const std::string& text) { static_cast<void>(text); }

    // The run has waited about a second for the lock at lockPath, which
    // another run to the same page holds; it goes on waiting, yielding, until
    // that run lets go or the user stops it. Told once per wait.
    virtual void waitingForLock(const std::string& lockPath) = 0;

    // Lets the user interface breathe. Returns false when the program is
    // closing: the run then stops at once and leaves no page behind.
    virtual bool yield() = 0;

    // Asked where the run must not hand control to the user interface: after
    // a signal interrupted a file operation, and just before the page takes
    // the place of the earlier one, and between the entries of a folder that
    // is being read, from any thread (the read-ahead's too). True stops the
    // run as a false yield does.
    virtual bool stopRequested() const { return false; }

    // What the command line asks beyond the controls; the window asks nothing.
    virtual RunOptions runOptions() const { return {}; }
};

} // namespace corvasel
