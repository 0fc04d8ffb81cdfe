#include "PlugInClient.h"

#include "Commands.h"
#include "Director.h"

#include "host/Identity.h"
#include "platform/Error.h"
#include "platform/OrdinaryFile.h"
#include "platform/PlatformRoot.h"
#include "platform/PrintableText.h"
#include "platform/SharedOpenFile.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace director {

namespace {

using identity::kErrorPrefix;
using identity::kFactoryInterface;
using identity::kObjectInterface;
const QString &kService = identity::kProgId;
const QString &kProgramName = identity::kName;
const QString &kAutomationFlag = identity::kAutomationSwitch;
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A call answered by the plug-in's own automation objects; a command may wait
// for the user (message boxes), so it has no time limit.
constexpr int kPropertyTimeout = 60 * 1000;
constexpr int kCommandTimeout = std::numeric_limits<int>::max();
// How long a started plug-in may take to come onto the bus (seconds; the
// environment variable shortens or lengthens it), and how long one that did
// not has to end once asked to.
constexpr int kStartTimeout = 30;
const char *const kStartTimeoutVariable = "KALVORINE_PLUGIN_TIMEOUT";
constexpr int kEndGrace = 3 * 1000;

// How much of the plug-in's log a failed start shows: its last lines, from at
// most the last bytes this run wrote.
constexpr int kLogLinesShown = 5;
constexpr qint64 kLogTailBytes = 16 * 1024;

int startTimeout()
{
    const QString text = qEnvironmentVariable(kStartTimeoutVariable);
    return text.isEmpty() ? kStartTimeout : number(text, kStartTimeoutVariable, 1, 24 * 60 * 60);
}

// The end of what the open file `fd` holds from the offset `from` on (from
// its start when it has become shorter): at most its last kLogTailBytes,
// from the start of a line.
QByteArray tailOf(int fd, qint64 from)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const qint64 size = file.size();
    qint64 start = size >= from ? from : 0;
    const bool cut = size - start > kLogTailBytes;
    if (cut)
        start = size - kLogTailBytes;
    if (!file.seek(start))
        return {};
    QByteArray bytes = file.read(size - start);
    return cut ? bytes.mid(bytes.indexOf('\n') + 1) : bytes;
}

// The last lines that are not empty of what this run wrote to the log, joined
// into one line: in the file `written` (the log as the plug-in was started
// with it, wherever it was renamed to since) from the offset `from` on, then
// in a file that took the log's place at `path` meanwhile (the plug-in starts
// a new one when the log is full, and its output and errors follow there).
QString endOfLog(int written, qint64 from, const QString &path)
{
    // Read through a descriptor of its own: `written` is open for appending only.
    const int ours = ::open(QByteArray("/proc/self/fd/") + QByteArray::number(written),
                            O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (ours < 0)
        return QStringLiteral("(cannot read it)");
    const auto closeOurs = qScopeGuard([ours] { ::close(ours); });
    QByteArray run = tailOf(ours, from);
    const int current =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (current >= 0) {
        struct stat currentStatus = {};
        if (::fstat(current, &currentStatus) == 0 && S_ISREG(currentStatus.st_mode) &&
            platform::identityOf(current) != platform::identityOf(ours))
            run += tailOf(current, 0);
        ::close(current);
    }
    QStringList lines = QString::fromUtf8(run).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    if (lines.isEmpty())
        return QStringLiteral("(empty)");
    return lines.mid(qMax(qsizetype(0), lines.size() - kLogLinesShown)).join(QStringLiteral(" | "));
}

// Whether the director's child `pid` has ended: a zombie it has yet to reap,
// or gone already (reaped, or never kept for it to reap). It is not reaped
// here: while it waits to be, its number and the group it led stay its own.
bool childEnded(pid_t pid)
{
    siginfo_t info = {};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

// How often a start without a process descriptor looks whether its child ended.
constexpr int kEndCheckInterval = 20;

// Whether the process of the descriptor `process` (-1: none) or, without
// one, the child `pid` ends within `milliseconds`.
bool endsWithin(pid_t pid, int process, int milliseconds)
{
    if (process >= 0) {
        pollfd end = {process, POLLIN, 0};
        int ready = 0;
        QDeadlineTimer deadline(milliseconds);
        do
            ready = ::poll(&end, 1, int(deadline.remainingTime()));
        while (ready < 0 && errno == EINTR);
        return ready > 0;
    }
    for (QDeadlineTimer deadline(milliseconds);; QThread::msleep(kEndCheckInterval)) {
        if (childEnded(pid))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

// Ends a plug-in the director started that did not come onto the bus: asks
// it and whatever it started (the group of its session) to end, kills them
// when it has not after a grace, and reaps it. Only a child that has not
// ended is signalled: a number nobody waits for any more may be another's.
void endStarted(pid_t pid, int process)
{
    if (!childEnded(pid)) {
        ::kill(-pid, SIGTERM);
        if (!endsWithin(pid, process, kEndGrace))
            ::kill(-pid, SIGKILL);
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
        continue;
}

// Whether a bus error says that no answer came: the director's own time
// limit ran out, or the bus gave up waiting (or the plug-in left the bus
// with the call unanswered, which tells the same error apart by the plug-in
// no longer serving its name).
bool isUnanswered(const QDBusMessage &reply)
{
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

// A call that went unanswered while the plug-in kept serving its name: the
// plug-in holds every call while its window waits for its user.
Failure unanswered(int timeout)
{
    const QString waited = timeout == kCommandTimeout
                               ? QStringLiteral("before the session bus stopped waiting")
                               : QStringLiteral("within %1 s").arg(timeout / 1000);
    return Failure(QStringLiteral("the plug-in did not answer %1; its window may be waiting for its user (an open file "
                                  "dialog, the print choice or a message box)")
                       .arg(waited));
}

// The platform root the process `pid` serves: its KALVORINE_PLATFORM_ROOT
// as it was started, made absolute against its working folder as the
// process itself makes it; empty when it has none (the user's own folders).
// Nothing when its environment cannot be read (a process of another user).
std::optional<QString> platformRootOf(uint pid)
{
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    QFile environment(process + QStringLiteral("/environ"));
    if (!environment.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray entries = environment.readAll();
    if (entries.isEmpty())
        return std::nullopt;
    const QByteArray prefix = QByteArray(platform::kRootVariable) + '=';
    for (const QByteArray &entry : entries.split('\0')) {
        if (!entry.startsWith(prefix) || entry.size() == prefix.size())
            continue;
        const QString root = QFile::decodeName(entry.mid(prefix.size()));
        const QString folder = QFileInfo(process + QStringLiteral("/cwd")).symLinkTarget();
        if (QDir::isRelativePath(root) && folder.isEmpty())
            return std::nullopt;
        return QDir(folder).absoluteFilePath(root);
    }
    return QString();
}

// The director's own platform root, as platformRootOf() gives a plug-in's.
QString ownPlatformRoot()
{
    const QString root = qEnvironmentVariable(platform::kRootVariable);
    return root.isEmpty() ? QString() : QDir(root).absolutePath();
}

// Whether two roots of platformRootOf() are one folder (named alike, or
// through a link).
bool sameRoot(const QString &one, const QString &other)
{
    if (one.isEmpty() || other.isEmpty())
        return one.isEmpty() && other.isEmpty();
    const auto resolved = [](const QString &root) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(root) : canonical;
    };
    return resolved(one) == resolved(other);
}

// A word as a shell reads it back: quoted when it holds anything but
// letters, digits and the marks of a plain path.
QString shellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./,:@%+=-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return platform::shellQuoted(word);
}

// How a command line gives a program the platform root `root` of
// platformRootOf(): the variable set, or taken away.
QString rootSetting(const QString &root)
{
    return root.isEmpty() ? QStringLiteral("env -u %1").arg(QLatin1String(platform::kRootVariable))
                          : QStringLiteral("%1=%2").arg(QLatin1String(platform::kRootVariable), shellWord(root));
}

QString rootName(const QString &root)
{
    return root.isEmpty() ? QStringLiteral("the user's own folders, without %1").arg(QLatin1String(platform::kRootVariable))
                          : root;
}

// An automation error as platform::Error (number and description); any other
// bus error as a failure of its own.
[[noreturn]] void raise(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name.startsWith(kErrorPrefix)) {
        bool ok = false;
        const long number = name.mid(kErrorPrefix.size()).toLong(&ok);
        if (ok)
            throw platform::Error(number, reply.errorMessage(), kProgramName);
    }
    throw Failure(QStringLiteral("%1 (%2)").arg(reply.errorMessage(), name));
}

// Starts the program in a session of its own, its input from /dev/null and its
// output and errors into the open file `output`, holding no other descriptor
// of the director's (nor of the director's caller); its process number. A
// program named without a folder is looked up in PATH, as a shell would.
pid_t startDetachedInto(const QString &program, const QStringList &arguments, int output)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    const auto cleanUp = qScopeGuard([&] {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    });
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    // The plug-in outlives the director: a pipe or file it inherited would
    // stay open as long as it runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Detached: no terminal's signals reach it, and it starts with no signal blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> encoded{path};
    for (const QString &argument : arguments)
        encoded << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    if (failed != 0)
        throw Failure(QStringLiteral("cannot start the plug-in %1: %2")
                          .arg(program, QString::fromLocal8Bit(std::strerror(failed))));
    return pid;
}

} // namespace

QString PlugInClient::pluginProgram()
{
    const QString configured = qEnvironmentVariable("KALVORINE_PLUGIN");
    if (!configured.isEmpty())
        return configured;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kProgramName);
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef KAL_PLUGIN_PROGRAM
    return QStringLiteral(KAL_PLUGIN_PROGRAM);
#else
    return beside;
#endif
}

QString PlugInClient::plugInLog()
{
    return platform::logFile(kProgramName);
}

PlugInClient::PlugInClient(const QDBusConnection &bus) : m_bus(bus) {}

void PlugInClient::ensureRunning()
{
    // The settings are read whole before anything starts: a faulty one
    // leaves everything as it was.
    const int timeout = startTimeout();
    const QString program = pluginProgram();
    const QString log = plugInLog();

    if (!m_bus.isConnected())
        throw Failure(QStringLiteral("no session bus: %1").arg(m_bus.lastError().message()));
    QDBusConnectionInterface *daemon = m_bus.interface();
    if (daemon->isServiceRegistered(kService)) {
        refuseAnotherRoot();
        return;
    }

    // Watch before starting, so the plug-in's arrival cannot be missed.
    QDBusServiceWatcher watcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    // The plug-in outlives this command: it must not hold the director's
    // output open (a pipe behind the director would never end), so its
    // output goes into its log, appended to what earlier runs wrote. The log
    // is opened as an ordinary file only (no pipe to wait on, no link to
    // write through).
    QDir().mkpath(QFileInfo(log).absolutePath());
    const platform::OrdinaryFileAppend opened = platform::openOrdinaryFileToAppend(log);
    if (opened.outcome != platform::OrdinaryFileAppend::Outcome::Opened)
        throw Failure(QStringLiteral("cannot write the plug-in's log %1: %2").arg(log, opened.error));
    const auto closeLog = qScopeGuard([&opened] { ::close(opened.descriptor); });
    const qint64 startOfRun = qMax(qint64(::lseek(opened.descriptor, 0, SEEK_END)), qint64(0));
    const pid_t pid = startDetachedInto(program, {kAutomationFlag}, opened.descriptor);

    // A plug-in that cannot start (no display, a broken installation) ends
    // before it comes onto the bus: its process descriptor becomes readable
    // when it ends. Where there is none to be had (an older kernel, a
    // sandbox), the child is looked at in short intervals instead.
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto closeProcess = qScopeGuard([process] {
        if (process >= 0)
            ::close(process);
    });
    bool ended = false;
    const auto noteEnd = [&] {
        ended = true;
        loop.quit();
    };
    std::optional<QSocketNotifier> end;
    QTimer endCheck;
    if (process >= 0) {
        end.emplace(process, QSocketNotifier::Read);
        QObject::connect(&*end, &QSocketNotifier::activated, &loop, noteEnd);
    } else {
        ended = childEnded(pid);
        QObject::connect(&endCheck, &QTimer::timeout, &loop, [&] {
            if (childEnded(pid))
                noteEnd();
        });
        endCheck.start(kEndCheckInterval);
    }
    deadline.start(std::chrono::seconds(timeout));
    if (!ended && !daemon->isServiceRegistered(kService))
        loop.exec();
    if (daemon->isServiceRegistered(kService))
        return;
    if (ended || childEnded(pid)) {
        ::waitpid(pid, nullptr, WNOHANG);
        throw Failure(QStringLiteral("the plug-in %1 ended before it came onto the session bus; the end of its log %2: %3")
                          .arg(program, log, endOfLog(opened.descriptor, startOfRun, log)));
    }
    // It may hang on a display that never answers: it is not left behind.
    endStarted(pid, process);
    throw Failure(QStringLiteral("the plug-in %1 did not come onto the session bus within %2 s and was ended; the end "
                                 "of its log %3: %4")
                      .arg(program, QString::number(timeout), log, endOfLog(opened.descriptor, startOfRun, log)));
}

void PlugInClient::refuseAnotherRoot()
{
    const QDBusReply<uint> pid = m_bus.interface()->servicePid(kService);
    if (!pid.isValid())
        return;
    const std::optional<QString> served = platformRootOf(pid.value());
    const QString own = ownPlatformRoot();
    if (!served || sameRoot(*served, own))
        return;
    throw Failure(QStringLiteral("the running plug-in (process %1) serves another platform root: %2 (the "
                                 "director's: %3); to work on that root, run the director with %4; to end the "
                                 "plug-in: %4 %5 call set Visible false")
                      .arg(QString::number(pid.value()), rootName(*served), rootName(own), rootSetting(*served),
                           shellWord(QCoreApplication::applicationFilePath())));
}

QVariant PlugInClient::call(const QString &object, const QString &interface, const QString &member,
                            const QVariantList &arguments, int timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, object, interface, member);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (isUnanswered(reply) && m_bus.interface()->isServiceRegistered(kService)) {
            m_unanswered = true;
            throw unanswered(timeout);
        }
        raise(reply);
    }
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first();
}

QString PlugInClient::createObject()
{
    const QVariant path = call(QStringLiteral("/"), kFactoryInterface, QStringLiteral("CreateObject"), {},
                               kPropertyTimeout);
    return qvariant_cast<QDBusObjectPath>(path).path();
}

QVariant PlugInClient::get(const QString &object, const QString &property)
{
    const QVariant value =
        call(object, kPropertiesInterface, QStringLiteral("Get"), {kObjectInterface, property}, kPropertyTimeout);
    return qvariant_cast<QDBusVariant>(value).variant();
}

void PlugInClient::set(const QString &object, const QString &property, const QVariant &value)
{
    // Opening a network can take its time on a large one.
    call(object, kPropertiesInterface, QStringLiteral("Set"),
         {kObjectInterface, property, QVariant::fromValue(QDBusVariant(value))}, kCommandTimeout);
}

void PlugInClient::sendCommand(const QString &object, std::int32_t commandId, std::int16_t objectClassId,
                               const QString &objectName)
{
    call(object, kObjectInterface, QStringLiteral("SendCommand"),
         {QVariant::fromValue(qint32(commandId)), QVariant::fromValue(qint16(objectClassId)), objectName},
         kCommandTimeout);
}

void PlugInClient::release(const QString &object)
{
    // A plug-in that holds the director's calls would hold this one too; the
    // director's objects go when it leaves the bus.
    if (m_unanswered)
        return;
    call(object, kObjectInterface, QStringLiteral("Release"), {}, kPropertyTimeout);
}

char propertyType(const QString &property)
{
    static const struct
    {
        const char *name;
        char type;
    } kTypes[] = {
        {"Visible", 'b'}, {"networkName", 's'}, {"NetworkInterfaceName", 's'}, {"Remote", 'b'},
        {"Height", 'i'}, {"Width", 'i'}, {"Left", 'i'}, {"Minimized", 'b'},
        {"ManufacturerID", 's'}, {"ManufacturerName", 's'}, {"LcaVersion", 's'}, {"Version", 's'},
        {"Top", 'i'}, {"Name", 's'}, {"DevelopmentProgramId", 's'},
    };
    for (const auto &entry : kTypes)
        if (property == QLatin1String(entry.name))
            return entry.type;
    return 0;
}

QVariant propertyValue(const QString &property, const QString &text)
{
    switch (propertyType(property)) {
    case 'b': {
        const QString word = text.toLower();
        if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1") ||
            word == QLatin1String("-1"))
            return true;
        if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("0"))
            return false;
        throw UsageError(QStringLiteral("%1 takes true or false, not \"%2\"").arg(property, text));
    }
    case 'i': {
        bool ok = false;
        const qint32 number = text.toInt(&ok);
        if (!ok)
            throw UsageError(QStringLiteral("%1 takes a whole number, not \"%2\"").arg(property, text));
        return number;
    }
    case 's':
        return text;
    default:
        throw UsageError(QStringLiteral("the plug-in has no property \"%1\"").arg(property));
    }
}

QString shownValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace director
