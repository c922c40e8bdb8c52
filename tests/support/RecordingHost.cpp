/*
 * Takes the window's place in a conversion and turns each change the run asks for into a line of
 * text, in order. The setters first store what tests read back, such as texts, messages and
 * progress, and then pass their line to record, which may filter it out.
 */
#include "RecordingHost.h"

#include <charconv>

namespace corvasel::test {

namespace {

// to_chars gives the shortest text that reads back as the same value, whatever the locale: 50
// becomes "50" and 0.5 "0.5", but 100000 becomes "1e+05", which expected lines have to match.
std::string Number(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// The file view is built on the reader and the folder view on both, so the header must keep
// declaring the members in that order.
RecordingHost::RecordingHost(const std::string& startFolder)
    : m_files(m_reader)
    , m_folders(m_reader, m_files)
{
    m_folders.setPath(startFolder);
}

void RecordingHost::record(std::string call)
{
    // The filter touches only calls. With the prefix "value ", the line "value 50" is kept and
    // "max 100" dropped, while progressMax is still set.
    if (!recordOnly.empty()) {
        bool wanted = false;
        for (const std::string& prefix : recordOnly)
            wanted = wanted || call.starts_with(prefix);
        if (!wanted)
            return;
    }
    calls.push_back(std::move(call));
}

void RecordingHost::setVisible(Control control, bool visible) { record(std::string("visible ") + ControlName(control) + (visible ? " 1" : " 0")); }

void RecordingHost::setEnabled(Control control, bool enabled) { record(std::string("enabled ") + ControlName(control) + (enabled ? " 1" : " 0")); }

void RecordingHost::setLocked(Control control, bool locked) { record(std::string("locked ") + ControlName(control) + (locked ? " 1" : " 0")); }

void RecordingHost::setText(Control control, const std::string& text)
{
    m_texts.emplace_back(control, text);
    record(std::string("text ") + ControlName(control) + " " + text);
}

void RecordingHost::setProgressMax(double max)
{
    progressMax = max;
    record("max " + Number(max));
}

void RecordingHost::setProgressMin(double min)
{
    progressMin = min;
    record("min " + Number(min));
}

void RecordingHost::setProgressValue(double value)
{
    m_progress = value;
    record("value " + Number(value));
}

void RecordingHost::loadPreview(const std::string& pagePath) { record("preview " + pagePath); }

void RecordingHost::showMessage(const Message& message)
{
    messages.push_back(message);
    record("message " + message.text + " | " + message.caption);
}

void RecordingHost::folderSkipped(const std::string& path, const std::string& reason)
{
    skipped.emplace_back(path, reason);
    record("skipped " + path);
}

bool RecordingHost::yield()
{
    ++yields;
    record("yield");
    // The count is raised before the callback, so the first yield passes 1. Without a callback the
    // run always goes on.
    return onYield ? onYield(yields) : true;
}

std::vector<std::string> RecordingHost::texts(Control control) const
{
    std::vector<std::string> result;
    for (const auto& [which, text] : m_texts)
        if (which == control)
            result.push_back(text);
    return result;
}

std::string RecordingHost::lastText(Control control) const
{
    const auto all = texts(control);
    // An empty result means either that the control never got a text or that its last one was
    // empty; texts tells the two apart.
    return all.empty() ? std::string() : all.back();
}

} // namespace corvasel::test
