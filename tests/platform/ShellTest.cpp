/*
 * Checks the desktop shell against real /bin/sh processes, and the recording shell by the requests
 * it lists and the failures scripted for it. Both answer with a ShellResult, which the tests read
 * through its ok flag, its error text or as a plain condition. A failure must carry a non-empty
 * error; a run that succeeds must leave it empty.
 */
#include "platform/ui/Shell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ui;

namespace {

// Arguments reach the program one by one, exactly as given: blanks,
// semicolons, quotes and substitutions are nobody's business but its own.
TEST(DesktopShell, StartsAProgramWithItsArgumentsUntouched)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    // Two of the arguments hold a touch command for this path, so the file appears only if some
    // shell evaluates them on the way.
    const QString marker = dir.filePath(QStringLiteral("marker"));
    const QStringList tricky{QStringLiteral("a b; touch ") + marker, QStringLiteral("$(touch ") + marker + ")",
                             QStringLiteral("\"quoted\" 'too'"), QStringLiteral("*")};

    DesktopShell shell;
    // With sh -c the first argument after the script becomes $0, here the output path, and the
    // rest become "$@". The script writes to a .tmp name and renames it, so the output path never
    // shows a half-written file.
    const ShellResult result = shell.startProgram(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""),
                    out}
            + tricky);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The program may still be running when startProgram returns, so its file is awaited for up to
    // 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // printf repeats its format for each argument, so the four arguments give four lines, the last
    // one also ended by a newline.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), tricky.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(DesktopShell, SaysWhySomethingCannotBeStartedOrOpened)
{
    DesktopShell shell;
    const ShellResult missing = shell.startProgram(QStringLiteral("/nonexistent/program"), {});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());

    const ShellResult nothing = shell.openDocument(QString());
    EXPECT_FALSE(nothing);
    EXPECT_FALSE(nothing.error.isEmpty());
}

// A program run for its result: only a normal end with exit code 0 is a
// success; otherwise what it said on its error output, or why it did not run.
TEST(DesktopShell, RunsAProgramToItsEndAndTellsHowItEnded)
{
    struct Case
    {
        QString script;
        bool ok;
        QString error; // what the error contains
    };
    // In the last row the shell kills itself by a signal, so there is no normal exit to report.
    const Case cases[] = {
        {QStringLiteral("exit 0"), true, QString()},
        {QStringLiteral("echo 'cannot write the file' >&2; exit 1"), false, QStringLiteral("cannot write the file")},
        {QStringLiteral("exit 3"), false, QStringLiteral("exit code 3")},
        {QStringLiteral("kill -9 $$"), false, QStringLiteral("crashed")},
    };
    DesktopShell shell;
    for (const Case &c : cases) {
        const ShellResult result = shell.runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script});
        EXPECT_EQ(result.ok, c.ok) << c.script.toStdString();
        // An empty text is contained in every text, so for "exit 0" only the next check says that
        // the error is empty.
        EXPECT_TRUE(result.error.contains(c.error)) << result.error.toStdString();
        EXPECT_EQ(result.error.isEmpty(), c.ok) << c.script.toStdString();
    }
    const ShellResult missing = shell.runProgram(QStringLiteral("/nonexistent/program"), {});
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(RecordingShell, RecordsRequestsAndFailsWhereScripted)
{
    RecordingShell shell;
    // A scripted failure holds for one request: the document fails, the next two succeed.
    shell.failNext(QStringLiteral("no program"));
    EXPECT_FALSE(shell.openDocument(QStringLiteral("/opt/doc.pdf")));
    EXPECT_TRUE(shell.startProgram(QStringLiteral("/opt/plugin"), {QStringLiteral("/regserver")}));
    EXPECT_TRUE(shell.openAddress(QUrl(QStringLiteral("https://example.org/"))));
    shell.failNext(QStringLiteral("exit code 1"));
    EXPECT_FALSE(shell.runProgram(QStringLiteral("/opt/plugin"), {QStringLiteral("/regserver")}));

    // Failed requests are listed too, which makes four.
    ASSERT_EQ(shell.requests().size(), 4);
    EXPECT_EQ(shell.requests().at(3).kind, RecordingShell::Kind::ProgramRun);
    EXPECT_EQ(shell.requests().at(0).kind, RecordingShell::Kind::Document);
    EXPECT_EQ(shell.requests().at(1).target, QStringLiteral("/opt/plugin"));
    EXPECT_EQ(shell.requests().at(1).arguments, QStringList{QStringLiteral("/regserver")});
    EXPECT_EQ(shell.requests().at(2).kind, RecordingShell::Kind::Address);
}

} // namespace
