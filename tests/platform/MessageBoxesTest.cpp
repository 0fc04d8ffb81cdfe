#include <gtest/gtest.h>

#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ToolkitTexts.h"
#include "platform/ui/controls/PrinterDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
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

namespace {

// The texts of the push buttons of the first visible top-level window of
// type W once it is up (its mnemonics' "&" taken out), in their order; the
// window is then closed as Escape would.
template<typename W>
void readButtonsOnceUp(QStringList &texts)
{
    QTimer::singleShot(0, qApp, [&texts] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<W *>(w);
            if (!window || !window->isVisible())
                continue;
            for (const QPushButton *button : window->template findChildren<QPushButton *>())
                if (button->isVisible())
                    texts << button->text().remove(QLatin1Char('&'));
            QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
    });
}

} // namespace

// The standard buttons of the boxes and the buttons of the file and print
// dialogs speak the desktop's language, as the platform's own do, whatever
// language the plug-in speaks; where the toolkit has no translation for it,
// they stay English.
TEST(ToolkitTexts, FollowTheDesktopsLanguage)
{
    const QStringList english[] = {{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")},
                                   {QStringLiteral("Yes"), QStringLiteral("No")},
                                   {QStringLiteral("Open"), QStringLiteral("Cancel")},
                                   {QStringLiteral("Properties"), QStringLiteral("Print"), QStringLiteral("Cancel"),
                                    QStringLiteral("Options >>")}};
    const QStringList german[] = {
        {QStringLiteral("Abbrechen"), QStringLiteral("Wiederholen"), QStringLiteral("Ignorieren")},
        {QStringLiteral("Ja"), QStringLiteral("Nein")},
        {QStringLiteral("Öffnen"), QStringLiteral("Abbrechen")},
        {QStringLiteral("Eigenschaften"), QStringLiteral("Drucken"), QStringLiteral("Abbrechen"),
         QStringLiteral("Einstellungen >>")}};
    struct Case
    {
        const char *desktop;
        QStringList buttons[4]; // Abort/Retry/Ignore, Yes/No, the file dialog's, the print dialog's
    };
    const Case cases[] = {
        {"de_DE", {german[0], german[1], german[2], german[3]}},
        {"de_AT", {german[0], german[1], german[2], german[3]}},
        {"fr_FR",
         {{QStringLiteral("Abandonner"), QStringLiteral("Réessayer"), QStringLiteral("Ignorer")},
          {QStringLiteral("Oui"), QStringLiteral("Non")},
          {QStringLiteral("Ouvrir"), QStringLiteral("Annuler")},
          {QStringLiteral("Propriétés"), QStringLiteral("Imprimer"), QStringLiteral("Annuler"),
           QStringLiteral("Options >>")}}},
        {"C", {english[0], english[1], english[2], english[3]}},
        {"en_US", {english[0], english[1], english[2], english[3]}},
        // A language the toolkit has no texts for.
        {"sw_KE", {english[0], english[1], english[2], english[3]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        const std::unique_ptr<QTranslator> texts = toolkitTexts(QLocale(QString::fromLatin1(c.desktop)));
        QStringList seen[4];
        QtMessageBoxes boxes;
        readButtonsOnceUp<QMessageBox>(seen[0]);
        boxes.ask(QStringLiteral("Device not reachable"), MsgButtons::AbortRetryIgnore, MsgIcon::Critical);
        readButtonsOnceUp<QMessageBox>(seen[1]);
        boxes.ask(QStringLiteral("Go on?"), MsgButtons::YesNo, MsgIcon::Question);
        QtFileDialogs files;
        readButtonsOnceUp<QFileDialog>(seen[2]);
        files.openFileName(FileDialogRequest{});
        ctl::QtPrinterDialog printers;
        QPrinter printer;
        readButtonsOnceUp<QPrintDialog>(seen[3]);
        printers.choosePrinter(printer, QStringLiteral("Print"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[i], c.buttons[i]) << i;
    }
    // Once the translator is gone, the texts are English again.
    QStringList seen;
    readButtonsOnceUp<QMessageBox>(seen);
    QtMessageBoxes().ask(QStringLiteral("Go on?"), MsgButtons::YesNo, MsgIcon::Question);
    EXPECT_EQ(seen, english[1]);
}
