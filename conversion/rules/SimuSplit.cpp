/*
 * Cuts text at each delimiter by moving a view along it, copying out one piece per cut. Empty text
 * gives no pieces at all, not one empty piece.
 */
#include "SimuSplit.h"

namespace corvasel {

std::vector<std::string> SimuSplit(std::string_view Exp, std::string_view Deli, std::int32_t varCount,
                                   std::int16_t /*Comp: exact comparison is the only mode*/)
{
    std::vector<std::string> pieces;
    if (Exp.empty() || varCount == 0)
        return pieces;

    std::string_view rest = Exp;
    for (;;) {
        const std::size_t pos = Deli.empty() ? std::string_view::npos : rest.find(Deli);
        if (pos == std::string_view::npos) {
            pieces.emplace_back(rest);
            break;
        }
        // "a/b/" leaves an empty rest after the last cut, so its pieces are "a", "b" and "".
        pieces.emplace_back(rest.substr(0, pos));
        rest.remove_prefix(pos + Deli.size());
    }

    // Pieces beyond the limit are dropped, not joined to the last one kept.
    if (varCount != -1 && varCount > 0 && pieces.size() > static_cast<std::size_t>(varCount))
        pieces.resize(static_cast<std::size_t>(varCount));
    return pieces;
}

} // namespace corvasel
