/*
 * Sends the blocks of a JSON listing either to a file or to standard output. The constructor
 * settles which: m_file stays empty for standard output, and take() and commit() go by that.
 */
#include "ListingFile.h"

#include <unistd.h>

namespace corvasel {

namespace {

std::string FolderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The sink captures this, so the object must stay where it was built.
ListingFile::ListingFile(const std::string& path, StopCheck stop)
    : m_stop(std::move(stop))
    , m_listing([this](std::string_view block) { take(block); })
{
    if (path == StandardOutput)
        return;
    m_folderPath = FolderPart(path);
    m_name = path.substr(m_folderPath.size());
    m_folder = std::make_unique<OutputFolder>(m_folderPath, m_stop);
    // Its pieces come only once the walks have read every folder, and the
    // listing of a large tree is too large to hold.
    m_file = std::make_unique<PageFile>(*m_folder, m_name, ReplacementFile::WithoutUnnamedFile::NameAtFirstPiece);
}

void ListingFile::take(std::string_view block)
{
    if (m_file)
        m_file->append(block);
    else
        writeToStandardOutput(block);
}

void ListingFile::writeToStandardOutput(std::string_view block) const
{
    while (!block.empty()) {
        // write() may take only part of the block; the loop goes on with the remainder.
        const ssize_t n = RetryInterrupted(m_stop, [&] { return ::write(STDOUT_FILENO, block.data(), block.size()); });
        if (n < 0)
            FailWith(errno, "cannot write the JSON listing to standard output");
        block.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ListingFile::commit(std::span<const JsonListing::Count> leftOut)
{
    // finish() sends the last block through take(), so it must come before the file is committed.
    m_listing.finish(leftOut);
    if (m_file)
        m_file->commit({});
}

} // namespace corvasel
