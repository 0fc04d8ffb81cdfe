#include "platform/ui/controls/TabStrip.h"

#include "platform/ui/controls/Errors.h"

#include <QTabWidget>

namespace ctl {

TabStrip::TabStrip(int tabs, QWidget *parent)
    : Control(new QTabWidget(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::ButtonText, QPalette::Button, false})
{
    QTabWidget *w = tabWidget();
    QObject::connect(w, &QTabWidget::currentChanged, w, [this](int t) { currentChanged(t); });
    setTabs(tabs);
}

QTabWidget *TabStrip::tabWidget() const
{
    return static_cast<QTabWidget *>(widget());
}

int TabStrip::tabs() const
{
    return tabWidget() ? tabWidget()->count() : 0;
}

void TabStrip::setTabs(int count)
{
    QTabWidget *w = tabWidget();
    if (count < 0)
        throwInvalidValue(QStringLiteral("Tabs"));
    if (!w)
        return;
    m_settingTab = true;
    while (w->count() < count)
        w->addTab(new QWidget, QStringLiteral("Tab %1").arg(w->count()));
    while (w->count() > count) {
        QWidget *last = w->widget(w->count() - 1);
        w->removeTab(w->count() - 1);
        delete last;
    }
    m_settingTab = false;
    m_current = w->currentIndex();
}

void TabStrip::checkTab(int tab) const
{
    if (tab < 0 || tab >= tabs())
        throwInvalidIndex(QStringLiteral("Tab"), tab);
}

QWidget *TabStrip::page(int tab) const
{
    checkTab(tab);
    return tabWidget()->widget(tab);
}

QString TabStrip::tabCaption(int tab) const
{
    checkTab(tab);
    return tabWidget()->tabText(tab);
}

void TabStrip::setTabCaption(int tab, const QString &caption)
{
    checkTab(tab);
    tabWidget()->setTabText(tab, caption);
}

bool TabStrip::tabEnabled(int tab) const
{
    checkTab(tab);
    return tabWidget()->isTabEnabled(tab);
}

void TabStrip::setTabEnabled(int tab, bool enabled)
{
    checkTab(tab);
    m_settingTab = true; // Qt may move the front tab off a disabled one
    tabWidget()->setTabEnabled(tab, enabled);
    m_settingTab = false;
    if (tabWidget()->currentIndex() != m_current) {
        const int previous = m_current;
        m_current = tabWidget()->currentIndex();
        raise(onClick, previous);
    }
}

int TabStrip::tab() const
{
    return m_current;
}

void TabStrip::setTab(int tab)
{
    checkTab(tab);
    if (tab == m_current)
        return;
    const int previous = m_current;
    m_current = tab;
    m_settingTab = true;
    tabWidget()->setCurrentIndex(tab);
    m_settingTab = false;
    raise(onClick, previous);
}

void TabStrip::currentChanged(int tab)
{
    if (m_settingTab || tab == m_current)
        return;
    const int previous = m_current;
    m_current = tab;
    detail::guarded("Click", [&] { raise(onClick, previous); });
}

} // namespace ctl
