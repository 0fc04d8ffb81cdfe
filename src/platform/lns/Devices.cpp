/*
 * Gives access to the devices and device templates of a network, backed by rows in the network
 * database. The objects carry a shared store and a row id, not a copy of the row, so changes made
 * elsewhere show at the next read and a deleted row surfaces as kErrItemNotFound. Work runs in a
 * fixed order: a template is added by name, a definition is imported into it, and then a
 * subsystem's device collection can create devices from it. Once devices use a template, both its
 * import and its removal are refused. Device lists go through the store's id cache, and interface
 * models through its cache by template version.
 */
#include "platform/lns/Devices.h"

#include "platform/lns/ComponentApps.h"
#include "platform/lns/Core.h"
#include "platform/lns/Errors.h"
#include "platform/lns/Interface.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Network.h"

namespace lns {

namespace {
const char *const kDevice = "AppDevice";
const char *const kDevices = "AppDevices";
const char *const kTemplate = "DeviceTemplate";
const char *const kTemplates = "DeviceTemplates";

// Must not return: callers test an optional, call this when it is empty, and dereference the
// optional on the next line.
[[noreturn]] void notFound(const QString &what, const char *source)
{
    raise(kErrItemNotFound, what, QLatin1String(source));
}

[[noreturn]] void deviceGone() { notFound(QStringLiteral("The device no longer exists"), kDevice); }

// A deviceId of 0 makes the template itself the owner. The owner shares the model, so that model
// stays alive as long as the owner does, even after the store's cache has moved on to a newer
// version.
std::shared_ptr<lns::Interface> interfaceOf(const std::shared_ptr<detail::NetworkStore> &store, qint64 deviceId,
                                            qint64 templateId, std::shared_ptr<const detail::InterfaceModel> model)
{
    auto owner = std::make_shared<detail::InterfaceOwner>();
    owner->store = store;
    owner->deviceId = deviceId;
    owner->templateId = templateId;
    owner->model = std::move(model);
    return std::make_shared<lns::Interface>(owner);
}
} // namespace

// ---- AppDevice -------------------------------------------------------------

AppDevice::AppDevice(std::shared_ptr<detail::NetworkStore> store, qint64 id) : m_store(std::move(store)), m_id(id) {}

// Reads one integer column of this device's row as an expression: the lambda is called on the spot
// and yields the value. The column must be a string literal, because it is joined to the SQL text
// around it at compile time. The hit is counted before the query, so a read that fails counts too.
#define LNS_DEVICE_FIELD(member, sql)                                                            \
    [&] {                                                                                        \
        m_store->instrumentation().hit(Member::member, kDevice);                                 \
        const auto v = m_store->db(kDevice).int64Of("SELECT " sql " FROM devices WHERE id = ?", m_id); \
        if (!v)                                                                                  \
            deviceGone();                                                                        \
        return *v;                                                                               \
    }()

QString AppDevice::Name() const
{
    m_store->instrumentation().hit(Member::AppDevice_Name, kDevice);
    const auto v = m_store->db(kDevice).textOf("SELECT name FROM devices WHERE id = ?", m_id);
    if (!v)
        deviceGone();
    return *v;
}

QString AppDevice::NeuronId() const
{
    m_store->instrumentation().hit(Member::AppDevice_NeuronId, kDevice);
    const auto v = m_store->db(kDevice).textOf("SELECT neuron_id FROM devices WHERE id = ?", m_id);
    if (!v)
        deviceGone();
    return *v;
}

// Reads the id back from the row although m_id already holds it, so a deleted device raises an
// error instead of reporting a stale number.
long AppDevice::NodeId() const { return static_cast<long>(LNS_DEVICE_FIELD(AppDevice_NodeId, "id")); }

QString AppDevice::ProgramId() const
{
    m_store->instrumentation().hit(Member::AppDevice_ProgramId, kDevice);
    // A device has no program ID of its own; it comes from the template the device refers to.
    const auto v = m_store->db(kDevice).textOf(
        "SELECT t.program_id FROM devices d JOIN templates t ON t.id = d.template_id WHERE d.id = ?", m_id);
    if (!v)
        deviceGone();
    return *v;
}

int AppDevice::State() const { return static_cast<int>(LNS_DEVICE_FIELD(AppDevice_State, "state")); }

void AppDevice::setState(int state)
{
    m_store->instrumentation().hit(Member::AppDevice_State_set, kDevice);
    // A state must fit in 16 bits: 0 and 65535 pass, while -1 and 65536 are refused before the
    // database is touched.
    if (state < 0 || state > 0xFFFF)
        raise(kErrInvalidArgument, QStringLiteral("%1 is no device state").arg(state), QLatin1String(kDevice));
    m_store->db(kDevice).run("UPDATE devices SET state = ? WHERE id = ?", state, m_id);
    // An UPDATE that matches no row is no SQL error, so the row count is the only sign that the
    // device is gone. It must be read before another statement changes data on this connection.
    // SQLite counts matched rows, so writing the value already there still gives 1.
    if (m_store->db(kDevice).changes() == 0)
        deviceGone();
}

bool AppDevice::Commissioned() const { return LNS_DEVICE_FIELD(AppDevice_Commissioned, "commissioned") != 0; }

// Not counted by the instrumentation, unlike reading the same value through Commissioned.
void AppDevice::setCommissioned(bool commissioned)
{
    m_store->db(kDevice).run("UPDATE devices SET commissioned = ? WHERE id = ?", commissioned, m_id);
    if (m_store->db(kDevice).changes() == 0)
        deviceGone();
}

// An unreachable device gives a test result, not an error: requireReachable waits out the device's
// delay and throws, and the catch turns that into 1. With a delay of 2000 ms the caller is blocked
// for about two seconds. The access is read outside the try, so a deleted device still raises
// kErrItemNotFound. Passing false leaves the network mode out of the decision.
int AppDevice::Test() const
{
    m_store->instrumentation().hit(Member::AppDevice_Test, kDevice);
    const detail::DeviceAccess access = m_store->deviceAccess(m_id, kDevice);
    if (access.unreachable) {
        try {
            m_store->requireReachable(access, false, kDevice);
        } catch (const platform::Error &) {
            return 1; // the device did not answer the test
        }
    }
    // The row is read a second time here; should it have vanished since the access was read, the
    // test counts as failed with 1.
    return static_cast<int>(m_store->db(kDevice).int64Of("SELECT test_result FROM devices WHERE id = ?", m_id).value_or(1));
}

// Sets what Test returns while the device is reachable. The number is stored as given, without a
// range check.
void AppDevice::setTestResult(int result)
{
    m_store->db(kDevice).run("UPDATE devices SET test_result = ? WHERE id = ?", result, m_id);
    if (m_store->db(kDevice).changes() == 0)
        deviceGone();
}

// Reports the stored flag alone. Network variables can be out of reach even when this is false,
// because DeviceAccess::reachable also looks at the network mode.
bool AppDevice::Unreachable() const
{
    const auto v = m_store->db(kDevice).int64Of("SELECT unreachable FROM devices WHERE id = ?", m_id);
    if (!v)
        deviceGone();
    return *v != 0;
}

void AppDevice::setUnreachable(bool unreachable)
{
    m_store->db(kDevice).run("UPDATE devices SET unreachable = ? WHERE id = ?", unreachable, m_id);
    if (m_store->db(kDevice).changes() == 0)
        deviceGone();
}

int AppDevice::UnreachableDelay() const
{
    const auto v = m_store->db(kDevice).int64Of("SELECT unreachable_delay FROM devices WHERE id = ?", m_id);
    if (!v)
        deviceGone();
    return static_cast<int>(*v);
}

void AppDevice::setUnreachableDelay(int ms)
{
    // Both ends are allowed, so the longest wait is ten minutes; 600001 is refused and the old
    // delay stays.
    if (ms < 0 || ms > 600000)
        raise(kErrInvalidArgument, QStringLiteral("A delay runs from 0 to 600000 ms"), QLatin1String(kDevice));
    m_store->db(kDevice).run("UPDATE devices SET unreachable_delay = ? WHERE id = ?", ms, m_id);
    if (m_store->db(kDevice).changes() == 0)
        deviceGone();
}

std::shared_ptr<lns::Interface> AppDevice::Interface() const
{
    m_store->instrumentation().hit(Member::AppDevice_Interface, kDevice);
    // One statement while the template's model is known: the version the
    // device's access names is the one a cached model must have.
    const detail::DeviceAccess access = m_store->deviceAccess(m_id, kDevice);
    return interfaceOf(m_store, m_id, access.templateId, m_store->model(access, kDevice));
}

// The device row names only its subsystem, so the system id is found through the join. The device
// id is handed on along with it.
std::shared_ptr<lns::Subsystems> AppDevice::Subsystems() const
{
    m_store->instrumentation().hit(Member::AppDevice_Subsystems, kDevice);
    const auto system = m_store->db(kDevice).int64Of(
        "SELECT s.system_id FROM devices d JOIN subsystems s ON s.id = d.subsystem_id WHERE d.id = ?", m_id);
    if (!system)
        deviceGone();
    return std::make_shared<lns::Subsystems>(m_store, *system, m_id);
}

// Looks the template id up on each call instead of keeping it in the device object.
std::shared_ptr<DeviceTemplate> AppDevice::Template() const
{
    return std::make_shared<DeviceTemplate>(m_store, m_store->deviceAccess(m_id, kDevice).templateId);
}

#undef LNS_DEVICE_FIELD

// ---- AppDevices ------------------------------------------------------------

AppDevices::AppDevices(std::shared_ptr<detail::NetworkStore> store, qint64 subsystemId, qint64 templateId)
    : m_store(std::move(store)), m_subsystemId(subsystemId), m_templateId(templateId)
{
}

// One class serves two collections: a subsystem id above 0 selects the devices of that subsystem,
// otherwise those of the template. The letter in the cache key keeps them apart, so subsystem 7
// uses "devices/s7" and template 7 uses "devices/t7". The order by id is what gives positions in
// Item their meaning.
QVector<qint64> AppDevices::ids() const
{
    const bool bySubsystem = m_subsystemId > 0;
    return m_store->cachedIds(
        bySubsystem ? QStringLiteral("devices/s%1").arg(m_subsystemId) : QStringLiteral("devices/t%1").arg(m_templateId),
        [this, bySubsystem](sql::Database &db) {
            QVector<qint64> ids;
            sql::Statement &s = bySubsystem
                                    ? db.bound("SELECT id FROM devices WHERE subsystem_id = ? ORDER BY id", m_subsystemId)
                                    : db.bound("SELECT id FROM devices WHERE template_id = ? ORDER BY id", m_templateId);
            while (s.step())
                ids << s.int64(0);
            // The statement is a reference that outlives this function, so it is reset before the
            // ids are handed back.
            s.reset();
            return ids;
        },
        kDevices);
}

// Takes the size of the same cached list that Item indexes, so the count matches the positions
// Item accepts.
int AppDevices::Count() const
{
    m_store->instrumentation().hit(Member::AppDevices_Count, kDevices);
    return static_cast<int>(ids().size());
}

// Positions start at 1 and follow the ids, so they shift when an earlier device is removed. With
// ids 4, 7 and 9, position 2 is device 7; after device 4 is removed, it is device 9. Position 0
// and positions past the end raise kErrItemNotFound.
std::shared_ptr<AppDevice> AppDevices::Item(int position) const
{
    m_store->instrumentation().hit(Member::AppDevices_Item, kDevices);
    const QVector<qint64> all = ids();
    if (position < 1 || position > all.size())
        notFound(QStringLiteral("There is no device %1").arg(position), kDevices);
    return std::make_shared<AppDevice>(m_store, all.at(position - 1));
}

// Asks the database directly, not the cached ids. Add keeps names unique only within a subsystem,
// so devices of one template may share a name across subsystems; the lowest id then wins.
std::shared_ptr<AppDevice> AppDevices::Item(const QString &name) const
{
    m_store->instrumentation().hit(Member::AppDevices_Item, kDevices);
    sql::Database &db = m_store->db(kDevices);
    const auto id = m_subsystemId > 0
                        ? db.int64Of("SELECT id FROM devices WHERE subsystem_id = ? AND name = ?", m_subsystemId, name)
                        : db.int64Of("SELECT id FROM devices WHERE template_id = ? AND name = ? ORDER BY id LIMIT 1",
                                     m_templateId, name);
    if (!id)
        notFound(QStringLiteral("There is no device \"%1\"").arg(name), kDevices);
    return std::make_shared<AppDevice>(m_store, *id);
}

// All checks come before the first write, so a refused call leaves the database unchanged. Only a
// collection made for a subsystem can add, since a new row needs a subsystem id.
std::shared_ptr<AppDevice> AppDevices::Add(const QString &name, const std::shared_ptr<DeviceTemplate> &deviceTemplate)
{
    m_store->instrumentation().hit(Member::AppDevices_Add, kDevices);
    if (m_subsystemId <= 0)
        raise(kErrReadOnly, QStringLiteral("Devices are added to a subsystem"), QLatin1String(kDevices));
    if (!deviceTemplate)
        raise(kErrInvalidArgument, QStringLiteral("A device needs a device template"), QLatin1String(kDevices));
    // A name of nothing but blanks is refused, but blanks around a name are kept, because the
    // trimmed copy serves only this test.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')))
        raise(kErrInvalidArgument, QStringLiteral("\"%1\" is no valid device name").arg(name), QLatin1String(kDevices));
    m_store->model(deviceTemplate->id(), kDevices); // the template must exist here and have an interface
    sql::Database &db = m_store->db(kDevices);
    // Looks only inside this subsystem; another subsystem may hold a device of the same name.
    if (db.int64Of("SELECT id FROM devices WHERE subsystem_id = ? AND name = ?", m_subsystemId, name))
        raise(kErrDuplicateName, QStringLiteral("The device \"%1\" exists already").arg(name), QLatin1String(kDevices));
    // The Neuron ID contains the row id, which exists only after the INSERT. The transaction joins
    // both steps, so a failure in between leaves no device with a blank Neuron ID.
    sql::Transaction transaction(db);
    db.run("INSERT INTO devices(subsystem_id, template_id, name, neuron_id) VALUES(?, ?, ?, '')", m_subsystemId,
           deviceTemplate->id(), name);
    const qint64 id = db.lastInsertId();
    // A Neuron ID unique in the network, made from the network and the device.
    const QString neuronId = QStringLiteral("05%1%2")
                                 .arg(static_cast<qulonglong>(m_store->networkId & 0xFF), 2, 16, QLatin1Char('0'))
                                 .arg(static_cast<qulonglong>(id & 0xFFFFFFFF), 8, 16, QLatin1Char('0'))
                                 .toUpper();
    // Network 3 and device 26 give "05", "03" and "0000001A", together 05030000001A: twelve hex
    // digits, or six bytes. Only the low byte of the network id goes in, so network 259 also gives
    // "03"; the device part tells devices of one network apart.
    db.run("UPDATE devices SET neuron_id = ? WHERE id = ?", neuronId, id);
    transaction.commit();
    return std::make_shared<AppDevice>(m_store, id);
}

// Item raises kErrItemNotFound for an unknown name, so nothing is deleted then; the lookup is also
// counted as an Item hit. AppDevice objects still held for the row fail at their next read of it.
void AppDevices::Remove(const QString &name)
{
    m_store->instrumentation().hit(Member::AppDevices_Remove, kDevices);
    const qint64 id = Item(name)->id();
    m_store->db(kDevices).run("DELETE FROM devices WHERE id = ?", id);
}

// ---- DeviceTemplate --------------------------------------------------------

DeviceTemplate::DeviceTemplate(std::shared_ptr<detail::NetworkStore> store, qint64 id) : m_store(std::move(store)), m_id(id) {}

QString DeviceTemplate::Name() const
{
    m_store->instrumentation().hit(Member::DeviceTemplate_Name, kTemplate);
    const auto v = m_store->db(kTemplate).textOf("SELECT name FROM templates WHERE id = ?", m_id);
    if (!v)
        notFound(QStringLiteral("The device template no longer exists"), kTemplate);
    return *v;
}

QString DeviceTemplate::ProgramId() const
{
    m_store->instrumentation().hit(Member::DeviceTemplate_ProgramId, kTemplate);
    const auto v = m_store->db(kTemplate).textOf("SELECT program_id FROM templates WHERE id = ?", m_id);
    if (!v)
        notFound(QStringLiteral("The device template no longer exists"), kTemplate);
    return *v;
}

// Backslashes become slashes, so a path written in Windows style is read as well. The count is
// taken here and not in ImportDefinition.
void DeviceTemplate::Import(const QString &path)
{
    m_store->instrumentation().hit(Member::DeviceTemplate_Import, kTemplate);
    ImportDefinition(readInterfaceFile(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

// The model is built first, so a definition it rejects leaves the template as it was. The program
// ID and the stored JSON both come from the built model, not from the argument, and so agree with
// each other.
void DeviceTemplate::ImportDefinition(const InterfaceDefinition &definition)
{
    const auto model = detail::buildModel(definition);
    sql::Database &db = m_store->db(kTemplate);
    const auto system = db.int64Of("SELECT system_id FROM templates WHERE id = ?", m_id);
    if (!system)
        notFound(QStringLiteral("The device template no longer exists"), kTemplate);
    const QString programId = model->definition.programId;
    // Leaves out the template itself, so importing the same program ID into it again is no
    // duplicate.
    if (db.int64Of("SELECT id FROM templates WHERE system_id = ? AND program_id = ? AND id <> ?", *system, programId, m_id))
        raise(kErrDuplicateName, QStringLiteral("A device template of program ID %1 exists already").arg(programId),
              QLatin1String(kTemplate));
    if (db.int64Of("SELECT COUNT(*) FROM devices WHERE template_id = ?", m_id).value_or(0) > 0)
        raise(kErrInUse, QStringLiteral("Devices use this template; its interface cannot change"), QLatin1String(kTemplate));
    // Raising the version in the same UPDATE is what retires cached models. A store that cached
    // version 4 sees version 5 at its next lookup and has to load the new definition; without the
    // step it would go on using the old one.
    db.run("UPDATE templates SET program_id = ?, definition = ?, version = version + 1 WHERE id = ?", programId,
           detail::definitionToJson(model->definition), m_id);
}

std::shared_ptr<lns::ComponentApps> DeviceTemplate::ComponentApps() const
{
    // Called only for its check: it raises kErrNotOpen while the network is closed.
    m_store->db(kTemplate);
    return detail::makeApps(m_store, detail::AppsScope::Template, m_id);
}

std::shared_ptr<lns::AppDevices> DeviceTemplate::AppDevices() const
{
    m_store->db(kTemplate);
    // The subsystem id 0 makes this the template's collection, so its Add raises kErrReadOnly.
    return std::make_shared<lns::AppDevices>(m_store, 0, m_id);
}

// Raises kErrInterface until a definition has been imported.
std::shared_ptr<lns::Interface> DeviceTemplate::Interface() const
{
    return interfaceOf(m_store, 0, m_id, m_store->model(m_id, kTemplate));
}

// ---- DeviceTemplates, TemplateLibrary --------------------------------------

DeviceTemplates::DeviceTemplates(std::shared_ptr<detail::NetworkStore> store, qint64 systemId)
    : m_store(std::move(store)), m_systemId(systemId)
{
}

int DeviceTemplates::Count() const
{
    m_store->instrumentation().hit(Member::DeviceTemplates_Count, kTemplates);
    return static_cast<int>(
        m_store->db(kTemplates).int64Of("SELECT COUNT(*) FROM templates WHERE system_id = ?", m_systemId).value_or(0));
}

std::shared_ptr<DeviceTemplate> DeviceTemplates::Item(int position) const
{
    m_store->instrumentation().hit(Member::DeviceTemplates_Item, kTemplates);
    // Position 3 becomes OFFSET 2. Positions below 1 must be caught first, because SQLite treats a
    // negative OFFSET as 0 and position 0 would return the first template.
    const auto id = position < 1 ? std::nullopt
                                 : m_store->db(kTemplates).int64Of(
                                       "SELECT id FROM templates WHERE system_id = ? ORDER BY id LIMIT 1 OFFSET ?",
                                       m_systemId, static_cast<qint64>(position - 1));
    if (!id)
        notFound(QStringLiteral("There is no device template %1").arg(position), kTemplates);
    return std::make_shared<DeviceTemplate>(m_store, *id);
}

std::shared_ptr<DeviceTemplate> DeviceTemplates::Item(const QString &name) const
{
    m_store->instrumentation().hit(Member::DeviceTemplates_Item, kTemplates);
    const auto id = m_store->db(kTemplates).int64Of("SELECT id FROM templates WHERE system_id = ? AND name = ?", m_systemId, name);
    if (!id)
        notFound(QStringLiteral("There is no device template \"%1\"").arg(name), kTemplates);
    return std::make_shared<DeviceTemplate>(m_store, *id);
}

// An empty ID is answered as not found without a query. Others are searched in upper case, so a
// lower-case argument finds an ID stored in capitals.
std::shared_ptr<DeviceTemplate> DeviceTemplates::ItemByProgramId(const QString &programId) const
{
    m_store->instrumentation().hit(Member::DeviceTemplates_ItemByProgramId, kTemplates);
    const auto id = programId.isEmpty()
                        ? std::nullopt
                        : m_store->db(kTemplates).int64Of("SELECT id FROM templates WHERE system_id = ? AND program_id = ?",
                                                          m_systemId, programId.toUpper());
    if (!id)
        notFound(QStringLiteral("There is no device template of program ID %1").arg(programId), kTemplates);
    return std::make_shared<DeviceTemplate>(m_store, *id);
}

// The new template has a name and a kind but no interface yet. AppDevices::Add refuses it until an
// import has supplied one. The kind is stored unchecked.
std::shared_ptr<DeviceTemplate> DeviceTemplates::Add(const QString &name, int kind)
{
    m_store->instrumentation().hit(Member::DeviceTemplates_Add, kTemplates);
    if (name.trimmed().isEmpty())
        raise(kErrInvalidArgument, QStringLiteral("A device template needs a name"), QLatin1String(kTemplates));
    sql::Database &db = m_store->db(kTemplates);
    if (db.int64Of("SELECT id FROM templates WHERE system_id = ? AND name = ?", m_systemId, name))
        raise(kErrDuplicateName, QStringLiteral("The device template \"%1\" exists already").arg(name), QLatin1String(kTemplates));
    db.run("INSERT INTO templates(system_id, name, kind) VALUES(?, ?, ?)", m_systemId, name, kind);
    return std::make_shared<DeviceTemplate>(m_store, db.lastInsertId());
}

// The count of devices must come back as zero before anything is deleted, since device rows refer
// to the template by id.
void DeviceTemplates::Remove(const QString &name)
{
    m_store->instrumentation().hit(Member::DeviceTemplates_Remove, kTemplates);
    const qint64 id = Item(name)->id();
    sql::Database &db = m_store->db(kTemplates);
    if (db.int64Of("SELECT COUNT(*) FROM devices WHERE template_id = ?", id).value_or(0) > 0)
        raise(kErrInUse, QStringLiteral("Devices still use the device template \"%1\"").arg(name), QLatin1String(kTemplates));
    sql::Transaction transaction(db);
    // Kinds 3 and 4 are AppsScope::Template and AppsScope::LonMarkObject, whose rows carry the
    // template id as owner. They go in the same transaction as the template, so a failure cannot
    // leave a template stripped of its applications.
    db.run("DELETE FROM component_apps WHERE owner_kind IN (3, 4) AND owner_id = ?", id);
    db.run("DELETE FROM templates WHERE id = ?", id);
    transaction.commit();
}

TemplateLibrary::TemplateLibrary(std::shared_ptr<detail::NetworkStore> store, qint64 systemId)
    : m_store(std::move(store)), m_systemId(systemId)
{
}

// The check for an open system is made here, when the collection is handed out. The collection's
// own methods check only that the network is open.
std::shared_ptr<lns::DeviceTemplates> TemplateLibrary::DeviceTemplates() const
{
    m_store->requireSystemOpen(m_systemId, "TemplateLibrary");
    return std::make_shared<lns::DeviceTemplates>(m_store, m_systemId);
}

} // namespace lns
