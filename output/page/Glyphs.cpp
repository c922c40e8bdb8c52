#include "Glyphs.h"

namespace corvasel {

namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Grey{128, 128, 128};
constexpr Rgb Black{0, 0, 0};

class GlyphPainter {
public:
    GlyphPainter() { m_picture = {GlyphWidth, GlyphHeight, std::vector<Rgb>(static_cast<std::size_t>(GlyphWidth) * GlyphHeight, White)}; }

    // Dotted vertical line: every odd row from a to b at x = 7.
    GlyphPainter& vertical(int a, int b)
    {
        for (int y = a; y <= b; ++y)
            if (y % 2 == 1)
                set(7, y, Grey);
        return *this;
    }
    // Dotted branch: every odd column from a to b at y = 9.
    GlyphPainter& horizontal(int a, int b)
    {
        for (int x = a; x <= b; ++x)
            if (x % 2 == 1)
                set(x, 9, Grey);
        return *this;
    }
    GlyphPainter& box()
    {
        for (int i = 3; i <= 11; ++i) {
            set(i, 5, Grey);
            set(i, 13, Grey);
        }
        for (int i = 5; i <= 13; ++i) {
            set(3, i, Grey);
            set(11, i, Grey);
        }
        return *this;
    }
    GlyphPainter& minus()
    {
        for (int x = 5; x <= 9; ++x)
            set(x, 9, Black);
        return *this;
    }
    GlyphPainter& plus()
    {
        minus();
        for (const int y : {7, 8, 10, 11})
            set(7, y, Black);
        return *this;
    }
    Picture picture() const { return m_picture; }

private:
    void set(int x, int y, Rgb colour) { m_picture.pixels[static_cast<std::size_t>(y) * GlyphWidth + static_cast<std::size_t>(x)] = colour; }

    Picture m_picture;
};

std::array<Glyph, 8> PaintGlyphs()
{
    using P = GlyphPainter;
    return {{
        {"ftv2mlastnode.bmp", P().vertical(1, 3).box().horizontal(13, 15).minus().picture()},
        {"ftv2blank.bmp", P().picture()},
        {"ftv2lastnode.bmp", P().vertical(1, 9).horizontal(9, 15).picture()},
        {"ftv2mnode.bmp", P().vertical(1, 3).vertical(15, 21).box().horizontal(13, 15).minus().picture()},
        {"ftv2node.bmp", P().vertical(1, 21).horizontal(9, 15).picture()},
        {"ftv2plastnode.bmp", P().vertical(1, 3).box().horizontal(13, 15).plus().picture()},
        {"ftv2pnode.bmp", P().vertical(1, 3).vertical(15, 21).box().horizontal(13, 15).plus().picture()},
        {"ftv2vertline.bmp", P().vertical(1, 21).picture()},
    }};
}

} // namespace

const std::array<Glyph, 8>& GlyphFiles()
{
    static const std::array<Glyph, 8> glyphs = PaintGlyphs();
    return glyphs;
}

} // namespace corvasel
