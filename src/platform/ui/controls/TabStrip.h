#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QTabWidget;

namespace ctl {

// Tab strip whose tabs are pages that hold controls (place them with Qt
// layouts on page(i)). Tabs count from 0.
//
// Setting Tab in code to a different tab runs onClick at once with the tab that
// was in front before; a user's switch runs it too. A disabled tab cannot be
// chosen by the user; code may still bring it to the front. Captions may carry
// an access key ("&Gerät").
//
// The tabs stand in as many rows as their captions need at the strip's width,
// first tab top left, so that every caption is in sight; the rows do not move
// when another tab comes to the front.
class TabStrip : public Control
{
public:
    explicit TabStrip(int tabs = 0, QWidget *parent = nullptr);

    // The pages and the tab in front; its own single-row bar is hidden.
    QTabWidget *tabWidget() const;
    // Where tab i stands in the rows, in the strip's coordinates (widget()).
    QRect tabRect(int tab) const;

    int tabs() const;
    // Adds or removes tabs at the end (the pages of removed tabs go with them).
    void setTabs(int count);
    QWidget *page(int tab) const;

    QString tabCaption(int tab) const;
    void setTabCaption(int tab, const QString &caption);
    bool tabEnabled(int tab) const;
    void setTabEnabled(int tab, bool enabled);

    // The tab in front, -1 when there are none.
    int tab() const;
    void setTab(int tab);

    std::function<void(int previousTab)> onClick;

private:
    void checkTab(int tab) const;
    void currentChanged(int tab);
    void tabsChanged() const;

    QPointer<QTabWidget> m_pages;
    QPointer<QWidget> m_rows; // the detail::TabRows
    int m_current = -1;
    bool m_settingTab = false;
};

} // namespace ctl
