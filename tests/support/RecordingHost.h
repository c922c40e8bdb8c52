#pragma once

#include "conversion/ControlsHost.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include <functional>
#include <string>
#include <vector>

namespace corvasel::test {

// A host that keeps the controls' state and records every call in order, over
// real folder and file views.
class RecordingHost : public ControlsHost {
public:
    explicit RecordingHost(const std::string& startFolder);

    std::string typedName() const override { return name; }
    DepthChoice depthChoice() const override { return DepthChoice::BoxText(depth); }
    bool relativeLinks() const override { return relative; }
    FolderView& folderView() override { return m_folders; }
    FileView& fileView() override { return m_files; }

    void setVisible(Control control, bool visible) override;
    void setEnabled(Control control, bool enabled) override;
    void setLocked(Control control, bool locked) override;
    void setText(Control control, const std::string& text) override;
    void setProgressMax(double max) override;
    void setProgressMin(double min) override;
    double progressValue() const override { return m_progress; }
    void setProgressValue(double value) override;
    void loadPreview(const std::string& pagePath) override;
    void showMessage(const Message& message) override;
    void folderSkipped(const std::string& path, const std::string& reason) override;
    bool yield() override;
    void pageWithheld() override { record("pageWithheld"); }
    RunOptions runOptions() const override { return options; }

    // Inputs.
    std::string name;
    std::string depth = "不限";
    bool relative = false;
    RunOptions options;
    // Called at every yield; returning false stops the run.
    std::function<bool(int yieldNumber)> onYield;
    // Record only calls whose text starts with one of these (all when empty).
    std::vector<std::string> recordOnly;

    // What happened.
    std::vector<std::string> calls;
    std::vector<Message> messages;
    std::vector<std::pair<std::string, std::string>> skipped; // path, reason
    std::vector<std::string> texts(Control control) const;
    std::string lastText(Control control) const;
    double progressMax = 100, progressMin = 0;
    // The bar's value when the run starts (0 after load or Reconvert).
    void startProgressAt(double value) { m_progress = value; }
    int yields = 0;

private:
    void record(std::string call);

    DirectoryReader m_reader;
    FileView m_files;
    FolderView m_folders;
    double m_progress = 0;
    std::vector<std::pair<Control, std::string>> m_texts;
};

} // namespace corvasel::test
