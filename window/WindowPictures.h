#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace corvasel {

struct Picture;

QIcon WindowIcon();
QPixmap LeftColumnFrame();  // orange border around a transparent middle
QPixmap RightColumnFrame(); // light green border around a transparent middle
QImage PictureImage(const Picture& picture);

} // namespace corvasel
