#pragma once

#include <cstdint>
#include <string_view>

namespace corvasel {

// What the walk tells the search's index of each entry it meets, in tree
// order: the index itself takes it, or a writer that builds the index on a
// thread of its own.
class NameSink {
public:
    virtual ~NameSink() = default;

    // id is the folder's number, as the folder parts name it.
    virtual void beginFolder(std::int64_t id, std::string_view leafName) = 0;
    virtual void addFile(std::string_view name) = 0;
    virtual void endFolder() = 0;

protected:
    NameSink() = default;
    NameSink(const NameSink&) = default;
    NameSink& operator=(const NameSink&) = default;
};

} // namespace corvasel
