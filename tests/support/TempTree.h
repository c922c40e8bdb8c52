#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvasel::test {

// A real temporary folder, removed with everything in it at the end.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(std::string_view relative) const;

    // Creates a file (and its missing folders) with the given content.
    std::string file(std::string_view relative, std::string_view content = {}) const;
    // Creates a folder and its missing parents.
    std::string folder(std::string_view relative) const;

private:
    std::string m_root;
};

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Names in a folder (hidden ones too), sorted; empty when it does not exist.
std::vector<std::string> FolderEntries(const std::string& folder);

} // namespace corvasel::test
