/*
 * Maps a fractional range and value onto the whole steps of a QProgressBar; each setter stores its
 * number first and then redraws through one shared check, so a held bar catches up when
 * showValue() is called or the hold ends.
 */
#include "FractionalProgressBar.h"

#include <algorithm>
#include <cmath>

namespace corvasel {

FractionalProgressBar::FractionalProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, Steps);
    setTextVisible(false); // the percentage has a label of its own
    showValue();
}

int FractionalProgressBar::FilledSteps(double minimum, double maximum, double value)
{
    // The negated test also catches a NaN bound, so the division below never gets a zero or
    // negative span.
    if (!(maximum > minimum))
        return 0;
    const double fraction = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    // Range 0 to 3 with value 1: 0.3333 times 10000 rounds to 3333.
    return static_cast<int>(std::lround(fraction * Steps));
}

void FractionalProgressBar::setRangeMinimum(double minimum)
{
    m_minimum = minimum;
    showValueUnlessHeld();
}

void FractionalProgressBar::setRangeMaximum(double maximum)
{
    m_maximum = maximum;
    showValueUnlessHeld();
}

void FractionalProgressBar::setFractionalValue(double value)
{
    m_value = value;
    showValueUnlessHeld();
}

void FractionalProgressBar::setDisplayHeld(bool held)
{
    m_held = held;
    showValueUnlessHeld();
}

void FractionalProgressBar::showValue() { setValue(FilledSteps(m_minimum, m_maximum, m_value)); }

void FractionalProgressBar::showValueUnlessHeld()
{
    if (!m_held)
        showValue();
}

} // namespace corvasel
