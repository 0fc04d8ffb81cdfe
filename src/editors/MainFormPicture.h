#pragma once

#include <QWidget>

class QGridLayout;

namespace editors {

// The device picture Picture1 on the first tab: a drawing of the wall unit
// (display with its fields and rows, four pushbuttons below it). The labels
// that name the display's parts are laid out over the display area.
class DevicePicture final : public QWidget
{
public:
    explicit DevicePicture(QWidget *parent = nullptr);

    // Sets the margins of the labels' grid so that it covers the display and
    // leaves the buttons' row free.
    void arrange(QGridLayout *grid) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editors
