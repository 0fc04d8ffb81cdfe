#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The registry of the platform: two hives of keys and values, persisted in one
// SQLite file below platform::registryFolder().
//
// Why SQLite and not QSettings: the plug-in and the director tool open the
// store at the same time from different processes, and a write must never leave
// a half-written store behind. SQLite gives both (transactions, write-ahead
// log, busy waiting between processes), and it lets key and value names be
// compared without regard to case while they are listed with the case they
// were created with, which QSettings' INI format cannot do.
//
// The calls follow the registry's own: open and create a key by a backslash
// path below a hive or below an open key, query/set/enumerate values,
// enumerate subkeys by index, and delete one key, which fails while it still
// has subkeys. Every call reports a Status; nothing throws.
namespace reg {

enum class Hive { LocalMachine, CurrentUser };

enum class Status {
    Success,
    NotFound,         // key or value does not exist
    AccessDenied,     // protected key, key with subkeys on delete, a hive's root
    InvalidParameter, // malformed path or name
    NoMoreItems,      // enumeration past the last entry
    KeyDeleted,       // the open key was deleted meanwhile
    StoreError,       // the store could not be opened, read or written
};

QString statusText(Status status);

// Value types (their numbers are those of the registry).
enum class ValueType : quint32 { String = 1, Binary = 3, DWord = 4 };

struct Value
{
    ValueType type = ValueType::String;
    QByteArray data; // raw data; a string is UTF-8 with its terminating zero

    static Value string(const QString &text);
    static Value dword(quint32 number);
    static Value binary(const QByteArray &bytes);
};

// Protection flags of a key, for tests that need a key the program cannot
// delete or write (as access rights would forbid on a real system).
enum Protection : unsigned {
    Unprotected = 0,
    DenyDelete = 1, // deleting the key fails with AccessDenied
    DenyWrite = 2,  // setting or deleting values and creating subkeys fails
};

// Handle of an open key or of a hive's root. Cheap to copy; it stays usable
// until the key is deleted (then calls give KeyDeleted).
class Key
{
public:
    Key() = default;
    bool isValid() const { return m_id != 0; }
    friend bool operator==(const Key &, const Key &) = default;

private:
    friend class Store;
    explicit Key(qint64 id) : m_id(id) {}
    qint64 m_id = 0;
};

// Longest key name, as on the original platform.
inline constexpr int kMaxKeyNameLength = 255;

class Store
{
public:
    // Opens (and on first use creates and seeds) the store: "LonWorks Path"
    // of "SOFTWARE\LonWorks" and the empty key "Control Panel\International"
    // of HKEY_CURRENT_USER. The default file
    // lies below platform::registryFolder(), so KALVORINE_PLATFORM_ROOT moves it.
    Store();
    explicit Store(const QString &filePath);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    static QString defaultFilePath();

    bool isOpen() const;
    QString errorString() const;

    Key root(Hive hive) const;

    // path: key names joined by "\"; "" names the base key itself. A trailing
    // "\" is ignored; a leading one or an empty name inside is invalid.
    Status openKey(const Key &base, const QString &path, Key &result) const;
    // Creates every missing key on the path (all or nothing).
    Status createKey(const Key &base, const QString &path, Key &result);
    // Deletes one key with its values; fails with AccessDenied while the key
    // has subkeys, is protected or is a hive's root.
    Status deleteKey(const Key &base, const QString &path);

    // Subkey number index in the order of their names (case-insensitive).
    Status enumSubkey(const Key &key, quint32 index, QString &name) const;
    Status enumValue(const Key &key, quint32 index, QString &name, Value &value) const;

    // name "" is the key's default value. "sDecimal" of "Control Panel\International"
    // (HKEY_CURRENT_USER) that the store does not hold reads as the decimal
    // sign of the user's locale (localeDecimalSign()); a value set there wins.
    // Listing the key's values shows only those the store holds.
    Status queryValue(const Key &key, const QString &name, Value &result) const;
    Status setValue(const Key &key, const QString &name, const Value &value);
    Status deleteValue(const Key &key, const QString &name);

    Status setProtection(const Key &base, const QString &path, unsigned protection);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Text of a string value's data: every byte decoded, zeros included.
QString textOfData(const QByteArray &data);

} // namespace reg
