/*
 * Builds the window's fonts, each from families in order of preference, a style hint for when none
 * is installed, and a size in points.
 */
#include "WindowFonts.h"

#include <QStringList>

namespace corvasel {

QFont TraditionalChineseFont(qreal pointSize)
{
    QFont font;
    // The first two are the Latin and Chinese names of one face; a system may list it under
    // either.
    font.setFamilies(
        {QStringLiteral("PMingLiU"), QStringLiteral("新細明體"), QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    return font;
}

QFont WindowDefaultFont()
{
    // Every text of the window is Traditional Chinese.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Serif CJK TC")});
    font.setStyleHint(QFont::SansSerif);
    // 8.25 points are 11 pixels at 96 dpi; setPointSize() takes whole points only.
    font.setPointSizeF(8.25);
    return font;
}

QFont AttributionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003"), QStringLiteral("URW Chancery L"), QStringLiteral("TeX Gyre Chorus"),
                      QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Cursive);
    font.setItalic(true);
    font.setPointSizeF(11.25);
    return font;
}

} // namespace corvasel
