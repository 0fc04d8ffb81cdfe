// lns-director driving the plug-in: configure a demo device (the director
// starts the plug-in), call its properties and commands, and let it go; what
// the plug-in's log shows, a plug-in that cannot start, one that holds the
// director's calls and one that serves another platform root.

#include "PrivateBus.h"
#include "SlowDisplay.h"
#include "support/NoOrdinaryFiles.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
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
// More answers than come in five seconds, each held 150 ms, one after the
// other.
constexpr int kManyLateAnswers = 40;

struct DirectorRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

DirectorRun director(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     const QString &workingFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(LNS_DIRECTOR), arguments);
    EXPECT_TRUE(process.waitForFinished(kWait)) << arguments.join(' ').toStdString();
    return DirectorRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

// A stand-in for the plug-in program: a script at `path`, a shell script
// unless another interpreter line is given.
bool writeScript(const QString &path, const QByteArray &body, const QByteArray &interpreter = "/bin/sh")
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!" + interpreter + "\n" + body) < 0)
        return false;
    script.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool processEnded(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid.trimmed()));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

TEST_F(DirectorDrivesThePlugIn, ThePlugInHoldsNoneOfTheCallersDescriptors)
{
    // The caller's descriptor 3 is a pipe to "cat", its descriptor 4 a file:
    // neither reaches the plug-in that stays after the director (the window
    // is shown), so the pipe ends with the director.
    const QString extra = root.path() + QStringLiteral("/extra");
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec 4>\"$2\"; ( \"$0\" configure Demo \"$1\" 3>&1 >/dev/null 2>&1 ) | cat"),
                 QStringLiteral(LNS_DIRECTOR), kDevice, extra});
    ASSERT_TRUE(shell.waitForFinished(kWait)) << "the plug-in holds the pipe";
    EXPECT_EQ(shell.exitCode(), 0);
    ASSERT_TRUE(plugInServing());

    // It holds its input (/dev/null), output and errors (the log) and what it
    // opened itself, not the caller's file.
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(kService).value();
    ASSERT_GT(pid, 0u);
    const QString log = QFileInfo(root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log")).canonicalFilePath();
    const QString descriptors = QStringLiteral("/proc/%1/fd/").arg(pid);
    EXPECT_EQ(QFileInfo(descriptors + QStringLiteral("0")).symLinkTarget(), QStringLiteral("/dev/null"));
    EXPECT_EQ(QFileInfo(descriptors + QStringLiteral("1")).symLinkTarget(), log);
    EXPECT_EQ(QFileInfo(descriptors + QStringLiteral("2")).symLinkTarget(), log);
    const QStringList held = QDir(descriptors).entryList(QDir::System | QDir::NoDotAndDotDot);
    ASSERT_GE(held.size(), 3);
    for (const QString &descriptor : held)
        EXPECT_NE(QFileInfo(descriptors + descriptor).symLinkTarget(), QFileInfo(extra).canonicalFilePath()) << descriptor.toStdString();
}

TEST_F(DirectorDrivesThePlugIn, APlugInNamedWithoutAFolderIsFoundInPath)
{
    const QString binaries = qEnvironmentVariable("KAL_BINARY_DIR");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), binaries + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    struct Case
    {
        QString plugIn;
        QString workingFolder;
        int exitCode;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {QStringLiteral("Kalvorine_RMU48DSP"), root.path(), 0, QStringLiteral("Version = 1.4\n"), QString()},
        // A name with a folder is a path (here from the working folder), not looked up.
        {QStringLiteral("./Kalvorine_RMU48DSP"), binaries, 0, QStringLiteral("Version = 1.4\n"), QString()},
        {QStringLiteral("./Kalvorine_RMU48DSP"), root.path(), 1, QString(),
         QStringLiteral("lns-director: cannot start the plug-in ./Kalvorine_RMU48DSP: No such file or directory\n")},
        {QStringLiteral("no-such-plug-in"), binaries, 1, QString(),
         QStringLiteral("lns-director: cannot start the plug-in no-such-plug-in: No such file or directory\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.plugIn + QStringLiteral(" from ") + c.workingFolder).toStdString());
        environment.insert(QStringLiteral("KALVORINE_PLUGIN"), c.plugIn);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(c.workingFolder);
        process.start(QStringLiteral(LNS_DIRECTOR), {QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Version")});
        ASSERT_TRUE(process.waitForFinished(kWait));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).toStdString(), c.out.toStdString());
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).toStdString(), c.err.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    }
}

TEST_F(DirectorDrivesThePlugIn, ThePlugInItStartsUsesADisplayThatAnswersSlowly)
{
    // A display far away, whose every answer comes 150 ms late: the plug-in
    // takes the time it needs to come up on it, within the director's wait.
    const SlowDisplay display(std::chrono::milliseconds(150));
    ASSERT_TRUE(display.running()) << display.error().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("XAUTHORITY"), root.path() + QStringLiteral("/no-authority"));
    environment.insert(QStringLiteral("KALVORINE_PLUGIN_TIMEOUT"), QStringLiteral("50"));

    const DirectorRun run = director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Version")}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Version = 1.4\n"));
    // The plug-in lets go of the display before it goes.
    EXPECT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    EXPECT_GE(display.connections(), 1);
    EXPECT_GE(display.delayedChunks(), kManyLateAnswers);
}

TEST_F(DirectorDrivesThePlugIn, APlugInThatDoesNotComeOntoTheBusIsEndedAtTheDeadline)
{
    // Stand-ins that never take the bus name (as on a display that never
    // answers), with a helper process of their own; one of them does not end
    // when asked to.
    struct Case
    {
        const char *what;
        QByteArray body;
    };
    const Case cases[] = {
        {"ends when asked", ""},
        {"ignores the request to end", "trap '' TERM\n"},
    };
    // Its folder holds what a message template holds: the message quotes it whole.
    const QString folder = root.path() + QStringLiteral("/plug-ins %1 %2");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString stuck = folder + QStringLiteral("/stuck-plug-in");
        const QString pids = root.path() + QStringLiteral("/pids");
        QFile::remove(pids);
        ASSERT_TRUE(writeScript(stuck, c.body + "sleep 600 &\necho $$ $! > '" + QFile::encodeName(pids) +
                                           "'\necho 'waiting for a display' >&2\nwhile :; do wait; done\n"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KALVORINE_PLUGIN"), stuck);
        environment.insert(QStringLiteral("KALVORINE_PLUGIN_TIMEOUT"), QStringLiteral("1"));
        const DirectorRun run = director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Version")}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(),
                  QStringLiteral("lns-director: the plug-in %1 did not come onto the session bus within 1 s and was ended; "
                                 "the end of its log %2/Kalvorine_RMU48DSP.log: waiting for a display\n")
                      .arg(stuck, root.path())
                      .toStdString());
        // The director reaped the stand-in before it reported; its helper went with it.
        const QStringList started = fileText(pids).split(QLatin1Char(' '));
        ASSERT_EQ(started.size(), 2) << fileText(pids).toStdString();
        EXPECT_TRUE(processEnded(started.at(0))) << "the stand-in is left running";
        EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(started.at(1)); }, kWait)) << "its helper is left running";
    }
}

TEST_F(DirectorDrivesThePlugIn, AFaultyStartTimeoutIsRefusedBeforeAnythingStarts)
{
    // A stand-in that would never come onto the bus; it notes its process
    // when it is started at all.
    const QString started = root.path() + QStringLiteral("/started");
    const QString standIn = root.path() + QStringLiteral("/never-serving-plug-in");
    ASSERT_TRUE(writeScript(standIn, "echo $$ > '" + QFile::encodeName(started) + "'\nexec sleep 600\n"));
    const QString log = root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log");
    for (const QString &timeout : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-5")}) {
        SCOPED_TRACE(timeout.toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KALVORINE_PLUGIN"), standIn);
        environment.insert(QStringLiteral("KALVORINE_PLUGIN_TIMEOUT"), timeout);
        const DirectorRun run = director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice}, environment);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(),
                  QStringLiteral("lns-director: KALVORINE_PLUGIN_TIMEOUT must be a whole number from 1 to 86400, not "
                                 "\"%1\" (see lns-director configure --help)\n")
                      .arg(timeout)
                      .toStdString());
        // Nothing was started, nor its log made.
        const QString pid = fileText(started).trimmed();
        EXPECT_TRUE(pid.isEmpty()) << "the stand-in was started";
        if (!pid.isEmpty())
            ::kill(-pid.toInt(), SIGKILL);
        QFile::remove(started);
        EXPECT_FALSE(QFileInfo::exists(log));
    }
}

TEST_F(DirectorDrivesThePlugIn, APlugInThatEndsAtOnceIsSeenWithOrWithoutAProcessDescriptor)
{
    // The director is started by a caller that ignores SIGCHLD, with or
    // without process descriptors (pidfd_open refused, for the director and
    // all it starts). The stand-in it starts reports what it met into the
    // log, and ends at once; its folder's name holds what a message template
    // holds. (Run through env, which leaves the signals as they are: a shell
    // or Perl sets SIGCHLD for itself, and the program it ran would find it at
    // its default whatever it inherited.)
    const QString launcher = QStringLiteral(CHILD_SIGNAL_LAUNCHER);
    const QString folder = root.path() + QStringLiteral("/plug-ins %1 %2");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString standIn = folder + QStringLiteral("/short-lived-plug-in");
    ASSERT_TRUE(writeScript(standIn, "", "/usr/bin/env -S '" + QFile::encodeName(launcher) + "' --report"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KALVORINE_PLUGIN"), standIn);
    // Far beyond the moment the stand-in ends: a director that waits for it
    // reports that the plug-in did not come within it.
    environment.insert(QStringLiteral("KALVORINE_PLUGIN_TIMEOUT"), QStringLiteral("20"));
    struct Case
    {
        QStringList caller;
        QString report; // what the stand-in met
    };
    const Case cases[] = {
        {{QStringLiteral("--ignore-sigchld")}, QStringLiteral("pidfd_open works | SIGCHLD default")},
        {{QStringLiteral("--refuse-pidfd")}, QStringLiteral("pidfd_open refused | SIGCHLD default")},
        {{QStringLiteral("--ignore-sigchld"), QStringLiteral("--refuse-pidfd")},
         QStringLiteral("pidfd_open refused | SIGCHLD default")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(launcher, c.caller + QStringList{QStringLiteral(LNS_DIRECTOR), QStringLiteral("call"),
                                                       QStringLiteral("get"), QStringLiteral("Version")});
        ASSERT_TRUE(process.waitForFinished(kWait));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).toStdString(),
                  QStringLiteral("lns-director: the plug-in %1 ended before it came onto the session bus; the end of its "
                                 "log %2/Kalvorine_RMU48DSP.log: %3\n")
                      .arg(standIn, root.path(), c.report)
                      .toStdString());
    }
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

TEST_F(DirectorDrivesThePlugIn, TheReportOfAnEndedPlugInQuotesThisRunWhateverTheLogsSizeAndName)
{
    const QString log = root.path() + QStringLiteral("/Kalvorine_RMU48DSP.log");
    const QByteArray quotedLog = "'" + QFile::encodeName(log) + "'";
    // A stand-in that writes, then (as the plug-in does when its log is full)
    // renames the log, starts a new one and writes on there.
    const QString rotating = root.path() + QStringLiteral("/rotating-plug-in");
    ASSERT_TRUE(writeScript(rotating, "echo 'before the new file' >&2\nmv " + quotedLog + " " + quotedLog +
                                          ".1\nexec >>" + quotedLog + " 2>&1\necho 'in the new file' >&2\nexit 3\n"));
    const QString plain = root.path() + QStringLiteral("/plain-plug-in");
    ASSERT_TRUE(writeScript(plain, "echo 'first words' >&2\necho 'last words' >&2\nexit 3\n"));

    struct Case
    {
        const char *what;
        qint64 earlierBytes; // what earlier runs left in the log
        QString plugIn;
        QString lastWords;
    };
    const Case cases[] = {
        {"a log larger than the director reads whole", 6 * 1024 * 1024, plain, QStringLiteral(": first words | last words\n")},
        {"a log renamed meanwhile", 100, rotating, QStringLiteral(": before the new file | in the new file\n")},
        {"a large log renamed meanwhile", 6 * 1024 * 1024, rotating,
         QStringLiteral(": before the new file | in the new file\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log + QStringLiteral(".1"));
        {
            QFile earlier(log);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray line("an earlier run said goodbye\n");
            for (qint64 written = 0; written < c.earlierBytes; written += line.size())
                earlier.write(line);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KALVORINE_PLUGIN"), c.plugIn);
        const DirectorRun run = director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("Version")}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("ended before it came onto the session bus"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(c.lastWords)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("goodbye"))) << run.err.toStdString();
    }
    // The stand-in renamed the log indeed.
    EXPECT_TRUE(fileText(log + QStringLiteral(".1")).contains(QStringLiteral("before the new file")));
    EXPECT_EQ(fileText(log), QStringLiteral("in the new file\n"));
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
        // A negative number is a value, not an option.
        {{"call", "set", "Left", "-100"}, 0, "Left set to -100\n", ""},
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

// A plug-in whose window waits for its user holds every call that reaches it.
// Whichever call goes unanswered, the director ends with one line that says
// so, has printed nothing before it and sends the plug-in nothing more (its
// objects go when it leaves the bus). The test's bus gives up on an answer
// after a second, where the director's own limit is a minute.
TEST(DirectorMeetsAHeldPlugIn, AnUnansweredCallEndsWithOneLineAndNothingHalfPrinted)
{
    TempPlatformRoot root;
    PrivateBus bus(PrivateBus::ReplyLimit{1000});
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    const QString waitsForItsUser = QStringLiteral("; its window may be waiting for its user (an open file dialog, the "
                                                   "print choice or a message box)\n");
    const QString withinAMinute = QStringLiteral("lns-director: the plug-in did not answer within 60 s") + waitsForItsUser;
    const QString whileTheBusWaited =
        QStringLiteral("lns-director: the plug-in did not answer before the session bus stopped waiting") + waitsForItsUser;
    struct Case
    {
        QStringList standIn;
        QStringList arguments;
        QString calls; // what reached the stand-in
        QString err;
    };
    const Case cases[] = {
        {{"--hold-create"}, {"call", "get", "Version"}, "held CreateObject\n", withinAMinute},
        {{}, {"call", "get", "Version"}, "held Get\n", withinAMinute},
        {{}, {"call", "set", "Width", "900"}, "held Set\n", whileTheBusWaited},
        {{}, {"call", "send", "13", "7", kDevice}, "held SendCommand\n", whileTheBusWaited},
        {{}, {"configure", "Demo", kDevice}, "held Set\n", whileTheBusWaited},
        // A plug-in that ends with the call unanswered waits for nobody.
        {{"--end-on", "Get"}, {"call", "get", "Version"}, "ended on Get\n",
         "lns-director: Message recipient disconnected from message bus without replying "
         "(org.freedesktop.DBus.Error.NoReply)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.standIn + c.arguments).join(' ').toStdString());
        QProcess standIn;
        standIn.setProcessEnvironment(bus.environment());
        standIn.start(QStringLiteral(HELD_CALLS_PLUG_IN), c.standIn);
        ASSERT_TRUE(standIn.waitForReadyRead(kWait));
        ASSERT_EQ(standIn.readLine(), QByteArray("serving\n"));
        const DirectorRun run = director(c.arguments, bus.environment());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.toStdString(), "");
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        standIn.kill();
        standIn.waitForFinished(kWait);
        EXPECT_EQ(QString::fromUtf8(standIn.readAllStandardOutput()).toStdString(), c.calls.toStdString());
    }
}

// A plug-in already running for another platform root would show that
// root's networks: the director refuses it, names its root and says how to
// reach or end it, whatever the director's own root is. The same root named
// otherwise is the same.
TEST(DirectorMeetsAPlugInOfAnotherRoot, TheDirectorNamesItsRootAndHowToEndIt)
{
    TempPlatformRoot root;
    ASSERT_FALSE(plugInServing());
    // Without a platform root, the user's folders lie below the test's.
    QProcessEnvironment noRoot = QProcessEnvironment::systemEnvironment();
    noRoot.remove(QStringLiteral("KALVORINE_PLATFORM_ROOT"));
    noRoot.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    noRoot.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/data"));
    const auto withRoot = [&noRoot](const QString &platformRoot) {
        QProcessEnvironment environment = noRoot;
        environment.insert(QStringLiteral("KALVORINE_PLATFORM_ROOT"), platformRoot);
        return environment;
    };
    // A root with what a shell must quote in its name.
    const QString demoRoot = root.path() + QStringLiteral("/the demo's root");
    const QString ownFolders = QStringLiteral("the user's own folders, without KALVORINE_PLATFORM_ROOT");
    ASSERT_TRUE(QFile::link(demoRoot, root.path() + QStringLiteral("/link")));

    struct Director
    {
        QProcessEnvironment environment;
        QString workingFolder;
        QString root; // as the refusal names it
    };
    struct PlugIn
    {
        const char *what;
        QProcessEnvironment environment;
        QString log;
        QString root;    // as the refusal names it
        QString setting; // as the refusal's commands set it
        QList<Director> refused;
        QList<Director> accepted;
    };
    const PlugIn plugIns[] = {
        {"a root of its own", withRoot(demoRoot), demoRoot + QStringLiteral("/Kalvorine_RMU48DSP.log"), demoRoot,
         QStringLiteral("KALVORINE_PLATFORM_ROOT='%1/the demo'\\''s root'").arg(root.path()),
         {{withRoot(root.path()), root.path(), root.path()}, {noRoot, root.path(), ownFolders}},
         {{withRoot(QStringLiteral("the demo's root")), root.path(), {}},
          {withRoot(QStringLiteral("../")), demoRoot + QStringLiteral("/LonWorks"), {}},
          {withRoot(root.path() + QStringLiteral("/link")), root.path(), {}}}},
        {"no root", noRoot, root.path() + QStringLiteral("/data/kalvorine-platform/Kalvorine_RMU48DSP.log"), ownFolders,
         QStringLiteral("env -u KALVORINE_PLATFORM_ROOT"),
         {{withRoot(root.path()), root.path(), root.path()}},
         {{noRoot, QDir::rootPath(), {}}}},
    };
    const auto run = [](const Director &c) {
        return director({QStringLiteral("call"), QStringLiteral("get"), QStringLiteral("networkName")}, c.environment,
                        c.workingFolder);
    };
    for (const PlugIn &p : plugIns) {
        SCOPED_TRACE(p.what);
        ASSERT_EQ(director({QStringLiteral("demo")}, p.environment).exitCode, 0);
        ASSERT_EQ(director({QStringLiteral("configure"), QStringLiteral("Demo"), kDevice}, p.environment).exitCode, 0);
        ASSERT_TRUE(plugInServing());
        const uint pid = QDBusConnection::sessionBus().interface()->servicePid(kService).value();
        ASSERT_GT(pid, 0u);
        const auto endThePlugIn = qScopeGuard([pid] {
            if (plugInServing())
                ::kill(pid_t(pid), SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
        });
        const auto createdObjects = [&p] { return fileText(p.log).count(QStringLiteral(" CreateObject(")); };
        const qsizetype objectsBefore = createdObjects();
        ASSERT_GE(objectsBefore, 1);

        QString endCommand;
        for (const Director &c : p.refused) {
            SCOPED_TRACE(c.root.toStdString());
            const DirectorRun refusal = run(c);
            EXPECT_EQ(refusal.exitCode, 1);
            EXPECT_EQ(refusal.out.toStdString(), "");
            EXPECT_EQ(refusal.err.toStdString(),
                      QStringLiteral("lns-director: the running plug-in (process %1) serves another platform root: %2 "
                                     "(the director's: %3); to work on that root, run the director with %4; to end "
                                     "the plug-in: %4 %5 call set Visible false\n")
                          .arg(QString::number(pid), p.root, c.root, p.setting, QStringLiteral(LNS_DIRECTOR))
                          .toStdString());
            endCommand = refusal.err.mid(refusal.err.indexOf(QStringLiteral("to end the plug-in: ")) + 20).trimmed();
        }
        // Nothing reached the plug-in.
        EXPECT_EQ(createdObjects(), objectsBefore);

        // Its root named from another folder, or through a link, is its own.
        for (const Director &c : p.accepted) {
            SCOPED_TRACE(c.workingFolder.toStdString());
            const DirectorRun call = run(c);
            EXPECT_EQ(call.err.toStdString(), "");
            EXPECT_EQ(call.out.toStdString(), "networkName = Demo\n");
        }

        // The command the director named ends it, run by a shell from anywhere.
        ASSERT_FALSE(endCommand.isEmpty());
        QProcess shell;
        shell.setProcessEnvironment(p.refused.first().environment);
        shell.setWorkingDirectory(QDir::rootPath());
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), endCommand});
        ASSERT_TRUE(shell.waitForFinished(kWait));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([] { return !plugInServing(); }, kWait));
    }
}

} // namespace
