/*
 * Wraps Qt's push, check and radio buttons so that user actions, and the value changes in code
 * that count as clicks, end in one onClick handler. User actions arrive through Qt signals and run
 * it inside detail::guarded(); calls from code raise it directly. The check box keeps its own
 * value and makes Qt's box follow, while the radio button reads its value from Qt.
 */
#include "platform/ui/controls/Buttons.h"

#include "platform/ui/controls/Errors.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace ctl {

namespace {
constexpr Control::ColorRoles kButtonRoles{QPalette::ButtonText, QPalette::Button, false};
constexpr Control::ColorRoles kCheckRoles{QPalette::WindowText, QPalette::Window, false};
} // namespace

// --- CommandButton ---------------------------------------------------------

CommandButton::CommandButton(QWidget *parent)
    : Control(new QPushButton(parent), colors::ButtonText, colors::ButtonFace, kButtonRoles)
{
    // The widget is also the connection's context object, so the connection ends with it.
    QObject::connect(button(), &QPushButton::clicked, button(),
                     [this] { detail::guarded("Click", [this] { raise(onClick); }); });
}

QPushButton *CommandButton::button() const
{
    return static_cast<QPushButton *>(widget());
}

void CommandButton::setCaption(const QString &caption)
{
    // Kept here as well, so caption() still answers when the widget is gone.
    m_caption = caption;
    if (button())
        button()->setText(caption);
}

void CommandButton::click()
{
    raise(onClick);
}

bool CommandButton::isDefault() const
{
    return button() && button()->isDefault();
}

void CommandButton::setDefault(bool isDefault)
{
    if (button())
        button()->setDefault(isDefault);
}

// --- CheckBox --------------------------------------------------------------

CheckBox::CheckBox(QWidget *parent)
    : Control(new QCheckBox(parent), colors::ButtonText, colors::ButtonFace, kCheckRoles)
{
    // clicked comes from clicks, not from setCheckState(), so show() does not lead back into
    // userClicked().
    QObject::connect(checkBox(), &QCheckBox::clicked, checkBox(), [this] { userClicked(); });
}

QCheckBox *CheckBox::checkBox() const
{
    return static_cast<QCheckBox *>(widget());
}

void CheckBox::setCaption(const QString &caption)
{
    m_caption = caption;
    if (checkBox())
        checkBox()->setText(caption);
}

void CheckBox::setValue(int value)
{
    if (value < Unchecked || value > Grayed)
        throwInvalidValue(QStringLiteral("Value"));
    if (value == m_value)
        return;
    // Stored before onClick runs, so the handler reads the new value, and setting the same value
    // again from there returns early.
    m_value = value;
    show(value);
    raise(onClick);
}

void CheckBox::show(int value)
{
    QCheckBox *box = checkBox();
    if (!box)
        return;
    // The third state is on only while the value is 2; at 0 or 1 the box is a plain two-state one.
    box->setTristate(value == Grayed);
    box->setCheckState(value == Checked ? Qt::Checked : value == Grayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::userClicked()
{
    // Qt has already moved the box to its next state; ours follows the rule
    // above whatever Qt chose.
    m_value = m_value == Checked ? Unchecked : Checked;
    show(m_value);
    detail::guarded("Click", [this] { raise(onClick); });
}

// --- OptionButton ----------------------------------------------------------

OptionButton::OptionButton(QWidget *parent)
    : Control(new QRadioButton(parent), colors::ButtonText, colors::ButtonFace, kCheckRoles)
{
    // toggled also reaches the button that loses the selection, which the checked test drops. The
    // flag drops changes made by setValue(), which raises onClick itself; without it the handler
    // would run twice.
    QObject::connect(radioButton(), &QRadioButton::toggled, radioButton(), [this](bool checked) {
        if (checked && !m_settingValue)
            detail::guarded("Click", [this] { raise(onClick); });
    });
}

QRadioButton *OptionButton::radioButton() const
{
    return static_cast<QRadioButton *>(widget());
}

void OptionButton::setCaption(const QString &caption)
{
    m_caption = caption;
    if (radioButton())
        radioButton()->setText(caption);
}

bool OptionButton::value() const
{
    return radioButton() && radioButton()->isChecked();
}

void OptionButton::setValue(bool value)
{
    QRadioButton *radio = radioButton();
    if (!radio || value == radio->isChecked())
        return;
    m_settingValue = true;
    if (value) {
        radio->setChecked(true);
    } else {
        // The selected button of a group refuses to be cleared on its own.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        // Back in the group at once, so that the next selection clears the others again.
        radio->setAutoExclusive(true);
    }
    // Lowered before onClick runs, so the flag covers Qt's signal alone and not what the handler
    // does.
    m_settingValue = false;
    if (value)
        raise(onClick);
}

} // namespace ctl
