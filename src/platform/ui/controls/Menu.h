#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>

namespace ctl {

class Form;

// A menu of a window's menu bar, or an entry of such a menu. An entry whose
// caption is "-" is a separator. Choosing an entry runs its onClick; opening
// a menu runs the menu's onClick.
class Menu
{
public:
    // A menu in the menu bar of `form`.
    Menu(Form &form, const QString &caption);
    // An entry at the end of `parent` (which must be a menu of the bar).
    Menu(Menu &parent, const QString &caption);
    ~Menu();
    Menu(const Menu &) = delete;
    Menu &operator=(const Menu &) = delete;

    QAction *action() const { return m_action; }
    QMenu *menu() const { return m_menu; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    bool enabled() const;
    void setEnabled(bool enabled);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool checked() const;
    void setChecked(bool checked);

    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence &shortcut);

    // Runs onClick as choosing the entry would.
    void click();

    std::function<void()> onClick;

private:
    QString m_caption;
    QPointer<QMenu> m_menu;     // set for a menu of the bar
    QPointer<QAction> m_action; // the entry (or the menu's own action)
    bool m_visible = true;
};

} // namespace ctl
