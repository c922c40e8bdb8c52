/*
 * Lays out and paints a label's text with a line distance taken from the font's pixel size instead
 * of the face's own line height. Measuring and painting both go through layOut(), so the height a
 * caller reserves is the height the painted lines take.
 */
#include "CompactLabel.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

namespace corvasel {

int CompactLabel::linePitch() const { return QFontInfo(font()).pixelSize() + 1; }

int CompactLabel::layOut(QTextLayout& layout, int width) const
{
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());

    const int pitch = linePitch();
    // The ideographs' ink reaches about 0.88 em above the baseline.
    const qreal inkAscent = 0.88 * QFontInfo(font()).pixelSize();
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qreal baseline = lines * pitch + inkAscent;
        // A line is placed by its top, so its own ascent is taken off the wanted baseline. At 16
        // pixels the second line's baseline is 17 + 14.08 = 31.08, whatever ascent the face
        // claims.
        line.setPosition(QPointF(0, baseline - line.ascent()));
        ++lines;
    }
    layout.endLayout();
    return lines * pitch;
}

int CompactLabel::heightForWidth(int width) const
{
    QTextLayout layout(text());
    return layOut(layout, width);
}

// Keeps the present width, so the label asks for room only in height.
QSize CompactLabel::sizeHint() const { return QSize(width(), heightForWidth(width())); }

QSize CompactLabel::minimumSizeHint() const { return sizeHint(); }

void CompactLabel::paintEvent(QPaintEvent*)
{
    QTextLayout layout(text());
    layOut(layout, contentsRect().width());
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, contentsRect().topLeft());
}

} // namespace corvasel
