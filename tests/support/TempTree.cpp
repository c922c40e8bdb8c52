/*
 * Gives a test its own folder under the system's temporary directory, fills it through paths
 * relative to that root, and deletes it in the destructor. The free functions below take full
 * paths instead, and look at what the tested code left on disk.
 */
#include "TempTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace corvasel::test {

namespace fs = std::filesystem;

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "corvasel-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
    // holds the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_root = pattern;
}

TempTree::~TempTree()
{
    // A destructor must not throw, so the file system calls here report into this variable and
    // cleaning up goes on as far as it can.
    std::error_code ignored;
    // Give back rights that a test took away, so everything can be removed.
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are restored before the iterator steps into the folder on its next increment.
        // is_directory follows links, hence the second test: without it a link would change the
        // rights of a folder outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_root, ignored);
}

std::string TempTree::path(std::string_view relative) const { return relative.empty() ? m_root : m_root + "/" + std::string(relative); }

std::string TempTree::file(std::string_view relative, std::string_view content) const
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string TempTree::folder(std::string_view relative) const
{
    const std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string ReadFile(const std::string& path)
{
    // A missing file reads as an empty string, like an empty one; use Exists to tell them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path)
{
    struct stat status {};
    // lstat does not follow links, so a link whose target is gone still exists here.
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting is what makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace corvasel::test
