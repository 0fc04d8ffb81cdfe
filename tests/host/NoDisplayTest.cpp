// The program started without a usable display: whatever makes it unusable
// (none named, no server on the one named, one that never answers, a platform
// that cannot start),
// what may show a window says in one line which display it could not use and
// how to run without one, and ends with exit code 1; the automation server's
// own registration needs none. A display that answers, however late, is used.

#include "SlowDisplay.h"
#include "support/TempPlatformRoot.h"
#include "texts/Language.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWait = 60000;
// More answers than come in five seconds, each held 150 ms, one after the
// other.
constexpr int kManyLateAnswers = 40;
const QString kOffscreen =
    QStringLiteral("; without one, set QT_QPA_PLATFORM=offscreen (the registration dialog needs one)\n");
const QString kNoneNamed =
    QStringLiteral("Kalvorine_RMU48DSP: cannot use a display (none is named by DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)") +
    kOffscreen;

// An X display number nobody serves: no socket in /tmp/.X11-unix, no
// abstract socket of that name, no lock file.
QString displayWithoutServer()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QString open = sockets.open(QIODevice::ReadOnly) ? QString::fromLatin1(sockets.readAll()) : QString();
    for (int n = 77; n < 1000; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFileInfo::exists(socket) && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !open.contains(QLatin1Char('@') + socket + QLatin1Char('\n')))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

// An X display on the loopback that takes connections and never answers: a
// listening socket on the port of a display number that was free, whose
// connections wait in its queue unread.
class SilentDisplay
{
public:
    SilentDisplay()
    {
        const DisplayPort port = listenOnFreeDisplayPort(100, 8);
        m_fd = port.fd;
        m_number = port.number;
    }
    ~SilentDisplay()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentDisplay(const SilentDisplay &) = delete;
    SilentDisplay &operator=(const SilentDisplay &) = delete;

    // "127.0.0.1:<number>", empty when no port was free.
    QString name() const { return m_number < 0 ? QString() : QStringLiteral("127.0.0.1:%1").arg(m_number); }
    // Whether someone connected since the last look (the connections wait in
    // the queue; they are taken away).
    bool connected() const
    {
        bool someone = false;
        pollfd waiting{m_fd, POLLIN, 0};
        while (::poll(&waiting, 1, 0) == 1) {
            const int taken = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken < 0)
                break;
            ::close(taken);
            someone = true;
        }
        return someone;
    }

private:
    int m_fd = -1;
    int m_number = -1;
};

// The environment of these starts: no display, no desktop session that
// would make the toolkit pick a platform of its own, a private runtime folder
// (where a Wayland compositor's socket would be).
QProcessEnvironment withoutDisplay(const QTemporaryDir &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "QT_FATAL_WARNINGS"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return environment;
}

struct Ended
{
    QProcess::ExitStatus status;
    int exitCode;
    QString out;
    QString err;
};

std::unique_ptr<QProcess> started(const QString &program, const QStringList &arguments,
                                  const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    return process;
}

Ended ended(QProcess &process)
{
    if (!process.waitForFinished(kWait)) {
        process.kill();
        process.waitForFinished();
        return {QProcess::CrashExit, -1, QString(), QStringLiteral("did not end")};
    }
    return {process.exitStatus(), process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

Ended run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    return ended(*started(program, arguments, environment));
}

TEST(WithoutAUsableDisplay, EveryStartThatMayShowAWindowSaysSoInOneLineAndTheServerRegistrationRuns)
{
    TempPlatformRoot root;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString unserved = displayWithoutServer();
    ASSERT_FALSE(unserved.isEmpty());
    const QString serviceFile = root.path() + QStringLiteral("/dbus-1/services/Kalvorine_RMU48DSP.LNSPlugInAPI.service");

    // What is added to the environment without a display (NAME=value); the
    // first start names nothing.
    const QStringList environments[] = {
        {},
        {QStringLiteral("DISPLAY=") + unserved},
        // Without the toolkit's Wayland platform these are platforms that
        // cannot start; with it, a compositor that is not there.
        {QStringLiteral("WAYLAND_DISPLAY=nowhere")},
        {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=nowhere")},
        {QStringLiteral("QT_QPA_PLATFORM=nosuch")},
    };
    struct Start
    {
        QStringList arguments;
        int exitCode;
        bool registered; // the service file afterwards
    };
    const Start starts[] = {
        {{"--automation"}, 1, false},
        {{}, 1, false},
        {{"/regplugin", "/english"}, 1, false},
        {{"/deregplugin"}, 1, false},
        {{"/regserver"}, 0, true},
        // An argument with whitespace inside is no switch: it may show a window.
        {{"/unregserver\n"}, 1, true},
        {{"/unregserver"}, 0, false},
        {{"/regserver\n"}, 1, false},
        {{"\t/regserver"}, 1, false},
        // A platform named on the command line is the toolkit's own option.
        {{"-platform", "offscreen", "/REGSERVER"}, 0, true},
        // Each environment starts unregistered.
        {{"/unregserver"}, 0, false},
    };
    const QString program = qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP");
    for (const QStringList &variables : environments) {
        QProcessEnvironment environment = withoutDisplay(runtime);
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        for (const Start &s : starts) {
            const std::string what =
                (variables.join(' ') + QStringLiteral(" Kalvorine_RMU48DSP ") + s.arguments.join(' ')).toStdString();
            const Ended r = run(program, s.arguments, environment);
            EXPECT_EQ(r.status, QProcess::NormalExit) << what;
            EXPECT_EQ(r.exitCode, s.exitCode) << what << '\n' << r.err.toStdString();
            EXPECT_EQ(QFileInfo::exists(serviceFile), s.registered) << what;
            if (s.exitCode == 0)
                continue;
            if (variables.isEmpty()) {
                EXPECT_EQ(r.err, kNoneNamed) << what << '\n' << r.err.toStdString();
                continue;
            }
            // One line: what named the display, the toolkit's reason in
            // brackets, how to do without.
            EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << what << '\n' << r.err.toStdString();
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("Kalvorine_RMU48DSP: cannot use the display named by ") +
                                         variables.join(QLatin1Char(' ')) + QStringLiteral(" (")))
                << what << '\n'
                << r.err.toStdString();
            EXPECT_TRUE(r.err.endsWith(QLatin1Char(')') + kOffscreen)) << what << '\n' << r.err.toStdString();
            // No server takes the connection: the reason is the toolkit's, at once.
            if (variables.constFirst().startsWith(QStringLiteral("DISPLAY="))) {
                EXPECT_TRUE(r.err.contains(QStringLiteral(" (could not connect to display %1)").arg(unserved)))
                    << what << '\n'
                    << r.err.toStdString();
            }
        }
    }
}

// A display that takes the connection and never answers holds the start only
// for a few seconds, however it is named: then the one line says it does not
// answer. A platform that draws locally does not wait for it. Which platform
// and which display the toolkit takes follows its own reading of the
// platform list and of its options. The starts run side by side, each with a
// silent display of its own.
TEST(WithADisplayThatNeverAnswers, TheStartEndsWithTheOneLineWithinTenSeconds)
{
    TempPlatformRoot root;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString silent = QStringLiteral("<silent>");
    const QString display = QStringLiteral("DISPLAY=") + silent;
    const QString unserved = displayWithoutServer();
    ASSERT_FALSE(unserved.isEmpty());
    struct Case
    {
        QStringList variables; // NAME=value
        QStringList options;
        int exitCode;
        // What the line names, when not the variables and the options.
        QStringList named;
    };
    const Case cases[] = {
        {{display}, {}, 1, {}},
        // The toolkit tries Wayland first, which is not there.
        {{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"), display}, {}, 1, {}},
        {{}, {QStringLiteral("-display"), silent}, 1, {}},
        // The last -display counts, also with "--".
        {{}, {QStringLiteral("-display"), unserved, QStringLiteral("--display"), silent}, 1, {}},
        // EGL's default display is the X display.
        {{QStringLiteral("QT_QPA_PLATFORM=minimalegl"), display}, {}, 1, {}},
        // The toolkit takes "-platform" as the window's title and starts xcb.
        {{display}, {QStringLiteral("-qwindowtitle"), QStringLiteral("-platform"), QStringLiteral("offscreen")}, 1,
         {display}},
        // Where xcb is its choice, "-title" is a toolkit option too.
        {{QStringLiteral("QT_QPA_PLATFORM=offscreen"), display},
         {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-title"), QStringLiteral("-platform"),
          QStringLiteral("offscreen")},
         1,
         {QStringLiteral("QT_QPA_PLATFORM=offscreen"), display, QStringLiteral("-platform xcb")}},
        {{QStringLiteral("QT_QPA_PLATFORM=offscreen"), display}, {}, 0, {}},
        // The toolkit starts the first platform it can: offscreen always starts.
        {{QStringLiteral("QT_QPA_PLATFORM=offscreen;xcb"), display}, {}, 0, {}},
        {{display}, {QStringLiteral("-platform"), QStringLiteral("minimal;xcb")}, 0, {}},
        {{QStringLiteral("QT_QPA_PLATFORM=vnc;xcb"), display}, {}, 0, {}},
        {{QStringLiteral("QT_QPA_PLATFORM=nosuch;vnc:size=640x480;xcb"), display}, {}, 0, {}},
        // The command line wins over the environment.
        {{QStringLiteral("QT_QPA_PLATFORM=xcb"), display}, {QStringLiteral("--platform"), QStringLiteral("offscreen")},
         0, {}},
    };
    struct Start
    {
        const Case &c;
        std::unique_ptr<SilentDisplay> display;
        std::string what;
        std::unique_ptr<QProcess> process;
    };
    // The texts of a case with its display's name in.
    const auto at = [&silent](QStringList texts, const SilentDisplay &d) {
        return texts.replaceInStrings(silent, d.name());
    };
    std::vector<Start> starts;
    QElapsedTimer took;
    took.start();
    for (const Case &c : cases) {
        Start s{c, std::make_unique<SilentDisplay>(), {}, {}};
        ASSERT_FALSE(s.display->name().isEmpty());
        const QStringList arguments =
            at(c.options, *s.display) + QStringList{QStringLiteral("/regplugin"), QStringLiteral("/english")};
        const QStringList variables = at(c.variables, *s.display);
        s.what = (variables.join(' ') + QStringLiteral(" Kalvorine_RMU48DSP ") + arguments.join(' ')).toStdString();
        QProcessEnvironment environment = withoutDisplay(runtime);
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        // No authority file to read: the connection is the only wait.
        environment.insert(QStringLiteral("XAUTHORITY"), runtime.filePath(QStringLiteral("none")));
        s.process = started(qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP"), arguments,
                            environment);
        starts.push_back(std::move(s));
    }
    for (Start &s : starts) {
        const Ended r = ended(*s.process);
        const qint64 tookMs = took.elapsed();
        const Case &c = s.c;
        EXPECT_EQ(s.display->connected(), c.exitCode != 0) << s.what;
        EXPECT_EQ(r.status, QProcess::NormalExit) << s.what;
        EXPECT_EQ(r.exitCode, c.exitCode) << s.what << '\n' << r.err.toStdString();
        if (c.exitCode == 0)
            continue;
        const QStringList named = at(c.named.isEmpty() ? c.variables + c.options : c.named, *s.display);
        EXPECT_EQ(r.err, QStringLiteral("Kalvorine_RMU48DSP: cannot use the display named by %1 (it does not answer "
                                        "within 5 seconds)")
                                 .arg(named.join(QLatin1Char(' '))) +
                             kOffscreen)
            << s.what;
        EXPECT_LE(tookMs, 10000) << s.what;
    }
}

// A display whose answers come late is used, however long the toolkit takes
// to make the application on it: one far away, whose every answer is held;
// one whose server has no other program (it resets when the last one leaves
// and ends the connections it took meanwhile) and, short of time, takes a
// connection at once and reads it late. The look at the display before the
// toolkit connects changes nothing of what the toolkit meets there, also in a
// program whose caller left SIGCHLD ignored (the system then reaps its
// children itself).
TEST(WithADisplayThatAnswersSlowly, TheStartByHandUsesIt)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString plugIn = qEnvironmentVariable("KAL_BINARY_DIR") + QStringLiteral("/Kalvorine_RMU48DSP");
    const QStringList byHand{plugIn, QStringLiteral("/regplugin"), QStringLiteral("/english")};
    const QStringList sigchldIgnored{QStringLiteral(CHILD_SIGNAL_LAUNCHER), QStringLiteral("--ignore-sigchld"),
                                     QStringLiteral(DISPLAY_START_PROBE)};
    struct Case
    {
        const char *what;
        std::chrono::milliseconds answersLate;
        std::chrono::milliseconds readsLate;
        QStringList command;
    };
    const Case cases[] = {
        {"far away", std::chrono::milliseconds(150), std::chrono::milliseconds(0), byHand},
        {"resetting, reading late", std::chrono::milliseconds(0), std::chrono::milliseconds(100), byHand},
        {"resetting, reading late, SIGCHLD ignored", std::chrono::milliseconds(0), std::chrono::milliseconds(100),
         sigchldIgnored},
    };
    for (const Case &c : cases) {
        TempPlatformRoot root;
        const SlowDisplay display(c.answersLate, c.readsLate);
        ASSERT_TRUE(display.running()) << display.error().toStdString();
        QProcessEnvironment environment = withoutDisplay(runtime);
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("XAUTHORITY"), runtime.filePath(QStringLiteral("none")));

        const Ended r = run(c.command.constFirst(), c.command.mid(1), environment);
        EXPECT_EQ(r.status, QProcess::NormalExit) << c.what;
        EXPECT_EQ(r.exitCode, 0) << c.what << '\n' << r.err.toStdString();
        if (c.command == byHand)
            EXPECT_EQ(texts::ReadLanguageName(), QStringLiteral("english")) << c.what;
        else
            EXPECT_EQ(r.out.toStdString(), "SIGCHLD ignored\ndefault: after the start\n") << c.what;
        // The look and the toolkit connected through the slow link, and
        // much of what went over it came late.
        EXPECT_GE(display.connections(), 2) << c.what;
        EXPECT_GE(c.readsLate.count() > 0 ? display.delayedSends() : display.delayedChunks(), kManyLateAnswers)
            << c.what;
    }
}

// The toolkit's platform messages of a start that finds a display are held
// back while it looks, then reach the message handler that was there before,
// as do all later messages; of a start that finds none, only the one line
// appears.
TEST(WithAMessageHandlerBefore, ItGetsThePlatformMessagesOfAStartThatWorksAndAllLaterOnes)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = withoutDisplay(runtime);

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuch;offscreen"));
    const Ended works = run(QStringLiteral(DISPLAY_START_PROBE), {}, environment);
    EXPECT_EQ(works.status, QProcess::NormalExit);
    EXPECT_EQ(works.exitCode, 0) << works.err.toStdString();
    EXPECT_EQ(works.out.toStdString(),
              "qt.qpa.plugin: Could not find the Qt platform plugin \"nosuch\" in \"\"\n"
              "default: after the start\n");
    EXPECT_EQ(works.err.toStdString(), "");

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuch"));
    const Ended fails = run(QStringLiteral(DISPLAY_START_PROBE), {}, environment);
    EXPECT_EQ(fails.status, QProcess::NormalExit);
    EXPECT_EQ(fails.exitCode, 1);
    EXPECT_EQ(fails.out.toStdString(), "");
    EXPECT_EQ(fails.err.count(QLatin1Char('\n')), 1) << fails.err.toStdString();
    EXPECT_TRUE(fails.err.contains(QStringLiteral("QT_QPA_PLATFORM=nosuch"))) << fails.err.toStdString();
}

} // namespace
