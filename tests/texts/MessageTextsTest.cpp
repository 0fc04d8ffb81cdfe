/*
 * Checks the wording, the blank entries and the language choice of the text tables without any
 * window: each load gets nullptr for the window argument. The first group names the language
 * itself and runs once per language through EachLanguage, comparing sample entries, the full set
 * of filled indexes and sentences joined from pieces. The second group stores a Language value
 * through CRegistry and lets LoadLanguageTexts read it, so the value has to be written before the
 * load. Every test starts with new TextTables, so no entry carries over from one test to the next.
 */
#include "texts/LoadLanguageTexts.h"

#include "TextsTestSupport.h"

#include "host/CRegistry.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <span>

using namespace Qt::StringLiterals;
using texts::LoadLanguageTexts;
using texts::LoadLanguageTextsAs;
using texts::TextTables;

namespace {

// One expected entry in both languages; EntriesReadAsGiven picks the column that fits its
// parameter.
struct MessageCase
{
    // Passed to TableNamed through entryOf, so it has to be spelled exactly as that lookup
    // expects.
    const char *table;
    // Zero-based. entryOf indexes the span without a bounds check, so a number past the end of the
    // table is undefined behaviour and not a test failure.
    int index;
    QString english;
    // Repeats the English text where the German table holds English too, as for ApiText 7 or
    // MsgText 20.
    QString german;
};

// Entries as the message tables give them, blanks and slips included.
const MessageCase kMessages[] = {
    {"RegistrationText", 0, u"Opening the Object Server..."_s, u"Öffne den Objektserver"_s},
    {"RegistrationText", 4, u"registration as COM server failed"_s, u" Registrierung als COM server ist fehlgeschlagen"_s},
    {"RegistrationText", 7,
     u"register the same plug-in on the server so that the DRF can be installed there, too. Failure to do so is not an error, but might lead to confusion later"_s,
     u"register the same plug-in on the server so that the DRF can be installed there, too. Failure to do so is not an error, but might lead to confusion later"_s},
    {"RegistrationText", 10, u" does not exisit in the Windows registery"_s, u" existiert nicht in der Windows registery"_s},
    {"RegistrationText", 16, u"Adding command "_s, u"füge command hinzu "_s},
    {"RegistrationText", 20, u" the default action for the LonMark object "_s, u" die Standardanwendug für das LonMark Objekt "_s},
    {"RegistrationText", 27,
     u"' is no longer referenced by any device in the current network. Do you want to remove the device template from the template library?"_s,
     u"' wird von keinem Gerät im aktuellen Netzwerk verwendet. Soll das Template entfernt werden?"_s},
    {"RegistrationText", 30, u"create Templates..."_s, u"erstelle Templates..."_s},
    {"ApiText", 0, u"Registering plug-in . . ."_s, u"Registeriere plug-in . . ."_s},
    {"ApiText", 4, u"Object type not supported for this command"_s, u"Objekttyp wird nicht unterstützt vom command"_s},
    {"ApiText", 5, u"Command not supported"_s, u"Command nicht unterstützt"_s},
    {"ApiText", 6, u"Cannot open the network "_s, u"Das Netzwerk kann nicht geöffnet werden "_s},
    {"ApiText", 7, u"Attempt to write to read-only property"_s, u"Attempt to write to read-only property"_s},
    {"ApiText", 10,
     u"Can not modify the minimzed property when invisble. The property will be applied the next time the plug-in is made visible"_s,
     u"Can not modify the minimzed property when invisble. The property will be applied the next time the plug-in is made visible"_s},
    {"MsgText", 0,
     u"The device resource files required for this device are not present in this enviroment. Browsing and data formating capabilities might be restricted to standard types and standard functional profile templates therefore. Do you wish to continue?"_s,
     u"Das 'device resource file' für dieses Gerät konnte nicht gefunden werden. Browsing and data formating capabilities might be restricted to standard types and standard functional profile templates therefore. Wollen Sie fortfahren?"_s},
    {"MsgText", 5, u"Reading Network variables... "_s, u"lese Netzwerkvariablen... "_s},
    {"MsgText", 8, u"Function:"_s, u"Funktion:"_s},
    {"MsgText", 18, u"Transmit parameters to the current Device ?"_s, u"Parameter zu dem aktuellen Gerät übertragen?"_s},
    {"MsgText", 19, u" ! No Device selected !"_s, u" ! kein Gerät ausgewählt !"_s},
    {"MsgText", 20,
     u"A director is using this plug-in.  Exiting may cause the director to experience errors.  Are you sure that you want to exit?"_s,
     u"A director is using this plug-in.  Exiting may cause the director to experience errors.  Are you sure that you want to exit?"_s},
    {"MsgText", 23, u"Monitoring On"_s, u"Monitor An"_s},
    {"MsgText", 31, u"All not transmited Parameters, could not be trasmit by activating 'sync. Devices'. "_s,
     u"Die nicht gesendeten Parameter können nicht beim synchronisieren übertragen werden. "_s},
    {"MsgText", 33, u"To transmit these parameters to more than one device, you need"_s,
     u"Um diese Parameter an mehrere Geräte zu übertragen, wählen Sie "_s},
    {"MsgText", 35, u"  repeating..."_s, u"  wiederhole..."_s},
    {"MsgText", 36, u"SNVT Type:"_s, u"SNVT Typ:"_s},
    {"MsgText", 37, u"SCPT Type:"_s, u"SCPT Typ:"_s},
    {"MsgText", 39, u"found: "_s, u"gefunden: "_s},
    {"MsgText", 46,
     u"Plug-In installation successful. To finish installation please start the network-managment-tool again!"_s,
     u"Plug-In erfolgreich installiert. Zum Fertigstellen der Installation bitte Netzwerkmanagmenttool neu starten!"_s},
    {"MsgText", 47, u"For canceling the data transfer please close the state-window."_s,
     u"Zum Abbrechen der Datenübertragung Status-Fenster schließen."_s},
    {"MsgText", 50, u"Could not change SNVT-Type, NV is binded."_s, u"Kann SNVT-Typ nicht ändern, NV ist gebindet."_s},
};

// The complete list of filled positions of one table. An index that is absent here is expected to
// be blank, so a new table entry needs its index added here as well.
struct SetIndexes
{
    const char *table;
    // One set serves both languages, which means that an entry filled in just one of them fails
    // the test for the other.
    std::set<int> indexes;
};

// Adds first to last, both ends included, to the set passed in and returns the result. Taking the
// set by value lets calls nest: range(0, 10, range(16, 30, {13})) first builds 13 and 16 to 30,
// then adds 0 to 10, which leaves 11, 12, 14 and 15 out. If last is below first, the set comes
// back unchanged.
std::set<int> range(int first, int last, std::set<int> more = {})
{
    for (int i = first; i <= last; ++i)
        more.insert(i);
    return more;
}

// The indexes each message table sets, in both languages.
const SetIndexes kSetIndexes[] = {
    {"MsgText", [] {
         // The isolated indexes; the loop below adds the runs. Together they leave 2, 6, 13 to 17,
         // 27, 44, 45, 48 and 49 blank.
         std::set<int> s = {0, 1, 46, 47, 50};
         // The first pair spells out its type so that the list's element type can be deduced; the
         // bare braces after it could not supply one.
         for (auto [a, b] : {std::pair{3, 5}, {7, 12}, {18, 26}, {28, 43}})
             s.merge(range(a, b));
         return s;
     }()},
    {"RegistrationText", range(0, 10, range(16, 30, {13}))},
    {"ApiText", range(0, 7, {9, 10})},
};

using MessageTexts = EachLanguage;

// Compares character by character, so leading and trailing blanks and misspellings count.
// Correcting a spelling in the tables means changing kMessages too.
TEST_P(MessageTexts, EntriesReadAsGiven)
{
        TextTables tables = tablesIn(GetParam());
    for (const MessageCase &c : kMessages) {
        // Names the table and index in a failure message, since the same EXPECT line serves every
        // case.
        SCOPED_TRACE(::testing::Message() << c.table << " " << c.index);
        EXPECT_EQ(entryOf(tables, c.table, c.index), english() ? c.english : c.german);
    }
}

// Walks each whole table and not just the listed indexes, so it catches a listed entry that is
// blank as well as an unlisted one that has text. For ApiText, index 8 must be empty while 7 and 9
// must not be.
TEST_P(MessageTexts, OnlyTheListedIndexesAreSet)
{
    TextTables tables = tablesIn(GetParam());
    for (const SetIndexes &expected : kSetIndexes) {
        // A view into the local tables, valid only as long as they live.
        const std::span<QString> table = texts::TableNamed(tables, QString::fromLatin1(expected.table));
        for (std::size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << expected.table << " " << i);
            EXPECT_EQ(table[i].isEmpty(), !expected.indexes.contains(static_cast<int>(i)));
            // Message entries are single lines, unlike the hint tables, whose entries can hold
            // several lines separated by CR LF.
            EXPECT_FALSE(table[i].contains(u'\n') || table[i].contains(u'\r'));
        }
    }
}

// The exit question joins MsgText 21, the number of directors and MsgText 22
// with no blank added; the pieces carry the blanks around the number.
TEST_P(MessageTexts, ExitQuestionJoinsAroundTheCount)
{
    // The expected sentence below is the same for both parameters, because the German tables carry
    // these two pieces in English.
    TextTables tables = tablesIn(GetParam());
    EXPECT_EQ(tables.MsgText[21] + QString::number(3) + tables.MsgText[22],
              u"There are 3 directors using this plug-in.  Exiting may cause the directors to experience errors.  "
              u"Are you sure that you want to exit?"_s);
}

TEST_P(MessageTexts, PiecesAndUnsetEntries)
{
    TextTables tables = tablesIn(GetParam());
    // Entry 1 ends in a blank and the network name follows directly. Trimming the entry would give
    // "OpeningNetwork A".
    EXPECT_EQ(tables.RegistrationText[1] + u"Network A"_s,
              english() ? u"Opening Network A"_s : u"Öffne Network A"_s);
    // Index 8 of ApiText and index 44 of MsgText are gaps between filled entries; they must read
    // as empty strings and not shift their neighbours.
    EXPECT_TRUE(tables.ApiText[8].isEmpty());
    EXPECT_TRUE(tables.MsgText[44].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MessageTexts, ::testing::Values(u"english"_s, u"german"_s));

// The registered language decides; exactly "english" gives English and every
// other value German, so no message, question or automation error is blank.
struct LanguageCase
{
    const char *registered; // nullptr: the value is absent
    bool english;
};

class RegisteredLanguage : public ::testing::TestWithParam<LanguageCase>
{
protected:
    // Constructed with the fixture, hence before the test body opens a CRegistry, and renewed for
    // each parameter because GoogleTest builds a new fixture object per test.
    TempPlatformRoot root;
};

TEST_P(RegisteredLanguage, ChoosesTheTables)
{
    const LanguageCase c = GetParam();
    // A null pointer skips the write altogether, while an empty string is written as a value. The
    // two are separate cases, although both end in German.
    if (c.registered) {
        // Goes out of scope before the load, so the load cannot depend on this object still being
        // open.
        CRegistry registry;
        registry.setMachineSetting(QLatin1String(texts::kPlugInKey), u"Language"_s, QString::fromUtf8(c.registered));
    }
    TextTables tables;
    // Unlike LoadLanguageTextsAs, this call takes no language name and has to find the registered
    // one itself.
    LoadLanguageTexts(texts::kFormMain, tables, nullptr);

    // The name is kept as registered, even when it selects German only as the fallback: "French"
    // or " english" would not turn into "german". QString compares null and empty as equal, so
    // this does not tell an absent value from an empty one.
    EXPECT_EQ(tables.LanguageName, c.registered ? QString::fromUtf8(c.registered) : QString());
    EXPECT_EQ(tables.MsgText[23], c.english ? u"Monitoring On"_s : u"Monitor An"_s);
    EXPECT_EQ(tables.MsgText[18],
              c.english ? u"Transmit parameters to the current Device ?"_s : u"Parameter zu dem aktuellen Gerät übertragen?"_s);
    // The descriptions of the automation errors.
    EXPECT_EQ(tables.ApiText[5], c.english ? u"Command not supported"_s : u"Command nicht unterstützt"_s);
    EXPECT_EQ(tables.ApiText[6], c.english ? u"Cannot open the network "_s : u"Das Netzwerk kann nicht geöffnet werden "_s);
    EXPECT_EQ(tables.ApiText[7], u"Attempt to write to read-only property"_s);
    EXPECT_EQ(tables.RegistrationText[3], c.english ? u"A newer version of this plug-in is already registered"_s
                                                    : u"Eine neuere Version des Plug-in ist bereits registriert"_s);
    // Section 2 counts from zero and is the third line of the hint. It shows that the hint tables
    // follow the same language choice as the message tables.
    EXPECT_EQ(tables.NciHint[2].section(u"\r\n"_s, 2, 2), c.english ? u"Function:"_s : u"Funktion:"_s);
}

// The near misses vary letter case and add a blank before or after the word, so a comparison that
// trims or ignores case would fail here.
INSTANTIATE_TEST_SUITE_P(Values, RegisteredLanguage,
                         ::testing::Values(LanguageCase{"english", true}, LanguageCase{"german", false},
                                           LanguageCase{nullptr, false}, LanguageCase{"", false},
                                           LanguageCase{"English", false}, LanguageCase{"ENGLISH", false},
                                           LanguageCase{" english", false}, LanguageCase{"english ", false},
                                           LanguageCase{"deutsch", false}, LanguageCase{"french", false}));

// Uses one TextTables for both loads, so the second must overwrite what the first left there. A
// language remembered from the first call would leave "Monitoring Off" in place.
TEST(RegisteredLanguageChange, IsReadAnewOnEveryCall)
{
    TempPlatformRoot root;
    CRegistry registry;
    TextTables tables;
    registry.setMachineSetting(QLatin1String(texts::kPlugInKey), u"Language"_s, u"english"_s);
    LoadLanguageTexts(texts::kFormMain, tables, nullptr);
    EXPECT_EQ(tables.MsgText[24], u"Monitoring Off"_s);
    // Replaces the value under the same key while the tables still hold the English texts.
    registry.setMachineSetting(QLatin1String(texts::kPlugInKey), u"Language"_s, u"german"_s);
    LoadLanguageTexts(texts::kFormMain, tables, nullptr);
    EXPECT_EQ(tables.MsgText[24], u"Monitor Aus"_s);
    EXPECT_EQ(tables.LanguageName, u"german"_s);
}

// Loads both languages into the same tables and expects them still empty. Ids 1 to 3 do set window
// texts when they are given a window; here they get nullptr and must cope with that as well.
TEST(OtherForms, FillNoTable)
{
    for (short formId : {short{1}, short{2}, short{3}, short{4}, short{-1}}) {
        SCOPED_TRACE(formId);
        TextTables tables;
        LoadLanguageTextsAs(u"english"_s, formId, tables, nullptr);
        LoadLanguageTextsAs(u"german"_s, formId, tables, nullptr);
        EXPECT_TRUE(std::ranges::all_of(tables.MsgText, &QString::isEmpty));
        EXPECT_TRUE(std::ranges::all_of(tables.NciHint, &QString::isEmpty));
    }
}

} // namespace
