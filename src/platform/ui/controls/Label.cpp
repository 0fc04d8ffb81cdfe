/*
 * Label and Frame keep the caption as assigned in m_caption and give the Qt widget a form made
 * from it: a QLabel gets the text passed through withoutAccessKeys, a QGroupBox gets it as its
 * title, or nothing while borderless. Mouse events of the label reach filterEvent, which turns
 * them into onClick and onMouseMove and then passes them on to Control. The accessors check for a
 * null widget before they touch it.
 */
#include "platform/ui/controls/Label.h"

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/KeyCodes.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

namespace ctl {

// --- Label -----------------------------------------------------------------

Label::Label(QWidget *parent)
    : Control(new QLabel(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::WindowText, QPalette::Window, true})
{
    // With QLabel's automatic format, a caption that looks like HTML would be drawn as markup.
    label()->setTextFormat(Qt::PlainText);
    // Without tracking, Qt sends move events only while a button is held down.
    label()->setMouseTracking(true);
}

QLabel *Label::label() const
{
    return static_cast<QLabel *>(widget());
}

void Label::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    if (label())
        label()->setText(withoutAccessKeys(caption));
    // Raised last, so a handler that reads the caption gets the new one.
    raise(onChange);
}

Qt::Alignment Label::alignment() const
{
    return label() ? label()->alignment() : Qt::Alignment();
}

void Label::setAlignment(Qt::Alignment alignment)
{
    if (label())
        label()->setAlignment(alignment);
}

bool Label::wordWrap() const
{
    return label() && label()->wordWrap();
}

void Label::setWordWrap(bool wrap)
{
    if (label())
        label()->setWordWrap(wrap);
}

bool Label::filterEvent(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        if (completesClick(event))
            detail::guarded("Click", [this] { raise(onClick); });
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto &mouse = static_cast<QMouseEvent &>(*event);
            detail::guarded("MouseMove", [&] {
                detail::fire(onMouseMove, mouseButtons(mouse.buttons()), shiftState(mouse.modifiers()),
                             screen::pixelsToTwipsX(mouse.position().x()),
                             screen::pixelsToTwipsY(mouse.position().y()));
            });
            break;
        }
        default:
            break;
        }
    }
    // The base class sees the event in either case; running a handler here does not consume it.
    return Control::filterEvent(watched, event);
}

// --- Frame -----------------------------------------------------------------

Frame::Frame(QWidget *parent)
    : Control(new QGroupBox(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::WindowText, QPalette::Window, false})
{
}

QGroupBox *Frame::groupBox() const
{
    return static_cast<QGroupBox *>(widget());
}

void Frame::setCaption(const QString &caption)
{
    m_caption = caption;
    show();
}

void Frame::setBorderless(bool borderless)
{
    m_borderless = borderless;
    show();
}

// Both setters end here, so their order doesn't matter, and a caption set while borderless appears
// once the border returns.
void Frame::show()
{
    QGroupBox *box = groupBox();
    if (!box)
        return;
    box->setTitle(m_borderless ? QString() : m_caption);
    box->setFlat(m_borderless);
    // Scoped to this box: the frames inside a borderless frame keep theirs.
    box->setProperty("borderless", m_borderless);
    // The selector tests the property, so the property is set before the sheet is applied.
    box->setStyleSheet(m_borderless ? QStringLiteral("QGroupBox[borderless=\"true\"] { border: none; margin-top: 0; }")
                                    : QString());
}

} // namespace ctl
