// The program's icon from the desktop's drawing. Not on Windows, where the program file holds
// the icon as a resource of its own and every window takes it from there.
#include "Pictures.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <png.h>

namespace tavorin {

namespace {

// Decoded by libpng itself: Qt's image reader would first look through every image format
// plugin's description on disk, which costs a start more than the three pictures.
QImage ReadPng(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), static_cast<size_t>(data.size())))
        return {};
    png.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height),
                 QImage::Format_RGBA8888);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(),
                               static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace

QIcon AppIcon() {
    // Rendered from dist/tavorin.svg by the build.
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addPixmap(
            QPixmap::fromImage(ReadPng(QStringLiteral(":/icon/tavorin-%1.png").arg(size))));
    return icon;
}

} // namespace tavorin
