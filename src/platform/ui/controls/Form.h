#pragma once

#include "platform/ui/controls/Screen.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QEventLoop;
class QMenuBar;
class QVBoxLayout;

namespace ctl {

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3, FixedToolWindow = 4,
                         SizableToolWindow = 5 };

// Why a window unloads, as QueryUnload reports it.
enum class UnloadMode { FormControlMenu = 0, FormCode = 1, AppWindows = 2, TaskManager = 3, FormOwner = 5 };

namespace detail {
class FormFilter;
}

// A window of the program.
//
// Lifecycle: load() runs onLoad the first time after construction or after an
// unload (show() loads first). unload() asks onQueryUnload and onUnload (either
// may cancel), then hides the window and marks it unloaded; the controls keep
// their state, so a form that must start afresh resets them in onLoad. The
// close box unloads with UnloadMode::FormControlMenu.
//
// Geometry is in twips. Lay the controls out with layout(); the menu bar sits
// above it.
class Form
{
public:
    explicit Form(const QString &name = QString());
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    QWidget *widget() const { return m_widget; }
    // Without a margin at first: the main window's panes reach its edges. A
    // dialog keeps the margin of every dialog (8 pixels) around it with
    // setDialogMargins().
    QVBoxLayout *layout() const { return m_layout; }
    void setDialogMargins();
    QMenuBar *menuBar();

    QString name() const;

    QString caption() const;
    void setCaption(const QString &caption);

    bool isLoaded() const { return m_loaded; }
    void load();
    // False when onQueryUnload or onUnload cancelled it.
    bool unload(UnloadMode mode = UnloadMode::FormCode);

    // Shows the window modeless; owned windows stay above their owner.
    void show(Form *owner = nullptr);
    // Shows the window modal and returns when it is hidden or unloaded.
    // Error 400 when it is shown modeless already.
    void showModal(Form *owner = nullptr);
    void hide();
    bool isModal() const { return m_modalLoop != nullptr; }

    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);

    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    // Places the window in the middle of the screen.
    void centreOnScreen();

    WindowState windowState() const;
    void setWindowState(WindowState state);

    // The user cannot resize a window of a fixed style; code still can.
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    bool fixedSize() const;

    MousePointer mousePointer() const { return m_pointer; }
    void setMousePointer(MousePointer pointer);

    std::function<void()> onLoad;
    std::function<void()> onActivate;
    std::function<void()> onDeactivate;
    std::function<void()> onResize;
    std::function<void(bool &cancel, UnloadMode mode)> onQueryUnload;
    std::function<void(bool &cancel)> onUnload;

    // Not an event of the window itself: tells the one who keeps the list of
    // loaded windows that this one joined it (before onLoad runs) or left it.
    std::function<void(bool loaded)> onLoadStateChanged;

private:
    friend class detail::FormFilter;

    bool filterEvent(QEvent *event);
    void setOwner(Form *owner);
    int frameExtraWidth() const;
    int frameExtraHeight() const;
    void resizeTo(int widthPx, int heightPx);

    QPointer<QWidget> m_widget;
    QVBoxLayout *m_layout = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QEventLoop *m_modalLoop = nullptr;
    bool m_loaded = false;
    MousePointer m_pointer = MousePointer::Default;
    BorderStyle m_borderStyle = BorderStyle::Sizable;
};

} // namespace ctl
