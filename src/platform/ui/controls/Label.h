#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QGroupBox;
class QLabel;

namespace ctl {

// Label. Setting the caption to a different text runs onChange. Mouse
// positions are in twips, relative to the label's top left corner.
class Label : public Control
{
public:
    explicit Label(QWidget *parent = nullptr);

    QLabel *label() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    bool wordWrap() const;
    void setWordWrap(bool wrap);

    std::function<void()> onChange;
    std::function<void()> onClick;
    std::function<void(int button, int shift, double x, double y)> onMouseMove;

protected:
    bool filterEvent(QObject *watched, QEvent *event) override;

private:
    QString m_caption;
};

// Frame (group box): a caption around the controls placed in it. A
// borderless frame shows neither border nor caption.
class Frame : public Control
{
public:
    explicit Frame(QWidget *parent = nullptr);

    QGroupBox *groupBox() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool borderless() const { return m_borderless; }
    void setBorderless(bool borderless);

private:
    void show();

    QString m_caption;
    bool m_borderless = false;
};

} // namespace ctl
