#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;

namespace editors {

// A drawing on a tab of the main window with labels laid out over it: the
// device picture Picture1 (the wall unit with its display and pushbuttons)
// and the set-point diagram of the set-point tab.
class FormPicture : public QWidget
{
public:
    using QWidget::QWidget;

    // Fits the grid of the labels to the drawing.
    virtual void arrange(QGridLayout *grid) = 0;
};

// The drawing named in the layout table ("device" or "setpoints"); nullptr
// for another name.
FormPicture *makePicture(const QString &drawing, QWidget *parent);

} // namespace editors
