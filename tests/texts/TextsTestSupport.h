#pragma once

#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QString>

// Text tables as the main window's load fills them for a language name.
inline texts::TextTables tablesIn(const QString &languageName)
{
    texts::TextTables tables;
    texts::LoadLanguageTextsAs(languageName, texts::kFormMain, tables, nullptr);
    return tables;
}

// Entry `index` of the table named `table`.
inline QString entryOf(texts::TextTables &tables, const char *table, int index)
{
    return texts::TableNamed(tables, QString::fromLatin1(table))[static_cast<std::size_t>(index)];
}

// A test run once with "english" and once with "german".
class EachLanguage : public ::testing::TestWithParam<QString>
{
protected:
    bool english() const { return GetParam() == QLatin1String("english"); }
};
