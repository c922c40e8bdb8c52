#pragma once

#include "base/FolderDetails.h"

#include <cstdint>
#include <vector>

namespace corvasel {

// The files and bytes the page lists at and below each folder (--details).
// The counting walk finds them; the generation walk states a folder's totals
// in its statement, before anything below it is listed. Both walks meet the
// folders in the same order, so the totals are kept in that order: sixteen
// bytes a folder, nothing a file.
class FolderTotals {
public:
    void clear();

    // Counting walk: a folder is entered.
    void enter();
    // Counting walk: the folder entered last is done, holding these files of
    // its own; its totals count towards the folder around it.
    void leave(std::int64_t files, std::uint64_t bytes);

    // Generation walk: the totals of the next folder, in the order entered.
    FolderDetails next();

private:
    std::vector<FolderDetails> m_totals;
    std::vector<std::size_t> m_open; // places of the folders entered, not yet left
    std::size_t m_next = 0;
};

} // namespace corvasel
