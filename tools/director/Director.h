#pragma once

// lns-director: the command-line network tool. It creates, lists and deletes
// networks, adds devices of a model, sets their state, reads and writes
// network variables and configuration properties, lists templates and
// component applications, and builds the demo network.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <utility>
#include <stdexcept>

namespace lns {
class AppDevice;
class ConfigProperty;
class NetworkVariable;
class ObjectServer;
class System;
} // namespace lns

namespace director {

// A fault in the command line: printed with a hint to --help, exit code 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A fault of the request (no such device, refused value): exit code 1.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// What a command works with: the object server of the LonWorks folder (opened
// on first use; only a command that may create the folder opens it when the
// folder is missing), the open system of the chosen network and the output.
class Session
{
public:
    Session(QString lonWorksFolder, bool mayCreateFolder, QTextStream &out);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QTextStream &out() { return m_out; }
    const QString &lonWorksFolder() const { return m_lonWorksFolder; }
    lns::ObjectServer &server();

    // Opens the network and its first system (kept open until the session ends).
    std::shared_ptr<lns::System> system(const QString &network);

    // A device by "<subsystem>/<device>"; longer paths ("<network>/<system>/
    // <subsystem>/<device>") use their last two elements, as the plug-in does.
    std::shared_ptr<lns::AppDevice> device(const std::shared_ptr<lns::System> &system, const QString &path);

private:
    QString m_lonWorksFolder;
    bool m_mayCreateFolder;
    QTextStream &m_out;
    std::unique_ptr<lns::ObjectServer> m_server;
    std::shared_ptr<lns::System> m_system;
    QString m_networkName;
};

// "<subsystem>/<device>" (or a longer path: its last two elements) as subsystem and device name.
std::pair<QString, QString> splitDevicePath(const QString &path);

// A network variable of a device by name or item number.
std::shared_ptr<lns::NetworkVariable> networkVariable(const lns::AppDevice &device, const QString &nameOrItem);

// A configuration property of a device by property path: "N:<item>/C:<scope>:<index>",
// "F:<block>/C:<scope>:<index>" or "C:<scope>:<index>".
std::shared_ptr<lns::ConfigProperty> configProperty(const lns::AppDevice &device, const QString &path);

// Device states by the names the tool takes and shows.
int stateFromText(const QString &text);
QString stateText(int state);

// Runs the tool on its arguments (without the program name); returns the exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace director
