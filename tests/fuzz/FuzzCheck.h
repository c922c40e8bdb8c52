#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel::fuzz {

// A property that fails is a finding: libFuzzer keeps the input that made
// the process abort.
inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The input cut at every NUL byte: the fields of one case.
inline std::vector<std::string> Fields(std::string_view input)
{
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t nul = input.find('\0');
        fields.emplace_back(input.substr(0, nul));
        if (nul == std::string_view::npos)
            return fields;
        input.remove_prefix(nul + 1);
    }
}

} // namespace corvasel::fuzz
