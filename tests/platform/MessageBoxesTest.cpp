#include <gtest/gtest.h>

#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace ui;

TEST(MessageBoxes, ScriptedAnswersInOrderAndRecordsEveryBox)
{
    ScriptedMessageBoxes boxes;
    boxes.answer(MsgAnswer::No).answer(MsgAnswer::Retry);
    EXPECT_EQ(boxes.ask(QStringLiteral("Go on?"), MsgButtons::YesNo, MsgIcon::Exclamation), MsgAnswer::No);
    EXPECT_EQ(boxes.ask(QStringLiteral("Failed"), MsgButtons::AbortRetryIgnore), MsgAnswer::Retry);
    // Nothing scripted: the default button answers and the box counts as unexpected.
    EXPECT_EQ(boxes.ask(QStringLiteral("Sure?"), MsgButtons::YesNoCancel, MsgIcon::Question, QString(), 2),
              MsgAnswer::No);
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown().at(0).icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes.unexpected(), 1);
}

TEST(MessageBoxes, DefaultAnswerFollowsTheButtonPosition)
{
    struct Case
    {
        MsgButtons buttons;
        int defaultButton;
        MsgAnswer expected;
    };
    const Case cases[] = {
        {MsgButtons::Ok, 1, MsgAnswer::Ok},
        {MsgButtons::OkCancel, 2, MsgAnswer::Cancel},
        {MsgButtons::AbortRetryIgnore, 3, MsgAnswer::Ignore},
        {MsgButtons::YesNo, 2, MsgAnswer::No},
        {MsgButtons::YesNo, 9, MsgAnswer::Yes},
        {MsgButtons::RetryCancel, 1, MsgAnswer::Retry},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultAnswer(MessageRequest{QString(), c.buttons, MsgIcon::None, c.defaultButton, QString()}),
                  c.expected);
}

TEST(MessageBoxes, QtBoxShowsProgramTitleAndReturnsTheClickedButton)
{
    QtMessageBoxes boxes;
    QString seenTitle;
    QString seenText;
    // Click "Retry" once the modal box is up.
    QTimer::singleShot(0, qApp, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                seenTitle = box->windowTitle();
                seenText = box->text();
                box->button(QMessageBox::Retry)->click();
            }
        }
    });
    EXPECT_EQ(boxes.ask(QStringLiteral("Device not reachable"), MsgButtons::AbortRetryIgnore, MsgIcon::Critical),
              MsgAnswer::Retry);
    EXPECT_EQ(seenTitle, kProgramTitle);
    EXPECT_EQ(seenText, QStringLiteral("Device not reachable"));
}
