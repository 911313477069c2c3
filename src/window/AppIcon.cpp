// The program's icon from the desktop's drawing. Not on Windows, where the program file holds
// the icon as a resource of its own and every window takes it from there.
#include "Pictures.h"

#include <QImageReader>
#include <QPixmap>

namespace tavorin {

QIcon AppIcon() {
    // Rendered from dist/tavorin.svg by the build. Read as PNG without a guess at the format,
    // which would load every image format plugin to ask it first.
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QImageReader reader(QStringLiteral(":/icon/tavorin-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace tavorin
