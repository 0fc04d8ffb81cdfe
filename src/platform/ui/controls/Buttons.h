#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace ctl {

// Push button. A user's click or click() runs onClick; setting the caption runs nothing.
class CommandButton : public Control
{
public:
    explicit CommandButton(QWidget *parent = nullptr);

    QPushButton *button() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Runs onClick as a user's click would (Value = True).
    void click();

    bool isDefault() const;
    void setDefault(bool isDefault);

    std::function<void()> onClick;

private:
    QString m_caption;
};

// Check box with Value 0 (unticked), 1 (ticked) or 2 (greyed). Setting Value in
// code to a different value runs onClick at once; a user's click ticks an
// unticked or greyed box, unticks a ticked one and runs onClick.
class CheckBox : public Control
{
public:
    enum Value { Unchecked = 0, Checked = 1, Grayed = 2 };

    explicit CheckBox(QWidget *parent = nullptr);

    QCheckBox *checkBox() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    int value() const { return m_value; }
    // Error 380 for anything but 0, 1 or 2.
    void setValue(int value);

    std::function<void()> onClick;

private:
    void show(int value);
    void userClicked();

    QString m_caption;
    int m_value = Unchecked;
};

// Option (radio) button; the option buttons placed in one container widget
// form a group of which one is selected. Setting Value to true in code when it
// was false selects it, clears the others and runs its onClick; a user's
// selection runs onClick of the newly selected button. Setting false clears it
// and runs nothing.
class OptionButton : public Control
{
public:
    explicit OptionButton(QWidget *parent = nullptr);

    QRadioButton *radioButton() const;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool value() const;
    void setValue(bool value);

    std::function<void()> onClick;

private:
    QString m_caption;
    bool m_settingValue = false;
};

} // namespace ctl
