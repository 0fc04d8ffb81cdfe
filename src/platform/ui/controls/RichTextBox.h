#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

class QTextCharFormat;
class QTextCursor;
class QTextEdit;

namespace ctl {

// Rich-text pane. Positions count the characters of Text from 0, a line break
// "\r\n" as two characters as the text holds it.
//
// - SelStart/SelLength select; a negative value raises error 380, a value past
//   the end stops at the end. Setting SelStart leaves nothing selected.
// - SelBold and SelUnderline switch the attribute on or off for the selection
//   (with nothing selected: for what is typed next) and read true only when
//   all of the selection has it.
// - Find(text, start, end) searches Text between the two positions (end -1:
//   to the end), ignoring case unless MatchCase is given; it selects what it
//   found and gives its position, or -1.
class RichTextBox : public Control
{
public:
    enum FindOptions { WholeWord = 2, MatchCase = 4, NoHighlight = 8 };

    explicit RichTextBox(QWidget *parent = nullptr);

    QTextEdit *textEdit() const;

    QString text() const;
    void setText(const QString &text);

    bool locked() const;
    void setLocked(bool locked);

    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;

    bool selBold() const;
    void setSelBold(bool bold);
    bool selUnderline() const;
    void setSelUnderline(bool underline);

    int find(const QString &what, int start = 0, int end = -1, int options = 0);

    std::function<void()> onChange;

private:
    int toDocument(int textPosition) const;
    int toText(int documentPosition) const;
    int textLength() const { return static_cast<int>(m_text.size()); }
    void select(int start, int length);
    bool selectionHas(const std::function<bool(const QTextCursor &)> &test) const;
    void documentChanged();
    void mergeFormat(const QTextCharFormat &format);

    QString m_text;
    bool m_settingText = false;
};

} // namespace ctl
