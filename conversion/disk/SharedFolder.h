#pragma once

#include <atomic>

namespace corvasel {

// A folder's descriptor, shared by the read-ahead's tasks that open its
// subfolders and closed when the last of them is done. open counts the
// descriptors so held, against DescriptorBudget.
class SharedFolder {
public:
    SharedFolder(int fd, std::atomic<int>& open)
        : m_fd(fd)
        , m_open(open)
    {
    }
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::atomic<int>& m_open;
};

// Open descriptors a read-ahead may keep for folders whose subfolders wait,
// well within any limit a process has.
int DescriptorBudget();

} // namespace corvasel
