#pragma once

#include <QRect>

namespace corvasel {

// Positions and sizes are laid out in twips, 15 to the pixel at 96 dpi. Qt
// scales these device-independent pixels for screens of other densities.
constexpr int TwipsToPixels(int twips) { return (twips + 7) / 15; }

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace corvasel
