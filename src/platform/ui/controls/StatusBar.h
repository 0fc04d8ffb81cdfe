#pragma once

#include "platform/ui/controls/Control.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

class QStatusBar;

namespace ctl {

// One panel of a status bar: a displayed text and a tool tip.
class StatusPanel
{
public:
    explicit StatusPanel(QLabel *label) : m_label(label) {}

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString toolTipText() const;
    void setToolTipText(const QString &text);
    // Minimum width in twips.
    double minWidth() const;
    void setMinWidth(double twips);

    QLabel *label() const { return m_label; }

private:
    QPointer<QLabel> m_label;
    QString m_text;
};

// Status bar with panels 1 to n; a panel number out of range raises error 35600.
class StatusBar : public Control
{
public:
    explicit StatusBar(int panels = 1, QWidget *parent = nullptr);
    ~StatusBar() override;

    QStatusBar *statusBar() const;

    int panelCount() const { return static_cast<int>(m_panels.size()); }
    StatusPanel &panel(int number) const;
    // Adds a panel at the end; `spring` panels share the free width.
    StatusPanel &addPanel(bool spring = false);

private:
    std::vector<std::unique_ptr<StatusPanel>> m_panels;
};

} // namespace ctl
