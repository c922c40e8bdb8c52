/*
 * Orders names in two ways that agree: CompareNatural walks two names side by side, while
 * AppendNaturalSortKey turns one name into bytes that sort alike. Both fold ASCII capitals and
 * skip leading zeros, so a change to one has to be made in the other too. NaturalLess adds the
 * byte comparison that parts names the walk finds equal.
 */
#include "NaturalOrder.h"

#include <algorithm>
#include <cstddef>

namespace corvasel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the digit runs starting at i and j; advances both past them.
int CompareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j)
{
    while (i < a.size() && a[i] == '0')
        ++i;
    while (j < b.size() && b[j] == '0')
        ++j;
    const std::size_t startA = i, startB = j;
    while (i < a.size() && IsDigit(a[i]))
        ++i;
    while (j < b.size() && IsDigit(b[j]))
        ++j;
    // Without leading zeros the longer run is the larger number, so 10 beats 9 by length alone;
    // runs of equal length compare digit by digit as text, and no value is computed that could
    // overflow.
    const std::size_t lengthA = i - startA, lengthB = j - startB;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    const int digits = a.substr(startA, lengthA).compare(b.substr(startB, lengthB));
    return digits < 0 ? -1 : (digits > 0 ? 1 : 0);
}

int CompareNatural(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int order = CompareNumbers(a, i, b, j))
                return order;
            continue;
        }
        // Compared unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII, as they do when
        // std::string compares two keys.
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

void AppendNaturalSortKey(std::string& key, std::string_view name)
{
    std::size_t i = 0;
    while (i < name.size()) {
        if (!IsDigit(name[i])) {
            key += FoldCase(name[i++]);
            continue;
        }
        while (i < name.size() && name[i] == '0')
            ++i;
        const std::size_t start = i;
        while (i < name.size() && IsDigit(name[i]))
            ++i;
        // "file2" gives "file", '0', 1, "2" and "file10" gives "file", '0', 2, "10": the count
        // byte decides before the digits do.
        key += '0';
        key += static_cast<char>(static_cast<unsigned char>(std::min<std::size_t>(i - start, 255)));
        key.append(name.substr(start, i - start));
    }
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    if (const int order = CompareNatural(a, b))
        return order < 0;
    // "a07" and "a7" tie above; their bytes put "a07" first.
    return a < b;
}

} // namespace corvasel
