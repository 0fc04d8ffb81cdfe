/*
 * Turns a message request into a real, an unseen or a scripted box and brings back one answer.
 * buttonsOf() is the table the rest builds on: the default answer, the closing answer, the Qt
 * buttons and the one-line description all come from it. The Qt variant maps answers to standard
 * buttons before the box runs and maps the result back afterwards. The other two answer at once
 * without opening a window.
 */
#include "platform/ui/MessageBoxes.h"

#include "platform/PrintableText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <iterator>

namespace ui {

// The order matters as well as the content: defaultAnswer() takes a position in this list, and
// closingAnswer() falls back to its last entry. The list is never empty, which first() and last()
// rely on.
QVector<MsgAnswer> buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return {MsgAnswer::Ok};
    case MsgButtons::OkCancel:
        return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore:
        return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel:
        return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo:
        return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel:
        return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    return {MsgAnswer::Ok};
}

MsgAnswer defaultAnswer(const MessageRequest &request)
{
    const QVector<MsgAnswer> answers = buttonsOf(request.buttons);
    // Positions count from 1, the list from 0. With YesNoCancel, 2 gives index 1, No; 0 and 4 are
    // out of range and give Yes.
    const int i = request.defaultButton - 1;
    return (i >= 0 && i < answers.size()) ? answers.at(i) : answers.first();
}

MsgAnswer closingAnswer(MsgButtons buttons)
{
    const QVector<MsgAnswer> answers = buttonsOf(buttons);
    // Tried in this order, so YesNoCancel gives Cancel rather than No. AbortRetryIgnore gives
    // Abort, YesNo gives No, and a lone OK falls through to the last answer.
    for (const MsgAnswer giveUp : {MsgAnswer::Cancel, MsgAnswer::Abort, MsgAnswer::No})
        if (answers.contains(giveUp))
            return giveUp;
    return answers.last();
}

QString answerName(MsgAnswer answer)
{
    static const char *const kNames[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    // The answers start at 1, so No = 7 reads index 6. A number outside the table is returned as
    // digits.
    const int index = int(answer) - 1;
    if (index < 0 || index >= int(std::size(kNames)))
        return QString::number(int(answer));
    return QLatin1String(kNames[index]);
}

QString describe(const MessageRequest &request)
{
    QStringList buttons;
    for (const MsgAnswer button : buttonsOf(request.buttons))
        buttons << answerName(button);
    const QString title = request.title.isEmpty() ? kProgramTitle : request.title;
    // One arg() call with three values fills the places in a single pass, so a "%2" inside the
    // title or text stays as it is.
    return QStringLiteral("\"%1\" [%2]: %3")
        .arg(platform::printable(title), buttons.join(QLatin1Char('/')), platform::printable(request.text));
}

namespace {

QMessageBox::StandardButton standardButton(MsgAnswer a)
{
    switch (a) {
    case MsgAnswer::Ok:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Abort:
        return QMessageBox::Abort;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    case MsgAnswer::Ignore:
        return QMessageBox::Ignore;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MsgAnswer QtMessageBoxes::show(const MessageRequest &request)
{
    QWidget *parent = m_parent ? m_parent : QApplication::activeWindow();
    QMessageBox box(qtIcon(request.icon), request.title.isEmpty() ? kProgramTitle : request.title,
                    request.text, QMessageBox::NoButton, parent);
    const QVector<MsgAnswer> answers = buttonsOf(request.buttons);
    for (MsgAnswer a : answers)
        box.addButton(standardButton(a));
    // Default and escape button are looked up among the buttons already in the box, so both calls
    // must follow the loop that adds them.
    box.setDefaultButton(standardButton(defaultAnswer(request)));
    // Closing the box with Escape or its close box gives its closing answer.
    const MsgAnswer escape = closingAnswer(request.buttons);
    box.setEscapeButton(standardButton(escape));
    const int result = box.exec();
    // exec() gives the number of a Qt standard button, which differs from ours, so the offered
    // answers are mapped again and compared.
    for (MsgAnswer a : answers) {
        if (result == standardButton(a))
            return a;
    }
    return escape;
}

MsgAnswer UnseenMessageBoxes::show(const MessageRequest &request)
{
    const MsgAnswer answer = closingAnswer(request.buttons);
    // The callback may be empty; calling an empty std::function would throw.
    if (m_tell)
        m_tell(QStringLiteral("message box nobody can see %1 - answered %2, as closing it would")
                   .arg(describe(request), answerName(answer)));
    return answer;
}

MsgAnswer ScriptedMessageBoxes::show(const MessageRequest &request)
{
    m_shown.append(request);
    if (m_script.empty()) {
        ++m_unexpected;
        // An unplanned box gets the default answer here, not the closing answer that
        // UnseenMessageBoxes gives.
        return defaultAnswer(request);
    }
    const MsgAnswer a = m_script.front();
    m_script.pop_front();
    return a;
}

} // namespace ui
