/*
 * Translates the events of a run into settings of single controls, made through the virtual
 * setters that a derived class supplies. The wait notice stands from runStarted() to
 * pageWritten(), and the bar's range is remembered in between, so that a listed file touches it
 * only when the total has changed.
 */
#include "ControlsHost.h"

#include "RunTexts.h"

namespace corvasel {

void ControlsHost::runStarted() { setVisible(Control::Text3, true); }

void ControlsHost::inputsTaken()
{
    setLocked(Control::Text5, true);
    setLocked(Control::Text2, true);
    for (const Control control : {Control::Command1, Control::Combo1, Control::Dir1, Control::File1, Control::Frame1})
        setEnabled(control, false);
}

void ControlsHost::outputFolderChosen(const std::string& folder) { setText(Control::Text9, folder); }

void ControlsHost::countingFolder() { setText(Control::Text4, CountingText); }

void ControlsHost::listingStarted(std::int64_t total)
{
    m_barTotal = total;
    setProgressMax(static_cast<double>(total));
    setProgressMin(0);
}

void ControlsHost::fileListed(std::string_view name, double done, std::int64_t total)
{
    setText(Control::Text4, std::string(name));
    // The cheap count of a split run may fall short: the range grows rather
    // than the bar running past its end.
    if (total != m_barTotal) {
        // The range is widened before the value is set: when file 11 of a counted 10 arrives with
        // a total of 11, the bar never holds 11 of 10.
        m_barTotal = total;
        setProgressMax(static_cast<double>(total));
    }
    setProgressValue(done);
    setText(Control::Label8, PercentText(done, total));
}

void ControlsHost::listingSettled(std::int64_t total)
{
    m_barTotal = total;
    setProgressMax(static_cast<double>(total));
    // A run that listed nothing keeps the percentage it shows.
    if (total > 0)
        setText(Control::Label8, "100");
}

void ControlsHost::pageWritten() { setVisible(Control::Text3, false); }

void ControlsHost::runFinished(const std::string& pagePath, double files)
{
    setText(Control::Label4, CompletionCaption);
    setText(Control::Text4, CompletionCountText(files));
    loadPreview(pagePath);
    setVisible(Control::WebBrowser1, true);
    setEnabled(Control::Command3, true);
}

void ControlsHost::runRefused(const Message& message) { showMessage(message); }

// Command3 becomes usable as it does after a success; runRefused() leaves the controls alone, as a
// refusal comes before runStarted().
void ControlsHost::runFailed(const Message& message)
{
    setEnabled(Control::Command3, true);
    showMessage(message);
}

} // namespace corvasel
