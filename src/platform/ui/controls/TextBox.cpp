/*
 * Wraps a QLineEdit and keeps its own copy of the text in m_text. While a DeferredTexts object
 * lives, setText() and colorsChanged() just note what is owed and queue the box, though onChange
 * still runs at once. The widget catches up when the outermost DeferredTexts ends, when lineEdit()
 * is called, or when filterEvent() sees an event that needs the present contents. Key events pass
 * through filterEvent() too, where handlers can replace or cancel a typed character.
 */
#include "platform/ui/controls/TextBox.h"

#include "platform/ui/controls/Errors.h"
#include "platform/ui/controls/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <vector>

namespace ctl {

namespace {
// The boxes of this (the GUI) thread whose widget waits for its text.
int deferDepth = 0;
std::vector<const TextBox *> &staleBoxes()
{
    static std::vector<const TextBox *> boxes;
    return boxes;
}
} // namespace

TextBox::DeferredTexts::DeferredTexts()
{
    ++deferDepth;
}

TextBox::DeferredTexts::~DeferredTexts()
{
    // DeferredTexts objects may nest; only the end of the outermost one brings the widgets up to
    // date.
    if (--deferDepth == 0)
        syncDeferred();
}

void TextBox::syncDeferred()
{
    // Takes the list away before walking it, so a box queued during the walk goes into a new list
    // and does not disturb the loop.
    std::vector<const TextBox *> boxes;
    boxes.swap(staleBoxes());
    for (const TextBox *box : boxes)
        box->syncWidget();
}

void TextBox::markStale() const
{
    if (m_widgetStale)
        return;
    m_widgetStale = true;
    staleBoxes().push_back(this);
}

void TextBox::colorsChanged()
{
    // Colours wait along with the text, so that one pass brings both to the widget.
    if (deferDepth > 0 && widget()) {
        m_colorsStale = true;
        markStale();
        return;
    }
    applyColors();
}

// Brings the widget to the box's text and colours. The same text lays out
// nothing; the caret goes to the end as setting it would put it.
void TextBox::syncWidget() const
{
    if (!m_widgetStale)
        return;
    // Cleared before the work, so that a nested call, as through lineEdit(), returns at once.
    m_widgetStale = false;
    auto &self = const_cast<TextBox &>(*this);
    if (m_colorsStale) {
        m_colorsStale = false;
        self.applyColors();
    }
    if (!m_textStale)
        return;
    m_textStale = false;
    auto *edit = static_cast<QLineEdit *>(widget());
    if (!edit)
        return;
    // onChange already ran in setText(); the flag keeps textChanged from running it again.
    self.m_settingText = true;
    if (edit->text() != m_text) {
        edit->setText(m_text);
    } else {
        edit->setModified(false);
        edit->setCursorPosition(static_cast<int>(m_text.size()));
    }
    self.m_settingText = false;
}

// Refuses a user's edit that makes the text longer than MaxLength; a text
// that is already longer (set by code) may still be shortened.
class TextBox::Limit final : public QValidator
{
public:
    Limit(const TextBox &box, QObject *parent) : QValidator(parent), m_box(box) {}

    State validate(QString &input, int &) const override
    {
        // Here m_text is still the text before the edit. With a limit of 5 and 8 characters set by
        // code, an edit leaving 7 passes and one making 9 is refused. A limit of 0 means none.
        const int max = m_box.m_maxLength;
        if (max > 0 && input.size() > max && input.size() > m_box.m_text.size())
            return Invalid;
        return Acceptable;
    }

private:
    const TextBox &m_box;
};

TextBox::TextBox(QWidget *parent)
    : Control(new QLineEdit(parent), colors::WindowText, colors::WindowBackground,
              {QPalette::Text, QPalette::Base, false})
{
    QLineEdit *edit = lineEdit();
    edit->setValidator(new Limit(*this, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString &t) { textChangedByWidget(t); });
}

TextBox::~TextBox()
{
    if (m_widgetStale) {
        std::vector<const TextBox *> &boxes = staleBoxes();
        boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
    }
}

QLineEdit *TextBox::lineEdit() const
{
    syncWidget();
    return static_cast<QLineEdit *>(widget());
}

void TextBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Stored before the widget and the handler get their turn, so onChange reads the new text even
    // while the widget still waits for it.
    m_text = text;
    if (deferDepth > 0 && widget()) {
        m_textStale = true;
        markStale();
    } else if (QLineEdit *edit = lineEdit()) {
        m_settingText = true;
        edit->setText(text);
        m_settingText = false;
    }
    raise(onChange);
}

void TextBox::textChangedByWidget(const QString &text)
{
    if (m_settingText || text == m_text)
        return;
    m_text = text;
    detail::guarded("Change", [this] { raise(onChange); });
}

void TextBox::setMaxLength(int length)
{
    if (length < 0)
        throwInvalidValue(QStringLiteral("MaxLength"));
    // Applies to later edits; a text already longer stays as it is.
    m_maxLength = length;
}

bool TextBox::locked() const
{
    return lineEdit() && lineEdit()->isReadOnly();
}

void TextBox::setLocked(bool locked)
{
    if (lineEdit())
        lineEdit()->setReadOnly(locked);
}

int TextBox::selStart() const
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return 0;
    // The caret may stand at either end of a selection, so its position cannot serve as the start.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TextBox::setSelStart(int start)
{
    if (start < 0)
        throwInvalidValue(QStringLiteral("SelStart"));
    if (QLineEdit *edit = lineEdit())
        edit->setCursorPosition(std::min<int>(start, static_cast<int>(m_text.size())));
}

int TextBox::selLength() const
{
    QLineEdit *edit = lineEdit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}

void TextBox::setSelLength(int length)
{
    if (length < 0)
        throwInvalidValue(QStringLiteral("SelLength"));
    if (QLineEdit *edit = lineEdit()) {
        const int start = selStart();
        // Cuts the length at the end of the text: from position 7 in 10 characters, a length of 5
        // selects 3.
        edit->setSelection(start, std::min<int>(length, static_cast<int>(m_text.size()) - start));
    }
}

QString TextBox::selText() const
{
    return lineEdit() ? lineEdit()->selectedText() : QString();
}

Qt::Alignment TextBox::alignment() const
{
    return lineEdit() ? lineEdit()->alignment() : Qt::Alignment();
}

void TextBox::setAlignment(Qt::Alignment alignment)
{
    if (lineEdit())
        lineEdit()->setAlignment(alignment);
}

bool TextBox::filterEvent(QObject *watched, QEvent *event)
{
    // These events show, use or edit the contents, so the widget is brought up to date before it
    // handles them. Others leave it waiting.
    if (watched == widget() && m_widgetStale) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Paint:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            syncWidget();
            break;
        default:
            break;
        }
    }
    // The key sent by sendCharacter() passes this filter too; m_sendingKey keeps it from running
    // the key handlers a second time.
    if (watched == widget() && !m_sendingKey) {
        if (event->type() == QEvent::KeyPress) {
            auto &key = static_cast<QKeyEvent &>(*event);
            int code = virtualKeyCode(key);
            if (code != 0)
                detail::guarded("KeyDown", [&] { detail::fire(onKeyDown, code, shiftState(key.modifiers())); });
            bool eaten = false;
            detail::guarded("KeyPress", [&] { eaten = keyPress(key); });
            // Stops the original key here, so the line edit does not type it beside its
            // replacement.
            if (eaten)
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto &key = static_cast<QKeyEvent &>(*event);
            int code = virtualKeyCode(key);
            // A held key sends repeated releases; skipping them leaves one KeyUp for the real one,
            // while KeyDown repeats.
            if (code != 0 && !key.isAutoRepeat())
                detail::guarded("KeyUp", [&] { detail::fire(onKeyUp, code, shiftState(key.modifiers())); });
        }
    }
    return Control::filterEvent(watched, event);
}

// Runs onKeyPress for a character key; true when the original event is
// replaced or cancelled.
bool TextBox::keyPress(QKeyEvent &event)
{
    const int original = characterCode(event);
    if (original == 0 || !onKeyPress)
        return false;
    int code = original;
    detail::fire(onKeyPress, code);
    // The handler changes the code in place. Left alone, the original event goes on; 0 drops the
    // character; turning 97 into 65 types "A" instead of "a".
    if (code == original)
        return false;
    if (code != 0)
        sendCharacter(code);
    return true;
}

// Types the replacement character of a key press.
void TextBox::sendCharacter(int code)
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    // Ordinary characters keep the unknown key, as the line edit inserts them from the event's
    // text.
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text(fromAnsi(code));
    switch (code) {
    case keys::Backspace:
        key = Qt::Key_Backspace;
        break;
    case keys::Tab:
        key = Qt::Key_Tab;
        break;
    case keys::Return:
        key = Qt::Key_Return;
        break;
    case keys::Escape:
        key = Qt::Key_Escape;
        break;
    default:
        // Control codes become Ctrl with a letter: 3 gives Ctrl+C. Backspace, Tab and Return fall
        // in this range but have their own cases above.
        if (code >= 1 && code <= 26) {
            key = Qt::Key_A + code - 1;
            mods = Qt::ControlModifier;
        }
        break;
    }
    QKeyEvent replacement(QEvent::KeyPress, key, mods, text);
    m_sendingKey = true;
    QApplication::sendEvent(edit, &replacement);
    m_sendingKey = false;
}

} // namespace ctl
