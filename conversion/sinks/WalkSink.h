#pragma once

#include <cstdint>
#include <string_view>

namespace corvasel {

class LinkPrefix;

// A folder the listing walk has entered: its statement comes before
// anything below it.
struct FolderBegun {
    std::int64_t level = 0;
    std::string_view leafName;
    std::string_view path;
};

// A file the page lists, in the folder entered last, after its subfolders.
struct FileListed {
    std::int64_t level = 0;
    std::string_view name;
    const LinkPrefix& link;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch
};

// What the listing walk tells each of the run's outputs, in tree order. The
// run hands every event to each of its sinks in turn; adding an output is
// adding a sink.
class WalkSink {
public:
    virtual ~WalkSink() = default;

    virtual void beginFolder(const FolderBegun& folder) = 0;
    virtual void addFile(const FileListed& file) = 0;
    // A subfolder of the folder entered last that could not be opened, where
    // the walk meets it among the others.
    virtual void addUnopenedFolder(std::string_view path, std::string_view reason)
    {
        static_cast<void>(path);
        static_cast<void>(reason);
    }
    virtual void endFolder() = 0;

protected:
    WalkSink() = default;
    WalkSink(const WalkSink&) = default;
    WalkSink& operator=(const WalkSink&) = default;
};

} // namespace corvasel
