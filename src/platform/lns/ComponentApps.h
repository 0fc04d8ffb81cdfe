#pragma once

#include "platform/lns/Collection.h"

#include <QString>

#include <functional>
#include <memory>

namespace lns {

namespace detail {
struct AppsOwner;
}

// A command that a network tool offers on objects of one type, registered by
// a plug-in (its ProgId). Kept in the database of its scope: the object
// server's (shared by all networks), a system's, a device template's or a
// LonMark object of a template.
class ComponentApp
{
public:
    ComponentApp(std::shared_ptr<detail::AppsOwner> owner, qint64 id);

    QString Name() const;
    QString ProgId() const;
    long ObjectType() const;
    long CommandId() const;
    void setCommandId(long id);
    QString AppText() const;
    void setAppText(const QString &text);
    bool IsDefault() const;
    void setIsDefault(bool isDefault);
    QString Version() const;
    void setVersion(const QString &version);
    QString ManufacturerId() const;
    void setManufacturerId(const QString &id);

    qint64 id() const { return m_id; }

private:
    QString textField(const char *sql) const;
    void setField(const char *sql, const QString &value);
    void setField(const char *sql, qint64 value);
    std::shared_ptr<detail::AppsOwner> m_owner;
    qint64 m_id;
};

class ComponentApps : public NamedCollection<ComponentApp>
{
public:
    explicit ComponentApps(std::shared_ptr<detail::AppsOwner> owner);

    int Count() const override;
    std::shared_ptr<ComponentApp> Item(int position) const override;
    std::shared_ptr<ComponentApp> Item(const QString &name) const override;
    using NamedCollection<ComponentApp>::Item;

    // Adds a component application at the end; a name that exists throws kErrDuplicateName.
    std::shared_ptr<ComponentApp> Add(const QString &name, const QString &progId, long objectType);
    // Removes the item at position (from 1).
    void Remove(int position);

private:
    std::shared_ptr<detail::AppsOwner> m_owner;
};

} // namespace lns
