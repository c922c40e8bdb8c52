#include "DirectoryListing.h"

#include "conversion/rules/NaturalOrder.h"

#include <algorithm>

namespace corvasel {

const Subfolder* DirectoryListing::subfolder(std::string_view name) const
{
    // The subfolders stand in natural order, which is total.
    const auto found = std::lower_bound(subfolders.begin(), subfolders.end(), name,
                                        [](const Subfolder& folder, std::string_view wanted) { return NaturalLess(folder.name, wanted); });
    return found != subfolders.end() && found->name == name ? &*found : nullptr;
}

} // namespace corvasel
