#pragma once

#include <QHash>
#include <QString>

namespace texts {

struct TextTables;

// Texts the plug-in adds of its own beside the message tables (notices in the
// log list, messages of its own checks), in English and German, keyed by
// name. The tables are data files of the subsystems that use them; a "\n" in
// a text stands for a line break.
class OwnTexts
{
public:
    void add(const QString &key, const QString &english, const QString &german);
    // The text of `key` in the language of `tables` (English for exactly
    // "english", German otherwise); "" for a key the table lacks.
    QString text(const TextTables &tables, const QString &key) const;

private:
    struct Entry
    {
        QString English;
        QString German;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace texts
