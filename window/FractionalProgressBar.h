#pragma once

#include <QProgressBar>

namespace corvasel {

// A progress bar whose range and value are fractional numbers. The value is
// shown on QProgressBar's integer scale; an empty or reversed range shows an
// empty bar instead of QProgressBar's busy animation.
class FractionalProgressBar : public QProgressBar {
    Q_OBJECT

public:
    static constexpr int Steps = 10000;

    explicit FractionalProgressBar(QWidget* parent = nullptr);

    double rangeMinimum() const { return m_minimum; }
    double rangeMaximum() const { return m_maximum; }
    double fractionalValue() const { return m_value; }

    void setRangeMinimum(double minimum);
    void setRangeMaximum(double maximum);
    void setFractionalValue(double value);

    // While held, the numbers change but the bar on screen waits for showValue().
    void setDisplayHeld(bool held);
    void showValue();

    // The part of the bar that is filled, 0 … Steps.
    static int FilledSteps(double minimum, double maximum, double value);

private:
    void showValueUnlessHeld();

    double m_minimum = 0;
    double m_maximum = 100;
    double m_value = 0;
    bool m_held = false;
};

} // namespace corvasel
