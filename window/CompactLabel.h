#pragma once

#include <QLabel>

class QTextLayout;

namespace corvasel {

// A word-wrapped plain-text label whose lines stand one em apart, as classic
// CJK faces set them. Noto's CJK faces ask for half as much again, and then
// two lines would not fit a box made for two.
class CompactLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int linePitch() const;
    // Lays the text out in lines of the given width; returns the height used.
    int layOut(QTextLayout& layout, int width) const;
};

} // namespace corvasel
