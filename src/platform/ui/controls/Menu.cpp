/*
 * A Menu is either a menu of the bar, with m_menu set, or an entry, with only m_action set; the
 * constructor decides which, and later calls tell them apart by m_menu. Qt's signals lead to
 * onClick in both cases. The QPointers turn null when Qt deletes the objects first, and the
 * methods then leave the widget side alone.
 */
#include "platform/ui/controls/Menu.h"

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/Form.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace ctl {

namespace {
const QString kSeparator = QStringLiteral("-");

// The caption "-" makes an entry a separator line, which shows no text (a
// style may draw a separator's text beside the line).
void showCaption(QAction &action, const QString &caption)
{
    const bool separator = caption == kSeparator;
    action.setSeparator(separator);
    action.setText(separator ? QString() : caption);
}
} // namespace

Menu::Menu(Form &form, const QString &caption) : m_caption(caption)
{
    m_menu = form.menuBar()->addMenu(caption);
    // The menu's own action lets the enabled and visible code serve both kinds.
    m_action = m_menu->menuAction();
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu,
                     [this] { detail::guarded("Click", [this] { detail::fire(onClick); }); });
}

Menu::Menu(Menu &parent, const QString &caption) : m_caption(caption)
{
    // An entry has no m_menu, so it cannot be a parent itself: menus are one level deep.
    if (!parent.m_menu)
        throwError(err::InvalidProcedureCall, QStringLiteral("Menu entries belong to a menu of the bar"));
    m_action = parent.m_menu->addAction(QString());
    showCaption(*m_action, caption);
    QObject::connect(m_action, &QAction::triggered, m_action,
                     [this] { detail::guarded("Click", [this] { detail::fire(onClick); }); });
}

Menu::~Menu()
{
    // The QMenu owns its menuAction and the entries' actions, so deleting m_action as well would
    // free it twice. Entries that outlive the menu find their pointer null.
    if (m_menu)
        delete m_menu.data();
    else
        delete m_action.data();
}

void Menu::setCaption(const QString &caption)
{
    m_caption = caption;
    if (m_menu)
        m_menu->setTitle(caption);
    else if (m_action)
        showCaption(*m_action, caption);
}

bool Menu::enabled() const
{
    return m_action && m_action->isEnabled();
}

void Menu::setEnabled(bool enabled)
{
    if (m_action)
        m_action->setEnabled(enabled);
}

void Menu::setVisible(bool visible)
{
    m_visible = visible;
    if (m_action)
        m_action->setVisible(visible);
}

bool Menu::checked() const
{
    return m_action && m_action->isChecked();
}

void Menu::setChecked(bool checked)
{
    if (!m_action)
        return;
    // A QAction shows a check mark only when it is checkable, so this comes first.
    m_action->setCheckable(true);
    m_action->setChecked(checked);
}

QKeySequence Menu::shortcut() const
{
    return m_action ? m_action->shortcut() : QKeySequence();
}

void Menu::setShortcut(const QKeySequence &shortcut)
{
    if (m_action)
        m_action->setShortcut(shortcut);
}

void Menu::click()
{
    detail::fire(onClick);
}

} // namespace ctl
