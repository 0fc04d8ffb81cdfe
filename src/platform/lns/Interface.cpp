/*
 * Gives access to the network variables, configuration properties and LonMark objects of a device
 * or device template through one shared InterfaceOwner. Names, types and initial values come from
 * the owner's model; a device's own values, types and modes lie in the tables nv_state, cp_values
 * and lm_modes and override the model. A deviceId of 0 or less means a template: its reads give
 * initial values and its writes are refused. Value reads and writes require a device that answers,
 * while monitor points live in the object server's core. A type change is staged in the store and
 * takes effect in CommitType().
 */
#include "platform/lns/Interface.h"

#include "platform/lns/ComponentApps.h"
#include "platform/lns/Core.h"
#include "platform/lns/Errors.h"

namespace lns {

namespace {
// Class names used as the source of errors, both for those raised here and for injected faults,
// which get them through hit().
const char *const kNv = "NetworkVariable";
const char *const kNvs = "NetworkVariables";
const char *const kCp = "ConfigProperty";
const char *const kCps = "ConfigProperties";
const char *const kLm = "LonMarkObject";
const char *const kLms = "LonMarkObjects";

using detail::InterfaceOwner;

[[noreturn]] void notFound(const QString &what, const char *source) { raise(kErrItemNotFound, what, QLatin1String(source)); }

[[noreturn]] void readOnly(const char *source)
{
    raise(kErrReadOnly, QStringLiteral("The values of a device template cannot be written"), QLatin1String(source));
}

// Writes to a device's values in one transaction with the reading of where
// the device stands: the write lock comes first, so nothing changes between
// the check and the write. A device that cannot be reached is refused after
// the transaction ended, so its time-out holds no lock.
template <class Write> void writeReached(const InterfaceOwner &o, bool networkVariable, const char *source, Write write)
{
    // Filled only when the device is refused. It is declared outside the block so that it outlives
    // the transaction.
    detail::DeviceAccess refused;
    {
        sql::Transaction transaction(o.store->db(source));
        const detail::DeviceAccess access = o.store->deviceAccess(o.deviceId, source);
        if (access.reachable(networkVariable)) {
            // If write() throws, for instance on a value the type does not accept, the commit
            // below is not reached.
            write();
            transaction.commit();
            return;
        }
        refused = access;
    }
    o.store->requireReachable(refused, networkVariable, source);
}

// Only the display form uses this sign. canonicalValue() does not take it, so changing the sign
// alters how stored values are shown, not what is stored.
QChar decimalSign(const InterfaceOwner &o) { return o.store->core->decimalSign; }

// Elements of structured values (other types have element 0, the whole value).
int elementCount(const TypeInfo &type)
{
    return type.kind == TypeInfo::Kind::Structure ? static_cast<int>(type.fields.size()) : 1;
}

void requireElement(const TypeInfo &type, int n)
{
    // Elements count from 0, unlike the positions given to Item(), which count from 1: a structure
    // of 3 fields accepts 0, 1 and 2, any other type only 0.
    if (n < 0 || n >= elementCount(type))
        raise(kErrInvalidArgument, QStringLiteral("%1 has no element %2").arg(type.name, QString::number(n)),
              QLatin1String(kCp));
}

QString elementOf(const TypeInfo &type, const QString &canonical, int n, QChar sign)
{
    requireElement(type, n);
    if (type.kind != TypeInfo::Kind::Structure)
        return displayValue(type, canonical, sign);
    // Field n is formatted with its own type, not with the structure's. value(n) gives an empty
    // string if the stored text splits into fewer elements than there are fields.
    return displayValue(type.fields.at(n), splitElements(type, canonical).value(n), sign);
}

QString withElement(const TypeInfo &type, const QString &canonical, int n, const QString &text)
{
    requireElement(type, n);
    if (type.kind != TypeInfo::Kind::Structure)
        return canonicalValue(type, text);
    // Only slot n is replaced: with the elements a, b, c and n = 1, the text replaces b while a
    // and c go back as they were stored.
    QStringList elements = splitElements(type, canonical);
    elements[n] = canonicalValue(type.fields.at(n), text);
    return canonicalValue(type, joinElements(type, elements)); // the whole value stays one the type accepts
}

// ---- stored network-variable state ----

struct NvState
{
    // Unset means that no value is stored, and the reader then takes the model's initial value.
    std::optional<QString> value;
    // Empty means the type from the definition.
    QString typeName;
    // An optional, because 0 is an index that can be stored and must differ from "not set".
    std::optional<int> snvtIndex;
    int connections = 0;
};

// The stored state at columns first, first + 1, ... of a statement's row.
NvState nvStateAt(const sql::Statement &s, int first)
{
    // Expects the columns in the order value, type_name, snvt_index, connections; both SELECT
    // statements that feed this function must keep it.
    NvState state;
    if (!s.isNull(first))
        state.value = s.text(first);
    state.typeName = s.text(first + 1);
    if (!s.isNull(first + 2))
        state.snvtIndex = s.integer(first + 2);
    state.connections = s.integer(first + 3);
    return state;
}

// Reads the stored state without asking whether the device answers, so it suits type and
// connection queries and code inside writeReached(), which has made that check. A template, or a
// variable without a row, gets the default NvState.
NvState nvState(const InterfaceOwner &o, int position, const char *source)
{
    NvState state;
    if (o.deviceId <= 0)
        return state;
    sql::Statement &s = o.store->db(source).bound(
        "SELECT value, type_name, snvt_index, connections FROM nv_state WHERE device_id = ? AND nv = ?", o.deviceId,
        position);
    if (s.step())
        state = nvStateAt(s, 0);
    s.reset();
    return state;
}

// The stored state of a variable read from the device, which must answer:
// where the device stands and the state in one statement.
NvState nvReached(const InterfaceOwner &o, int position, const char *source)
{
    // A template has no device to reach, so it skips the check and its values come from the model.
    if (o.deviceId <= 0)
        return {};
    // The placeholder in the join comes first, so position is bound before deviceId, the reverse
    // of nvState(). The left join keeps the device's row even when the variable has no state, so
    // reachability can still be judged. The access columns fill 0 to 4, which puts value at 5,
    // type_name at 6, snvt_index at 7 and connections at 8.
    sql::Statement &s = o.store->db(source).bound(
        "SELECT " LNS_DEVICE_ACCESS_COLUMNS ", n.value, n.type_name, n.snvt_index, n.connections FROM" LNS_DEVICE_ACCESS_TABLES
        " LEFT JOIN nv_state n ON n.device_id = d.id AND n.nv = ? WHERE d.id = ?",
        position, o.deviceId);
    const detail::DeviceAccess access = detail::NetworkStore::accessAt(s, source);
    // No row of its own yet: the variable has its initial state.
    const NvState state = s.isNull(8) ? NvState{} : nvStateAt(s, 5);
    // The state has been copied out by now. Resetting before requireReachable() means that the
    // delay of an unreachable device is not spent with the statement still on its row.
    s.reset();
    o.store->requireReachable(access, true, source);
    return state;
}

const TypeInfo &nvType(const InterfaceOwner &o, int position, const NvState &state)
{
    // A stored type name counts only while the model still offers it for this variable; otherwise
    // the type falls back to the one in the definition.
    if (!state.typeName.isEmpty())
        if (const TypeInfo *t = o.model->alternativeType(position, state.typeName))
            return *t;
    return o.model->definition.networkVariables.at(position).type;
}

const NvDefinition &nvDefinition(const InterfaceOwner &o, int position) { return o.model->definition.networkVariables.at(position); }
const CpDefinition &cpDefinition(const InterfaceOwner &o, int index) { return o.model->definition.configProperties.at(index); }

// The canonical value of a property.
QString cpCanonical(const InterfaceOwner &o, int index, const char *source)
{
    // Makes no reachability check. setElementValue() calls this inside writeReached(), where the
    // device has already been found to answer.
    if (o.deviceId > 0)
        if (const auto v = o.store->db(source).textOf("SELECT value FROM cp_values WHERE device_id = ? AND cp = ?",
                                                      o.deviceId, index))
            return *v;
    return o.model->propertyInitial.at(index);
}

// The canonical value of a property read from the device, which must answer:
// where the device stands and its value in one statement.
QString cpReached(const InterfaceOwner &o, int index, const char *source)
{
    if (o.deviceId <= 0)
        return o.model->propertyInitial.at(index);
    // As in nvReached(), the join's placeholder is bound first and the access columns take 0 to 4,
    // so the property's value is column 5. It is NULL when the device has no stored value, and the
    // model's initial value is returned instead.
    sql::Statement &s = o.store->db(source).bound("SELECT " LNS_DEVICE_ACCESS_COLUMNS ", v.value FROM" LNS_DEVICE_ACCESS_TABLES
                                                  " LEFT JOIN cp_values v ON v.device_id = d.id AND v.cp = ?"
                                                  " WHERE d.id = ?",
                                                  index, o.deviceId);
    const detail::DeviceAccess access = detail::NetworkStore::accessAt(s, source);
    const std::optional<QString> stored = s.isNull(5) ? std::nullopt : std::optional<QString>(s.text(5));
    s.reset();
    // The flag false marks a property access; network variables pass true, as they cannot be
    // reached while the system is off-net.
    o.store->requireReachable(access, false, source);
    return stored ? *stored : o.model->propertyInitial.at(index);
}

// Inserts the value or replaces the one stored before. The text must already be canonical, since
// nothing is converted or checked here, and the callers run it inside the transaction of
// writeReached().
void storeCp(const InterfaceOwner &o, int index, const QString &canonical, const char *source)
{
    o.store->db(source).run("INSERT INTO cp_values(device_id, cp, value) VALUES(?, ?, ?)"
                            " ON CONFLICT(device_id, cp) DO UPDATE SET value = excluded.value",
                            o.deviceId, index, canonical);
}

} // namespace

// ---- Interface -------------------------------------------------------------

Interface::Interface(std::shared_ptr<InterfaceOwner> owner) : m_owner(std::move(owner)) {}

// A new collection is made on each call. It holds no state but the shared owner, so two
// collections from one interface show the same values.
std::shared_ptr<lns::NetworkVariables> Interface::NetworkVariables() const
{
    return std::make_shared<lns::NetworkVariables>(m_owner);
}

std::shared_ptr<lns::LonMarkObjects> Interface::LonMarkObjects() const { return std::make_shared<lns::LonMarkObjects>(m_owner); }

std::shared_ptr<lns::ConfigProperties> Interface::ConfigProperties() const
{
    // Kind 0 selects the properties of the device as a whole; the number is not used for it.
    return std::make_shared<lns::ConfigProperties>(m_owner, 0, 0);
}

// ---- ConfigProperty(ies) ---------------------------------------------------

ConfigProperty::ConfigProperty(std::shared_ptr<InterfaceOwner> owner, int index) : m_owner(std::move(owner)), m_index(index) {}

QString ConfigProperty::Name() const { return cpDefinition(*m_owner, m_index).name; }

int ConfigProperty::Scope() const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_Scope, kCp);
    return cpDefinition(*m_owner, m_index).scope;
}

int ConfigProperty::TypeIndex() const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_TypeIndex, kCp);
    return cpDefinition(*m_owner, m_index).typeIndex;
}

QString ConfigProperty::Value() const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_Value_get, kCp);
    // The type comes from the model and the text from the device, so a template shows its initial
    // value here without a reachability check.
    return displayValue(cpDefinition(*m_owner, m_index).type, cpReached(*m_owner, m_index, kCp), decimalSign(*m_owner));
}

void ConfigProperty::setValue(const QString &value)
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_Value_set, kCp);
    if (m_owner->deviceId <= 0)
        readOnly(kCp);
    // The text is converted inside the write step, after the reachability check. A device that
    // does not answer is therefore reported as unreachable even when the value would be refused as
    // well.
    writeReached(*m_owner, false, kCp, [&] {
        storeCp(*m_owner, m_index, canonicalValue(cpDefinition(*m_owner, m_index).type, value), kCp);
    });
}

QString ConfigProperty::ElementValue(int n) const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_ElementValue_get, kCp);
    // The property is read before n is checked, so an unreachable device is reported ahead of a
    // bad element number.
    return elementOf(cpDefinition(*m_owner, m_index).type, cpReached(*m_owner, m_index, kCp), n, decimalSign(*m_owner));
}

void ConfigProperty::setElementValue(int n, const QString &value)
{
    m_owner->store->instrumentation().hit(Member::ConfigProperty_ElementValue_set, kCp);
    if (m_owner->deviceId <= 0)
        readOnly(kCp);
    // Reading the old value and storing the new one share one transaction. Otherwise two writers
    // that change different elements could each start from the same old value, and the later one
    // would undo the earlier.
    writeReached(*m_owner, false, kCp, [&] {
        const QString updated =
            withElement(cpDefinition(*m_owner, m_index).type, cpCanonical(*m_owner, m_index, kCp), n, value);
        storeCp(*m_owner, m_index, updated, kCp);
    });
}

int ConfigProperty::ElementCount() const { return elementCount(cpDefinition(*m_owner, m_index).type); }

ConfigProperties::ConfigProperties(std::shared_ptr<InterfaceOwner> owner, int ownerKind, int ownerNumber)
    : m_owner(std::move(owner)), m_ownerKind(ownerKind), m_ownerNumber(ownerNumber)
{
}

// Returns indexes into the definition's configProperties, not positions in this collection. Kind 1
// takes the list of LonMark object m_ownerNumber, kind 2 that of network variable m_ownerNumber,
// both counted from 0; any other kind takes the device's own list.
const QVector<int> &ConfigProperties::indices() const
{
    switch (m_ownerKind) {
    case 1:
        return m_owner->model->blockProperties.at(m_ownerNumber);
    case 2:
        return m_owner->model->variableProperties.at(m_ownerNumber);
    default:
        return m_owner->model->deviceProperties;
    }
}

int ConfigProperties::Count() const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperties_Count, kCps);
    return static_cast<int>(indices().size());
}

std::shared_ptr<ConfigProperty> ConfigProperties::Item(int position) const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperties_Item, kCps);
    const QVector<int> &all = indices();
    if (position < 1 || position > all.size())
        notFound(QStringLiteral("There is no configuration property %1").arg(position), kCps);
    // With indices() giving 4 and 7, Item(2) yields the property at index 7 of the definition, and
    // Item(0) or Item(3) is not found.
    return std::make_shared<ConfigProperty>(m_owner, all.at(position - 1));
}

std::shared_ptr<ConfigProperty> ConfigProperties::Item(const QString &name) const
{
    m_owner->store->instrumentation().hit(Member::ConfigProperties_Item, kCps);
    // Only this owner's properties are searched, ignoring case; if two names match, the first in
    // the list is taken.
    for (int index : indices())
        if (cpDefinition(*m_owner, index).name.compare(name, Qt::CaseInsensitive) == 0)
            return std::make_shared<ConfigProperty>(m_owner, index);
    notFound(QStringLiteral("There is no configuration property \"%1\"").arg(name), kCps);
}

// ---- NetworkVariable(s) ----------------------------------------------------

NetworkVariable::NetworkVariable(std::shared_ptr<InterfaceOwner> owner, int position)
    : m_owner(std::move(owner)), m_position(position)
{
}

QString NetworkVariable::Name() const { return nvDefinition(*m_owner, m_position).name; }
// The index written in the definition, which need not equal m_position, the place of the variable
// in the list.
int NetworkVariable::Index() const { return nvDefinition(*m_owner, m_position).index; }
bool NetworkVariable::IsInput() const { return nvDefinition(*m_owner, m_position).input; }
qint64 NetworkVariable::deviceId() const { return m_owner->deviceId; }

QString NetworkVariable::Value() const
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_Value_get, kNv);
    // Value and type come from one snapshot, so the text is not displayed under a type that was
    // committed after it was read.
    const NvState state = nvReached(*m_owner, m_position, kNv);
    const QString canonical = state.value ? *state.value : m_owner->model->variableInitial.at(m_position);
    return displayValue(nvType(*m_owner, m_position, state), canonical, decimalSign(*m_owner));
}

void NetworkVariable::setValue(const QString &value)
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_Value_set, kNv);
    if (m_owner->deviceId <= 0)
        readOnly(kNv);
    writeReached(*m_owner, true, kNv, [&] {
        // The current type is read under the write lock, so the text is converted for the type the
        // variable has when the value is stored.
        const NvState state = nvState(*m_owner, m_position, kNv);
        const QString canonical = canonicalValue(nvType(*m_owner, m_position, state), value);
        // On an existing row only the value changes; type name, type index and connection count
        // stay.
        m_owner->store->db(kNv).run("INSERT INTO nv_state(device_id, nv, value) VALUES(?, ?, ?)"
                                    " ON CONFLICT(device_id, nv) DO UPDATE SET value = excluded.value",
                                    m_owner->deviceId, m_position, canonical);
    });
}

QString NetworkVariable::TypeName() const
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_TypeName, kNv);
    // Works for an unreachable device as well. A type set but not yet committed does not show
    // here.
    return nvType(*m_owner, m_position, nvState(*m_owner, m_position, kNv)).name;
}

int NetworkVariable::SnvtIndex() const
{
    const NvState state = nvState(*m_owner, m_position, kNv);
    return state.snvtIndex ? *state.snvtIndex : nvDefinition(*m_owner, m_position).snvtIndex;
}

namespace {
// Shared guard of the type setters and CommitType(): refuses a template and a variable with at
// least one connection. CommitType() runs it again because connections may have been added since
// the setters ran.
void requireChangeable(const InterfaceOwner &o, int position, const char *source)
{
    if (o.deviceId <= 0)
        readOnly(source);
    if (nvState(o, position, source).connections > 0)
        raise(kErrBound, QStringLiteral("The network variable is bound; its type cannot change"), QLatin1String(source));
}
} // namespace

void NetworkVariable::setSnvtIndex(int index)
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_SnvtIndex_set, kNv);
    requireChangeable(*m_owner, m_position, kNv);
    if (index < 0 || index > 0xFFFF)
        raise(kErrInvalidArgument, QStringLiteral("%1 is no type index").arg(index), QLatin1String(kNv));
    // The entry is keyed by device and position and kept in the store, so another NetworkVariable
    // object for the same variable on that store can complete the change. The database is not
    // touched before CommitType().
    auto &pending = m_owner->store->pendingTypes[{m_owner->deviceId, m_position}];
    pending.snvtIndex = index;
}

void NetworkVariable::setTypeName(const QString &typeName)
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_TypeName_set, kNv);
    requireChangeable(*m_owner, m_position, kNv);
    // An unsuitable name is refused before the entry is touched, so an earlier pending name stays
    // in place.
    if (!m_owner->model->alternativeType(m_position, typeName))
        raise(kErrUnknownType,
              QStringLiteral("The network variable %1 cannot take the type \"%2\"").arg(Name(), typeName),
              QLatin1String(kNv));
    auto &pending = m_owner->store->pendingTypes[{m_owner->deviceId, m_position}];
    pending.typeName = typeName;
}

void NetworkVariable::CommitType()
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_CommitType, kNv);
    requireChangeable(*m_owner, m_position, kNv);
    const auto key = qMakePair(m_owner->deviceId, m_position);
    // value() gives a default entry when nothing is pending, so a commit without setTypeName()
    // ends in the error below, even if a type index was set.
    const auto pending = m_owner->store->pendingTypes.value(key);
    if (pending.typeName.isEmpty())
        raise(kErrInvalidArgument, QStringLiteral("No type name was set before the commit"), QLatin1String(kNv));
    const TypeInfo *type = m_owner->model->alternativeType(m_position, pending.typeName);
    if (!type)
        raise(kErrUnknownType, QStringLiteral("The type \"%1\" is not known").arg(pending.typeName), QLatin1String(kNv));
    // The two indexes are compared only if one was set and the type has one of its own. For a type
    // with index 39, a pending 40 is refused, while 39 or none stores 39; for a type with index 0,
    // a pending 5 is stored as 5.
    if (pending.snvtIndex >= 0 && type->index != 0 && pending.snvtIndex != type->index)
        raise(kErrInvalidArgument,
              QStringLiteral("The type index %1 is not that of %2 (%3)")
                  .arg(QString::number(pending.snvtIndex), type->name, QString::number(type->index)),
              QLatin1String(kNv));
    const int snvtIndex = pending.snvtIndex >= 0 ? pending.snvtIndex : type->index;
    // The value is replaced by the new type's default in the same statement, because text stored
    // for the old type may not fit the new one. The connection count is left as it is.
    m_owner->store->db(kNv).run("INSERT INTO nv_state(device_id, nv, value, type_name, snvt_index) VALUES(?, ?, ?, ?, ?)"
                                " ON CONFLICT(device_id, nv) DO UPDATE SET value = excluded.value,"
                                " type_name = excluded.type_name, snvt_index = excluded.snvt_index",
                                m_owner->deviceId, m_position, detail::defaultValue(*type), type->name, snvtIndex);
    // Removed only after the statement succeeded, so a commit that throws keeps the pending type
    // and can be repeated.
    m_owner->store->pendingTypes.remove(key);
}

std::shared_ptr<lns::Connections> NetworkVariable::Connections() const
{
    m_owner->store->instrumentation().hit(Member::NetworkVariable_Connections, kNv);
    // Holds the count as it is now; a later setConnectionCount() does not reach an object already
    // handed out.
    return std::make_shared<lns::Connections>(nvState(*m_owner, m_position, kNv).connections);
}

void NetworkVariable::setConnectionCount(int count)
{
    if (m_owner->deviceId <= 0)
        readOnly(kNv);
    if (count < 0)
        raise(kErrInvalidArgument, QStringLiteral("A connection count is not negative"), QLatin1String(kNv));
    // Creates the row if the variable has none, leaving value and type unset. A count above 0
    // blocks type changes until it is set back to 0.
    m_owner->store->db(kNv).run("INSERT INTO nv_state(device_id, nv, connections) VALUES(?, ?, ?)"
                                " ON CONFLICT(device_id, nv) DO UPDATE SET connections = excluded.connections",
                                m_owner->deviceId, m_position, count);
}

std::shared_ptr<lns::ConfigProperties> NetworkVariable::ConfigProperties() const
{
    return std::make_shared<lns::ConfigProperties>(m_owner, 2, m_position);
}

// Monitor point members: read from, and written to, the object server's state.
namespace {
detail::MonitorPoint readPoint(const InterfaceOwner &o, int position)
{
    // Returns a copy, so changing it has no effect on the server. A variable without a point reads
    // as a default MonitorPoint.
    if (const detail::MonitorPoint *p = o.store->core->monitorPoint(o.store.get(), o.deviceId, position))
        return *p;
    return {};
}

// Common path of the monitor setters: count the call, refuse a template, change the point, then
// update polling. The member is a parameter because setMonitorTag() is metered under its own name,
// while the other setters share NetworkVariable_Monitor_set.
template <class F> void changePoint(const InterfaceOwner &o, int position, Member member, F change)
{
    o.store->instrumentation().hit(member, kNv);
    if (o.deviceId <= 0)
        raise(kErrReadOnly, QStringLiteral("A device template's variables cannot be monitored"), QLatin1String(kNv));
    o.store->db(kNv);
    change(o.store->core->monitorPointForWrite(o.store, o.deviceId, position));
    // Must follow the change, so that polling is decided from the new settings. The key names the
    // store by its address, as the lookup in readPoint() does.
    o.store->core->updatePolling(detail::MonitorKey{o.store.get(), o.deviceId, position});
}
} // namespace

bool NetworkVariable::MonitorSwitch() const { return readPoint(*m_owner, m_position).monitorSwitch; }
void NetworkVariable::setMonitorSwitch(bool on)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set, [on](detail::MonitorPoint &p) { p.monitorSwitch = on; });
}
int NetworkVariable::PollInterval() const { return readPoint(*m_owner, m_position).pollInterval; }
void NetworkVariable::setPollInterval(int tenths)
{
    // Checked ahead of changePoint(), so a negative interval is neither counted as a call nor able
    // to trigger an injected fault.
    if (tenths < 0)
        raise(kErrInvalidArgument, QStringLiteral("A poll interval is not negative"), QLatin1String(kNv));
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set,
                [tenths](detail::MonitorPoint &p) { p.pollInterval = tenths; });
}
bool NetworkVariable::MonitorActive() const { return readPoint(*m_owner, m_position).active; }
void NetworkVariable::setMonitorActive(bool on)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set, [on](detail::MonitorPoint &p) { p.active = on; });
}
bool NetworkVariable::MonitorOptionAll() const { return readPoint(*m_owner, m_position).optionAll; }
void NetworkVariable::setMonitorOptionAll(bool on)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set, [on](detail::MonitorPoint &p) { p.optionAll = on; });
}
bool NetworkVariable::MonitorOptionInputs() const { return readPoint(*m_owner, m_position).optionInputs; }
void NetworkVariable::setMonitorOptionInputs(bool on)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set, [on](detail::MonitorPoint &p) { p.optionInputs = on; });
}
int NetworkVariable::MonitorMode() const { return readPoint(*m_owner, m_position).mode; }
void NetworkVariable::setMonitorMode(int mode)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_Monitor_set, [mode](detail::MonitorPoint &p) { p.mode = mode; });
}
qint32 NetworkVariable::MonitorTag() const { return readPoint(*m_owner, m_position).tag; }
void NetworkVariable::setMonitorTag(qint32 tag)
{
    changePoint(*m_owner, m_position, Member::NetworkVariable_MonitorTag_set, [tag](detail::MonitorPoint &p) { p.tag = tag; });
}

NetworkVariables::NetworkVariables(std::shared_ptr<InterfaceOwner> owner) : m_owner(std::move(owner)) {}

// Not metered, so the bounds check in Item() adds nothing to the call counts.
int NetworkVariables::Count() const { return static_cast<int>(m_owner->model->definition.networkVariables.size()); }

std::shared_ptr<NetworkVariable> NetworkVariables::Item(int index) const
{
    m_owner->store->instrumentation().hit(Member::NetworkVariables_Item, kNvs);
    if (index < 1 || index > Count())
        notFound(QStringLiteral("There is no network variable %1").arg(index), kNvs);
    // Callers count from 1 and the objects from 0: with 3 variables, Item(3) gives position 2. The
    // argument is a place in the list, not the value of NetworkVariable::Index().
    return std::make_shared<NetworkVariable>(m_owner, index - 1);
}

std::shared_ptr<NetworkVariable> NetworkVariables::Item(const QString &name) const
{
    m_owner->store->instrumentation().hit(Member::NetworkVariables_Item, kNvs);
    const auto &all = m_owner->model->definition.networkVariables;
    // Names are compared without regard to case, and the first match in definition order is
    // returned.
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return std::make_shared<NetworkVariable>(m_owner, i);
    notFound(QStringLiteral("There is no network variable \"%1\"").arg(name), kNvs);
}

// ---- LonMarkObject(s) ------------------------------------------------------

LonMarkObject::LonMarkObject(std::shared_ptr<InterfaceOwner> owner, int position) : m_owner(std::move(owner)), m_position(position) {}

QString LonMarkObject::Name() const { return m_owner->model->definition.lonMarkObjects.at(m_position).name; }
int LonMarkObject::TypeIndex() const { return m_owner->model->definition.lonMarkObjects.at(m_position).typeIndex; }

// Reads the stored mode without checking that the device answers. A template, or an object whose
// mode was not set, gives 0.
int LonMarkObject::Mode() const
{
    if (m_owner->deviceId <= 0)
        return 0;
    return static_cast<int>(m_owner->store->db(kLm)
                                .int64Of("SELECT mode FROM lm_modes WHERE device_id = ? AND lm = ?", m_owner->deviceId, m_position)
                                .value_or(0));
}

void LonMarkObject::setMode(int mode)
{
    m_owner->store->instrumentation().hit(Member::LonMarkObject_Mode_set, kLm);
    if (m_owner->deviceId <= 0)
        readOnly(kLm);
    if (mode < 0 || mode > 0xFFFF)
        raise(kErrInvalidArgument, QStringLiteral("%1 is no mode").arg(mode), QLatin1String(kLm));
    // Checking the device and storing the mode share a transaction, so the device cannot be
    // removed between them. The access result is not examined, so unlike a value, a mode can also
    // be set on a device that does not answer.
    sql::Transaction transaction(m_owner->store->db(kLm));
    m_owner->store->deviceAccess(m_owner->deviceId, kLm); // the device must still exist
    m_owner->store->db(kLm).run("INSERT INTO lm_modes(device_id, lm, mode) VALUES(?, ?, ?)"
                                " ON CONFLICT(device_id, lm) DO UPDATE SET mode = excluded.mode",
                                m_owner->deviceId, m_position, mode);
    transaction.commit();
}

std::shared_ptr<lns::ConfigProperties> LonMarkObject::ConfigProperties() const
{
    return std::make_shared<lns::ConfigProperties>(m_owner, 1, m_position);
}

std::shared_ptr<lns::ComponentApps> LonMarkObject::ComponentApps() const
{
    // Looked up by template and object position, not by device, so devices made from one template
    // share these entries.
    return detail::makeApps(m_owner->store, detail::AppsScope::LonMarkObject, m_owner->templateId, m_position);
}

LonMarkObjects::LonMarkObjects(std::shared_ptr<InterfaceOwner> owner) : m_owner(std::move(owner)) {}

int LonMarkObjects::Count() const { return static_cast<int>(m_owner->model->definition.lonMarkObjects.size()); }

std::shared_ptr<LonMarkObject> LonMarkObjects::Item(int position) const
{
    m_owner->store->instrumentation().hit(Member::LonMarkObjects_Item, kLms);
    if (position < 1 || position > Count())
        notFound(QStringLiteral("There is no LonMark object %1").arg(position), kLms);
    // The position is stored counting from 0, which is also the number used in lm_modes and for
    // the object's properties.
    return std::make_shared<LonMarkObject>(m_owner, position - 1);
}

std::shared_ptr<LonMarkObject> LonMarkObjects::Item(const QString &name) const
{
    m_owner->store->instrumentation().hit(Member::LonMarkObjects_Item, kLms);
    const auto &all = m_owner->model->definition.lonMarkObjects;
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return std::make_shared<LonMarkObject>(m_owner, i);
    notFound(QStringLiteral("There is no LonMark object \"%1\"").arg(name), kLms);
}

} // namespace lns
