#pragma once

#include "platform/lns/Collection.h"

#include <QString>
#include <QVector>

#include <memory>

namespace lns {

class AppDevices;
class ComponentApps;
class Systems;
class Subsystems;
class TemplateLibrary;

namespace detail {
class ServerCore;
class NetworkStore;
class SqlBatch;
} // namespace detail

// A network: one SQLite database below the LonWorks folder. Open() opens
// the database for this process; everything below the network needs it
// open (kErrNotOpen otherwise).
class Network
{
public:
    Network(std::shared_ptr<detail::ServerCore> core, qint64 id);

    void Open();
    void Close();
    bool IsOpen() const;
    QString Name() const;
    std::shared_ptr<lns::Systems> Systems() const;

private:
    std::shared_ptr<detail::NetworkStore> store() const;
    std::shared_ptr<detail::ServerCore> m_core;
    qint64 m_id;
};

// The networks of the object server (it must be open).
class Networks : public NamedCollection<Network>
{
public:
    explicit Networks(std::shared_ptr<detail::ServerCore> core);

    int Count() const override;
    std::shared_ptr<Network> Item(int position) const override;
    std::shared_ptr<Network> Item(const QString &name) const override;
    using NamedCollection<Network>::Item;

    // Stand-in (the network tool): creates a network with one system of the
    // same name. Names of networks, subsystems and devices may not be empty or
    // hold "/" (object paths are split at it); kErrInvalidArgument otherwise.
    std::shared_ptr<Network> Add(const QString &name);
    // Deletes a network and its database; an open one throws kErrInUse.
    void Remove(const QString &name);

private:
    std::shared_ptr<detail::ServerCore> m_core;
};

// A system of a network. Open() before its collections are used.
class System
{
public:
    System(std::shared_ptr<detail::NetworkStore> store, qint64 id);

    void Open();
    void Close();
    bool IsOpen() const;
    QString Name() const;
    std::shared_ptr<lns::Subsystems> Subsystems() const;
    std::shared_ptr<lns::TemplateLibrary> TemplateLibrary() const;
    std::shared_ptr<lns::ComponentApps> ComponentApps() const;
    // 1 = off-net: network variables cannot be read or written.
    int NetworkMode() const;
    void setNetworkMode(int mode);

    // Connection settings of this process's session (kept in memory): the
    // host sets them after opening a remote system over IP, and sets the
    // message timeout on every opening.
    bool ConnectionSetup() const;
    void setConnectionSetup(bool on);
    int KeepAliveInterval() const;
    void setKeepAliveInterval(int value);
    int MessageTimeout() const;
    void setMessageTimeout(int value);

    qint64 id() const { return m_id; }

private:
    friend class UpdateBatch;
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_id;
};

class Systems : public NamedCollection<System>
{
public:
    explicit Systems(std::shared_ptr<detail::NetworkStore> store);

    int Count() const override;
    std::shared_ptr<System> Item(int position) const override;
    std::shared_ptr<System> Item(const QString &name) const override;
    using NamedCollection<System>::Item;

private:
    std::shared_ptr<detail::NetworkStore> m_store;
};

class Subsystem
{
public:
    Subsystem(std::shared_ptr<detail::NetworkStore> store, qint64 id);

    QString Name() const;
    // "<network>/<system>/<subsystem>"
    QString Path() const;
    std::shared_ptr<lns::AppDevices> AppDevices() const;

    qint64 id() const { return m_id; }

private:
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_id;
};

// The subsystems of a system (all of them) or of a device (its own one).
class Subsystems : public NamedCollection<Subsystem>
{
public:
    // deviceId > 0: the device's subsystem; else the system's subsystems.
    Subsystems(std::shared_ptr<detail::NetworkStore> store, qint64 systemId, qint64 deviceId = 0);

    int Count() const override;
    std::shared_ptr<Subsystem> Item(int position) const override;
    std::shared_ptr<Subsystem> Item(const QString &name) const override;
    using NamedCollection<Subsystem>::Item;

    // Stand-in (the network tool): a new subsystem of the system.
    std::shared_ptr<Subsystem> Add(const QString &name);
    // Removes an empty subsystem (kErrInUse while it has devices).
    void Remove(const QString &name);

private:
    QVector<qint64> ids() const;
    std::shared_ptr<detail::NetworkStore> m_store;
    qint64 m_systemId;
    qint64 m_deviceId;
};

// Gathers the writes made while it lives into one database transaction
// (creating thousands of devices); commit() keeps them, leaving without it
// throws them away.
class UpdateBatch
{
public:
    explicit UpdateBatch(const System &system);
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch &) = delete;
    UpdateBatch &operator=(const UpdateBatch &) = delete;
    void commit();

private:
    std::unique_ptr<detail::SqlBatch> m_batch;
};

} // namespace lns
