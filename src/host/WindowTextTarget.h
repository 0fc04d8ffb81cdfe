#pragma once

#include "texts/TextTarget.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>

// The texts::TextTarget of a window, made of the controls the window names:
// each control that takes a text is added with the setter that puts the text
// on it. A window adds every control that takes a text before it applies its
// design texts; a text for a control it does not have is passed over and
// noted in unknownTexts().
class WindowTextTarget final : public texts::TextTarget
{
public:
    using Setter = std::function<void(const QString &text)>;

    void addCaption(const QString &control, int index, Setter setter);
    void addToolTip(const QString &control, int index, Setter setter);
    // The window's own caption: the window's name as the control.
    void addCaption(const QString &control, Setter setter) { addCaption(control, texts::kNoIndex, std::move(setter)); }

    void setCaption(const QString &control, int index, const QString &text) override;
    void setToolTip(const QString &control, int index, const QString &text) override;
    void setTabCaption(const QString &control, int tab, const QString &text) override;
    void setPanelToolTip(const QString &control, int panel, const QString &text) override;
    void clearList(const QString &control, int index) override;
    void setListItem(const QString &control, int index, int item, const QString &text) override;
    void setText(const QString &control, const QString &text) override;

    // Tab strips, status bars, lists and text panes: the window that has them
    // sets these (unset: passed over).
    std::function<void(const QString &control, int tab, const QString &text)> onTabCaption;
    std::function<void(const QString &control, int panel, const QString &text)> onPanelToolTip;
    std::function<void(const QString &control, int index)> onClearList;
    std::function<void(const QString &control, int index, int item, const QString &text)> onListItem;
    std::function<void(const QString &control, const QString &text)> onText;

    // Applies the German design texts of `window` (texts::ApplyDesignTexts),
    // once every control that takes one is added.
    void applyDesignTexts(const QString &window);

    // Where texts go that no control of this target takes (a caption or tool
    // tip not added here, a tab, panel, list or text without its handler):
    // the window's further controls, e.g. the device editor's form.
    void setFallback(texts::TextTarget *fallback) { m_fallback = fallback; }

private:
    using Key = std::pair<QString, int>;
    std::map<Key, Setter> m_captions;
    std::map<Key, Setter> m_toolTips;
    texts::TextTarget *m_fallback = nullptr;
};
