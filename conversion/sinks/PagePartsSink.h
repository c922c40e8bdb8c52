#pragma once

#include "WalkSink.h"
#include "output/page/DetailText.h"

namespace corvasel {

class PageParts;

// The split page: each folder's entries go to its parts as the walk leaves it.
class PagePartsSink final : public WalkSink {
public:
    PagePartsSink(PageParts& parts, bool details);

    void beginFolder(const FolderBegun& folder) override;
    void addFile(const FileListed& file) override;
    void endFolder() override;

private:
    PageParts& m_parts;
    bool m_details;
    LocalTimestamps m_timestamps;
};

} // namespace corvasel
