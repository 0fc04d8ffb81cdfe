#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

namespace ctl {

// Vertical up-down (spin) buttons. A press on the upper half runs onMouseDown
// and then onUpClick, on the lower half (from exactly half the height down)
// onMouseDown and then onDownClick; one click per press, the control does not
// repeat on its own. Mouse positions are in twips relative to the control's
// top left corner; while a button is held the control reports moves anywhere.
// Min and Max are kept for the windows' code; the control itself reads no value.
class UpDown : public Control
{
public:
    explicit UpDown(QWidget *parent = nullptr);

    int min() const { return m_min; }
    void setMin(int min) { m_min = min; }
    int max() const { return m_max; }
    void setMax(int max) { m_max = max; }

    std::function<void()> onUpClick;
    std::function<void()> onDownClick;
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

protected:
    bool filterEvent(QObject *watched, QEvent *event) override;

private:
    class Buttons;

    int m_min = 0;
    int m_max = 10;
};

} // namespace ctl
