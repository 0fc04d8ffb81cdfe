/*
 * Gives Qt widgets a common layer of visibility, colours, pointer and focus handlers. An event
 * filter owned by the widget passes events to filterEvent(), which sends focus changes on to
 * focusIn() and focusOut(). These share one tracker per window that names the focus owner, so a
 * popup, a menu or a window switch does not by itself count as losing the focus. The setters test
 * the widget pointer, because a parent may destroy the widget before the control goes.
 */
#include "platform/ui/controls/Control.h"

#include "platform/ui/controls/Errors.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>

#include <utility>

namespace ctl {

namespace detail {

// Forwards the events of a control's widgets to the control.
class ControlFilter final : public QObject
{
public:
    // The widget is the parent and so takes the filter with it. The control is held by reference,
    // so the filter must not outlive it; the control's destructor deletes it.
    ControlFilter(Control &control, QObject *parent) : QObject(parent), m_control(control) {}

    Control &control() const { return m_control; }

    bool eventFilter(QObject *watched, QEvent *event) override { return m_control.filterEvent(watched, event); }

private:
    Control &m_control;
};

namespace {

// Which control of a window holds the focus as the windows' code sees it.
class FocusTracker final : public QObject
{
public:
    explicit FocusTracker(QObject *parent) : QObject(parent) { setObjectName(kName); }

    // Finds the window's tracker among its direct children or makes one on first use, owned by the
    // window. The search uses dynamic_cast because the class has no Q_OBJECT.
    static FocusTracker &of(QWidget *widget)
    {
        QWidget *window = widget->window();
        for (QObject *child : window->children())
            if (auto *tracker = dynamic_cast<FocusTracker *>(child))
                return *tracker;
        return *new FocusTracker(window);
    }

    // Becomes null by itself when the owner's filter is deleted, so a destroyed control is never
    // told that it lost the focus.
    QPointer<ControlFilter> owner;
    bool closing = false;

private:
    static constexpr const char *kName = "ctl_focus_tracker";
};

// With these three reasons the focus is expected back, so the owner stays.
bool isRealMove(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

} // namespace

void stopFocusReports(QWidget *window)
{
    // Once closing is set, focusIn() and focusOut() return early, so tearing the window down runs
    // no focus handlers. The owner is dropped without a LostFocus.
    auto &tracker = FocusTracker::of(window);
    tracker.owner = nullptr;
    tracker.closing = true;
}

} // namespace detail

Control::Control(QWidget *widget, OleColor fore, OleColor back, ColorRoles roles)
    : m_widget(widget), m_foreColor(fore), m_backColor(back), m_roles(roles)
{
    m_filter = new detail::ControlFilter(*this, widget);
    widget->installEventFilter(m_filter);
    applyColors();
    // A control made on a window that is already shown shows at once.
    if (widget->parentWidget())
        widget->setVisible(true);
}

Control::~Control()
{
    // The handlers belong to a control that is going: nothing the widget does
    // while it is destroyed (losing the focus, emptying itself) reaches them.
    delete m_filter.data();
    if (m_widget) {
        m_widget->blockSignals(true);
        delete m_widget.data();
    }
}

void Control::watch(QWidget *widget)
{
    if (m_filter)
        widget->installEventFilter(m_filter);
}

// True for a release inside the widget that follows a press. A double click completes one click
// only: its second press arrives as a different event type, so the second release finds the flag
// down.
bool Control::completesClick(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Cleared even when the release is outside, so an abandoned press cannot pair with a later
        // release.
        const bool pressed = std::exchange(m_pressed, false);
        const auto &mouse = static_cast<QMouseEvent &>(*event);
        return pressed && m_widget && m_widget->rect().contains(mouse.position().toPoint());
    }
    return false;
}

QString Control::name() const
{
    return m_widget ? m_widget->objectName() : QString();
}

void Control::setName(const QString &name)
{
    if (m_widget)
        m_widget->setObjectName(name);
}

void Control::setVisible(bool visible)
{
    // Remembered even when the widget cannot be shown yet, since filterEvent() reads it when the
    // widget gets a parent.
    m_visible = visible;
    if (!m_widget)
        return;
    // A widget without a parent is a window of its own: showing it would open
    // a window. It takes the flag when it is placed (see filterEvent).
    if (m_widget->parentWidget() || !visible)
        m_widget->setVisible(visible);
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

QString Control::toolTipText() const
{
    return m_widget ? m_widget->toolTip() : QString();
}

void Control::setToolTipText(const QString &text)
{
    if (m_widget)
        m_widget->setToolTip(text);
}

void Control::setForeColor(OleColor color)
{
    // Checked before anything changes, so a refused colour leaves the old one in place.
    if (!isValidOleColor(color))
        throwInvalidValue(QStringLiteral("ForeColor"));
    // The same colour again changes nothing (the change marks set it on
    // every write of a box).
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    colorsChanged();
}

void Control::setBackColor(OleColor color)
{
    if (!isValidOleColor(color))
        throwInvalidValue(QStringLiteral("BackColor"));
    if (color == m_backColor)
        return;
    m_backColor = color;
    colorsChanged();
}

void Control::applyColors()
{
    if (!m_widget)
        return;
    // The application's palette, not the widget's own, is the base for looking up colours, as the
    // widget's already carries what earlier calls set.
    const QPalette defaults = QApplication::palette(m_widget);
    QPalette palette = m_widget->palette();
    const QColor fore = toQColor(m_foreColor, defaults);
    const QColor back = toQColor(m_backColor, defaults);
    // The disabled group is left alone, so a disabled control keeps its greyed look. The text
    // colour goes to all three text roles, the background only to the control's own role.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(group, role, fore);
        palette.setColor(group, m_roles.back, back);
    }
    m_widget->setPalette(palette);
    if (m_roles.fillBackground)
        m_widget->setAutoFillBackground(true);
}

bool Control::fontBold() const
{
    return m_widget && m_widget->font().bold();
}

void Control::setFontBold(bool bold)
{
    if (!m_widget)
        return;
    QFont font = m_widget->font();
    font.setBold(bold);
    m_widget->setFont(font);
}

void Control::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    if (!m_widget)
        return;
    // Custom alone changes no cursor; the shape comes with setMouseIcon().
    if (pointer == MousePointer::Default)
        m_widget->unsetCursor();
    else if (pointer != MousePointer::Custom)
        m_widget->setCursor(cursorShape(pointer));
}

void Control::setMouseIcon(const QCursor &cursor)
{
    m_pointer = MousePointer::Custom;
    if (m_widget)
        m_widget->setCursor(cursor);
}

double Control::width() const
{
    return m_widget ? screen::pixelsToTwipsX(m_widget->width()) : 0.0;
}

double Control::height() const
{
    return m_widget ? screen::pixelsToTwipsY(m_widget->height()) : 0.0;
}

void Control::setFocus()
{
    // The control's own flags are not enough: isVisible() is also false while a parent or the
    // window is hidden, and isEnabled() while a parent is disabled.
    if (!m_widget || !m_visible || !m_enabled || !m_widget->isVisible() || !m_widget->isEnabled())
        throwError(err::InvalidProcedureCall, QStringLiteral("The control cannot take the focus"));
    m_widget->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const
{
    if (!m_widget || !m_filter)
        return false;
    // Differs from Qt's focus: it stays true while a popup or another window is active.
    return detail::FocusTracker::of(m_widget).owner == m_filter;
}

void Control::focusIn(Qt::FocusReason)
{
    auto &tracker = detail::FocusTracker::of(m_widget);
    auto *self = static_cast<detail::ControlFilter *>(m_filter.data());
    if (tracker.closing || tracker.owner == self)
        return; // focus comes back after a window switch, a popup or a menu
    // An owner is still set when its focusOut() was skipped. If control A loses the focus to a
    // popup and B then receives it, A gets its LostFocus here, before B's GotFocus.
    QPointer<detail::ControlFilter> previous = tracker.owner;
    // Changed before the handlers run, so hasFocus() already gives the new state inside them.
    tracker.owner = self;
    if (previous)
        detail::guarded("LostFocus", [&] { detail::fire(previous->control().onLostFocus); });
    detail::guarded("GotFocus", [&] { detail::fire(onGotFocus); });
}

void Control::focusOut(Qt::FocusReason reason)
{
    if (!detail::isRealMove(reason))
        return;
    // The focus went to another window (a popup list, a dialog): the control
    // keeps the focus of its own window.
    if (QWidget *next = QApplication::focusWidget(); next && next->window() != m_widget->window())
        return;
    auto &tracker = detail::FocusTracker::of(m_widget);
    if (tracker.closing || tracker.owner != m_filter)
        return;
    // Cleared first, so the focusIn() of the next control finds no previous owner and LostFocus is
    // not raised twice.
    tracker.owner = nullptr;
    detail::guarded("LostFocus", [&] { detail::fire(onLostFocus); });
}

bool Control::filterEvent(QObject *watched, QEvent *event)
{
    // Widgets added through watch() send their events here too, but this handling is for the main
    // widget.
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        focusIn(static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusOut:
        focusOut(static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::ParentChange:
        // Qt hides a widget when its parent changes, so one that should be visible is shown again
        // here.
        if (m_widget->parentWidget() && m_visible)
            m_widget->setVisible(true);
        break;
    default:
        break;
    }
    // Nothing is swallowed: the widget still handles the event itself.
    return false;
}

// Drops single ampersands and turns a double one into one: "&File" gives "File", "A && B" gives "A
// & B", and an ampersand at the end disappears.
QString withoutAccessKeys(const QString &caption)
{
    QString result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                result.append(QLatin1Char('&'));
                // Steps over the second of the pair, which would otherwise be read as a mark of
                // its own: "&&&X" gives "&X".
                ++i;
            }
            continue;
        }
        result.append(caption.at(i));
    }
    return result;
}

} // namespace ctl
