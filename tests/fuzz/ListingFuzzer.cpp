// Any bytes as a listing made elsewhere: it is read or refused with a
// BadListing, never anything else, and what it is read into holds only
// names a folder can hold, each folder reachable from the top.
#include "FuzzCheck.h"

#include "conversion/listings/BadListing.h"
#include "conversion/listings/ListingParser.h"
#include "conversion/listings/ListingSource.h"
#include "conversion/listings/ListingStore.h"

#include <unistd.h>

namespace {

using corvasel::fuzz::Require;

bool IsFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void CheckFolder(corvasel::ListingSource& source, const std::string& path, int depth)
{
    const corvasel::ListingPtr listing = source.read(path);
    for (const corvasel::FileEntry& file : listing->files)
        Require(IsFileName(std::string(listing->nameOf(file))), "a file's name is a name");
    for (const corvasel::LeftOutEntry& entry : listing->leftOut)
        Require(IsFileName(entry.name), "an unopened folder's name is a name");
    if (depth > 64)
        return;
    for (const corvasel::Subfolder& folder : listing->subfolders) {
        Require(IsFileName(folder.name), "a folder's name is a name");
        CheckFolder(source, path + "/" + folder.name, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int pipe[2];
    if (size > 60000 || ::pipe(pipe) != 0)
        return 0;
    // Small enough for the pipe's buffer: written whole before it is read.
    const bool written = ::write(pipe[1], data, size) == static_cast<ssize_t>(size);
    ::close(pipe[1]);
    if (written) {
        try {
            auto store = std::make_shared<corvasel::ListingStore>();
            // A tiny budget: flat listings go through the disk's batches.
            const corvasel::ParsedListing parsed = corvasel::ParseListing(pipe[0], "fuzz", {}, *store, 0, 256);
            Require(IsFileName(parsed.caption), "the caption is a name");
            corvasel::ListingSource source("/L/" + parsed.caption, store, parsed.top, parsed.files);
            CheckFolder(source, "/L/" + parsed.caption, 0);
        } catch (const corvasel::BadListing&) {
        }
    }
    ::close(pipe[0]);
    return 0;
}
