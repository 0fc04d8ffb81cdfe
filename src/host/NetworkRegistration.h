#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace lns {
class ComponentApp;
class ComponentApps;
class DeviceTemplate;
class DeviceTemplates;
} // namespace lns
namespace catalogue {
struct FamilyData;
}
struct SupportedCommand;
class PlugInContext;

// The plug-in in LNS networks: its commands as component applications (one
// per device template of its models and supported command), the device
// templates of the first family's models that a network lacks, and the
// device resource files in the resource catalog.

// Registers the plug-in in the open network and system (a director's command
// 50): creates the first family's device templates the network lacks from
// their interface files (a missing template of another model is passed over;
// a remote client creates none and stops), adds or updates the component
// applications, asks once per command whether it becomes the default action,
// and makes sure the resource files are in the catalog. False when it
// stopped (reported in a message box); without an open network it raises
// error 91 (no object).
bool RegisterInNetwork(PlugInContext &context);

// BaseName, or BaseName followed by " (1)", " (2)" ... up to " (1000)": the
// first that names no template of the collection (" (1000)" is not looked up).
QString UniqueTemplateName(const QString &BaseName, const lns::DeviceTemplates &Templates);

// Adds the component application of SupportedCommands(CommandIndex) under its
// AppName, or AppName " (i)" when the name is taken; nothing (after a message
// box with the error) when the collection refuses it.
std::shared_ptr<lns::ComponentApp> AddComponentApp(PlugInContext &context, lns::ComponentApps &Apps,
                                                   int CommandIndex);

// Removes the plug-in's component applications from the open network and
// system (a director's command 51, and every network of a deregistration by
// hand): those of each template of the nine models, those at object-server
// scope only with FirstNetwork, and those of command 50 at system scope.
// With RemoveTemplates and host.ShowProgress it offers to remove the
// templates of the models that no device uses. Ends silently at the first
// failure; does nothing when no network is open.
void DeregisterInNetwork(PlugInContext &context, bool RemoveTemplates, bool FirstNetwork);

// Opens the local object server and runs DeregisterInNetwork in the first
// system of every network it holds (networks that cannot be opened are passed
// over), then closes the server. Reports nothing.
void DeregisterFromAllNetworks(PlugInContext &context, bool RemoveTemplates);

// Removes the plug-in's component applications of one command ID (whatever
// their object type and name) at one scope: 1 object server, 2 the open
// system, 3 the template of ProgramId, 4 the LonMark object LonMarkObjectName
// of that template. Skips every failure.
void DeregisterCommand(PlugInContext &context, int Scope, const SupportedCommand &Command, const QString &ProgramId,
                       const QString &LonMarkObjectName);

// ---- shared by the registration and the deregistration ----

// The component applications of a command's scope (see DeregisterCommand);
// nullptr for a scope without a collection. The template is needed for
// scopes 3 and 4 only. Errors of the object server reach the caller.
std::shared_ptr<lns::ComponentApps> ComponentAppsOfScope(PlugInContext &context, int Scope,
                                                         const std::shared_ptr<lns::DeviceTemplate> &Template,
                                                         const QString &LonMarkObjectName);

// Runs `visit` for every model of the three device families with the
// family's data, the family and the model number, in family order. The
// family data comes from the catalogue; a family it cannot give is passed
// over.
void ForEachModel(PlugInContext &context,
                  const std::function<void(const catalogue::FamilyData &data, int family, int model)> &visit);
