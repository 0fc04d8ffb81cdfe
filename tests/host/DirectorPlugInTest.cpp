// lns-director driving the plug-in: configure a demo device (the director
// starts the plug-in), call its properties and commands, and let it go; what
// the plug-in's log shows, and a plug-in that cannot start.

#include "support/NoOrdinaryFiles.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <QDir>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // A device that does not answer raises a box; on a platform where nobody
    // sees it, it is answered as closing it would (Abort: the reading ends),
    // the log says so, and the director returns.
    ASSERT_EQ(director({QStringLiteral("set-state"), kVav, QStringLiteral("offline"), QStringLiteral("--unreachable"),
                        QStringLiteral("yes"), QStringLiteral("--delay"), QStringLiteral("0")})
                  .exitCode,
              0);
    const DirectorRun unreachable = director({QStringLiteral("configure"), QStringLiteral("Demo"), kVav});
    EXPECT_EQ(unreachable.exitCode, 0) << unreachable.err.toStdString();
    const QString box = QStringLiteral("message box \"fMain in ReadInitValues(fMain)\" [Abort/Retry/Ignore]: The device "
                                       "does not answer ReadInit\n");
    const QString answered = QStringLiteral("message box \"fMain in ReadInitValues(fMain)\" answered Abort\n");
    const QString afterwards = plugInLog();
    ASSERT_TRUE(afterwards.contains(box)) << afterwards.toStdString();
    EXPECT_EQ(afterwards.indexOf(answered), afterwards.indexOf(box) + box.size() + 24) << afterwards.toStdString();
    // The plug-in told no one twice: its error output is this log.
    EXPECT_FALSE(afterwards.contains(QStringLiteral("nobody can see"))) << afterwards.toStdString();
}

TEST_F(DirectorDrivesThePlugIn, TheBoxesOfACommandAndOfTheSwitchesNobodySeesDoNotHoldTheProgram)
{
    // Command 50 asks whether "Configure" becomes the default action: closed
    // unanswered, that is No.
    const DirectorRun added = director({QStringLiteral("call"), QStringLiteral("--open"), QStringLiteral("Demo"),
                                        QStringLiteral("send"), QStringLiteral("50"), QStringLiteral("7"),
                                        QStringLiteral("x")});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(plugInLog().contains(QStringLiteral("[Yes/No]: Möchten Sie den Command Configure als Standardanwendung")))
        << plugInLog().toStdString();
    EXPECT_TRUE(plugInLog().contains(QStringLiteral("\" answered No\n"))) << plugInLog().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));

    // The switches started by hand, with a registry that cannot be used (an
    // ordinary file where its folder belongs): their boxes go to the error
    // output and the log, and each ends.
    {
        ASSERT_TRUE(QDir(root.path() + QStringLiteral("/registry")).removeRecursively());
        QFile registry(root.path() + QStringLiteral("/registry"));
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString box; // the box on the error output
    };
    const Case cases[] = {
        {{"/regplugin", "/english"}, 1,
         "Kalvorine_RMU48DSP: message box nobody can see \"Kalvorine_RMU48DSP\" [Abort/Retry/Ignore]: The LonWorks "
         "folder is not registered"},
        {{"/deregplugin"}, 0, "Kalvorine_RMU48DSP: message box nobody can see \"Kalvorine_RMU48DSP\" [OK]: "},
    };
    for (const Case &c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const qsizetype logged = plugInLog().size();
        QProcess program;
        program.start(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"), c.arguments);
        ASSERT_TRUE(program.waitForFinished(kWait)) << what << ": waits on a box nobody sees";
        EXPECT_EQ(program.exitCode(), c.exitCode) << what;
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(err.startsWith(c.box)) << what << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral(" as closing it would\n"))) << err.toStdString();
        const QString log = plugInLog().mid(logged);
        EXPECT_TRUE(log.contains(QStringLiteral("started by hand: \"%1\"\n").arg(c.arguments.join(' ')))) << log.toStdString();
        EXPECT_TRUE(log.contains(c.box.mid(c.box.indexOf(QStringLiteral("\"Kalvorine"))))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("ended, exit code %1\n").arg(c.exitCode))) << log.toStdString();
    }
}

TEST_F(DirectorDrivesThePlugIn, TheLogKeepsEarlierRunsAndIsNeverOpenedThroughSomethingElse)
{
    // Each start appends: what the run before said stays.
    ASSERT_EQ(director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Version")}).exitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    ASSERT_EQ(director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Name")}).exitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    EXPECT_EQ(plugInLog().count(QStringLiteral("serving directors as")), 2) << plugInLog().toStdString();

    // A pipe, a link, a folder or a socket at the log's path: the director neither waits
    // nor writes through it, and says so.
    const QString log = root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log");
    const QString target = root.path() + QStringLiteral("/someone else's file");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched\n");
    }
    for (const NoOrdinaryFile &c : noOrdinaryFiles(target)) {
        ASSERT_TRUE(removeAtPath(log)) << c.what;
        ASSERT_TRUE(c.make(log)) << c.what;
        QProcess run;
        run.start(QStringLiteral(LNS_DIRECTOR), {QStringLiteral("configure"), QStringLiteral("Demo"), kDevice});
        const bool finished = run.waitForFinished(kWait);
        if (!finished) {
            // Release a director that waits on the pipe, so the test goes on.
            const int reader = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK);
            run.waitForFinished(kWait);
            ::close(reader);
        }
        EXPECT_TRUE(finished) << c.what << ": the director waited";
        EXPECT_EQ(run.exitCode(), 1) << c.what;
        EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()),
                  QStringLiteral("lns-director: cannot write the plug-in's log %1: no ordinary file\n").arg(log))
            << c.what;
        EXPECT_FALSE(plugInServing()) << c.what;
        QFile untouched(target);
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        EXPECT_EQ(untouched.readAll(), QByteArray("untouched\n")) << c.what;
    }
    removeAtPath(log);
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
    // What an earlier run wrote is no part of this start's report.
    {
        QFile log(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("an earlier run said goodbye\n");
    }
    for (const Case &c : cases) {
        const DirectorRun run = director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice}, c.environment);
        EXPECT_FALSE(run.err.contains(QStringLiteral("goodbye"))) << run.err.toStdString();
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
