#pragma once

#include <QString>
#include <QStringList>

namespace texts {

// Index argument of a control that is not part of an indexed set.
inline constexpr int kNoIndex = -1;

// The texts of one window, as LoadLanguageTexts sets them. A window names its
// controls as designed (`lbl_desc`, `cmb_display`, `tabData`, ...); an indexed
// set of controls gets the member's index, a single control kNoIndex. The
// window's own caption is set with the window's name as the control.
// An operation on a control the window lacks may throw platform::Error; the
// error ends LoadLanguageTexts and reaches its caller. A window that passes
// such a text over instead keeps its name in unknownTexts().
class TextTarget
{
public:
    virtual ~TextTarget() = default;

    // "name" or "name(index)" of every text that found no control here, in
    // the order they came (a window has a control for each of its texts by
    // the time they are set: this stays empty).
    const QStringList &unknownTexts() const { return m_unknownTexts; }

    // Visible text of a label, frame, check box, option, command button or menu item.
    virtual void setCaption(const QString &control, int index, const QString &text) = 0;
    // Tool tip of a control.
    virtual void setToolTip(const QString &control, int index, const QString &text) = 0;
    // Caption of tab `tab` of a tab strip.
    virtual void setTabCaption(const QString &control, int tab, const QString &text) = 0;
    // Tool tip of panel `panel` (from 1) of a status bar; the panel's text stays.
    virtual void setPanelToolTip(const QString &control, int panel, const QString &text) = 0;
    // Removes every item of a list.
    virtual void clearList(const QString &control, int index) = 0;
    // Replaces item `item` of a list when the list has more items, or appends
    // the text when the list has exactly `item` items.
    virtual void setListItem(const QString &control, int index, int item, const QString &text) = 0;
    // Whole text of a text pane (the hint pane).
    virtual void setText(const QString &control, const QString &text) = 0;

protected:
    // Notes a text that found no control (`index` kNoIndex for a single one).
    void passOver(const QString &control, int index)
    {
        m_unknownTexts << (index == kNoIndex ? control : QStringLiteral("%1(%2)").arg(control, QString::number(index)));
    }

private:
    QStringList m_unknownTexts;
};

// The windows of the running plug-in, by name ("fMain", "fStatus",
// "fGeraeteauswahl", "fAbout", "fDruckmenue"). Held by the host.
class WindowTexts
{
public:
    virtual ~WindowTexts() = default;

    // The window with this name, loaded first when it is not loaded (setting
    // a text of a window loads it). nullptr when this process has no such
    // window; its texts are then passed over.
    virtual TextTarget *window(const QString &name) = 0;
};

// One window that sets its own texts: the device selection, the About window
// and the print choice call LoadLanguageTexts with themselves.
class SingleWindowTexts final : public WindowTexts
{
public:
    SingleWindowTexts(QString name, TextTarget &target) : m_name(std::move(name)), m_target(target) {}

    TextTarget *window(const QString &name) override { return name == m_name ? &m_target : nullptr; }

private:
    QString m_name;
    TextTarget &m_target;
};

} // namespace texts
