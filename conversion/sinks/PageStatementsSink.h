#pragma once

#include "WalkSink.h"
#include "output/page/DetailText.h"

#include <string>

namespace corvasel {

class FolderTotals;
class PageStream;

// The one page: one statement a folder and a file, appended to the page as
// the walk goes. With details, a folder's statement carries the totals the
// counting walk found for it.
class PageStatementsSink final : public WalkSink {
public:
    // totals is null without the details column.
    PageStatementsSink(PageStream& page, FolderTotals* totals);

    void beginFolder(const FolderBegun& folder) override;
    void addFile(const FileListed& file) override;
    void endFolder() override {}

private:
    PageStream& m_page;
    FolderTotals* m_totals;
    LocalTimestamps m_timestamps;
    std::string m_statement; // kept with its room from one statement to the next
};

} // namespace corvasel
