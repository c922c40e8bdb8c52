/*
 * Lets a conversion run without a user interface. Questions about settings get fixed answers, and
 * most display calls do nothing. The progress value and the latest message are stored, while the
 * folder and file views are built over one shared directory reader.
 */
#pragma once

#include "conversion/ControlsHost.h"
#include "conversion/disk/DirectoryReader.h"
#include "conversion/FileView.h"
#include "conversion/FolderView.h"

#include "conversion/rules/DepthLimit.h"

#include <string>

namespace corvasel::bench {

// A host without a window: it only keeps what the run reads back.
class BenchHost : public ControlsHost {
public:
    BenchHost(const std::string& topFolder, std::string pageName);

    std::string typedName() const override { return m_name; }
    DepthChoice depthChoice() const override { return DepthChoice::Limit(UnlimitedDepth); }
    bool relativeLinks() const override { return false; }
    FolderView& folderView() override { return m_folders; }
    FileView& fileView() override { return m_files; }

    void setVisible(Control, bool) override {}
    void setEnabled(Control, bool) override {}
    void setLocked(Control, bool) override {}
    void setText(Control, const std::string&) override {}
    void setProgressMax(double) override {}
    void setProgressMin(double) override {}
    double progressValue() const override { return m_progress; }
    // Stored rather than dropped, so that progressValue() gives back what was last set.
    void setProgressValue(double value) override { m_progress = value; }
    void loadPreview(const std::string&) override {}
    // Each message replaces the one before, so only the latest can be read back.
    void showMessage(const Message& message) override { m_lastMessage = message; }
    void folderSkipped(const std::string&, const std::string&) override {}
    // A refused yield would stop the run, so this one always agrees.
    bool yield() override { return true; }

    const Message& lastMessage() const { return m_lastMessage; }

private:
    std::string m_name;
    // Must stay ahead of the views: members are built in declaration order, and m_files takes the
    // reader, then m_folders takes both.
    DirectoryReader m_reader;
    FileView m_files{m_reader};
    FolderView m_folders{m_reader, m_files};
    double m_progress = 0;
    Message m_lastMessage;
};

} // namespace corvasel::bench
