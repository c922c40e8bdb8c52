#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvasel {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A picture of width × height pixels, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

struct Glyph {
    std::string_view fileName;
    Picture picture;
};

constexpr int GlyphWidth = 16;
constexpr int GlyphHeight = 22;

// The eight connector glyphs, in the order they are written.
const std::array<Glyph, 8>& GlyphFiles();

} // namespace corvasel
