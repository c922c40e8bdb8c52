#pragma once

#include "RunOptions.h"

#include <string>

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

class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    virtual std::string typedName() const = 0; // Text2
    virtual std::string depthText() const = 0; // Combo1
    virtual bool relativeLinks() const = 0;    // Check5
    virtual FolderView& folderView() = 0;      // Dir1
    virtual FileView& fileView() = 0;          // File1

    virtual void setVisible(Control control, bool visible) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setLocked(Control control, bool locked) = 0;
    virtual void setText(Control control, const std::string& text) = 0;

    virtual void setProgressMax(double max) = 0;
    virtual void setProgressMin(double min) = 0;
    virtual double progressValue() const = 0;
    virtual void setProgressValue(double value) = 0;

    virtual void loadPreview(const std::string& pagePath) = 0;
    virtual void showMessage(const Message& message) = 0;

    // A folder below the top folder could not be opened or read (gone,
    // refused, or no longer the folder that was listed): it is left out of
    // the page and the run goes on. Called once per folder, while the run works.
    virtual void folderSkipped(const std::string& path, const std::string& reason) = 0;

    // Something the user should know of that does not fail the run (the
    // page's permissions could not be kept); the command line prints it.
    virtual void warning(const std::string& text) { static_cast<void>(text); }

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
