#pragma once

#include <QFont>

namespace corvasel {

// The window's faces. "新細明體" does not exist on Linux; Noto's Traditional
// Chinese faces stand in for it. The attribution line wants a calligraphic
// italic, for which a chancery face or else any italic serif stands in.
QFont TraditionalChineseFont(qreal pointSize);
QFont WindowDefaultFont();
QFont AttributionFont();

} // namespace corvasel
