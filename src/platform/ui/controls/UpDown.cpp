/*
 * Draws two stacked arrow buttons and turns mouse events on them into callbacks. The inner widget
 * only paints and remembers which half is pressed; filterEvent() sets that half, asks for a
 * repaint and runs the handlers with positions in twips. Mouse presses, moves and releases end
 * there, while other events go on to Control.
 */
#include "platform/ui/controls/UpDown.h"

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/KeyCodes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace ctl {

// Two arrow buttons, one above the other; the pressed half is drawn sunken.
class UpDown::Buttons final : public QWidget
{
public:
    explicit Buttons(QWidget *parent) : QWidget(parent)
    {
        // Without tracking, Qt would send moves only while a button is held, and onMouseMove would
        // miss plain hovering.
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return {16, 22}; }
    QSize minimumSizeHint() const override { return {12, 14}; }

    int pressedHalf = 0; // 1 upper, -1 lower, 0 none

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int half = height() / 2;
        paintHalf(painter, QRect(0, 0, width(), half), QStyle::PE_IndicatorArrowUp, pressedHalf == 1);
        // The lower half takes the remaining pixels, so an odd height leaves no gap: 23 splits
        // into 11 and 12.
        paintHalf(painter, QRect(0, half, width(), height() - half), QStyle::PE_IndicatorArrowDown,
                  pressedHalf == -1);
    }

private:
    void paintHalf(QPainter &painter, const QRect &rect, QStyle::PrimitiveElement arrow, bool sunken)
    {
        QStyleOptionButton button;
        button.initFrom(this);
        // Set after initFrom(), which fills in the rectangle of the whole widget.
        button.rect = rect;
        button.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = rect.adjusted(3, 2, -3, -2);
        style()->drawPrimitive(arrow, &opt, &painter, this);
    }
};

UpDown::UpDown(QWidget *parent)
    : Control(new Buttons(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::ButtonText, QPalette::Button, false})
{
}

bool UpDown::filterEvent(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        const QEvent::Type type = event->type();
        // Qt sends the second press of a quick pair as a double click, so leaving that type out
        // would lose a step.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            auto &mouse = static_cast<QMouseEvent &>(*event);
            auto *buttons = static_cast<Buttons *>(widget());
            const double x = screen::pixelsToTwipsX(mouse.position().x());
            const double y = screen::pixelsToTwipsY(mouse.position().y());
            const int shift = shiftState(mouse.modifiers());
            if (type == QEvent::MouseMove) {
                // A move reports all the buttons held, a press or release just the one that
                // changed.
                detail::guarded("MouseMove",
                                [&] { detail::fire(onMouseMove, mouseButtons(mouse.buttons()), shift, x, y); });
            } else if (type == QEvent::MouseButtonRelease) {
                buttons->pressedHalf = 0;
                buttons->update();
                detail::guarded("MouseUp", [&] { detail::fire(onMouseUp, mouseButtons(mouse.button()), shift, x, y); });
            } else {
                // At height 22, y = 10.9 is up and y = 11 is down.
                const bool up = mouse.position().y() < buttons->height() / 2.0;
                buttons->pressedHalf = up ? 1 : -1;
                buttons->update();
                detail::guarded("MouseDown",
                                [&] { detail::fire(onMouseDown, mouseButtons(mouse.button()), shift, x, y); });
                // Other buttons sink the half and run onMouseDown but do not step.
                if (mouse.button() == Qt::LeftButton)
                    detail::guarded(up ? "UpClick" : "DownClick", [&] { detail::fire(up ? onUpClick : onDownClick); });
            }
            return true;
        }
    }
    return Control::filterEvent(watched, event);
}

} // namespace ctl
