#pragma once

#include "platform/lns/Collection.h"

#include <QString>
#include <QVector>

#include <memory>

namespace lns {

class ComponentApps;
class ConfigProperties;
class LonMarkObjects;
class NetworkVariables;

namespace detail {
struct InterfaceOwner;
}

// The interface of an application device or of a device template: its
// network variables, LonMark objects (functional blocks, node object first)
// and configuration properties. A device's values live in the network
// database; a template's interface shows the values of its interface file
// and refuses writes (kErrReadOnly).
class Interface
{
public:
    explicit Interface(std::shared_ptr<detail::InterfaceOwner> owner);

    std::shared_ptr<lns::NetworkVariables> NetworkVariables() const;
    std::shared_ptr<lns::LonMarkObjects> LonMarkObjects() const;
    // The properties of the device itself (path form "C:s:t").
    std::shared_ptr<lns::ConfigProperties> ConfigProperties() const;

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
};

// A configuration property. Value() and ElementValue(n) are read from the
// device; they fail with kErrDeviceUnreachable when it does not answer.
class ConfigProperty
{
public:
    ConfigProperty(std::shared_ptr<detail::InterfaceOwner> owner, int index);

    QString Name() const;       // type name, e.g. "UCPTdisplConfig"
    int Scope() const;          // 0 standard, 3 manufacturer-defined
    int TypeIndex() const;
    QString TypeName() const { return Name(); }

    // The whole value as text, numbers with the user's decimal sign.
    QString Value() const;
    // Writes the whole value; a value the type refuses throws kErrValueRefused.
    void setValue(const QString &value);
    // Element n (from 0) of a structured property; other types have element 0 only.
    QString ElementValue(int n) const;
    void setElementValue(int n, const QString &value);
    int ElementCount() const;

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
    int m_index; // into the interface definition's properties
};

class ConfigProperties : public NamedCollection<ConfigProperty>
{
public:
    ConfigProperties(std::shared_ptr<detail::InterfaceOwner> owner, int ownerKind, int ownerNumber);

    int Count() const override;
    std::shared_ptr<ConfigProperty> Item(int position) const override;
    std::shared_ptr<ConfigProperty> Item(const QString &name) const override;
    using NamedCollection<ConfigProperty>::Item;

private:
    const QVector<int> &indices() const;
    std::shared_ptr<detail::InterfaceOwner> m_owner;
    int m_ownerKind;   // 0 device, 1 block, 2 network variable
    int m_ownerNumber; // block position from 0 or NV position from 0
};

// The connections (bindings) of a network variable: only their number.
class Connections
{
public:
    explicit Connections(int count) : m_count(count) {}
    int Count() const { return m_count; }

private:
    int m_count;
};

// A network variable. Value() is read from the device (kErrDeviceUnreachable,
// kErrOffNet); setValue() refuses values outside its type (kErrValueRefused).
//
// Monitor point: arming sets MonitorActive and a PollInterval in tenths of a
// second; while both are set the object server polls the value on the event
// loop and raises OnNetworkVariableUpdate(MonitorTag, value, this variable)
// for every value it reads. The monitor state lives in the object server of
// this process (not in the database).
//
// Type change of a changeable-type input: setSnvtIndex(), setTypeName(),
// then CommitType() makes the new type the variable's type (its value
// becomes the type's default); a bound variable refuses it (kErrBound).
class NetworkVariable
{
public:
    NetworkVariable(std::shared_ptr<detail::InterfaceOwner> owner, int position);

    QString Name() const;
    int Index() const;          // item number in the interface (from 1)
    bool IsInput() const;
    QString Value() const;
    void setValue(const QString &value);
    QString TypeName() const;
    int SnvtIndex() const;
    void setSnvtIndex(int index);
    void setTypeName(const QString &typeName);
    void CommitType();
    std::shared_ptr<lns::Connections> Connections() const;
    std::shared_ptr<lns::ConfigProperties> ConfigProperties() const;

    bool MonitorSwitch() const;
    void setMonitorSwitch(bool on);
    int PollInterval() const;
    void setPollInterval(int tenths);
    bool MonitorActive() const;
    void setMonitorActive(bool on);
    bool MonitorOptionAll() const;
    void setMonitorOptionAll(bool on);
    bool MonitorOptionInputs() const;
    void setMonitorOptionInputs(bool on);
    int MonitorMode() const;
    void setMonitorMode(int mode);
    qint32 MonitorTag() const;
    void setMonitorTag(qint32 tag);

    // Stand-in: the number of connections (the network tool binds and unbinds).
    void setConnectionCount(int count);
    // The device's database id and the position (from 0) of this variable; two
    // objects for the same variable of the same device compare equal by these.
    qint64 deviceId() const;
    int position() const { return m_position; }

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
    int m_position;
};

class NetworkVariables : public NamedCollection<NetworkVariable>
{
public:
    explicit NetworkVariables(std::shared_ptr<detail::InterfaceOwner> owner);

    int Count() const override;
    // The variable with this item number (its position in the interface).
    std::shared_ptr<NetworkVariable> Item(int index) const override;
    std::shared_ptr<NetworkVariable> Item(const QString &name) const override;
    using NamedCollection<NetworkVariable>::Item;

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
};

// A LonMark object (functional block). Mode is the resource scope in which
// its profile was found (set by the plug-in, kept per device).
class LonMarkObject
{
public:
    LonMarkObject(std::shared_ptr<detail::InterfaceOwner> owner, int position);

    QString Name() const;
    int TypeIndex() const;
    int Mode() const;
    void setMode(int mode);
    std::shared_ptr<lns::ConfigProperties> ConfigProperties() const;
    // The component applications of this object of the device template (a
    // device's object shows those of its template's object).
    std::shared_ptr<lns::ComponentApps> ComponentApps() const;

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
    int m_position;
};

class LonMarkObjects : public NamedCollection<LonMarkObject>
{
public:
    explicit LonMarkObjects(std::shared_ptr<detail::InterfaceOwner> owner);

    int Count() const override;
    std::shared_ptr<LonMarkObject> Item(int position) const override;
    std::shared_ptr<LonMarkObject> Item(const QString &name) const override;
    using NamedCollection<LonMarkObject>::Item;

private:
    std::shared_ptr<detail::InterfaceOwner> m_owner;
};

} // namespace lns
