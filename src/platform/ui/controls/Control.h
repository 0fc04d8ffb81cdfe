#pragma once

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/OleColor.h"
#include "platform/ui/controls/Screen.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QEvent;

namespace ctl {

namespace detail {
class ControlFilter;
// A window that is being destroyed reports no more focus moves.
void stopFocusReports(QWidget *window);
} // namespace detail

template <typename T>
class ControlArray;

// Base of every control: wraps one Qt widget and keeps the properties the
// windows' code reads back exactly as it set them.
//
// - Visible and Enabled are the control's own flags: a control on a tab in the
//   back, or in a disabled frame, still reads Visible/Enabled true.
// - ForeColor and BackColor read back the integer that was set.
// - GotFocus and LostFocus report real focus moves between the controls of a
//   window only; deactivating the window, opening a menu, a popup list or a
//   message box reports nothing, and returning from them reports nothing.
// - Handlers run at once and nested. A handler's error propagates to the code
//   that changed the property; when a user action ran it, it is reported.
//
// The control owns its widget unless a Qt parent deleted it first; place the
// widget with Qt layouts (widget()).
class Control
{
public:
    virtual ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    QWidget *widget() const { return m_widget; }

    // Index within a control array, -1 for a control of its own.
    int index() const { return m_index; }

    QString name() const;
    void setName(const QString &name);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    QString toolTipText() const;
    void setToolTipText(const QString &text);

    OleColor foreColor() const { return m_foreColor; }
    void setForeColor(OleColor color);
    OleColor backColor() const { return m_backColor; }
    void setBackColor(OleColor color);

    bool fontBold() const;
    void setFontBold(bool bold);

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    MousePointer mousePointer() const { return m_pointer; }
    void setMousePointer(MousePointer pointer);
    // A custom pointer image (MousePointer becomes Custom).
    void setMouseIcon(const QCursor &cursor);

    // Size in twips.
    double width() const;
    double height() const;

    // Moves the focus to this control; error 5 when it cannot take it
    // (hidden, disabled, or its window not shown).
    void setFocus();
    // Whether this control holds the focus of its window.
    bool hasFocus() const;

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    // The palette roles that BackColor paints (ForeColor paints the text roles).
    struct ColorRoles
    {
        QPalette::ColorRole fore;
        QPalette::ColorRole back;
        bool fillBackground;
    };

protected:
    Control(QWidget *widget, OleColor fore, OleColor back, ColorRoles roles);

    // Events of the widget, before the widget handles them; true eats the event.
    virtual bool filterEvent(QObject *watched, QEvent *event);
    // Watch a further widget of this control (for example a child viewport).
    void watch(QWidget *widget);
    // True for the release that ends a click on the widget (pressed and
    // released inside it).
    bool completesClick(QEvent *event);

    // The colours changed: gives the widget its palette (applyColors).
    virtual void colorsChanged() { applyColors(); }
    void applyColors();

    // Runs a change or click handler (see detail::Nesting).
    template <typename Fn, typename... A>
    void raise(const Fn &handler, A &&...args)
    {
        detail::Nesting nesting(m_nesting);
        detail::fire(handler, std::forward<A>(args)...);
    }

private:
    friend class detail::ControlFilter;
    template <typename T>
    friend class ControlArray;

    void setIndex(int index) { m_index = index; }
    void focusIn(Qt::FocusReason reason);
    void focusOut(Qt::FocusReason reason);

    QPointer<QWidget> m_widget;
    QPointer<QObject> m_filter;
    int m_index = -1;
    bool m_visible = true;
    bool m_enabled = true;
    OleColor m_foreColor;
    OleColor m_backColor;
    ColorRoles m_roles;
    QString m_tag;
    MousePointer m_pointer = MousePointer::Default;
    bool m_pressed = false;
    int m_nesting = 0;
};

// Access key marks: "&Datei" shows "Datei" (the D underlined where the widget
// can), "&&" shows one ampersand.
QString withoutAccessKeys(const QString &caption);

} // namespace ctl
