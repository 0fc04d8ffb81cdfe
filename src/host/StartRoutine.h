#pragma once

#include "host/LoadedWindows.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class PlugInContext;
class fRegisterPlugIn;

// The start by hand: the registration switches of the command line, or the
// registration dialog. (A start for automation does not come here.)

// What a command line asks for.
struct StartSwitch
{
    enum class Action { Register, Deregister };
    Action action = Action::Register;
    std::optional<QString> language; // Register: the language to register, when the switch names one
    std::int32_t mode = 0;           // Deregister: the deregistration mode
};

// The command line of a start by hand, as one text: the arguments joined by
// blanks, one with whitespace inside (any character QChar::isSpace() takes:
// blank, tab, line break, form feed, no-break and other Unicode spaces), or
// an empty one, in double quotes as a shell on the original platform passes
// it (so "/regplugin " or "/regserver\n" given as one argument is no switch).
QString CommandLineOf(const QStringList &arguments);

// The automation server's own registration that the arguments ask for:
// "/regserver" (true) or "/unregserver" (false) as their whole command line,
// compared as ParseCommandLine compares; nothing for anything else.
std::optional<bool> ServerRegistrationOf(const QStringList &arguments);

// The switch the command line names: compared whole and exactly with the
// switches after trimming blanks and turning it to lower case
// ("/regplugin", "/regplugin /german", "/regplugin /english", "/deregplugin",
// "/deregplugin /deregmode:" with -1, 0 or 1); nothing for any other text,
// the empty one included.
std::optional<StartSwitch> ParseCommandLine(const QString &commandLine);

// The start routine and the registration dialog it may open.
class StartRoutine
{
public:
    explicit StartRoutine(PlugInContext &context);
    ~StartRoutine();
    StartRoutine(const StartRoutine &) = delete;
    StartRoutine &operator=(const StartRoutine &) = delete;

    // Keeps the command line in host.CommandLine; a registration switch is
    // performed and the process ends (PlugInContext::endProcess; "/regplugin"
    // with 0 when the plug-in was registered, 1 when the registration failed,
    // 2 when a newer version is registered and was left alone); anything
    // else, and an error while a switch is performed, shows the registration
    // dialog, whose closing ends the process.
    void Main(const QString &commandLine);

    // The registration dialog while it is loaded.
    fRegisterPlugIn *dialog() const { return m_dialog.loaded(); }
    // Shows the registration dialog modeless, without an owner.
    void showDialog();

private:
    PlugInContext &m_context;
    WindowSlot<fRegisterPlugIn> m_dialog;
};

// Fills the text tables for the messages of a registration by hand, which
// come before any load of the main window: in the language `languageName`
// names ("english" English, else German).
void LoadRegistrationTexts(PlugInContext &context, const QString &languageName);
