#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QLineEdit;

namespace ctl {

// Single-line text box.
//
// - Setting Text in code to a different text runs onChange at once, once;
//   the same text runs nothing. A user's edit runs onChange after the edit.
// - onKeyPress sees the ANSI code of a typed character before it reaches the
//   box and may cancel it (0) or replace it; keys that type no character
//   (arrows, Delete, function keys, Tab) bypass it. Backspace (8), Enter (13),
//   Escape (27) and Ctrl+A..Z (1..26) are characters. A replacement by 9 moves
//   the focus on as Tab would.
// - MaxLength (0: none) refuses typing and pasting past the limit only; text
//   set by code is never cut.
// - While a DeferredTexts lives, a text set in code reaches the widget only
//   when the widget is used (shown, painted, typed into, lineEdit()) or when
//   the last DeferredTexts ends; Text and onChange behave as ever. A box that
//   is cleared and written again with the text it had lays out nothing. Its
//   colours wait the same way: marked and unmarked again, it takes the last.
class TextBox : public Control
{
public:
    class DeferredTexts
    {
    public:
        DeferredTexts();
        ~DeferredTexts();
        DeferredTexts(const DeferredTexts &) = delete;
        DeferredTexts &operator=(const DeferredTexts &) = delete;
    };

    explicit TextBox(QWidget *parent = nullptr);
    ~TextBox() override;

    QLineEdit *lineEdit() const;

    QString text() const { return m_text; }
    void setText(const QString &text);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    // A locked box shows its text and takes the focus but refuses edits.
    bool locked() const;
    void setLocked(bool locked);

    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;

    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);

    std::function<void()> onChange;
    std::function<void(int &keyAscii)> onKeyPress;
    std::function<void(int &keyCode, int shift)> onKeyDown;
    std::function<void(int &keyCode, int shift)> onKeyUp;

protected:
    bool filterEvent(QObject *watched, QEvent *event) override;
    void colorsChanged() override;

private:
    class Limit;

    void textChangedByWidget(const QString &text);
    void syncWidget() const;
    void markStale() const;
    static void syncDeferred();
    bool keyPress(QKeyEvent &event);
    void sendCharacter(int code);

    QString m_text;
    int m_maxLength = 0;
    bool m_settingText = false;
    bool m_sendingKey = false;
    mutable bool m_widgetStale = false; // waits in the list of stale boxes
    mutable bool m_textStale = false;
    mutable bool m_colorsStale = false;
};

} // namespace ctl
