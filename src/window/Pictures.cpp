#include "Pictures.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavorin {

namespace {

QPixmap CheckMark(const QColor& color) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.0, 12.5);
    path.lineTo(13.5, 3.0);
    p.drawPath(path);
    return pm;
}

} // namespace

QIcon CheckMarkIcon() {
    QIcon icon;
    icon.addPixmap(CheckMark(QColor(200, 0, 0)), QIcon::Normal);
    icon.addPixmap(CheckMark(QColor(150, 150, 150)), QIcon::Disabled);
    return icon;
}

QIcon ToolsIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // Screwdriver: yellow handle bottom left, steel shaft to the top right.
    p.setPen(QPen(QColor(90, 90, 100), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(7.0, 9.0), QPointF(13.5, 2.5));
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(QColor(230, 190, 30));
    p.save();
    p.translate(4.5, 11.5);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-1.8, -4.0, 3.6, 7.0), 1.2, 1.2);
    p.restore();

    // Wrench: grey shaft from bottom right to top left, open jaw at the top left.
    p.setPen(QPen(QColor(110, 115, 125), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.5, 13.5), QPointF(5.5, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 115, 125));
    p.drawEllipse(QPointF(4.0, 4.0), 3.4, 3.4);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::transparent);
    p.save();
    p.translate(3.0, 3.0);
    p.rotate(-45);
    p.drawRect(QRectF(-1.1, -3.5, 2.2, 4.0));
    p.restore();
    p.end();

    QIcon icon;
    icon.addPixmap(pm);
    return icon;
}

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
