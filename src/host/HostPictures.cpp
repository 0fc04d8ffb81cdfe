/*
 * Paints two small pictures in code and hands them out as pixmaps. The two public functions keep
 * their drawing as a static image made at the first call, and convert it to a pixmap again at
 * later calls. Both the pixmap conversion and the text drawing need the application object to
 * exist first.
 */
#include "host/HostPictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

QImage drawCompanyLogo()
{
    QImage pixmap(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting; what the shapes leave
    // uncovered stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 70, 160));
    painter.drawEllipse(QRectF(4, 4, 88, 88));
    painter.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(34, 26), QPointF(34, 70));
    painter.drawLine(QPointF(64, 26), QPointF(38, 48));
    painter.drawLine(QPointF(42, 46), QPointF(66, 70));
    return pixmap;
}

QImage drawProductPicture()
{
    QImage pixmap(120, 150, QImage::Format_ARGB32_Premultiplied);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Housing.
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.setBrush(QColor(245, 245, 242));
    painter.drawRoundedRect(QRectF(6, 4, 108, 142), 10, 10);

    // Display with two rows.
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(QColor(170, 200, 170));
    const QRectF display(20, 18, 80, 50);
    painter.drawRect(display);
    painter.setPen(QColor(30, 50, 30));
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    // The display spans y 18 to 68. These offsets leave 22 to 44 for the upper row and 46 to 68
    // for the lower, so the rows do not overlap.
    painter.drawText(display.adjusted(0, 4, 0, -24), Qt::AlignCenter, QStringLiteral("21.5 \u00B0C"));
    font.setPixelSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(display.adjusted(0, 28, 0, 0), Qt::AlignCenter, QStringLiteral("12:00"));

    // Four keys.
    painter.setPen(QPen(QColor(120, 120, 120), 1.5));
    painter.setBrush(QColor(225, 225, 225));
    for (int key = 0; key < 4; ++key) {
        // The keys start at x 20, 41.5, 63 and 84.5; the last ends at 100.5, nearly flush with the
        // display's right edge at 100.
        const double x = 20 + key * 21.5;
        painter.drawRoundedRect(QRectF(x, 88, 16, 16), 3, 3);
    }
    // Status light.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 170, 60));
    painter.drawEllipse(QRectF(55, 120, 10, 10));
    return pixmap;
}

} // namespace

// Drawn once: the splash window is made anew for every director's command.
// Kept as images, which need no window system when the program ends.
QPixmap companyLogo()
{
    static const QImage picture = drawCompanyLogo();
    return QPixmap::fromImage(picture);
}

QPixmap productPicture()
{
    static const QImage picture = drawProductPicture();
    return QPixmap::fromImage(picture);
}

} // namespace pictures
