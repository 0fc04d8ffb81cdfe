// The registry store: a fresh store (in memory) per input, driven by the
// input as a list of operations on keys and values with fuzzed paths, names
// and data. No operation faults; what was created opens again by the same
// path (also in other letter case), and a value that was set reads back as it
// was set.

#include "FuzzSupport.h"

#include "platform/registry/RegistryStore.h"

#include <algorithm>
#include <vector>

namespace {

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    QByteArray bytes()
    {
        const std::size_t wanted = byte() % 48;
        const std::size_t length = std::min(wanted, m_size - std::min(m_at, m_size));
        const QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(length));
        m_at += length;
        return out;
    }
    QString text() { return QString::fromUtf8(bytes()); }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No file name: SQLite's private temporary database, which lives in memory
    // (spilling to an already deleted file only when it outgrows the cache)
    // and is gone when the store closes, so a run leaves nothing behind.
    reg::Store store{QString()};
    fuzz::Expect(store.isOpen(), "the store does not open", store.errorString());
    std::vector<reg::Key> keys = {store.root(reg::Hive::LocalMachine), store.root(reg::Hive::CurrentUser)};
    Input in(data, size);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        const reg::Key key = keys[in.byte() % keys.size()];
        switch (op % 10) {
        case 0: {
            const QString path = in.text();
            reg::Key made, opened;
            if (store.createKey(key, path, made) != reg::Status::Success)
                break;
            keys.push_back(made);
            fuzz::Expect(store.openKey(key, path, opened) == reg::Status::Success && opened == made,
                         "a created key does not open", path);
            fuzz::Expect(store.openKey(key, asciiUpper(path), opened) == reg::Status::Success && opened == made,
                         "a created key does not open in other letter case", path);
            break;
        }
        case 1: {
            reg::Key opened;
            if (store.openKey(key, in.text(), opened) == reg::Status::Success)
                keys.push_back(opened);
            break;
        }
        case 2:
            store.deleteKey(key, in.text());
            break;
        case 3:
        case 4:
        case 5: {
            const QString name = in.text();
            const QByteArray bytes = in.bytes();
            const reg::Value value = op % 10 == 3   ? reg::Value::string(QString::fromUtf8(bytes))
                                     : op % 10 == 4 ? reg::Value::dword(quint32(bytes.size() * 2654435761u))
                                                    : reg::Value::binary(bytes);
            if (store.setValue(key, name, value) != reg::Status::Success)
                break;
            reg::Value read;
            fuzz::Expect(store.queryValue(key, name, read) == reg::Status::Success && read.type == value.type &&
                             read.data == value.data,
                         "a value set does not read back", name);
            fuzz::Expect(store.queryValue(key, asciiUpper(name), read) == reg::Status::Success &&
                             read.data == value.data,
                         "a value set does not read back in other letter case", name);
            break;
        }
        case 6: {
            reg::Value read;
            if (store.queryValue(key, in.text(), read) == reg::Status::Success && read.type == reg::ValueType::String)
                reg::textOfData(read.data);
            break;
        }
        case 7: {
            const quint32 index = in.byte();
            QString name;
            reg::Value value;
            store.enumSubkey(key, index, name);
            store.enumValue(key, index, name, value);
            break;
        }
        case 8:
            store.deleteValue(key, in.text());
            break;
        case 9: {
            const QString path = in.text();
            store.setProtection(key, path, in.byte() % 4);
            break;
        }
        }
    }
    return 0;
}
