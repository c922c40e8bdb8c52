/*
 * Switches the current folder when built and back when destroyed; it is one setting for the whole
 * process, so scopes must nest and other threads see the change.
 */
#pragma once

#include <filesystem>
#include <string>

namespace corvasel::test {

// Changes the process's current folder for the scope.
class CurrentFolder {
public:
    // The old folder is stored before the switch. If the switch throws, no object exists and no
    // destructor runs.
    explicit CurrentFolder(const std::string& folder)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace corvasel::test
