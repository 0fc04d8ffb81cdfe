#pragma once

#include <QMap>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>

// Metering and fault injection for the object server stand-in and the
// resource catalog. Every counted member calls hit() first: the call is
// counted, the member's latency is spent, and an armed fault is raised.
// Members are named "<Class>.<Member>[.get|.set]", e.g.
// "NetworkVariable.Value.set"; memberNames() lists them all.
//
// Tests and benchmarks reach it through ObjectServer::instrumentation():
//   os.instrumentation().failCall("ConfigProperty.Value.set", 2, 4711, "Disk full");
//   os.instrumentation().setLatency("NetworkVariable.Value.get", 5);
//   os.instrumentation().callCount("NetworkVariable.Value.get");
//   os.instrumentation().firedCount(); // the calls an armed fault failed
// When nothing is armed a hit costs one counter increment.
namespace lns {

#define LNS_INSTRUMENTED_MEMBERS(X) \
    X(ObjectServer_Open, "ObjectServer.Open") \
    X(ObjectServer_Close, "ObjectServer.Close") \
    X(ObjectServer_RemoteFlags_set, "ObjectServer.RemoteFlags.set") \
    X(Networks_Count, "Networks.Count") \
    X(Networks_Item, "Networks.Item") \
    X(Networks_Add, "Networks.Add") \
    X(Networks_Remove, "Networks.Remove") \
    X(NetworkInterfaces_Item, "NetworkInterfaces.Item") \
    X(Network_Open, "Network.Open") \
    X(Network_Close, "Network.Close") \
    X(Systems_Item, "Systems.Item") \
    X(System_Open, "System.Open") \
    X(System_Close, "System.Close") \
    X(System_NetworkMode, "System.NetworkMode") \
    X(Subsystems_Count, "Subsystems.Count") \
    X(Subsystems_Item, "Subsystems.Item") \
    X(Subsystems_Add, "Subsystems.Add") \
    X(Subsystem_Name, "Subsystem.Name") \
    X(Subsystem_Path, "Subsystem.Path") \
    X(AppDevices_Count, "AppDevices.Count") \
    X(AppDevices_Item, "AppDevices.Item") \
    X(AppDevices_Add, "AppDevices.Add") \
    X(AppDevices_Remove, "AppDevices.Remove") \
    X(AppDevice_Name, "AppDevice.Name") \
    X(AppDevice_NeuronId, "AppDevice.NeuronId") \
    X(AppDevice_NodeId, "AppDevice.NodeId") \
    X(AppDevice_ProgramId, "AppDevice.ProgramId") \
    X(AppDevice_State, "AppDevice.State") \
    X(AppDevice_State_set, "AppDevice.State.set") \
    X(AppDevice_Commissioned, "AppDevice.Commissioned") \
    X(AppDevice_Test, "AppDevice.Test") \
    X(AppDevice_Interface, "AppDevice.Interface") \
    X(AppDevice_Subsystems, "AppDevice.Subsystems") \
    X(DeviceTemplates_Count, "DeviceTemplates.Count") \
    X(DeviceTemplates_Item, "DeviceTemplates.Item") \
    X(DeviceTemplates_ItemByProgramId, "DeviceTemplates.ItemByProgramId") \
    X(DeviceTemplates_Add, "DeviceTemplates.Add") \
    X(DeviceTemplates_Remove, "DeviceTemplates.Remove") \
    X(DeviceTemplate_Import, "DeviceTemplate.Import") \
    X(DeviceTemplate_Name, "DeviceTemplate.Name") \
    X(DeviceTemplate_ProgramId, "DeviceTemplate.ProgramId") \
    X(NetworkVariables_Item, "NetworkVariables.Item") \
    X(NetworkVariable_Value_get, "NetworkVariable.Value.get") \
    X(NetworkVariable_Value_set, "NetworkVariable.Value.set") \
    X(NetworkVariable_TypeName, "NetworkVariable.TypeName") \
    X(NetworkVariable_TypeName_set, "NetworkVariable.TypeName.set") \
    X(NetworkVariable_SnvtIndex_set, "NetworkVariable.SnvtIndex.set") \
    X(NetworkVariable_CommitType, "NetworkVariable.CommitType") \
    X(NetworkVariable_Connections, "NetworkVariable.Connections") \
    X(NetworkVariable_Monitor_set, "NetworkVariable.Monitor.set") \
    X(NetworkVariable_MonitorTag_set, "NetworkVariable.MonitorTag.set") \
    X(NetworkVariable_Poll, "NetworkVariable.Poll") \
    X(ConfigProperties_Count, "ConfigProperties.Count") \
    X(ConfigProperties_Item, "ConfigProperties.Item") \
    X(ConfigProperty_Scope, "ConfigProperty.Scope") \
    X(ConfigProperty_TypeIndex, "ConfigProperty.TypeIndex") \
    X(ConfigProperty_Value_get, "ConfigProperty.Value.get") \
    X(ConfigProperty_Value_set, "ConfigProperty.Value.set") \
    X(ConfigProperty_ElementValue_get, "ConfigProperty.ElementValue.get") \
    X(ConfigProperty_ElementValue_set, "ConfigProperty.ElementValue.set") \
    X(LonMarkObjects_Item, "LonMarkObjects.Item") \
    X(LonMarkObject_Mode_set, "LonMarkObject.Mode.set") \
    X(ComponentApps_Count, "ComponentApps.Count") \
    X(ComponentApps_Item, "ComponentApps.Item") \
    X(ComponentApps_Add, "ComponentApps.Add") \
    X(ComponentApps_Remove, "ComponentApps.Remove") \
    X(ComponentApp_set, "ComponentApp.set") \
    X(ResourceCatalog_Open, "ResourceCatalog.Open") \
    X(ResourceCatalog_Close, "ResourceCatalog.Close") \
    X(ResourceCatalog_Add, "ResourceCatalog.Add") \
    X(ResourceCatalog_Refresh, "ResourceCatalog.Refresh") \
    X(ResourceCatalog_Lookup, "ResourceCatalog.Lookup") \
    X(ResourceFile_Open, "ResourceFile.Open") \
    X(ResourceFile_Close, "ResourceFile.Close") \
    X(ResourceProfileLookup_Find, "ResourceProfileLookup.Find")

enum class Member : int {
#define LNS_MEMBER_ENUM(id, name) id,
    LNS_INSTRUMENTED_MEMBERS(LNS_MEMBER_ENUM)
#undef LNS_MEMBER_ENUM
        Count_
};

class Instrumentation
{
public:
    Instrumentation();

    // Makes calls n, n+1, ..., n+times-1 of member, counted from now (n = 1 is
    // the next call), fail with the given number and description; times < 0
    // fails every call from the n-th on. Several faults of one member add up.
    // An unknown member name throws platform::Error (kErrInvalidArgument).
    void failCall(const QString &member, int n, long number = 30599,
                  const QString &description = QStringLiteral("Injected fault"), int times = 1);
    // Milliseconds every call of member takes (0 = none).
    void setLatency(const QString &member, int ms);
    // Removes every fault and latency; the counts stay.
    void clearFaults();
    // Sets every count to 0, the fired faults' too.
    void resetCounts();

    qint64 callCount(const QString &member) const;
    // Every member with a count above 0.
    QMap<QString, qint64> callCounts() const;
    // The calls of all members together.
    qint64 totalCallCount() const;
    // The calls an armed fault failed (thrown or returned as a status).
    qint64 firedCount() const { return m_fired; }

    static QStringList memberNames();
    static QString memberName(Member m);

    // Counts the call, spends the latency and throws an armed fault
    // (platform::Error with the fault's number and description, source given).
    void hit(Member m, const char *source)
    {
        const auto i = static_cast<std::size_t>(m);
        ++m_counts[i];
        if (m_armed)
            slowPath(i, source);
    }
    // The resource catalog reports faults as a status: 0 or the fault's number.
    long hitStatus(Member m);

private:
    struct Fault
    {
        qint64 first;
        qint64 last; // -1: no end
        long number;
        QString description;
    };
    static constexpr std::size_t kMembers = static_cast<std::size_t>(Member::Count_);
    std::size_t indexOf(const QString &member) const;
    void slowPath(std::size_t i, const char *source);
    const Fault *faultFor(std::size_t i) const;
    void updateArmed();

    std::array<qint64, kMembers> m_counts{};
    std::array<int, kMembers> m_latency{};
    std::array<QVector<Fault>, kMembers> m_faults;
    qint64 m_fired = 0;
    bool m_armed = false;
};

} // namespace lns
