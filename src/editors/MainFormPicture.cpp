#include "editors/MainFormPicture.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace editors {

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 330;
constexpr int kHousing = 12;      // margin of the housing around the widget
constexpr int kDisplayLeft = 40;
constexpr int kDisplayTop = 34;
constexpr int kDisplayRight = kWidth - 40;
constexpr int kDisplayBottom = 230;
constexpr int kButtonsTop = 262;
constexpr int kButtonSize = 34;
} // namespace

DevicePicture::DevicePicture(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
}

void DevicePicture::arrange(QGridLayout *grid) const
{
    grid->setContentsMargins(kDisplayLeft + 14, kDisplayTop + 10, kWidth - kDisplayRight + 14,
                             kHeight - kButtonsTop + 8);
    grid->setVerticalSpacing(6);
}

void DevicePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Housing.
    const QRectF housing(kHousing, kHousing, kWidth - 2 * kHousing, kHeight - 2 * kHousing);
    painter.setPen(QPen(QColor(120, 120, 120), 2));
    painter.setBrush(QColor(236, 236, 232));
    painter.drawRoundedRect(housing, 18, 18);

    // Display.
    const QRectF display(kDisplayLeft, kDisplayTop, kDisplayRight - kDisplayLeft, kDisplayBottom - kDisplayTop);
    painter.setPen(QPen(QColor(70, 80, 70), 2));
    painter.setBrush(QColor(198, 214, 190));
    painter.drawRoundedRect(display, 6, 6);

    // Four pushbuttons below the display.
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.setBrush(QColor(210, 210, 206));
    const int step = (kDisplayRight - kDisplayLeft) / 4;
    for (int button = 0; button < 4; ++button) {
        const int centre = kDisplayLeft + step / 2 + button * step;
        painter.drawEllipse(QRectF(centre - kButtonSize / 2.0, kButtonsTop, kButtonSize, kButtonSize));
    }
}

} // namespace editors
