#pragma once

#include "WalkSink.h"

#include <cstdint>

namespace corvasel {

class NameSink;

// The split page's search index: every name, under the number its folder's
// parts bear. Folders are numbered as the parts number them, in the order
// the walk enters them, from 1.
class NameIndexSink final : public WalkSink {
public:
    explicit NameIndexSink(NameSink& names);

    void beginFolder(const FolderBegun& folder) override;
    void addFile(const FileListed& file) override;
    void endFolder() override;

private:
    NameSink& m_names;
    std::int64_t m_lastFolder = 0;
};

} // namespace corvasel
