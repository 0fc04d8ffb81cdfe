#pragma once

#include "platform/lns/Collection.h"

#include <QString>
#include <QVector>

#include <memory>

namespace lns {

class ComponentApps;
class DeviceTemplate;
class Interface;
class Subsystems;
struct InterfaceDefinition;

namespace detail {
class NetworkStore;
}

// Device state codes (AppDevice::State).
enum DeviceState : int {
    kStateUnconfigured = 2,
    kStateApplicationless = 3,
    kStateConfiguredOnline = 4,
    kStateConfiguredOffline = 6,
    kStateSoftOffline = 12,
    kStateConfiguredBypass = 140,
};

// An application device of a subsystem, made from a device template. Its
// network-variable and property values live in the network database.
//
// Stand-in members (set by the network tool): state, commissioning, the
// result of Test(), and reachability: an unreachable device fails every read
// and write of a value with kErrDeviceUnreachable after its delay (ms), and
// its Test() returns 1 after that delay.
class AppDevice
{
public:
    AppDevice(std::shared_ptr<detail::NetworkStore> store, qint64 id);

    QString Name() const;
    QString NeuronId() const;   // 12 hex digits
    long NodeId() const;        // unique in the network
    QString ProgramId() const;  // 16 hex digits, upper case
    int State() const;
    void setState(int state);
    bool Commissioned() const;
    void setCommissioned(bool commissioned);
    int Test() const;           // 0: the device answered
    void setTestResult(int result);
    bool Unreachable() const;
    void setUnreachable(bool unreachable);
    int UnreachableDelay() const;
    void setUnreachableDelay(int ms);

    std::shared_ptr<lns::Interface> Interface() const;
    // The subsystems the device belongs to; Item(1) is its own subsystem.
    std::shared_ptr<lns::Subsystems> Subsystems() const;
    std::shared_ptr<DeviceTemplate> Template() const;

    qint64 id() const { return m_id; }

private:
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_id;
};

// The devices of a subsystem (ordered as added) or of a device template
// (ordered as added, across subsystems).
class AppDevices : public NamedCollection<AppDevice>
{
public:
    // subsystemId > 0: the devices of that subsystem; else templateId > 0.
    AppDevices(std::shared_ptr<detail::NetworkStore> store, qint64 subsystemId, qint64 templateId);

    int Count() const override;
    std::shared_ptr<AppDevice> Item(int position) const override;
    std::shared_ptr<AppDevice> Item(const QString &name) const override;
    using NamedCollection<AppDevice>::Item;

    // Creates a device of the template in this subsystem (only on a
    // subsystem's collection): state Unconfigured, not commissioned.
    std::shared_ptr<AppDevice> Add(const QString &name, const std::shared_ptr<DeviceTemplate> &deviceTemplate);
    void Remove(const QString &name);

private:
    QVector<qint64> ids() const;
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_subsystemId;
    qint64 m_templateId;
};

// A device template: a program ID with its interface, imported from an
// interface file.
class DeviceTemplate
{
public:
    DeviceTemplate(std::shared_ptr<detail::NetworkStore> store, qint64 id);

    QString Name() const;
    QString ProgramId() const; // empty until an interface is imported
    // Reads the interface file (see InterfaceFile.h) into the template.
    void Import(const QString &path);
    // The same from a definition in memory.
    void ImportDefinition(const InterfaceDefinition &definition);
    std::shared_ptr<lns::ComponentApps> ComponentApps() const;
    std::shared_ptr<lns::AppDevices> AppDevices() const;
    // The template's interface (kErrInterface before an import).
    std::shared_ptr<lns::Interface> Interface() const;

    qint64 id() const { return m_id; }

private:
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_id;
};

class DeviceTemplates : public NamedCollection<DeviceTemplate>
{
public:
    DeviceTemplates(std::shared_ptr<detail::NetworkStore> store, qint64 systemId);

    int Count() const override;
    std::shared_ptr<DeviceTemplate> Item(int position) const override;
    std::shared_ptr<DeviceTemplate> Item(const QString &name) const override;
    using NamedCollection<DeviceTemplate>::Item;

    // The template of this program ID (hex digits compared without regard to case).
    std::shared_ptr<DeviceTemplate> ItemByProgramId(const QString &programId) const;
    // A new, empty template; kind is kept as given (the plug-in passes 1).
    std::shared_ptr<DeviceTemplate> Add(const QString &name, int kind = 1);
    // Removes the template; one that devices still use throws kErrInUse.
    void Remove(const QString &name);

private:
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_systemId;
};

class TemplateLibrary
{
public:
    TemplateLibrary(std::shared_ptr<detail::NetworkStore> store, qint64 systemId);
    std::shared_ptr<lns::DeviceTemplates> DeviceTemplates() const;

private:
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_systemId;
};

} // namespace lns
