/*
 * Builds random names of one fixed shape and recognises that shape from the same constants, so a
 * change to one of them alters both sides together.
 */
#include "TemporaryName.h"

#include <cstddef>
#include <random>

namespace corvasel {

namespace {

constexpr std::string_view TemporaryPrefix = ".corvasel-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryLetters = 10;
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

std::string TemporaryName()
{
    // Seeded once, at the first call; later names continue the same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    std::string name(TemporaryPrefix);
    for (std::size_t i = 0; i < TemporaryLetters; ++i)
        name += Letters[generator() % Letters.size()];
    return name += TemporarySuffix;
}

bool IsTemporaryName(std::string_view name)
{
    // The length must be exactly 10 + 10 + 4 = 24, which also keeps prefix and suffix from
    // overlapping.
    if (name.size() != TemporaryPrefix.size() + TemporaryLetters + TemporarySuffix.size() || !name.starts_with(TemporaryPrefix)
        || !name.ends_with(TemporarySuffix))
        return false;
    const std::string_view letters = name.substr(TemporaryPrefix.size(), TemporaryLetters);
    return letters.find_first_not_of(Letters) == std::string_view::npos;
}

} // namespace corvasel
