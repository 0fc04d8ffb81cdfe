#include "host/WindowsRegistration.h"

#include "host/AutomationClassRegistration.h"
#include "host/CRegistry.h"
#include "host/Identity.h"
#include "host/NetworkRegistration.h"
#include "host/PlugInContext.h"
#include "host/ResourceCatalogAccess.h"
#include "host/SplitAt.h"
#include "platform/Error.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// RegistrationText entries of the registration in Windows.
enum : int {
    kRegNewerRegistered = 3,
    kRegComServerFailed = 4,
    kRegRegisteredAs = 5,
    kRegUpdatedAs = 6,
    kRegComServerDeregFailed = 8,
    kRegDeregistered = 9,
    kRegNotInRegistry = 10,
};

const QString kPlugInPrefix = QStringLiteral("Plug-in ");
const QString kVerifyNoInstances = QStringLiteral("Verify that there are not instances running");

// The plug-in's scope among the plug-ins of a director.
constexpr int kPlugInScope = 2;

// The values of the registration key, in the order they are written.
std::vector<std::pair<QString, QString>> registrationValues(const QString &language)
{
    std::int16_t yes = -1;
    const QString flag = QString::number(InRangeOrOne(-1, 1, yes));
    return {
        {QString(), identity::kProgId},
        {QStringLiteral("Name"), identity::kName},
        {QStringLiteral("Description"), QStringLiteral("Plug-in for RMU48DSP")},
        {QStringLiteral("Scope"), QString::number(kPlugInScope)},
        {QStringLiteral("ManufacturerName"), identity::kManufacturerName},
        {QStringLiteral("Version"), identity::kVersion},
        {QStringLiteral("LcaVersion"), identity::kLcaVersion},
        {QStringLiteral("Prelaunch"), flag},
        {QStringLiteral("MultiObject"), flag},
        {QStringLiteral("SingleInstance"), flag},
        {QStringLiteral("Language"), language},
    };
}

// The program itself, for its runs with "/regserver" and "/unregserver".
QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

// Whether the registered version is newer than this program's.
bool newerRegistered(const QString &registeredVersion)
{
    std::int16_t oldMajor = 0;
    std::int16_t oldMinor = 0;
    std::int16_t newMajor = 0;
    std::int16_t newMinor = 0;
    ParseVersion(registeredVersion, oldMajor, oldMinor);
    ParseVersion(identity::kVersion, newMajor, newMinor);
    return oldMajor > newMajor || (oldMajor == newMajor && oldMinor > newMinor);
}

// Registers the automation class: a run of the program with "/regserver"
// when it was started with a command line, waited for, so that a run that
// failed is not reported as a registration; else this process does it (a
// registration from the dialog). The error text when it failed.
std::optional<QString> automationClassFailure(PlugInContext &context)
{
    if (!context.host.CommandLine.isEmpty()) {
        const ui::ShellResult ran = context.shell().runProgram(programPath(), {kRegServerSwitch});
        if (!ran)
            return ran.error;
        return std::nullopt;
    }
    try {
        RegisterAutomationClass(programPath());
    } catch (const platform::Error &error) {
        return error.description();
    }
    return std::nullopt;
}

// The number a version part begins with: blanks skipped, an optional sign,
// then digits; 0 when there is none. Beyond the 16-bit range it is the
// largest (smallest) number, so a huge registered version counts as newer.
std::int16_t leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > std::numeric_limits<std::int16_t>::max() + 1LL)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return std::int16_t(value);
}

} // namespace

std::int16_t InRangeOrOne(std::int16_t low, std::int16_t high, std::int16_t &value)
{
    if (low <= value && value <= high)
        return value;
    value = 1;
    return value;
}

void ParseVersion(const QString &text, std::int16_t &major, std::int16_t &minor)
{
    QString rest;
    const QString majorText = SplitAt(text, QStringLiteral("."), rest);
    QString ignored;
    QString minorText = SplitAt(rest, QStringLiteral(" "), ignored);
    minorText = SplitAt(minorText, QStringLiteral("."), ignored);
    // One digit counts as tens: 1.4 is 1.40.
    if (minorText.size() == 1)
        minorText += QLatin1Char('0');
    major = leadingNumber(majorText);
    minor = leadingNumber(minorText);
}

RegistrationOutcome RegisterPlugIn(PlugInContext &context, bool showMessages)
{
    CRegistry registry;
    ui::MessageBoxes &boxes = context.messageBoxes();
    const auto &text = context.texts.RegistrationText;
    const auto tell = [&](const QString &message, ui::MsgIcon icon) {
        if (showMessages)
            boxes.ask(message, ui::MsgButtons::Ok, icon, identity::kName);
    };

    const bool update = !registry.MachineSetting(kPlugInKey, QString()).isEmpty();
    if (update && newerRegistered(registry.MachineSetting(kPlugInKey, QStringLiteral("Version")))) {
        tell(text[kRegNewerRegistered], ui::MsgIcon::Information);
        return RegistrationOutcome::Refused;
    }

    // From here on a failing step is skipped without a message and the next
    // one runs; each failure is a line in the log, and the registration
    // ends as a failed one.
    bool allDone = true;
    const auto failed = [&](const QString &step, const QString &why) {
        allDone = false;
        context.log(QStringLiteral("registration step failed: %1: %2").arg(step, why));
    };
    ui::FailurePolicy skip = ui::FailurePolicy::skip();
    const auto runStep = [&](const QString &step, const std::function<void()> &work) {
        if (skip.run(work) != ui::StepResult::Done)
            failed(step, skip.lastFailure().description);
    };

    if (const std::optional<QString> failure = automationClassFailure(context)) {
        failed(QStringLiteral("automation class"), *failure);
        tell(kPlugInPrefix + identity::kProgId + text[kRegComServerFailed], ui::MsgIcon::Critical);
        return RegistrationOutcome::Failed;
    }
    QStringList unwritten;
    for (const auto &[name, value] : registrationValues(context.host.PlugInLanguage)) {
        registry.setMachineSetting(kPlugInKey, name, value);
        if (registry.pendingError() != 0)
            unwritten << (name.isEmpty() ? QStringLiteral("(default)") : name);
    }
    if (!unwritten.isEmpty())
        failed(QStringLiteral("registry values"),
               QStringLiteral("cannot write %1 of %2").arg(unwritten.join(QStringLiteral(", ")), kPlugInKey));

    // What the installation brings into the LonWorks folder: the interface
    // files the network registration imports templates from, and the
    // resource set of the models, listed in the resource catalog.
    const QString lonWorks = RegisteredLonWorksFolder();
    if (lonWorks.isEmpty()) {
        failed(QStringLiteral("interface files and resource set"), QStringLiteral("no LonWorks folder is registered"));
    } else {
        runStep(QStringLiteral("interface files"), [&] { lns::installInterfaceFiles(lonWorks); });
        runStep(QStringLiteral("resource set"), [&] { resources::installResourceSet(lonWorks); });
    }
    if (!skip.value<bool>([&] { return AddUserTypesDirToCatalog(context, true); }, false))
        failed(QStringLiteral("resource catalog"),
               QStringLiteral("the resource set's folder is not listed in the catalog of %1")
                   .arg(lonWorks.isEmpty() ? QStringLiteral("the LonWorks folder") : resources::typesFolder(lonWorks)));

    tell(text[update ? kRegUpdatedAs : kRegRegisteredAs] + identity::kProgId, ui::MsgIcon::Information);
    return allDone ? RegistrationOutcome::Registered : RegistrationOutcome::Failed;
}

void UnregisterPlugIn(PlugInContext &context, bool showMessages)
{
    ui::MessageBoxes &boxes = context.messageBoxes();
    const auto &text = context.texts.RegistrationText;
    const auto tell = [&](const QString &message, ui::MsgIcon icon) {
        if (showMessages)
            boxes.ask(message, ui::MsgButtons::Ok, icon, identity::kName);
    };

    const ui::ShellResult started = context.shell().startProgram(programPath(), {kUnregServerSwitch});
    if (!started) {
        tell(kPlugInPrefix + identity::kProgId + text[kRegComServerDeregFailed] + QLatin1Char('\n') +
                 kVerifyNoInstances + QLatin1Char('\n') + started.error,
             ui::MsgIcon::Critical);
        return;
    }
    const bool deleted = CRegistry().DeleteMachineKey(kPlugInKey);
    tell(kPlugInPrefix + identity::kName + text[deleted ? kRegDeregistered : kRegNotInRegistry],
         ui::MsgIcon::Information);
}

void DeregisterPlugIn(PlugInContext &context, std::int32_t mode, bool showProgress)
{
    context.host.ShowProgress = showProgress;
    if (mode == DeregisterKeepTemplates || mode == DeregisterOfferTemplates)
        DeregisterFromAllNetworks(context, mode == DeregisterOfferTemplates);
    UnregisterPlugIn(context, true);
}
