/*
 * Reads and writes the component_apps table, in which a row belongs to one scope, owner id and sub
 * number. These three sit in an AppsOwner that a ComponentApps collection shares with the items it
 * hands out. An item holds that owner and a row id but no values, so its getters query and its
 * setters update the row directly. If the row has been deleted meanwhile, the next such call
 * raises kErrItemNotFound. The setters and the collection's calls report to the owner's
 * instrumentation before they touch the database; the getters do not.
 */
#include "platform/lns/ComponentApps.h"

#include "platform/lns/Core.h"
#include "platform/lns/Errors.h"

namespace lns {

namespace {
const char *const kApp = "ComponentApp";
const char *const kApps = "ComponentApps";
} // namespace

namespace detail {
// Sets store but not core, so it serves the scopes other than Server: AppsOwner reads core for
// that one.
std::shared_ptr<ComponentApps> makeApps(const std::shared_ptr<NetworkStore> &store, AppsScope scope, qint64 ownerId, int sub)
{
    // Called for its check alone: a closed network raises kErrNotOpen here, before a collection is
    // made.
    store->db(kApps);
    auto owner = std::make_shared<AppsOwner>();
    owner->store = store;
    owner->scope = scope;
    owner->ownerId = ownerId;
    owner->sub = sub;
    return std::make_shared<ComponentApps>(owner);
}
} // namespace detail

// ---- ComponentApp ----------------------------------------------------------

ComponentApp::ComponentApp(std::shared_ptr<detail::AppsOwner> owner, qint64 id) : m_owner(std::move(owner)), m_id(id) {}

// The sql takes the row id as its one parameter. Number columns come through here as text too, and
// the caller converts them: "12" becomes 12 in ObjectType().
QString ComponentApp::textField(const char *sql) const
{
    const auto v = m_owner->db(kApp).textOf(sql, m_id);
    if (!v)
        raise(kErrItemNotFound, QStringLiteral("The component application no longer exists"), QLatin1String(kApp));
    return *v;
}

// The sql takes the value first and the row id second.
void ComponentApp::setField(const char *sql, const QString &value)
{
    m_owner->instrumentation().hit(Member::ComponentApp_set, kApp);
    sql::Database &db = m_owner->db(kApp);
    db.run(sql, value, m_id);
    // An UPDATE that matches no row is no error in SQLite, so the count of changed rows tells
    // whether the item still exists. Writing the value a row already has counts as a change too.
    if (db.changes() == 0)
        raise(kErrItemNotFound, QStringLiteral("The component application no longer exists"), QLatin1String(kApp));
}

// The same steps with the value bound as a number, for the INTEGER columns command_id and
// is_default.
void ComponentApp::setField(const char *sql, qint64 value)
{
    m_owner->instrumentation().hit(Member::ComponentApp_set, kApp);
    sql::Database &db = m_owner->db(kApp);
    db.run(sql, value, m_id);
    if (db.changes() == 0)
        raise(kErrItemNotFound, QStringLiteral("The component application no longer exists"), QLatin1String(kApp));
}

QString ComponentApp::Name() const { return textField("SELECT name FROM component_apps WHERE id = ?"); }
QString ComponentApp::ProgId() const { return textField("SELECT prog_id FROM component_apps WHERE id = ?"); }
long ComponentApp::ObjectType() const { return textField("SELECT object_type FROM component_apps WHERE id = ?").toLong(); }
long ComponentApp::CommandId() const { return textField("SELECT command_id FROM component_apps WHERE id = ?").toLong(); }
void ComponentApp::setCommandId(long id) { setField("UPDATE component_apps SET command_id = ? WHERE id = ?", static_cast<qint64>(id)); }
QString ComponentApp::AppText() const { return textField("SELECT app_text FROM component_apps WHERE id = ?"); }
void ComponentApp::setAppText(const QString &text) { setField("UPDATE component_apps SET app_text = ? WHERE id = ?", text); }
bool ComponentApp::IsDefault() const { return textField("SELECT is_default FROM component_apps WHERE id = ?").toInt() != 0; }
void ComponentApp::setIsDefault(bool isDefault)
{
    // Changes this row alone: the flag of the other items stays as it is, so several items of one
    // collection can be the default.
    setField("UPDATE component_apps SET is_default = ? WHERE id = ?", static_cast<qint64>(isDefault ? 1 : 0));
}
QString ComponentApp::Version() const { return textField("SELECT version FROM component_apps WHERE id = ?"); }
void ComponentApp::setVersion(const QString &version) { setField("UPDATE component_apps SET version = ? WHERE id = ?", version); }
QString ComponentApp::ManufacturerId() const { return textField("SELECT manufacturer_id FROM component_apps WHERE id = ?"); }
void ComponentApp::setManufacturerId(const QString &id)
{
    setField("UPDATE component_apps SET manufacturer_id = ? WHERE id = ?", id);
}

// ---- ComponentApps ---------------------------------------------------------

ComponentApps::ComponentApps(std::shared_ptr<detail::AppsOwner> owner) : m_owner(std::move(owner)) {}

int ComponentApps::Count() const
{
    m_owner->instrumentation().hit(Member::ComponentApps_Count, kApps);
    return static_cast<int>(m_owner->db(kApps)
                                .int64Of("SELECT COUNT(*) FROM component_apps WHERE owner_kind = ? AND owner_id = ? AND owner_sub = ?",
                                         static_cast<int>(m_owner->scope), m_owner->ownerId, m_owner->sub)
                                .value_or(0));
}

std::shared_ptr<ComponentApp> ComponentApps::Item(int position) const
{
    m_owner->instrumentation().hit(Member::ComponentApps_Item, kApps);
    // Positions follow the ascending row ids, so position 3 skips two rows. A position below 1
    // must not reach the query: SQLite treats a negative OFFSET as 0, and position 0 would return
    // the first item.
    const auto id = position < 1 ? std::nullopt
                                 : m_owner->db(kApps).int64Of(
                                       "SELECT id FROM component_apps WHERE owner_kind = ? AND owner_id = ? AND owner_sub = ?"
                                       " ORDER BY id LIMIT 1 OFFSET ?",
                                       static_cast<int>(m_owner->scope), m_owner->ownerId, m_owner->sub,
                                       static_cast<qint64>(position - 1));
    if (!id)
        raise(kErrItemNotFound, QStringLiteral("There is no component application %1").arg(position), QLatin1String(kApps));
    return std::make_shared<ComponentApp>(m_owner, *id);
}

std::shared_ptr<ComponentApp> ComponentApps::Item(const QString &name) const
{
    m_owner->instrumentation().hit(Member::ComponentApps_Item, kApps);
    // The name column is NOCASE, so "Browse" also finds "BROWSE"; SQLite folds only ASCII letters
    // this way.
    const auto id = m_owner->db(kApps).int64Of(
        "SELECT id FROM component_apps WHERE owner_kind = ? AND owner_id = ? AND owner_sub = ? AND name = ?",
        static_cast<int>(m_owner->scope), m_owner->ownerId, m_owner->sub, name);
    if (!id)
        raise(kErrItemNotFound, QStringLiteral("There is no component application \"%1\"").arg(name), QLatin1String(kApps));
    return std::make_shared<ComponentApp>(m_owner, *id);
}

std::shared_ptr<ComponentApp> ComponentApps::Add(const QString &name, const QString &progId, long objectType)
{
    m_owner->instrumentation().hit(Member::ComponentApps_Add, kApps);
    // The trimmed name is used for this test only; the name is stored with its blanks.
    if (name.trimmed().isEmpty())
        raise(kErrInvalidArgument, QStringLiteral("A component application needs a name"), QLatin1String(kApps));
    sql::Database &db = m_owner->db(kApps);
    // Looked up before the INSERT so that a name in use gives kErrDuplicateName. The UNIQUE
    // constraint of the table covers the same four columns.
    if (db.int64Of("SELECT id FROM component_apps WHERE owner_kind = ? AND owner_id = ? AND owner_sub = ? AND name = ?",
                   static_cast<int>(m_owner->scope), m_owner->ownerId, m_owner->sub, name))
        raise(kErrDuplicateName, QStringLiteral("The component application \"%1\" exists already").arg(name),
              QLatin1String(kApps));
    // The columns left out take the defaults of the table: command id 0, not the default, and
    // empty texts until the setters fill them.
    db.run("INSERT INTO component_apps(owner_kind, owner_id, owner_sub, name, prog_id, object_type)"
           " VALUES(?, ?, ?, ?, ?, ?)",
           static_cast<int>(m_owner->scope), m_owner->ownerId, m_owner->sub, name, progId, static_cast<qint64>(objectType));
    return std::make_shared<ComponentApp>(m_owner, db.lastInsertId());
}

void ComponentApps::Remove(int position)
{
    m_owner->instrumentation().hit(Member::ComponentApps_Remove, kApps);
    // Item() raises for a position that does not exist, so nothing is deleted then. It also
    // reports its own hit, after the one for Remove. Later items move up: with three items,
    // removing position 2 makes the third one the new second.
    const auto app = Item(position);
    m_owner->db(kApps).run("DELETE FROM component_apps WHERE id = ?", app->id());
}

} // namespace lns
