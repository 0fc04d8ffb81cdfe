#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon that starts the programs of
// `servicesFolder` by their bus names (when one is given), and that the test
// can take away as a desktop session's end does. Programs started by the
// test or by the bus see it as their session bus.
class PrivateBus
{
public:
    explicit PrivateBus(const QString &servicesFolder = QString());
    // A bus that looks for service files as a desktop session's does: in
    // "dbus-1/services" below its data folders, here XDG_DATA_HOME (a folder
    // of the bus's own) and `folders` as its XDG_DATA_DIRS. Like any bus it
    // watches only those of its services folders that exist when it starts.
    struct DataFolders
    {
        QStringList folders;
    };
    explicit PrivateBus(const DataFolders &dataFolders);
    // A bus that waits at most this long for the answer to a call, then
    // answers the caller itself that none came (org.freedesktop.DBus.Error.NoReply).
    struct ReplyLimit
    {
        int milliseconds;
    };
    explicit PrivateBus(const ReplyLimit &limit);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Whether the daemon runs; why not in error().
    bool running() const;
    QString error() const { return m_error; }

    // The environment of a program on this bus.
    QProcessEnvironment environment() const;
    // A connection of the test's own to the bus, by that connection name.
    QDBusConnection connect(const QString &name) const;
    // Ends the daemon at once: every connection to it is lost.
    void stop();

private:
    // Starts the daemon with these lines of its configuration (service
    // folders, limits) and these additions to its environment.
    void start(const QString &configuration, const QProcessEnvironment &additions);

    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
    QString m_error;
};
