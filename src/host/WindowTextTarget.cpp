/*
 * Routes each text of a window to the control that shows it. Captions and tool tips look up a
 * setter by control name and index, while tabs, panels, lists and text panes go to one handler per
 * kind. What finds no taker goes to the fallback target if one is set, and otherwise to passOver.
 * Setters have to be added before applyDesignTexts, because a text is not kept here for a control
 * added later.
 */
#include "host/WindowTextTarget.h"

#include "texts/LoadLanguageTexts.h"

namespace {

// False means that no setter has this exact name and index, which lets the caller turn to its
// fallback.
bool put(const std::map<std::pair<QString, int>, WindowTextTarget::Setter> &setters, const QString &control,
         int index, const QString &text)
{
    const auto found = setters.find({control, index});
    if (found == setters.end())
        return false;
    found->second(text);
    return true;
}

} // namespace

void WindowTextTarget::addCaption(const QString &control, int index, Setter setter)
{
    // Adding the same name and index again replaces the earlier setter, so the last one added gets
    // the text.
    m_captions[{control, index}] = std::move(setter);
}

void WindowTextTarget::addToolTip(const QString &control, int index, Setter setter)
{
    m_toolTips[{control, index}] = std::move(setter);
}

void WindowTextTarget::setCaption(const QString &control, int index, const QString &text)
{
    if (put(m_captions, control, index, text))
        return;
    if (m_fallback)
        m_fallback->setCaption(control, index, text);
    else
        passOver(control, index);
}

void WindowTextTarget::setToolTip(const QString &control, int index, const QString &text)
{
    if (put(m_toolTips, control, index, text))
        return;
    if (m_fallback)
        m_fallback->setToolTip(control, index, text);
    else
        passOver(control, index);
}

void WindowTextTarget::setTabCaption(const QString &control, int tab, const QString &text)
{
    // Once set, the handler takes the text whatever the control name, and the fallback sees no tab
    // captions.
    if (onTabCaption)
        onTabCaption(control, tab, text);
    else if (m_fallback)
        m_fallback->setTabCaption(control, tab, text);
    else
        passOver(control, tab);
}

void WindowTextTarget::setPanelToolTip(const QString &control, int panel, const QString &text)
{
    if (onPanelToolTip)
        onPanelToolTip(control, panel, text);
    else if (m_fallback)
        m_fallback->setPanelToolTip(control, panel, text);
    else
        passOver(control, panel);
}

void WindowTextTarget::clearList(const QString &control, int index)
{
    if (onClearList)
        onClearList(control, index);
    else if (m_fallback)
        m_fallback->clearList(control, index);
    else
        passOver(control, index);
}

void WindowTextTarget::setListItem(const QString &control, int index, int item, const QString &text)
{
    if (onListItem)
        onListItem(control, index, item, text);
    else if (m_fallback)
        m_fallback->setListItem(control, index, item, text);
    else
        passOver(control, index);
}

void WindowTextTarget::setText(const QString &control, const QString &text)
{
    if (onText)
        onText(control, text);
    else if (m_fallback)
        m_fallback->setText(control, text);
    else
        passOver(control, texts::kNoIndex);
}

void WindowTextTarget::applyDesignTexts(const QString &window)
{
    texts::ApplyDesignTexts(window, *this);
}
