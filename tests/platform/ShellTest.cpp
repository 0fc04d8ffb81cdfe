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
    const QString marker = dir.filePath(QStringLiteral("marker"));
    const QStringList tricky{QStringLiteral("a b; touch ") + marker, QStringLiteral("$(touch ") + marker + ")",
                             QStringLiteral("\"quoted\" 'too'"), QStringLiteral("*")};

    DesktopShell shell;
    const ShellResult result = shell.startProgram(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""),
                    out}
            + tricky);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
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

TEST(RecordingShell, RecordsRequestsAndFailsWhereScripted)
{
    RecordingShell shell;
    shell.failNext(QStringLiteral("no program"));
    EXPECT_FALSE(shell.openDocument(QStringLiteral("/opt/doc.pdf")));
    EXPECT_TRUE(shell.startProgram(QStringLiteral("/opt/plugin"), {QStringLiteral("/regserver")}));
    EXPECT_TRUE(shell.openAddress(QUrl(QStringLiteral("https://example.org/"))));

    ASSERT_EQ(shell.requests().size(), 3);
    EXPECT_EQ(shell.requests().at(0).kind, RecordingShell::Kind::Document);
    EXPECT_EQ(shell.requests().at(1).target, QStringLiteral("/opt/plugin"));
    EXPECT_EQ(shell.requests().at(1).arguments, QStringList{QStringLiteral("/regserver")});
    EXPECT_EQ(shell.requests().at(2).kind, RecordingShell::Kind::Address);
}

} // namespace
