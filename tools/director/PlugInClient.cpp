#include "PlugInClient.h"

#include "Director.h"

#include "host/Identity.h"
#include "platform/Error.h"
#include "platform/PlatformRoot.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <limits>
#include <optional>

#include <sys/syscall.h>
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
// How long a started plug-in may take to come onto the bus.
constexpr int kStartTimeout = 30 * 1000;

// How much of the plug-in's log a failed start shows: its last lines, from at
// most the last bytes of the file.
constexpr int kLogLinesShown = 5;
constexpr qint64 kLogTailBytes = 16 * 1024;

// The last lines of a log that are not empty, joined into one line.
QString endOfLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(cannot read it)");
    if (file.size() > kLogTailBytes)
        file.seek(file.size() - kLogTailBytes);
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    if (lines.isEmpty())
        return QStringLiteral("(empty)");
    return lines.mid(qMax(qsizetype(0), lines.size() - kLogLinesShown)).join(QStringLiteral(" | "));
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
    if (!m_bus.isConnected())
        throw Failure(QStringLiteral("no session bus: %1").arg(m_bus.lastError().message()));
    QDBusConnectionInterface *daemon = m_bus.interface();
    if (daemon->isServiceRegistered(kService))
        return;

    // Watch before starting, so the plug-in's arrival cannot be missed.
    QDBusServiceWatcher watcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);

    // The plug-in outlives this command: it must not hold the director's
    // output open (a pipe behind the director would never end), so it writes
    // into a log file of its own.
    const QString program = pluginProgram();
    const QString log = plugInLog();
    QFile fresh(log);
    if (!QDir().mkpath(QFileInfo(log).absolutePath()) || !fresh.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(QStringLiteral("cannot write the plug-in's log %1").arg(log));
    fresh.close();
    QProcess plugIn;
    plugIn.setProgram(program);
    plugIn.setArguments({kAutomationFlag});
    plugIn.setStandardInputFile(QProcess::nullDevice());
    plugIn.setStandardOutputFile(log, QIODevice::Append);
    plugIn.setStandardErrorFile(log, QIODevice::Append);
    qint64 pid = 0;
    if (!plugIn.startDetached(&pid))
        throw Failure(QStringLiteral("cannot start the plug-in %1").arg(program));

    // A plug-in that cannot start (no display, a broken installation) ends
    // before it comes onto the bus: its process descriptor becomes readable
    // when it ends (it is no child of the director, whose wait would tell).
    const int process = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    const auto closeProcess = qScopeGuard([process] {
        if (process >= 0)
            ::close(process);
    });
    bool ended = process < 0 && errno == ESRCH;
    std::optional<QSocketNotifier> end;
    if (process >= 0) {
        end.emplace(process, QSocketNotifier::Read);
        QObject::connect(&*end, &QSocketNotifier::activated, &loop, [&] {
            ended = true;
            loop.quit();
        });
    }
    deadline.start(kStartTimeout);
    if (!ended && !daemon->isServiceRegistered(kService))
        loop.exec();
    if (daemon->isServiceRegistered(kService))
        return;
    if (ended)
        throw Failure(QStringLiteral("the plug-in %1 ended before it came onto the session bus; the end of its log %2: %3")
                          .arg(program, log, endOfLog(log)));
    throw Failure(QStringLiteral("the plug-in %1 did not come onto the session bus").arg(program));
}

QVariant PlugInClient::call(const QString &object, const QString &interface, const QString &member,
                            const QVariantList &arguments, int timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, object, interface, member);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeout);
    if (reply.type() == QDBusMessage::ErrorMessage)
        raise(reply);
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
