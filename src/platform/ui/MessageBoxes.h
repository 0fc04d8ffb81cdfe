#pragma once

#include <QString>
#include <QVector>

#include <deque>
#include <functional>

class QWidget;

namespace ui {

// The buttons, icons and answers of the program's message boxes. The answers
// keep the numbers the design speaks of (1 OK ... 7 No).
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Message boxes without a title of their own show the program's title.
inline const QString kProgramTitle = QStringLiteral("Kalvorine_RMU48DSP");

struct MessageRequest
{
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1; // 1 to 3, counted from the left
    QString title;         // empty: the program's title
};

// The one way the program shows a message box; tests script the answers.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // Shows the box and returns the button the user chose.
    virtual MsgAnswer show(const MessageRequest &request) = 0;

    MsgAnswer ask(const QString &text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                  const QString &title = QString(), int defaultButton = 1)
    {
        return show(MessageRequest{text, buttons, icon, defaultButton, title});
    }
};

// The buttons of a box, left to right.
QVector<MsgAnswer> buttonsOf(MsgButtons buttons);

// The answer of the default button (the first button when out of range).
MsgAnswer defaultAnswer(const MessageRequest &request);

// The answer a box gives when it is closed without a button (Escape, its
// close box): Cancel where it has one, else the answer that gives the
// operation up (Abort, No), else its only button.
MsgAnswer closingAnswer(MsgButtons buttons);

// The name of an answer's button ("OK", "Cancel", ... "No").
QString answerName(MsgAnswer answer);

// A box in one printable line: "\"<title>\" [<buttons>]: <text>", its title
// and text made printable and cut as a log's fields are.
QString describe(const MessageRequest &request);

// Modal QMessageBox over the given parent (or the active window).
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    MsgAnswer show(const MessageRequest &request) override;

private:
    QWidget *m_parent;
};

// Boxes where nobody can see a window (the offscreen platform): each box is
// told in one line and answered at once as a person who closes it would
// (closingAnswer), so the program goes on instead of waiting for ever.
class UnseenMessageBoxes final : public MessageBoxes
{
public:
    using Tell = std::function<void(const QString &line)>;

    explicit UnseenMessageBoxes(Tell tell) : m_tell(std::move(tell)) {}
    MsgAnswer show(const MessageRequest &request) override;

private:
    Tell m_tell;
};

// Answers from a script, in order; records every box shown. A box without a
// scripted answer gets its default button's answer and counts as unexpected,
// so a test can tell a box it did not plan for.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    MsgAnswer show(const MessageRequest &request) override;

    ScriptedMessageBoxes &answer(MsgAnswer a)
    {
        m_script.push_back(a);
        return *this;
    }
    ScriptedMessageBoxes &answerRepeatedly(MsgAnswer a, int times)
    {
        for (int i = 0; i < times; ++i)
            m_script.push_back(a);
        return *this;
    }

    const QVector<MessageRequest> &shown() const { return m_shown; }
    int unexpected() const { return m_unexpected; }
    qsizetype pending() const { return qsizetype(m_script.size()); }
    void clear()
    {
        m_script.clear();
        m_shown.clear();
        m_unexpected = 0;
    }

private:
    std::deque<MsgAnswer> m_script;
    QVector<MessageRequest> m_shown;
    int m_unexpected = 0;
};

} // namespace ui
