#pragma once

// The commands of lns-director, one table row each.

#include "Director.h"

#include <QList>
#include <QVector>

namespace platform {
class Error;
}

namespace lns {
class DeviceTemplate;
class Subsystem;
} // namespace lns

namespace director {

struct Argument {
    const char *name;
    const char *description;
    bool optional = false;
};

// What a command's run function gets.
struct CommandCall {
    Session &session;
    const QCommandLineParser &parser;
    QStringList arguments; // the positional arguments after the command name
    QString network;       // the --network value (commands that take one)
};

struct CommandSpec {
    const char *name;
    const char *summary;     // one line for the command list
    const char *description; // the head of the command's --help
    QVector<Argument> arguments;
    bool usesNetworkOption;
    QList<QCommandLineOption> (*options)();
    int (*run)(const CommandCall &call);
    bool createsFolder = false; // may make a missing LonWorks folder (it creates what it works on)
};

// Every command, in the order --help lists them: the groups below, joined.
// A new group of commands lives in a file of its own and is added here and
// to commands() in Commands.cpp.
const QVector<CommandSpec> &commands();

// The network tool's own commands: networks, devices, values, templates, demo.
QVector<CommandSpec> networkToolCommands();

// The commands that drive the plug-in over the session bus (PlugInCommands.cpp).
QVector<CommandSpec> plugInCommands();

bool isItemNotFound(const platform::Error &error);

// A whole number of the command line within its range; a usage error names `what` otherwise.
int number(const QString &text, const char *what, int minimum, int maximum);

// The subsystem of that name, created when missing.
std::shared_ptr<lns::Subsystem> subsystemOf(lns::System &system, const QString &name);

// The network's template of the program ID; one the network lacks is imported
// from the model's interface file below the import folder (installed when none is there).
std::shared_ptr<lns::DeviceTemplate> templateFor(lns::System &system, const QString &lonWorksFolder, const QString &programId);

// A name or value as one field of a row the director prints: control
// characters (tabs and line breaks too) as escapes such as "\n" and "\x1b",
// so that each row stays one line of its fields.
QString field(const QString &text);

// "<subsystem>/<device>  program ID  state  commissioning [unreachable]", tab-separated.
QString deviceLine(const QString &subsystem, lns::AppDevice &device);

// The demo network (Demo.cpp).
int runDemo(const CommandCall &call);
QList<QCommandLineOption> demoOptions();

} // namespace director
