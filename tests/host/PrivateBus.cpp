/*
 * Runs a dbus-daemon on a socket in a temporary folder. Each constructor turns its argument into a
 * fragment of configuration, which start() wraps in a full one, writes to disk and hands to the
 * daemon. Failures are kept in m_error, not thrown, so a caller checks running() before it uses
 * connect(). Programs and connections both find the bus through m_address, which start() sets
 * first.
 */
#include "PrivateBus.h"

#include <QFile>

namespace {

// In milliseconds, for each wait separately: start() can block for two of them, 40 seconds.
constexpr int kWait = 20000;

// Only `socket` is escaped here; `configuration` goes in as it is, so callers escape their values
// and end each line themselves.
QString config(const QString &socket, const QString &configuration)
{
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "%2"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socket.toHtmlEscaped(), configuration);
}

} // namespace

PrivateBus::PrivateBus(const QString &servicesFolder)
{
    start(servicesFolder.isEmpty()
              ? QString()
              : QStringLiteral("  <servicedir>%1</servicedir>\n").arg(servicesFolder.toHtmlEscaped()),
          QProcessEnvironment());
}

PrivateBus::PrivateBus(const DataFolders &dataFolders)
{
    QProcessEnvironment additions;
    additions.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    additions.insert(QStringLiteral("XDG_DATA_DIRS"), dataFolders.folders.join(QLatin1Char(':')));
    start(QStringLiteral("  <standard_session_servicedirs/>\n"), additions);
}

PrivateBus::PrivateBus(const ReplyLimit &limit)
{
    start(QStringLiteral("  <limit name=\"reply_timeout\">%1</limit>\n").arg(limit.milliseconds), QProcessEnvironment());
}

void PrivateBus::start(const QString &configuration, const QProcessEnvironment &additions)
{
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    m_address = QStringLiteral("unix:path=") + socket;
    const QString configFile = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(configFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(config(socket, configuration).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write ") + configFile;
        return;
    }
    file.close();

    // What the bus starts finds it as its session bus.
    QProcessEnvironment daemonEnvironment = environment();
    // Additions replace inherited variables of the same name, such as the user's own
    // XDG_DATA_HOME.
    daemonEnvironment.insert(additions);
    m_daemon.setProcessEnvironment(daemonEnvironment);
    // Standard output carries the address, so a warning on standard error must not end the wait
    // for it.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Without --nofork the daemon could leave this process, and kill() would miss it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configFile, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // The address comes once the bus listens.
    if (!m_daemon.waitForStarted(kWait) || !m_daemon.waitForReadyRead(kWait))
        m_error = QStringLiteral("dbus-daemon: ") + m_daemon.errorString() +
                  QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::running() const
{
    // A daemon that started but printed no address in time has m_error set, and so counts as not
    // running.
    return m_daemon.state() == QProcess::Running && m_error.isEmpty();
}

QProcessEnvironment PrivateBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return environment;
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    // Qt returns the existing connection when `name` is already in use, so each bus needs fresh
    // names.
    return QDBusConnection::connectToBus(m_address, name);
}

void PrivateBus::stop()
{
    // Lets the destructor follow an earlier stop().
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // At once, without a word to its clients (a terminated daemon tells
    // each client about the others leaving first).
    m_daemon.kill();
    m_daemon.waitForFinished(kWait);
}

