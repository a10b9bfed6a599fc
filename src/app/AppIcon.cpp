/*
 * Paints the icon at any pixel size with every measure a fraction of the side, so one drawing
 * serves each size; tessanoIcon() gathers six sizes into one QIcon.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap tessanoIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A stack of plates on a pallet, in the station's blue.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 70, 160));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.16, s * 0.16);
    p.setBrush(QColor(230, 236, 250));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(s * 0.18, s * (0.22 + i * 0.13), s * 0.64, s * 0.08));
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(s * 0.12, s * 0.76, s * 0.76, s * 0.08));
    return pixmap;
}

QIcon tessanoIcon()
{
    QIcon icon;
    // Six sizes from 16 to 128 pixels are ready, so the platform can pick a drawn picture instead
    // of scaling one.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(tessanoIconPixmap(size));
    return icon;
}
