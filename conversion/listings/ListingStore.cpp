/*
 * Collects appended bytes in memory and writes them to a temporary file in large pieces. Offsets
 * count the bytes still waiting, so they are final when append() returns, but read() goes to the
 * file alone and needs a flush() first.
 */
#include "ListingStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace corvasel {

namespace {

constexpr std::size_t FlushSize = 1 << 20;

std::string TemporaryFolder()
{
    const char* const folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// Unnamed where the file system can; else named for a moment and unlinked.
int OpenUnnamedFile()
{
    const std::string folder = TemporaryFolder();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // mkostemp puts the real name in place of the X's, so the unlink that follows hits the right
    // file.
    std::string name = folder + "/.corvasel-listing-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary file in " + folder + " (TMPDIR)");
    ::unlink(name.c_str());
    return named;
}

} // namespace

ListingStore::ListingStore()
    : m_file(OpenUnnamedFile())
{
}

std::uint64_t ListingStore::append(std::string_view bytes)
{
    // After a first append of 100 bytes at 0, the next begins at 100, written out or not.
    const std::uint64_t offset = m_size;
    m_pending.append(bytes);
    m_size += bytes.size();
    if (m_pending.size() >= FlushSize)
        writePending();
    return offset;
}

void ListingStore::writePending()
{
    if (m_pending.empty())
        return;
    m_file.writeAll(m_pending, TemporaryFolder() + " (TMPDIR)", {});
    // Cleared after the write, and with its capacity kept for the next piece.
    m_pending.clear();
}

void ListingStore::flush()
{
    writePending();
    // A store written whole keeps no buffer: a sort holds many of them.
    std::string().swap(m_pending);
}

std::string ListingStore::read(std::uint64_t offset, std::uint64_t length) const
{
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        // pread may return less than asked, hence the loop, and leaves the file position alone.
        const ssize_t got = ::pread(m_file.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that the file ends before the range does, which sets no errno, so it is
        // reported as EIO.
        if (got <= 0)
            throw std::system_error(got < 0 ? errno : EIO, std::generic_category(), "cannot read back a listing's temporary file");
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace corvasel
