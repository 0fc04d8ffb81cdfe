#include "editors/MainFormPicture.h"

#include "editors/CaptionMarks.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace editors {

namespace {

// The wall unit: housing, display with its fields and rows, four pushbuttons.
// The labels that name the display's parts lie over the display; the last
// row of the grid (the pushbutton numbers) sits between display and buttons.
class DevicePicture final : public FormPicture
{
public:
    explicit DevicePicture(QWidget *parent) : FormPicture(parent) { setFixedSize(kWidth, kHeight); }

    void arrange(QGridLayout *grid) override
    {
        m_grid = grid;
        grid->setContentsMargins(kDisplayLeft + 14, kDisplayTop + 10, kWidth - kDisplayRight + 14,
                                 kHeight - kButtonsTop + 8);
        grid->setVerticalSpacing(6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        const QRectF housing(kHousing, kHousing, kWidth - 2 * kHousing, kHeight - 2 * kHousing);
        painter.setPen(QPen(QColor(120, 120, 120), 2));
        painter.setBrush(QColor(236, 236, 232));
        painter.drawRoundedRect(housing, 18, 18);

        const QRectF display(kDisplayLeft, kDisplayTop, kDisplayRight - kDisplayLeft, kDisplayBottom - kDisplayTop);
        painter.setPen(QPen(QColor(70, 80, 70), 2));
        painter.setBrush(QColor(198, 214, 190));
        painter.drawRoundedRect(display, 6, 6);

        painter.setPen(QPen(QColor(90, 90, 90), 1.5));
        painter.setBrush(QColor(210, 210, 206));
        const std::vector<int> centres = buttonCentres();
        for (int centre : centres)
            painter.drawEllipse(QRectF(centre - kButtonSize / 2.0, kButtonsTop, kButtonSize, kButtonSize));
    }

private:
    // Each button sits below its number in the label of the last grid row
    // ("Pushbutton  1  2  3  4"); evenly spread when there is no such label.
    std::vector<int> buttonCentres() const
    {
        std::vector<int> centres;
        const QLayoutItem *item = m_grid ? m_grid->itemAtPosition(m_grid->rowCount() - 1, 0) : nullptr;
        if (const auto *label = item ? qobject_cast<const QLabel *>(item->widget()) : nullptr) {
            const QString text = label->text();
            for (QChar digit : {u'1', u'2', u'3', u'4'}) {
                const qsizetype at = text.lastIndexOf(digit);
                if (at < 0)
                    break;
                const auto [left, right] = textRange(label, at, 1);
                centres.push_back(label->x() + (left + right) / 2);
            }
        }
        if (centres.size() != 4) {
            centres.clear();
            const int step = (kDisplayRight - kDisplayLeft) / 4;
            for (int button = 0; button < 4; ++button)
                centres.push_back(kDisplayLeft + step / 2 + button * step);
        }
        return centres;
    }

    static constexpr int kWidth = 470;
    static constexpr int kHeight = 290;
    static constexpr int kHousing = 12;
    static constexpr int kDisplayLeft = 40;
    static constexpr int kDisplayTop = 30;
    static constexpr int kDisplayRight = kWidth - 40;
    static constexpr int kDisplayBottom = 196;
    static constexpr int kButtonsTop = 228;
    static constexpr int kButtonSize = 34;

    QGridLayout *m_grid = nullptr;
};

// The controller's output Y over the room temperature: the heating output
// falls to 0% towards the heating set point, the cooling output rises from
// 0% above the cooling set point. The labels of the grid's first column mark
// the axis: its top ("Y"), 100% and 0%; the lines follow their rows.
class SetpointDiagram final : public FormPicture
{
public:
    explicit SetpointDiagram(QWidget *parent) : FormPicture(parent) { setMinimumSize(360, 130); }

    void arrange(QGridLayout *grid) override
    {
        m_grid = grid;
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(1, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect top = rowGeometry(0);
        const QRect full = rowGeometry(1);
        const QRect zero = rowGeometry(3);
        if (!top.isValid() || !full.isValid() || !zero.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int axis = std::max({top.right(), full.right(), zero.right()}) + 10;
        const int yFull = full.center().y();
        const int yZero = zero.center().y();
        const int right = width() - 12;
        const int span = right - axis;

        painter.setPen(QPen(palette().color(QPalette::WindowText), 1.2));
        painter.drawLine(axis, top.top(), axis, yZero);
        painter.drawLine(axis, yZero, right, yZero);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        painter.drawLine(axis, yFull, right, yFull);

        painter.setPen(QPen(QColor(220, 70, 70), 2.2));
        painter.drawPolyline(QPolygon({QPoint(axis, yFull), QPoint(axis + span * 15 / 100, yFull),
                                       QPoint(axis + span * 38 / 100, yZero)}));
        painter.setPen(QPen(QColor(40, 160, 190), 2.2));
        painter.drawPolyline(QPolygon({QPoint(axis + span * 62 / 100, yZero), QPoint(axis + span * 85 / 100, yFull),
                                       QPoint(right, yFull)}));
    }

private:
    QRect rowGeometry(int row) const
    {
        QLayoutItem *item = m_grid ? m_grid->itemAtPosition(row, 0) : nullptr;
        return item && item->widget() ? item->widget()->geometry() : QRect();
    }

    QGridLayout *m_grid = nullptr;
};

} // namespace

FormPicture *makePicture(const QString &drawing, QWidget *parent)
{
    if (drawing == QLatin1String("device"))
        return new DevicePicture(parent);
    if (drawing == QLatin1String("setpoints"))
        return new SetpointDiagram(parent);
    return nullptr;
}

} // namespace editors
