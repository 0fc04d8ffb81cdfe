#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <span>

namespace texts {

// The plug-in's text tables: messages, questions, progress and status lines,
// automation error descriptions and the hint texts of the data points. Filled
// in the registered language when the main window loads (LoadLanguageTexts)
// and read by index everywhere else. An entry that has not been filled reads
// as the empty text; entries are never cleared.
struct TextTables
{
    std::array<QString, 61> MsgText;          // 0 to 60
    std::array<QString, 33> RegistrationText; // 0 to 32
    std::array<QString, 11> ApiText;          // 0 to 10
    std::array<QString, 31> NviHint;          // row r of NviTable
    std::array<QString, 31> NvoHint;          // row r of NvoTable
    std::array<QString, 71> NciHint;          // row r of NciTable
    std::array<QString, 11> TabHint;          // hint of a tab

    // The registry value "Language" as the last LoadLanguageTexts read it.
    QString LanguageName;
};

// The table with this name ("MsgText", "NciHint", ...); an empty span for an
// unknown name.
std::span<QString> TableNamed(TextTables &tables, const QString &name);

// Entry `index` of a table, or the empty text when the index lies outside it
// (the hint pane reads by row number).
template <std::size_t N>
QString TextAt(const std::array<QString, N> &table, long long index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return QString();
    return table[static_cast<std::size_t>(index)];
}

} // namespace texts
