/*
 * Joins the arguments of a start by hand into one text, looks it up in a fixed table of switches,
 * and either performs the registration work and ends the process or shows the registration dialog.
 * Main loads the message texts before it registers or deregisters, as no main window has loaded
 * them yet. A standard exception on that path leads to the dialog too.
 */
#include "host/StartRoutine.h"

#include "host/HostState.h"
#include "host/PlugInContext.h"
#include "host/SplitAt.h"
#include "host/WindowsRegistration.h"
#include "host/fRegisterPlugIn.h"
#include "texts/LoadLanguageTexts.h"

#include <algorithm>

namespace {

// Exit status of a registration switch: whether the plug-in is registered.
int exitStatusOf(RegistrationOutcome outcome)
{
    switch (outcome) {
    case RegistrationOutcome::Registered:
        return 0;
    case RegistrationOutcome::Failed:
        return 1;
    case RegistrationOutcome::Refused:
        return 2;
    }
    // Reached only by a value outside the enumeration, which counts as a failure.
    return 1;
}

struct SwitchRow
{
    // Must be lower case with single blanks: ParseCommandLine lowers the typed text but leaves its
    // inner blanks alone.
    const char *commandLine;
    StartSwitch::Action action;
    const char *language; // nullptr: the switch names none
    std::int32_t mode;
};

// The switches, in the order they are compared.
constexpr SwitchRow kSwitches[] = {
    {"/regplugin", StartSwitch::Action::Register, nullptr, 0},
    {"/deregplugin", StartSwitch::Action::Deregister, nullptr, DeregisterOfferTemplates},
    {"/regplugin /german", StartSwitch::Action::Register, "german", 0},
    {"/regplugin /english", StartSwitch::Action::Register, "english", 0},
    {"/deregplugin /deregmode:-1", StartSwitch::Action::Deregister, nullptr, DeregisterWindowsOnly},
    {"/deregplugin /deregmode:0", StartSwitch::Action::Deregister, nullptr, DeregisterKeepTemplates},
    {"/deregplugin /deregmode:1", StartSwitch::Action::Deregister, nullptr, DeregisterOfferTemplates},
};

} // namespace

QString CommandLineOf(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        // The arguments /regplugin and /german join to a known switch; the same text as one
        // argument gets quotes and matches none.
        const bool spaced = argument.isEmpty() || std::ranges::any_of(argument, [](QChar c) { return c.isSpace(); });
        quoted << (spaced ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    }
    return quoted.join(QLatin1Char(' '));
}

std::optional<bool> ServerRegistrationOf(const QStringList &arguments)
{
    const QString automationSwitch = TrimBlanks(CommandLineOf(arguments)).toLower();
    if (automationSwitch == kRegServerSwitch || automationSwitch == kUnregServerSwitch)
        return automationSwitch == kRegServerSwitch;
    return std::nullopt;
}

std::optional<StartSwitch> ParseCommandLine(const QString &commandLine)
{
    const QString text = TrimBlanks(commandLine).toLower();
    for (const SwitchRow &row : kSwitches) {
        // The whole text must match, so "/regplugin" does not catch "/regplugin /german" and the
        // order of rows decides nothing.
        if (text != QLatin1String(row.commandLine))
            continue;
        StartSwitch found;
        found.action = row.action;
        if (row.language)
            found.language = QString::fromLatin1(row.language);
        found.mode = row.mode;
        return found;
    }
    return std::nullopt;
}

void LoadRegistrationTexts(PlugInContext &context, const QString &languageName)
{
    texts::LoadLanguageTextsAs(languageName, texts::kFormMain, context.texts, nullptr);
}

StartRoutine::StartRoutine(PlugInContext &context)
    : m_context(context),
      m_dialog(context.windows(), [this] { return std::make_unique<fRegisterPlugIn>(m_context, [this] {
                                               // The callback captures this, so the dialog can
                                               // unload its own slot; the routine must outlive it.
                                               m_dialog.unload();
                                           }); })
{
}

// Defined here, where fRegisterPlugIn is a complete type; the header only declares it.
StartRoutine::~StartRoutine() = default;

void StartRoutine::Main(const QString &commandLine)
{
    HostState &host = m_context.host;
    host.CommandLine = commandLine;
    try {
        const std::optional<StartSwitch> found = ParseCommandLine(commandLine);
        if (found) {
            int exitStatus = 0;
            if (found->action == StartSwitch::Action::Register) {
                // Set before the texts are loaded, which read it; a switch without a language
                // keeps the host's present one.
                if (found->language)
                    host.PlugInLanguage = *found->language;
                LoadRegistrationTexts(m_context, host.PlugInLanguage);
                exitStatus = exitStatusOf(RegisterPlugIn(m_context, false));
            } else {
                LoadRegistrationTexts(m_context, texts::ReadLanguageName());
                // The exit status stays 0 here, whatever the deregistration did, unless it throws.
                DeregisterPlugIn(m_context, found->mode, true);
            }
            m_context.endProcess(exitStatus);
            return;
        }
    } catch (const std::exception &) {
        // What the switch did until then stays done; the dialog opens.
    }
    showDialog();
}

void StartRoutine::showDialog()
{
    m_dialog.get().form().show();
}
