/*
 * Drives the log widget through its public calls and checks the rows it holds, the list model
 * behind its view and the bytes it saves. The fixture gives each test a temporary folder, scripted
 * dialogs that answer without a user and a clock that moves only when the test moves it, so whole
 * lines with time stamps can be compared. The log counts a new row at once, but the model gets it
 * later from the event loop. Tests of the view therefore have to wait, while tests of saving need
 * not.
 */
#include "platform/ui/EchLog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace ui;

namespace {

// A file that cannot be opened gives a marker text, so a missing file cannot pass for the empty
// one expected after Clear().
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class EchLogTest : public ::testing::Test
{
protected:
    EchLogTest()
    {
        log.setFileDialogs(dialogs);
        log.setMessageBoxes(boxes);
        // The lambda reads the member at each call, so assigning to now changes the stamp of later
        // rows only.
        log.setClock([this] { return now; });
    }

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
    ScriptedMessageBoxes boxes;
    QDateTime now{QDate(2024, 5, 17), QTime(14, 3, 9)};
    // Declared last and so destroyed first, while the dialogs, boxes and time it was given still
    // exist.
    EchLog log;
};

TEST_F(EchLogTest, RowsAreSavedAsPlainTextLines)
{
    log.LogCommand(QString());
    log.LogCommand(QStringLiteral("writing Parameters..."));
    // 14:03:09 plus 61 seconds is 14:04:10. The two rows above must keep the old time, which shows
    // that the stamp is taken when a row is logged.
    now = now.addSecs(61);
    log.LogCommand(QStringLiteral("Raum 1 : Gerät 3 :   nciSetpoints  =  21,5"));
    log.LogError(QStringLiteral("Error updating \r\nTimeout in cmdApply(fMain)"));

    ASSERT_EQ(log.count(), 4);
    EXPECT_EQ(log.row(3).kind, LogKind::Error);
    // The row keeps its line break; only the saved line turns the CR LF pair into one blank, which
    // after the existing blank makes two.
    EXPECT_EQ(log.row(3).text, QStringLiteral("Error updating \r\nTimeout in cmdApply(fMain)"));

    ASSERT_TRUE(log.saveTo(file("transfer.log")));
    EXPECT_EQ(log.currentFile(), file("transfer.log"));
    EXPECT_EQ(QString::fromUtf8(readAll(file("transfer.log"))),
              QStringLiteral("2024-05-17 14:03:09\tCommand\t\n"
                             "2024-05-17 14:03:09\tCommand\twriting Parameters...\n"
                             "2024-05-17 14:04:10\tCommand\tRaum 1 : Gerät 3 :   nciSetpoints  =  21,5\n"
                             "2024-05-17 14:04:10\tError\tError updating  Timeout in cmdApply(fMain)\n"));
    EXPECT_EQ(log.lineOf(2), QStringLiteral("2024-05-17 14:04:10\tCommand\tRaum 1 : Gerät 3 :   nciSetpoints  =  21,5"));
}

// Many rows reach the view as one insertion, not one per row.
TEST_F(EchLogTest, AppendsReachTheViewInBatches)
{
    QSignalSpy inserted(log.model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 20000; ++i)
        log.LogCommand(QStringLiteral("row %1").arg(i));
    EXPECT_EQ(log.count(), 20000);
    // No events have been processed since the first append, so the model is still empty although
    // the log counts all rows.
    EXPECT_EQ(log.model()->rowCount(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return log.model()->rowCount() == 20000; }, 5000));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(log.model()->data(log.model()->index(19999)).toString(), QStringLiteral("14:03:09  row 19999"));
    // A command row leaves the text colour to the view; the error row below brings its own.
    EXPECT_TRUE(log.model()->data(log.model()->index(0), Qt::ForegroundRole).isNull());

    log.LogError(QStringLiteral("late"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.model()->rowCount() == 20001; }, 5000));
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_FALSE(log.model()->data(log.model()->index(20000), Qt::ForegroundRole).isNull());
}

TEST_F(EchLogTest, TheViewFollowsNewRowsWhileItIsAtTheEnd)
{
    log.resize(300, 120);
    log.show();
    for (int i = 0; i < 500; ++i)
        log.LogCommand(QStringLiteral("row %1").arg(i));
    QScrollBar *bar = log.view()->verticalScrollBar();
    // The scroll range may change later than the row count, so both are waited for before the
    // position is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.model()->rowCount() == 500 && bar->maximum() > 0; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 5000));

    // Scrolled up by the user, the view stays where it is.
    bar->setValue(0);
    log.LogCommand(QStringLiteral("one more"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.model()->rowCount() == 501; }, 5000));
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(EchLogTest, SaveLogAsksOnceThenSavesToTheSameFile)
{
    log.LogCommand(QStringLiteral("first"));
    dialogs.answer(file("a.log"));
    log.SaveLog();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().at(0).kind, ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(dialogs.shown().at(0).request.defaultSuffix, QStringLiteral("log"));
    EXPECT_EQ(readAll(file("a.log")), QByteArray("2024-05-17 14:03:09\tCommand\tfirst\n"));

    log.LogError(QStringLiteral("second"));
    // No answer is queued here: a second dialog would show in the count. The file must then hold
    // both rows once, so saving rewrites it and does not append.
    log.SaveLog();
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(readAll(file("a.log")),
              QByteArray("2024-05-17 14:03:09\tCommand\tfirst\n2024-05-17 14:03:09\tError\tsecond\n"));

    // Save As proposes the current file; cancelling it writes nothing.
    dialogs.cancel();
    log.SaveAsLog();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(1).request.startFolder, file("a.log"));
    EXPECT_EQ(log.currentFile(), file("a.log"));

    dialogs.answer(file("b.log"));
    log.SaveAsLog();
    EXPECT_EQ(log.currentFile(), file("b.log"));
    EXPECT_EQ(readAll(file("b.log")), readAll(file("a.log")));

    // Clearing empties the model without a wait but keeps the current file, so the next SaveLog()
    // empties b.log without asking.
    log.Clear();
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(log.model()->rowCount(), 0);
    log.SaveLog();
    EXPECT_EQ(readAll(file("b.log")), QByteArray());
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(EchLogTest, AFailedSaveIsReportedAndKeepsTheCurrentFile)
{
    log.LogCommand(QStringLiteral("row"));
    ASSERT_TRUE(log.saveTo(file("good.log")));

    // The parent folder is not created, so the file cannot be opened for writing.
    const QString unreachable = file("missing-folder/x.log");
    QString why;
    EXPECT_FALSE(log.saveTo(unreachable, &why));
    EXPECT_FALSE(why.isEmpty());

    dialogs.answer(unreachable);
    log.SaveAsLog();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).icon, MsgIcon::Critical);
    EXPECT_TRUE(boxes.shown().at(0).text.contains(unreachable));
    EXPECT_EQ(log.currentFile(), file("good.log"));
    EXPECT_FALSE(QFile::exists(unreachable));
}

// The disk fills up half-way through: the old file stays whole.
TEST_F(EchLogTest, AWriteErrorLeavesTheOldFileWhole)
{
    log.LogCommand(QStringLiteral("old contents"));
    ASSERT_TRUE(log.saveTo(file("full.log")));
    const QByteArray before = readAll(file("full.log"));
    // Each saved line takes over 70 bytes, so the log comes to several megabytes, far above the 64
    // KiB limit set below.
    for (int i = 0; i < 100000; ++i)
        log.LogCommand(QStringLiteral("a row long enough to pass the file size limit %1").arg(i));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that saveTo() can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because a process without privileges may raise it again up
    // to the hard limit.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool saved_ok = log.saveTo(file("full.log"), &why);
    // The limit holds for the whole process, so it is lifted before any expectation can fail and
    // write output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readAll(file("full.log")), before);
    // The failed save must not leave a partly written helper file beside the old one either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("full.log")});
}

} // namespace
