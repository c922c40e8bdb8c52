#include "ListingInputs.h"

#include "BadListing.h"
#include "CombinedSource.h"
#include "ListingParser.h"
#include "ListingStore.h"
#include "base/FileHandle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvasel {

namespace {

// Where the listings' top folders stand: a folder of the root that is not
// there, so that no walked folder can lie below it.
std::string FreeRootFolder(std::size_t number)
{
    for (std::size_t attempt = 0;; ++attempt) {
        std::string folder = "/.corvasel-listing-" + std::to_string(number) + (attempt ? "-" + std::to_string(attempt) : "");
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0)
            return folder;
    }
}

FileHandle OpenListing(const std::string& file)
{
    if (file == "-")
        return FileHandle(::dup(STDIN_FILENO));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw BadListing(file, 0, 0, std::string("cannot be opened: ") + std::strerror(errno), true);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw BadListing(file, 0, 0, "is a folder, not a listing", true);
    }
    return FileHandle(fd);
}

} // namespace

std::vector<std::string> AddListings(CombinedSource& source, const std::vector<ListingInput>& inputs, std::time_t now)
{
    std::vector<std::string> roots;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const ListingInput& input = inputs[i];
        const FileHandle file = OpenListing(input.file);
        auto store = std::make_shared<ListingStore>();
        const ParsedListing parsed = ParseListing(file.get(), input.file == "-" ? "(standard input)" : input.file, input.label, *store, now);
        std::string root = FreeRootFolder(i + 1) + "/" + parsed.caption;
        source.addListing(std::make_unique<ListingSource>(root, store, parsed.top, parsed.files), parsed.shownPath);
        roots.push_back(std::move(root));
    }
    return roots;
}

} // namespace corvasel
