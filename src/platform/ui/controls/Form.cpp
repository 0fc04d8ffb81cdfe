/*
 * Wraps one top-level Qt widget as a window with load, show and unload steps. An event filter on
 * the widget feeds Qt's close, hide, activation and resize events into the form, which runs its
 * handlers from there. The loaded flag and the pointer to the running modal loop tie the parts
 * together: showing loads first, and unloading, hiding or destroying the form ends the loop so
 * that showModal can return. The widget can go before the form does, so the public methods check
 * the guarded pointer before they use it.
 */
#include "platform/ui/controls/Form.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Errors.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

namespace ctl {

namespace detail {

// Its parent is the watched widget, so it goes with that widget and gets no events after it.
class FormFilter final : public QObject
{
public:
    FormFilter(Form &form, QObject *parent) : QObject(parent), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == m_form.widget() && m_form.filterEvent(event);
    }

private:
    Form &m_form;
};

} // namespace detail

namespace {
constexpr long kAlreadyShown = 400;
// The space a dialog keeps between its edges and its controls, in pixels.
constexpr int kDialogMargin = 8;
} // namespace

Form::Form(const QString &name) : m_widget(new QWidget(nullptr, Qt::Window))
{
    m_widget->setObjectName(name);
    // Closing must not delete the widget: the form deletes it in its destructor, and a closed
    // window can be shown again.
    m_widget->setAttribute(Qt::WA_DeleteOnClose, false);
    m_layout = new QVBoxLayout(m_widget);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_widget->installEventFilter(new detail::FormFilter(*this, m_widget));
}

// Quitting the loop lets a running showModal return. The widget is deleted before that call
// resumes, which is how it learns that the form is gone.
Form::~Form()
{
    if (m_modalLoop)
        m_modalLoop->quit();
    if (m_widget) {
        detail::stopFocusReports(m_widget);
        delete m_widget.data();
    }
}

void Form::setDialogMargins()
{
    m_layout->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
}

QMenuBar *Form::menuBar()
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(m_widget);
        m_layout->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

QString Form::name() const
{
    return m_widget ? m_widget->objectName() : QString();
}

QString Form::caption() const
{
    return m_widget ? m_widget->windowTitle() : QString();
}

void Form::setCaption(const QString &caption)
{
    if (m_widget)
        m_widget->setWindowTitle(caption);
}

void Form::load()
{
    if (m_loaded)
        return;
    // Set before the handlers run, so a handler that calls load() or show() does not run onLoad a
    // second time.
    m_loaded = true;
    detail::fire(onLoadStateChanged, true);
    detail::fire(onLoad);
}

// One cancel flag passes through both handlers, and onUnload runs only if onQueryUnload left it
// false. A form that is not loaded returns true without asking anyone.
bool Form::unload(UnloadMode mode)
{
    if (!m_loaded)
        return true;
    bool cancel = false;
    detail::fire(onQueryUnload, cancel, mode);
    if (cancel)
        return false;
    detail::fire(onUnload, cancel);
    if (cancel)
        return false;
    // Cleared before hiding, so handlers that run because of the hide already see the form as
    // unloaded, and resize events no longer reach onResize.
    m_loaded = false;
    if (m_widget)
        m_widget->hide();
    // Hiding a visible window already ends the loop through filterEvent; this also covers a window
    // that was hidden before or whose widget is gone. A second quit does no harm.
    if (m_modalLoop)
        m_modalLoop->quit();
    detail::fire(onLoadStateChanged, false);
    return true;
}

void Form::setOwner(Form *owner)
{
    if (!m_widget || !owner || !owner->widget())
        return;
    // windowHandle() is null until the native window exists, and winId() forces its creation. The
    // transient parent sets only the stacking; the owner's widget does not become the Qt parent
    // and so does not delete this one.
    m_widget->winId();
    owner->widget()->winId();
    if (QWindow *handle = m_widget->windowHandle())
        handle->setTransientParent(owner->widget()->windowHandle());
}

void Form::show(Form *owner)
{
    load();
    // onLoad may have unloaded the form again, in which case nothing is shown.
    if (!m_widget || !m_loaded)
        return;
    setOwner(owner);
    m_widget->show();
}

void Form::showModal(Form *owner)
{
    if (m_modalLoop || (m_widget && m_widget->isVisible()))
        throwError(kAlreadyShown, QStringLiteral("The window is shown already; it cannot be shown modal"));
    load();
    if (!m_widget || !m_loaded)
        return;
    setOwner(owner);
    // Must come before show(), since Qt does not apply a changed modality to a window that is
    // already visible.
    m_widget->setWindowModality(Qt::ApplicationModal);
    m_widget->show();
    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<QWidget> alive = m_widget;
    // Blocks here while events keep running, until a hide, an unload or the destructor quits the
    // loop.
    loop.exec(QEventLoop::DialogExec);
    // Reads the local copy, because m_widget belongs to a form that may no longer exist.
    if (!alive)
        return; // the form went while it was shown
    m_modalLoop = nullptr;
    m_widget->setWindowModality(Qt::NonModal);
}

void Form::hide()
{
    if (m_widget)
        m_widget->hide();
}

bool Form::visible() const
{
    return m_widget && m_widget->isVisible();
}

void Form::setVisible(bool visible)
{
    if (visible)
        show();
    else
        hide();
}

bool Form::enabled() const
{
    return m_widget && m_widget->isEnabled();
}

void Form::setEnabled(bool enabled)
{
    if (m_widget)
        m_widget->setEnabled(enabled);
}

// The pixels the window frame adds to the client width. The widget must exist; setWidth checks
// that first.
int Form::frameExtraWidth() const
{
    return m_widget->frameGeometry().width() - m_widget->width();
}

int Form::frameExtraHeight() const
{
    return m_widget->frameGeometry().height() - m_widget->height();
}

double Form::left() const
{
    return m_widget ? screen::pixelsToTwipsX(m_widget->pos().x()) : 0.0;
}

double Form::top() const
{
    return m_widget ? screen::pixelsToTwipsY(m_widget->pos().y()) : 0.0;
}

double Form::width() const
{
    return m_widget ? screen::pixelsToTwipsX(m_widget->frameGeometry().width()) : 0.0;
}

double Form::height() const
{
    return m_widget ? screen::pixelsToTwipsY(m_widget->frameGeometry().height()) : 0.0;
}

void Form::setLeft(double twips)
{
    if (m_widget)
        m_widget->move(screen::twipsToPixelsX(twips), m_widget->pos().y());
}

void Form::setTop(double twips)
{
    if (m_widget)
        m_widget->move(m_widget->pos().x(), screen::twipsToPixelsY(twips));
}

// The twips measure the window with its frame, while Qt sizes the area inside it. If the frame
// adds 16 pixels and the twips come to 616, the inside becomes 600; a width smaller than the frame
// gives 0.
void Form::setWidth(double twips)
{
    if (m_widget)
        resizeTo(std::max(0, screen::twipsToPixelsX(twips) - frameExtraWidth()), m_widget->height());
}

void Form::setHeight(double twips)
{
    if (m_widget)
        resizeTo(m_widget->width(), std::max(0, screen::twipsToPixelsY(twips) - frameExtraHeight()));
}

void Form::resizeTo(int widthPx, int heightPx)
{
    // A fixed style has equal minimum and maximum sizes, which would hold back a plain resize(),
    // so both limits move along with the size.
    if (fixedSize())
        m_widget->setFixedSize(widthPx, heightPx);
    else
        m_widget->resize(widthPx, heightPx);
}

bool Form::fixedSize() const
{
    return m_borderStyle == BorderStyle::None || m_borderStyle == BorderStyle::FixedSingle ||
           m_borderStyle == BorderStyle::FixedDialog || m_borderStyle == BorderStyle::FixedToolWindow;
}

void Form::setBorderStyle(BorderStyle style)
{
    if (!m_widget)
        return;
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == BorderStyle::FixedToolWindow || style == BorderStyle::SizableToolWindow)
        flags = Qt::Tool;
    else if (style == BorderStyle::FixedDialog)
        flags = Qt::Dialog;
    if (style == BorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    // setWindowFlags hides a visible window, so its state is noted here and the window is shown
    // again at the end.
    const bool shown = m_widget->isVisible();
    m_widget->setWindowFlags(flags);
    if (fixedSize()) {
        m_widget->setFixedSize(m_widget->size());
    } else {
        // Lifts the limits that an earlier fixed style left behind; otherwise the user still could
        // not resize the window.
        m_widget->setMinimumSize(0, 0);
        m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (shown)
        m_widget->show();
}

// Uses the outer size: a screen width of 19200 and a window width of 9600 give a left of 4800.
void Form::centreOnScreen()
{
    setLeft((screen::width() - width()) / 2);
    setTop((screen::height() - height()) / 2);
}

WindowState Form::windowState() const
{
    if (!m_widget)
        return WindowState::Normal;
    const Qt::WindowStates states = m_widget->windowState();
    // Qt can set both flags at once; a maximized window that was then minimized reads as
    // Minimized.
    if (states & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (states & Qt::WindowMaximized)
        return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::setWindowState(WindowState state)
{
    if (!m_widget)
        return;
    switch (state) {
    case WindowState::Normal:
        m_widget->setWindowState(Qt::WindowNoState);
        break;
    case WindowState::Minimized:
        m_widget->setWindowState(Qt::WindowMinimized);
        break;
    case WindowState::Maximized:
        m_widget->setWindowState(Qt::WindowMaximized);
        break;
    }
}

void Form::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    if (!m_widget)
        return;
    if (pointer == MousePointer::Default)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(cursorShape(pointer));
}

bool Form::filterEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close: {
        // Qt must not close the window by itself: unload() hides it, or leaves it open when a
        // handler cancels.
        event->ignore();
        detail::guarded("Unload", [this] { unload(UnloadMode::FormControlMenu); });
        return true;
    }
    case QEvent::Hide:
        // A spontaneous hide comes from the window system, for example on minimizing, and must not
        // end the modal call.
        if (!event->spontaneous() && m_modalLoop)
            m_modalLoop->quit();
        break;
    case QEvent::WindowActivate:
        detail::guarded("Activate", [this] { detail::fire(onActivate); });
        break;
    case QEvent::WindowDeactivate:
        detail::guarded("Deactivate", [this] { detail::fire(onDeactivate); });
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // Sizing the window before it is loaded reports nothing, so onResize does not run ahead of
        // load().
        if (m_loaded)
            detail::guarded("Resize", [this] { detail::fire(onResize); });
        break;
    default:
        break;
    }
    return false;
}

} // namespace ctl
