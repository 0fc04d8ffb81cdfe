#include "host/CRegistry.h"

#include "platform/SharedOpenFile.h"

namespace {
const QString kAppletsKey = QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Applets\\Kalvorine_RMU48DSP\\");

// The open store of the registry file that the platform root names, shared
// by the instances of this thread; a new root or a replaced file closes it
// (only the last one is kept). The store keeps no transaction open between
// calls, so every read sees what other connections committed.
platform::SharedOpenFile<reg::Store> &lastOpenStore()
{
    thread_local platform::SharedOpenFile<reg::Store> last;
    return last;
}

std::shared_ptr<reg::Store> sharedStore()
{
    platform::SharedOpenFile<reg::Store> &last = lastOpenStore();
    const QString path = reg::Store::defaultFilePath();
    if (auto store = last.find(path))
        return store;
    auto store = std::make_shared<reg::Store>(path);
    // A store that could not be opened is not kept: the next use tries again.
    if (store->isOpen())
        last.keep(path, store);
    return store;
}

} // namespace

CRegistry::CRegistry() = default;
CRegistry::~CRegistry() = default;
CRegistry::CRegistry(CRegistry &&) noexcept = default;
CRegistry &CRegistry::operator=(CRegistry &&) noexcept = default;

void CRegistry::CloseSharedStore()
{
    lastOpenStore().close();
}

reg::Store &CRegistry::store() const
{
    if (!m_store)
        m_store = sharedStore();
    return *m_store;
}

QString CRegistry::FindFirstMachineKey(const QString &sSection)
{
    reg::Key key;
    m_enumKeyHandle.reset();
    if (store().openKey(store().root(reg::Hive::LocalMachine), sSection, key) != reg::Status::Success)
        return QString();
    m_enumKeyHandle = key;
    m_enumIndex = 0;
    return GetNextMachineKey();
}

QString CRegistry::GetNextMachineKey()
{
    if (!m_enumKeyHandle)
        return QString();
    QString name;
    const reg::Status status = store().enumSubkey(*m_enumKeyHandle, m_enumIndex, name);
    ++m_enumIndex;
    return status == reg::Status::Success ? TrimAtNul(name) : QString();
}

QString CRegistry::AppSetting(const QString &sSection, const QString &sKey) const
{
    QString result;
    ReadStringValue(reg::Hive::CurrentUser, kAppletsKey + sSection, sKey, result);
    return result;
}

void CRegistry::setAppSetting(const QString &sSection, const QString &sKey, const QString &sSetting)
{
    m_pendingError = WriteStringValue(reg::Hive::CurrentUser, kAppletsKey + sSection, sKey, sSetting)
        ? 0 : kWriteFailed;
}

QString CRegistry::MachineSetting(const QString &sSection, const QString &sKey) const
{
    QString result;
    ReadStringValue(reg::Hive::LocalMachine, sSection, sKey, result);
    return result;
}

void CRegistry::setMachineSetting(const QString &sSection, const QString &sKey, const QString &sSetting)
{
    m_pendingError = WriteStringValue(reg::Hive::LocalMachine, sSection, sKey, sSetting) ? 0 : kWriteFailed;
}

bool CRegistry::DeleteMachineKey(const QString &sKey)
{
    return DeleteKeyTree(store().root(reg::Hive::LocalMachine), sKey);
}

QString CRegistry::Werte(const QString &sSection, const QString &sKey) const
{
    QString result;
    ReadStringValue(reg::Hive::CurrentUser, sSection, sKey, result);
    return result;
}

// A missing key or value and a value without data answer false and leave the
// result alone; a value that is no string value reads as the empty text.
bool CRegistry::ReadStringValue(reg::Hive hive, const QString &keyPath, const QString &valueName,
                                QString &result) const
{
    reg::Key key;
    if (store().openKey(store().root(hive), keyPath, key) != reg::Status::Success)
        return false;
    reg::Value value;
    if (store().queryValue(key, valueName, value) != reg::Status::Success || value.data.isEmpty())
        return false;
    result = value.type == reg::ValueType::String ? TrimAtNul(reg::textOfData(value.data)) : QString();
    return true;
}

// Deletes the key; when it still has subkeys, deletes them one by one first
// (always subkey number 0, as every deletion renumbers the rest). A subkey that
// cannot be deleted stops the deletion, and the key stays.
bool CRegistry::DeleteKeyTree(const reg::Key &base, const QString &keyPath)
{
    // An empty path names the base itself: a whole hive is never emptied.
    if (keyPath.isEmpty() || keyPath == QStringLiteral("\\"))
        return false;
    if (store().deleteKey(base, keyPath) == reg::Status::Success)
        return true;
    reg::Key key;
    if (store().openKey(base, keyPath, key) != reg::Status::Success)
        return false;
    for (;;) {
        QString name;
        if (store().enumSubkey(key, 0, name) != reg::Status::Success)
            break;
        if (!DeleteKeyTree(key, TrimAtNul(name)))
            break;
    }
    return store().deleteKey(base, keyPath) == reg::Status::Success;
}

bool CRegistry::WriteStringValue(reg::Hive hive, const QString &keyPath, const QString &valueName,
                                 const QString &text)
{
    reg::Key key;
    if (store().createKey(store().root(hive), keyPath, key) != reg::Status::Success)
        return false;
    return store().setValue(key, valueName, reg::Value::string(text)) == reg::Status::Success;
}

QString CRegistry::TrimAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
