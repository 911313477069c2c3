// The program's icon from the desktop's drawing. Not on Windows, where the program file holds
// the icon as a resource of its own and every window takes it from there.
#include "AppIconSvg.h"
#include "Pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tavorin {

QIcon AppIcon() {
    QSvgRenderer drawing(QByteArray::fromRawData(kAppIconSvg, sizeof kAppIconSvg - 1));
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawing.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace tavorin
