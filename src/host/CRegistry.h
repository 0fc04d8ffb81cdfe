#pragma once

#include "platform/registry/RegistryStore.h"

#include <QString>

#include <memory>
#include <optional>

// The program's one way into the registry: string values below
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and deleting a key with
// everything below it. Create an instance where it is needed and drop it
// afterwards. Instances on one thread share the open store of the registry
// file (opening one costs far more than a read); each sees at once what
// another process wrote, and a store file replaced meanwhile (a new platform
// root, a deleted registry) is opened anew. No operation raises an error: what is
// missing or unreadable reads as the empty text, a failed write is recorded in
// pendingError(), and DeleteMachineKey answers false.
class CRegistry
{
public:
    CRegistry();
    ~CRegistry();
    CRegistry(const CRegistry &) = delete;
    CRegistry &operator=(const CRegistry &) = delete;
    CRegistry(CRegistry &&) noexcept;
    CRegistry &operator=(CRegistry &&) noexcept;

    // Closes this thread's shared store once the instances using it are
    // gone (before a fork, say, whose child must not inherit the connection).
    static void CloseSharedStore();

    // First subkey name of the HKLM key sSection (the key stays open for
    // GetNextMachineKey); "" when the key cannot be opened or has no subkey.
    QString FindFirstMachineKey(const QString &sSection);
    // Next subkey name of the key opened by FindFirstMachineKey; "" at the end.
    QString GetNextMachineKey();

    // HKCU "SOFTWARE\LonWorks\LCA\Applets\Kalvorine_RMU48DSP\" + sSection.
    QString AppSetting(const QString &sSection, const QString &sKey) const;
    void setAppSetting(const QString &sSection, const QString &sKey, const QString &sSetting);

    // HKLM sSection; the setter creates the missing keys of the path.
    QString MachineSetting(const QString &sSection, const QString &sKey) const;
    void setMachineSetting(const QString &sSection, const QString &sKey, const QString &sSetting);

    // Deletes the HKLM key sKey with all its subkeys; true when it is gone.
    bool DeleteMachineKey(const QString &sKey);

    // HKCU sSection.
    QString Werte(const QString &sSection, const QString &sKey) const;

    // 0x80040201 after a setter failed, 0 after one succeeded (or none ran).
    long pendingError() const { return m_pendingError; }

    static constexpr long kWriteFailed = 0x80040201L;

private:
    reg::Store &store() const;
    bool ReadStringValue(reg::Hive hive, const QString &keyPath, const QString &valueName,
                         QString &result) const;
    bool DeleteKeyTree(const reg::Key &base, const QString &keyPath);
    bool WriteStringValue(reg::Hive hive, const QString &keyPath, const QString &valueName,
                          const QString &text);
    static QString TrimAtNul(const QString &text);

    mutable std::shared_ptr<reg::Store> m_store; // taken on first use
    std::optional<reg::Key> m_enumKeyHandle;
    quint32 m_enumIndex = 0;
    long m_pendingError = 0;
};
