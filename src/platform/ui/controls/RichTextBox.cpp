#include "platform/ui/controls/RichTextBox.h"

#include "platform/ui/controls/Errors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace ctl {

namespace {

// Length of the line break at `i` of `text` (0 when there is none).
int lineBreakAt(const QString &text, qsizetype i)
{
    // The pair is tested first, so "\r\n" counts as one break of length 2 and a lone "\r" as one
    // of length 1.
    if (text.at(i) == QLatin1Char('\r'))
        return (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
    if (text.at(i) == QLatin1Char('\n'))
        return 1;
    return 0;
}

// Positions outside the text give false, so the start and end of the text count as word
// boundaries.
bool isWordCharacter(const QString &text, qsizetype i)
{
    return i >= 0 && i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_'));
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : Control(new QTextEdit(parent), colors::WindowText, colors::WindowBackground,
              {QPalette::Text, QPalette::Base, false})
{
    QTextEdit *edit = textEdit();
    // Pasted text arrives plain; formats set through the selection methods still apply.
    edit->setAcceptRichText(false);
    QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { documentChanged(); });
}

QTextEdit *RichTextBox::textEdit() const
{
    return static_cast<QTextEdit *>(widget());
}

QString RichTextBox::text() const
{
    return m_text;
}

void RichTextBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (QTextEdit *edit = textEdit()) {
        // setPlainText emits textChanged at once. Without the flag, documentChanged would rewrite
        // a bare "\n" in m_text as "\r\n" and raise onChange an extra time.
        m_settingText = true;
        edit->setPlainText(text);
        m_settingText = false;
    }
    raise(onChange);
}

void RichTextBox::documentChanged()
{
    if (m_settingText || !textEdit())
        return;
    // A user's edit: line breaks read back as "\r\n".
    QString text = textEdit()->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // QTextEdit also emits textChanged for format changes, which leave the text as it was.
    if (text == m_text)
        return;
    m_text = text;
    detail::guarded("Change", [this] { raise(onChange); });
}

bool RichTextBox::locked() const
{
    return textEdit() && textEdit()->isReadOnly();
}

void RichTextBox::setLocked(bool locked)
{
    if (textEdit())
        textEdit()->setReadOnly(locked);
}

// Walks m_text, counting each break as one step. In "ab\r\ncd" position 4, the "c", becomes 3;
// position 3, inside the break, also becomes 3.
int RichTextBox::toDocument(int textPosition) const
{
    int doc = 0;
    qsizetype i = 0;
    while (i < textPosition && i < m_text.size()) {
        const int lb = lineBreakAt(m_text, i);
        i += lb > 0 ? lb : 1;
        ++doc;
    }
    return doc;
}

// The reverse walk: in "ab\r\ncd" document position 3 becomes 4. A position past the end stops at
// the length of the text.
int RichTextBox::toText(int documentPosition) const
{
    int doc = 0;
    qsizetype i = 0;
    while (doc < documentPosition && i < m_text.size()) {
        const int lb = lineBreakAt(m_text, i);
        i += lb > 0 ? lb : 1;
        ++doc;
    }
    return static_cast<int>(i);
}

int RichTextBox::selStart() const
{
    return textEdit() ? toText(textEdit()->textCursor().selectionStart()) : 0;
}

int RichTextBox::selLength() const
{
    if (!textEdit())
        return 0;
    const QTextCursor c = textEdit()->textCursor();
    // Both ends are converted before subtracting, because a selected "\r\n" counts as two
    // characters here but as one in the document.
    return toText(c.selectionEnd()) - toText(c.selectionStart());
}

QString RichTextBox::selText() const
{
    return m_text.mid(selStart(), selLength());
}

void RichTextBox::select(int start, int length)
{
    QTextEdit *edit = textEdit();
    if (!edit)
        return;
    start = std::min(start, textLength());
    // Uses the start already limited above, so the rest of the text is not negative.
    length = std::min(length, textLength() - start);
    QTextCursor c = edit->textCursor();
    c.setPosition(toDocument(start));
    // KeepAnchor holds the anchor at the start while the cursor moves to the end, which makes the
    // selection.
    c.setPosition(toDocument(start + length), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

void RichTextBox::setSelStart(int start)
{
    if (start < 0)
        throwInvalidValue(QStringLiteral("SelStart"));
    // This drops any selection, so SelStart has to be set before SelLength.
    select(start, 0);
}

void RichTextBox::setSelLength(int length)
{
    if (length < 0)
        throwInvalidValue(QStringLiteral("SelLength"));
    select(selStart(), length);
}

// True only if every tested character passes, so a partly bold selection is not bold. With no
// selection the format at the cursor decides.
bool RichTextBox::selectionHas(const std::function<bool(const QTextCursor &)> &test) const
{
    QTextEdit *edit = textEdit();
    if (!edit)
        return false;
    const QTextCursor selection = edit->textCursor();
    if (!selection.hasSelection())
        return test(selection);
    // The format of a position is that of the character before it.
    QTextCursor probe(edit->document());
    // A selection from 2 to 5 holds characters 2, 3 and 4, whose formats are read at positions 3,
    // 4 and 5.
    for (int pos = selection.selectionStart() + 1; pos <= selection.selectionEnd(); ++pos) {
        probe.setPosition(pos);
        if (probe.atBlockStart())
            continue; // the paragraph mark carries no attribute of its own
        if (!test(probe))
            return false;
    }
    return true;
}

void RichTextBox::mergeFormat(const QTextCharFormat &format)
{
    // Applies to the selection, or to what is typed next when none.
    if (QTextEdit *edit = textEdit())
        edit->mergeCurrentCharFormat(format);
}

bool RichTextBox::selBold() const
{
    return selectionHas([](const QTextCursor &c) { return c.charFormat().fontWeight() >= QFont::Bold; });
}

void RichTextBox::setSelBold(bool bold)
{
    QTextCharFormat format;
    // Only the weight is set in this format, so merging it leaves underline and the rest alone.
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

bool RichTextBox::selUnderline() const
{
    return selectionHas([](const QTextCursor &c) { return c.charFormat().fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool underline)
{
    QTextCharFormat format;
    format.setFontUnderline(underline);
    mergeFormat(format);
}

// Returns the position in m_text of the first match lying wholly between start and end, or -1. A
// negative end means the end of the text. The match is also selected unless NoHighlight is given.
int RichTextBox::find(const QString &what, int start, int end, int options)
{
    if (what.isEmpty())
        return -1;
    start = std::clamp(start, 0, textLength());
    end = (end < 0 || end > textLength()) ? textLength() : end;
    const Qt::CaseSensitivity cs = (options & MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = m_text.indexOf(what, start, cs); at >= 0 && at + what.size() <= end;
         at = m_text.indexOf(what, at + 1, cs)) {
        // Looking for "cat" in "concat cat", the match at 3 is passed over because "n" stands
        // before it, and the one at 7 is taken.
        if ((options & WholeWord) && (isWordCharacter(m_text, at - 1) || isWordCharacter(m_text, at + what.size())))
            continue;
        if (!(options & NoHighlight))
            select(static_cast<int>(at), static_cast<int>(what.size()));
        return static_cast<int>(at);
    }
    return -1;
}

} // namespace ctl
