#pragma once

#include "base/FileHandle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvasel {

// An unnamed temporary file in TMPDIR (or /tmp) that a listing is written
// into as it is read, and then read back from at any place: the disk, not
// the memory, holds what a large listing says. It is gone with the object,
// also when the program is killed.
class ListingStore {
public:
    ListingStore();
    ListingStore(const ListingStore&) = delete;
    ListingStore& operator=(const ListingStore&) = delete;

    // Appends bytes; returns where they begin.
    std::uint64_t append(std::string_view bytes);
    // What was appended reaches the file; reads see it from then on.
    void flush();
    std::string read(std::uint64_t offset, std::uint64_t length) const;
    std::uint64_t size() const { return m_size; }

private:
    void writePending();

    FileHandle m_file;
    std::string m_pending;
    std::uint64_t m_size = 0;
};

} // namespace corvasel
