// lns-director driving the plug-in: configure a demo device (the director
// starts the plug-in), call its properties and commands, and let it go; what
// the plug-in's log shows, and a plug-in that cannot start.

#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

namespace {

const QString kService = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");
const QString kDevice = QStringLiteral("Floor 1/48_kx_4di_01");
const QString kVav = QStringLiteral("Floor 2/rmu48_orva_01");
constexpr int kWait = 60000;

struct DirectorRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

DirectorRun director(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LNS_DIRECTOR), arguments);
    EXPECT_TRUE(process.waitForFinished(kWait)) << arguments.join(' ').toStdString();
    return DirectorRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

bool plugInServing()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value();
}

class DirectorDrivesThePlugIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(plugInServing());
        ASSERT_EQ(director({QStringLiteral("demo")}).exitCode, 0);
    }
    void TearDown() override
    {
        // Whatever a failing test left running goes with the object it held.
        if (plugInServing())
            director({QStringLiteral("call"), QStringLiteral("set"), QStringLiteral("Visible"), QStringLiteral("false")});
        EXPECT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    }

    // The log of the plug-in the director started last.
    QString plugInLog() const
    {
        QFile log(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    TempPlatformRoot root;
};

TEST_F(DirectorDrivesThePlugIn, ConfigureStartsThePlugInAndShowsTheDevice)
{
    const DirectorRun configure = director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice});
    EXPECT_EQ(configure.exitCode, 0) << configure.err.toStdString();
    EXPECT_TRUE(configure.out.contains(kDevice));
    // The window is shown: the plug-in stays after the director let go.
    ASSERT_TRUE(plugInServing());

    const DirectorRun visible = director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Visible")});
    EXPECT_EQ(visible.out, QStringLiteral("Visible = true\n"));
    const DirectorRun network = director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("networkName")});
    EXPECT_EQ(network.out, QStringLiteral("networkName = Demo\n"));

    // Hidden and released: the plug-in ends.
    const DirectorRun hide =
        director({QStringLiteral("call"), QStringLiteral("set"), QStringLiteral("Visible"), QStringLiteral("false")});
    EXPECT_EQ(hide.exitCode, 0) << hide.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
}

TEST_F(DirectorDrivesThePlugIn, APipeBehindTheDirectorEndsWithTheDirector)
{
    // "lns-director configure ... | cat": the plug-in the director starts stays
    // after it; the pipe must still close when the director ends.
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" configure Demo \"$1\" 2>&1 | cat"),
                                       QStringLiteral(LNS_DIRECTOR), kDevice});
    ASSERT_TRUE(shell.waitForFinished(kWait)) << "the pipe stayed open";
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardOutput()).contains(kDevice));
    EXPECT_TRUE(plugInServing());
    // What the plug-in writes goes to its log below the platform root.
    EXPECT_TRUE(QFileInfo::exists(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log")));
}

TEST_F(DirectorDrivesThePlugIn, ThePlugInsLogShowsCommandsErrorsAndTheMessageBoxItWaitsFor)
{
    // The commands and the errors they raise are in the log at once, while
    // the plug-in still runs.
    ASSERT_EQ(director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice}).exitCode, 0);
    ASSERT_EQ(director({QStringLiteral("call"), QStringLiteral("send"), QStringLiteral("14"), QStringLiteral("7"), kDevice})
                  .exitCode,
              1);
    ASSERT_TRUE(plugInServing());
    const QString log = plugInLog();
    EXPECT_TRUE(log.contains(QStringLiteral("set networkName = \"Demo\"\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SendCommand(13, 7, \"Floor 1/48_kx_4di_01\")\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SendCommand(14, 7, \"Floor 1/48_kx_4di_01\")\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("error 20003: Command nicht unterstützt\n"))) << log.toStdString();
    ASSERT_EQ(director({QStringLiteral("call"), QStringLiteral("set"), QStringLiteral("Visible"), QStringLiteral("false")})
                  .exitCode,
              0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));

    // A device that does not answer raises a box that nobody sees without a
    // display: the director waits, and the log says what for.
    ASSERT_EQ(director({QStringLiteral("set-state"), kVav, QStringLiteral("offline"), QStringLiteral("--unreachable"),
                        QStringLiteral("yes"), QStringLiteral("--delay"), QStringLiteral("0")})
                  .exitCode,
              0);
    QProcess waiting;
    waiting.start(QStringLiteral(LNS_DIRECTOR), {QStringLiteral("configure"), QStringLiteral("Demo"), kVav});
    const QString box = QStringLiteral("[Abort/Retry/Ignore]: The device does not answer ReadInit\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return plugInLog().contains(box); }, kWait)) << plugInLog().toStdString();
    EXPECT_EQ(waiting.state(), QProcess::Running);
    // Such a plug-in is ended through its process; the director then returns.
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(kService).value();
    ASSERT_NE(pid, 0u);
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(waiting.waitForFinished(kWait));
    EXPECT_NE(waiting.exitCode(), 0);
}

TEST_F(DirectorDrivesThePlugIn, APlugInThatEndsAtItsStartIsReportedWithTheEndOfItsLog)
{
    // A plug-in program that cannot start: it says why and ends.
    const QString broken = root.path() + QStringLiteral("/broken-plug-in");
    {
        QFile script(broken);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho 'first words' >&2\necho 'cannot start: the library is missing' >&2\nexit 3\n");
    }
    QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment brokenPlugIn = QProcessEnvironment::systemEnvironment();
    brokenPlugIn.insert(QStringLiteral("KALVORINE_PLUGIN"), broken);
    // The plug-in itself without a display.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        noDisplay.remove(variable);

    struct Case
    {
        const char *what;
        QProcessEnvironment environment;
        QString lastWords;
    };
    const Case cases[] = {
        {"a broken plug-in", brokenPlugIn, QStringLiteral("first words | cannot start: the library is missing")},
        {"no display", noDisplay, QStringLiteral("cannot use a display (none is named")},
    };
    for (const Case &c : cases) {
        const DirectorRun run = director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice}, c.environment);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // The director returned because the plug-in ended, not at its deadline.
        EXPECT_TRUE(run.err.contains(QStringLiteral("ended before it came onto the session bus"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.lastWords)) << run.err.toStdString();
        EXPECT_FALSE(plugInServing()) << c.what;
    }
}

TEST_F(DirectorDrivesThePlugIn, ANamedInterfaceTheDirectorAddedOpensTheRemoteNetwork)
{
    const QStringList configure = {QStringLiteral("configure"), QStringLiteral("--interface"), QStringLiteral("LON1"),
                                   QStringLiteral("--remote"), QStringLiteral("Demo"), kVav};
    const DirectorRun unknown = director(configure);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("[error 20006]"))) << unknown.err.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));

    ASSERT_EQ(director({QStringLiteral("add-interface"), QStringLiteral("LON1")}).exitCode, 0);
    const DirectorRun opened = director(configure);
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_EQ(director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Remote")}).out,
              QStringLiteral("Remote = true\n"));
    EXPECT_EQ(director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("networkName")}).out,
              QStringLiteral("networkName = Demo\n"));
}

TEST_F(DirectorDrivesThePlugIn, CallPrintsTheErrorNumberAndDescription)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {{"call", "get", "Version"}, 0, "Version = 1.4\n", ""},
        {{"call", "set", "Version", "2.0"}, 1, "", "Attempt to write to read-only property [error 20002]"},
        {{"call", "send", "14", "7", kDevice}, 1, "", "Command nicht unterstützt [error 20003]"},
        {{"call", "--open", "Demo", "send", "13", "5", kDevice}, 1, "",
         "Objekttyp wird nicht unterstützt vom command [error 20004]"},
        {{"call", "send", "13", "7", "Floor 1/nobody"}, 1, "", "Object not found [error 20005]"},
        {{"call", "--open", "Nowhere", "get", "networkName"}, 1, "",
         "Das Netzwerk kann nicht geöffnet werden Nowhere [error 20006]"},
        {{"call", "--open", "Demo", "send", "13", "7", kDevice}, 0, "Command 13 sent\n", ""},
        {{"call", "set", "Colour", "red"}, 2, "", "no property \"Colour\""},
        {{"call", "fly"}, 2, "", "get, set or send"},
    };
    for (const Case &c : cases) {
        const DirectorRun run = director(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    }
}

} // namespace
