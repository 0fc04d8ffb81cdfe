/*
 * Shows numbered panels as framed labels in a QStatusBar. The bar owns the StatusPanel objects
 * while Qt owns the labels; a panel follows its label through a QPointer, so once the label is
 * gone the text can still be read and tool tip and width come back empty or zero.
 */
#include "platform/ui/controls/StatusBar.h"

#include "platform/ui/controls/Errors.h"

#include <QLabel>
#include <QStatusBar>

namespace ctl {

void StatusPanel::setText(const QString &text)
{
    m_text = text;
    if (m_label)
        m_label->setText(text);
}

QString StatusPanel::toolTipText() const
{
    return m_label ? m_label->toolTip() : QString();
}

void StatusPanel::setToolTipText(const QString &text)
{
    if (m_label)
        m_label->setToolTip(text);
}

double StatusPanel::minWidth() const
{
    return m_label ? screen::pixelsToTwipsX(m_label->minimumWidth()) : 0.0;
}

void StatusPanel::setMinWidth(double twips)
{
    if (m_label)
        m_label->setMinimumWidth(screen::twipsToPixelsX(twips));
}

StatusBar::StatusBar(int panels, QWidget *parent)
    : Control(new QStatusBar(parent), colors::ButtonText, colors::ButtonFace,
              {QPalette::WindowText, QPalette::Window, false})
{
    statusBar()->setSizeGripEnabled(false);
    // The first panel alone gets a stretch factor and so takes the free width.
    for (int i = 0; i < panels; ++i)
        addPanel(i == 0);
}

StatusBar::~StatusBar() = default;

QStatusBar *StatusBar::statusBar() const
{
    return static_cast<QStatusBar *>(widget());
}

StatusPanel &StatusBar::panel(int number) const
{
    if (number < 1 || number > panelCount())
        throwError(err::IndexOutOfBounds, QStringLiteral("The status bar has no panel %1").arg(number));
    return *m_panels[static_cast<std::size_t>(number - 1)];
}

StatusPanel &StatusBar::addPanel(bool spring)
{
    auto *label = new QLabel;
    // Markup in a panel's text shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(label, spring ? 1 : 0);
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    m_panels.push_back(std::make_unique<StatusPanel>(label));
    return *m_panels.back();
}

} // namespace ctl
