#pragma once

#include "output/page/DetailText.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

// The listing of a run as JSON (UTF-8), in the shape of `tree -J`, written
// while the walk goes: an array with one object per top folder and a closing
// report,
//
//   [
//     {"type":"directory","name":"Work","path":"/srv/Work","contents":[
//       {"type":"file","name":"a.txt","path":"/srv/Work/a.txt","size":1536,"time":"2024-05-01T12:34:56+08:00"}
//     ]},
//     {"type":"report","directories":1,"files":1}
//   ]
//
// The report may also carry counts the run gives it, by name, in one more
// member: "left_out":{"read_only_files":0,...}.
//
// A name or path that is not valid UTF-8 shows each stray byte as U+FFFD and
// has its exact bytes beside it, percent-encoded ("name_bytes", "path_bytes").
// The text goes to the sink in blocks of about BlockSize bytes, so memory
// stays the same however large the tree is.
class JsonListing {
public:
    using Sink = std::function<void(std::string_view)>;
    static constexpr std::size_t BlockSize = 1 << 16;

    // One count of the report's "left_out" member.
    struct Count {
        std::string_view name; // plain ASCII, written as it stands
        std::int64_t value = 0;
    };

    explicit JsonListing(Sink sink);

    // Opens a folder inside the one open last (a top folder when none is).
    void beginFolder(std::string_view name, std::string_view path);
    // A file of the folder open last; its path is that folder's path and name.
    void addFile(std::string_view name, std::uint64_t size, std::int64_t modifiedSeconds);
    void endFolder();
    // A folder inside the one open last that could not be opened: an entry
    // with an "error" member and no contents, as tree -J shows one.
    void addUnopenedFolder(std::string_view name, std::string_view error);
    // Closes the open folders, writes the report (with the left-out counts
    // as one more member when there are any) and hands the rest to the sink.
    void finish(std::span<const Count> leftOut = {});

    std::int64_t folders() const { return m_folders; }
    std::int64_t files() const { return m_files; }

private:
    struct OpenFolder {
        std::string rawPath;
        std::string pathText; // the path as the body of a JSON string
        bool validPath = true;
        bool hasContents = false;
    };

    void startElement(std::string_view type);
    // The name and path members of an entry of the folder open last.
    void appendMemberOfOpenFolder(std::string_view name);
    void appendName(std::string_view name, bool& valid);
    void appendPath(std::string_view pathText, bool valid, std::string_view rawFolder, std::string_view rawName);
    void passOnFullBlock();

    Sink m_sink;
    std::string m_block;
    std::vector<OpenFolder> m_open;
    std::string m_path; // a file's path, kept to save an allocation per file
    LocalTimestamps m_times;
    bool m_topHasElements = false;
    bool m_finished = false;
    std::int64_t m_folders = 0;
    std::int64_t m_files = 0;
};

} // namespace corvasel
