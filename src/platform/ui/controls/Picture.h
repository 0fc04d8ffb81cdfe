#pragma once

#include "platform/ui/controls/Control.h"

#include <QCursor>
#include <QPixmap>

#include <functional>

class QLabel;

namespace ctl {

// Loads a picture file; error 53 when the file is missing, 481 when it holds
// no picture Qt can read.
QPixmap loadPicture(const QString &path);

// Loads a pointer image (.cur, .ico or any picture); a .cur file gives its
// hot spot. Errors as loadPicture.
QCursor loadCursor(const QString &path);

// A picture on a window (the device picture, the splash pictures).
class PictureBox : public Control
{
public:
    explicit PictureBox(QWidget *parent = nullptr);

    QLabel *label() const;

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    // Stretch: the picture fills the control; otherwise it shows at its size.
    bool stretch() const;
    void setStretch(bool stretch);

    std::function<void()> onClick;

protected:
    bool filterEvent(QObject *watched, QEvent *event) override;

private:
    QPixmap m_picture;
};

} // namespace ctl
