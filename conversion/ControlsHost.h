#pragma once

#include "ConversionHost.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

// A host that shows the run on Form1's controls: the wait notice, the
// locked inputs, the status line, the bar and its percentage, the
// completion caption and the preview, each step as the window was designed
// to take it. The window sets its widgets; a test records the steps.
class ControlsHost : public ConversionHost {
public:
    void runStarted() override;
    void inputsTaken() override;
    void outputFolderChosen(const std::string& folder) override;
    void countingFolder() override;
    void listingStarted(std::int64_t total) override;
    void fileListed(std::string_view name, double done, std::int64_t total) override;
    void listingSettled(std::int64_t total) override;
    void pageWritten() override;
    void runFinished(const std::string& pagePath, double files) override;
    void runRefused(const Message& message) override;
    void runFailed(const Message& message) override;
    // The window was designed with no text for it: it keeps what it shows,
    // and repaints while the run waits.
    void waitingForLock(const std::string&) override {}

    virtual void setVisible(Control control, bool visible) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setLocked(Control control, bool locked) = 0;
    virtual void setText(Control control, const std::string& text) = 0;

    virtual void setProgressMax(double max) = 0;
    virtual void setProgressMin(double min) = 0;
    virtual void setProgressValue(double value) = 0;

    virtual void loadPreview(const std::string& pagePath) = 0;
    virtual void showMessage(const Message& message) = 0;

protected:
    ControlsHost() = default;
    ControlsHost(const ControlsHost&) = default;
    ControlsHost& operator=(const ControlsHost&) = default;

private:
    std::int64_t m_barTotal = 0; // the bar's range as the listing walk set it
};

} // namespace corvasel
