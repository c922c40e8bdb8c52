#include "WindowPictures.h"

#include "output/page/Glyphs.h"

// The resources live in a static library: registering them here makes every
// user of these functions link them in. Outside the project's namespace, as
// Q_INIT_RESOURCE declares the function the resource compiler made where it
// is used.
static void RegisterWindowPictures()
{
    // A static local's initialiser runs once, so later calls cost next to nothing.
    static const bool registered = [] {
        // This macro does not work inside a namespace, so the function stays at global scope.
        Q_INIT_RESOURCE(WindowPictures);
        return true;
    }();
    (void)registered;
}

namespace corvasel {

QIcon WindowIcon()
{
    RegisterWindowPictures();
    return QIcon(QStringLiteral(":/window/corvasel-icon.png"));
}

QPixmap LeftColumnFrame()
{
    RegisterWindowPictures();
    return QPixmap(QStringLiteral(":/window/window-frame-orange.png"));
}

QPixmap RightColumnFrame()
{
    RegisterWindowPictures();
    return QPixmap(QStringLiteral(":/window/window-frame-green.png"));
}

QImage PictureImage(const Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb pixel = picture.at(x, y);
            image.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    }
    return image;
}

} // namespace corvasel
