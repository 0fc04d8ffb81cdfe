/*
 * Compares the hint tables filled by the language loader with the texts expected in English and
 * German. One table of key lines drives a check of every row's layout in both languages, and a
 * second one gives some rows word for word. Further tests cover rows that must stay empty, rows
 * that exist in German only, and reading outside a table. The expected texts are compared exactly,
 * so blanks at the end of a line count.
 */
#include "texts/LoadLanguageTexts.h"

#include "TextsTestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <map>
#include <span>

using namespace Qt::StringLiterals;
using texts::LoadLanguageTextsAs;
using texts::TextTables;

namespace {

// The key lines of every hint row: type label, type and index, and for a
// network variable its name in parentheses (per language where they differ).
struct KeyLines
{
    // Together with the row this names the entry to look up, and it is also part of the key for
    // the description's line count.
    const char *table;
    int row;
    QString typeLabel;
    QString type;
    // A null name means that the row has neither a name line nor the blank line after it, as in
    // all NciHint rows.
    QString englishName;
    QString germanName;
    // For such a row the English check expects an empty entry, and the German check still runs in
    // full.
    bool inEnglish; // false: the row is set in German only
};

// The label comes with and without a blank at its end ("SNVT Typ: " in NviHint row 0, "SNVT Typ:"
// in row 8), and some names end in a blank too; tidying one here makes the comparison fail. The
// names differ between the languages only in NvoHint rows 15 to 18, where English counts
// nvoSwitch_0 to nvoSwitch_3 and German nvoSwitch_1 to nvoSwitch_4.
const KeyLines kKeyLines[] = {
    {"NviHint", 0, u"SNVT Typ: "_s, u"SNVT_time_stamp, Index 84"_s, u"(nviTimeSet)"_s, u"(nviTimeSet)"_s, true},
    {"NviHint", 1, u"SNVT Typ: "_s, u"SNVT_temp_p, Index 105"_s, u"(nviTempOutdoor)"_s, u"(nviTempOutdoor)"_s, true},
    {"NviHint", 2, u"SNVT Typ: "_s, u"SNVT_switch, Index 95"_s, u"(nviAlarm)"_s, u"(nviAlarm)"_s, true},
    {"NviHint", 3, u"SNVT Typ: "_s, u"SNVT_switch, Index 95"_s, u"(nviMultiIn_1)"_s, u"(nviMultiIn_1)"_s, true},
    {"NviHint", 4, u"SNVT Typ: "_s, u"SNVT_switch, Index 95"_s, u"(nviMultiIn_2)"_s, u"(nviMultiIn_2)"_s, true},
    {"NviHint", 5, u"SNVT Typ: "_s, u"SNVT_temp_p, Index 105"_s, u"(nviSetptOffset)"_s, u"(nviSetptOffset)"_s, true},
    {"NviHint", 6, u"SNVT Typ: "_s, u"SNVT_temp_p, Index 105"_s, u"(nviSpaceTemp)"_s, u"(nviSpaceTemp)"_s, true},
    {"NviHint", 7, u"SNVT Typ: "_s, u"SNVT_temp_p, Index 105"_s, u"(nviSetpoint)"_s, u"(nviSetpoint)"_s, true},
    {"NviHint", 8, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"(nviHeatPriSlave)"_s, u"(nviHeatPriSlave)"_s, true},
    {"NviHint", 9, u"SNVT Typ: "_s, u"SNVT_lev_percent, Index 81"_s, u"(nviCoolPriSlave)"_s, u"(nviCoolPriSlave)"_s, true},
    {"NviHint", 10, u"SNVT Typ:"_s, u"SNVT_hvac_mode, Index 108"_s, u"(nviApplicMode)"_s, u"(nviApplicMode)"_s, true},
    {"NviHint", 11, u"SNVT Typ:"_s, u"SNVT_occupancy, Index 109"_s, u"(nviOccManCmd)"_s, u"(nviOccManCmd)"_s, true},
    {"NviHint", 12, u"SNVT Typ:"_s, u"SNVT_occupancy, Index 109"_s, u"(nviOccSensor)"_s, u"(nviOccSensor)"_s, true},
    {"NviHint", 13, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviEnergyHoldOff)"_s, u"(nviEnergyHoldOff)"_s, true},
    {"NviHint", 14, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviDewPtSensor) "_s, u"(nviDewPtSensor) "_s, true},
    {"NviHint", 15, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviFanSpeedCmd) "_s, u"(nviFanSpeedCmd) "_s, true},
    {"NviHint", 16, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviFanSpeedCtrl) "_s, u"(nviFanSpeedCtrl) "_s, true},
    {"NviHint", 17, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviSwitchFb_1) "_s, u"(nviSwitchFb_1) "_s, true},
    {"NviHint", 18, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviSwitchFb_2) "_s, u"(nviSwitchFb_2) "_s, true},
    {"NviHint", 19, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviSwitchFb_3) "_s, u"(nviSwitchFb_3) "_s, true},
    {"NviHint", 20, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nviSwitchFb_4) "_s, u"(nviSwitchFb_4) "_s, true},
    {"NviHint", 21, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"(nviCoolVAV) "_s, u"(nviCoolVAV) "_s, false},
    {"NviHint", 22, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"(nviHeatVAV) "_s, u"(nviHeatVAV) "_s, false},
    {"NviHint", 23, u"SNVT Typ:"_s, u"SNVT_ppm, Index 29"_s, u"(nviPpmVAV) "_s, u"(nviPpmVAV) "_s, false},
    {"NvoHint", 0, u"SNVT Typ:"_s, u"SNVT_occupancy, Index 109"_s, u"(nvoOsOccup)"_s, u"(nvoOsOccup)"_s, true},
    {"NvoHint", 1, u"SNVT Typ:"_s, u"SNVT_temp_p, Index 105"_s, u"(nvoSpaceTemp)"_s, u"(nvoSpaceTemp)"_s, true},
    {"NvoHint", 2, u"SNVT Typ:"_s, u"SNVT_hvac_status, Index 112"_s, u"(nvoUnitStatus)"_s, u"(nvoUnitStatus)"_s, true},
    {"NvoHint", 3, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"(nvoHeatPrimary)"_s, u"(nvoHeatPrimary)"_s, true},
    {"NvoHint", 4, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoHeatPWM)"_s, u"(nvoHeatPWM)"_s, true},
    {"NvoHint", 5, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"(nvoCoolPrimary)"_s, u"(nvoCoolPrimary)"_s, true},
    {"NvoHint", 6, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoCoolPWM)"_s, u"(nvoCoolPWM)"_s, true},
    {"NvoHint", 7, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoReheat)"_s, u"(nvoReheat)"_s, true},
    {"NvoHint", 8, u"SNVT Typ:"_s, u"SNVT_temp_p, Index 105"_s, u"(nvoSetptEffect)"_s, u"(nvoSetptEffect)"_s, true},
    {"NvoHint", 9, u"SNVT Typ:"_s, u"SNVT_temp_p, Index 105"_s, u"(nvoSetptOffset)"_s, u"(nvoSetptOffset)"_s, true},
    {"NvoHint", 10, u"SNVT Typ:"_s, u"SNVT_occupancy, Index 109"_s, u"(nvoOccupEffect)"_s, u"(nvoOccupEffect)"_s, true},
    {"NvoHint", 11, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoEnergyHoldOff)"_s, u"(nvoEnergyHoldOff)"_s, true},
    {"NvoHint", 12, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoDewPtSensor)"_s, u"(nvoDewPtSensor)"_s, true},
    {"NvoHint", 13, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoFanSpeedCtrl)"_s, u"(nvoFanSpeedCtrl)"_s, true},
    {"NvoHint", 14, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoFanSpeedCmd)"_s, u"(nvoFanSpeedCmd)"_s, true},
    {"NvoHint", 15, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoSwitch_0)"_s, u"(nvoSwitch_1)"_s, true},
    {"NvoHint", 16, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoSwitch_1)"_s, u"(nvoSwitch_2)"_s, true},
    {"NvoHint", 17, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoSwitch_2)"_s, u"(nvoSwitch_3)"_s, true},
    {"NvoHint", 18, u"SNVT Typ:"_s, u"SNVT_switch, Index 95"_s, u"(nvoSwitch_3)"_s, u"(nvoSwitch_4)"_s, true},
    {"NvoHint", 19, u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, QString(), QString(), false},
    {"NciHint", 0, u"UCPT Typ:"_s, u"UCPTtimeConfig, Index 45, SNVT_str_hex4"_s, QString(), QString(), true},
    {"NciHint", 1, u"UCPT Typ:"_s, u"UCPTstring3, Index 3, SNVT_str_asc"_s, QString(), QString(), true},
    {"NciHint", 2, u"UCPT Typ:"_s, u"SCPTnvType, Index 254, SNVT_nv_type"_s, QString(), QString(), true},
    {"NciHint", 3, u"UCPT Typ:"_s, u"UCPTstring1, Index 1, SNVT_str_asc"_s, QString(), QString(), true},
    {"NciHint", 4, u"UCPT Typ:"_s, u"SCPTnvType, Index 254, SNVT_nv_type"_s, QString(), QString(), true},
    {"NciHint", 5, u"UCPT Typ:"_s, u"UCPTstring1, Index 1, SNVT_str_asc"_s, QString(), QString(), true},
    {"NciHint", 6, u"UCPT Typ:"_s, u"UCPTdiConfig, Index 44, SNVT_str_hex4"_s, QString(), QString(), true},
    {"NciHint", 7, u"UCPT Typ:"_s, u"UCPTdisplConfig, Index 46, SNVT_state"_s, QString(), QString(), true},
    {"NciHint", 8, u"UCPT Typ:"_s, u"UCPTdisplayTime, Index 16, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 9, u"UCPT Typ:"_s, u"UCPTbacklightMin, Index 48, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 10, u"UCPT Typ:"_s, u"UCPTbacklightMax, Index 47, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 11, u"SCPT Typ:"_s, u"SCPTmaxOut, Index 93, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 12, u"SCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 13, u"SCPT Typ:"_s, u"SCPTmaxOut, Index 93, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 14, u"SCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 15, u"SCPT Typ:"_s, u"SCPTmaxOut, Index 93, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 16, u"SCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 17, u"SCPT Typ:"_s, u"SCPTmaxOut, Index 93, SNVT_lev_cont"_s, QString(), QString(), true},
    {"NciHint", 18, u"SCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 19, u"SCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 20, u"SCPT Typ:"_s, u"SCPTbypassTime, Index 34, SNVT_time_min"_s, QString(), QString(), true},
    {"NciHint", 21, u"UCPT Typ:"_s, u"UCPTreheatLevel, Index 32, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 22, u"UCPT Typ:"_s, u"UCPTspOffsetRng, Index 12, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 23, u"UCPT Typ:"_s, u"UCPTspEditDelta, Index 9, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 24, u"UCPT Typ:"_s, u"UCPTfanSpdStages, Index 13, SNVT_count"_s, QString(), QString(), true},
    {"NciHint", 25, u"UCPT Typ:"_s, u"UCPTfanTiming, Index 33, UNVT_fan_timing"_s, QString(), QString(), true},
    {"NciHint", 26, u"UCPT Typ:"_s, u"UCPTfanStageLev, Index 36, UNVT_fan_stg_lev"_s, QString(), QString(), true},
    {"NciHint", 27, u"UCPT Typ:"_s, u"UCPTfanStgMinDay, Index 37, SNVT_count"_s, QString(), QString(), true},
    {"NciHint", 28, u"SCPT Typ:"_s, u"SCPThvacMode, Index 74, SNVT_hvac_mode"_s, QString(), QString(), true},
    {"NciHint", 29, u"SCPT Typ:"_s, u"UCPTgeneralCP1, Index 7, SNVT_state"_s, QString(), QString(), true},
    {"NciHint", 30, u"SCPT Typ:"_s, u"SCPTminSendTime, Index 30, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 31, u"SCPT Typ:"_s, u"SCPTminDeltaTemp, Index 30, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 32, u"SCPT Typ:"_s, u"SCPToffsetTemp, Index 32, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 33, u"UCPT Typ:"_s, u"SCPTmaxSendTime, Index 49, SNVT_time_sec"_s, QString(), QString(), true},
    {"NciHint", 34, u"UCPT Typ:"_s, u"SCPThvacType, Index 169, SNVT_hvac_type"_s, QString(), QString(), true},
    {"NciHint", 35, u"SCPT Typ:"_s, u"SCPTsetPnts, Index 60, SNVT_temp_setpt"_s, QString(), QString(), true},
    {"NciHint", 36, u"SCPT Typ:"_s, u"SCPTnumValves, Index 59, SNVT_count"_s, QString(), QString(), true},
    {"NciHint", 37, u"UCPT Typ:"_s, u"UCPTspAntiFreez, Index 18, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 38, u"UCPT Typ:"_s, u"UCPTheatXp, Index 19, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 39, u"UCPT Typ:"_s, u"UCPTheatTn, Index 20 SNVT_time_min"_s, QString(), QString(), true},
    {"NciHint", 40, u"UCPT Typ:"_s, u"UCPTheatMinNight, Index 26, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 41, u"UCPT Typ:"_s, u"UCPTheatMinDay, Index 27, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 42, u"UCPT Typ:"_s, u"UCPTheatMax, Index 28, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 43, u"UCPT Typ:"_s, u"UCPTcoolXp, Index 22, SNVT_temp_p"_s, QString(), QString(), true},
    {"NciHint", 44, u"UCPT Typ:"_s, u"UCPTcoolTn, Index 23, SNVT_time_min"_s, QString(), QString(), true},
    {"NciHint", 45, u"UCPT Typ:"_s, u"UCPTcoolMinNight, Index 29, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 46, u"UCPT Typ:"_s, u"UCPTcoolMinDay, Index 30, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 47, u"UCPT Typ:"_s, u"UCPTcoolMax, Index 31, SNVT_lev_percent"_s, QString(), QString(), true},
    {"NciHint", 48, u"UCPT Typ:"_s, u"UCPTpwmCycleTime, Index 35, SNVT_time_min"_s, QString(), QString(), true},
    {"NciHint", 49, u"UCPT Typ:"_s, u"UCPTvalveServiceTime, Index 68, SNVT_time_hour"_s, QString(), QString(), true},
    {"NciHint", 50, u"UCPT Typ:"_s, u"UCPTvalveServiceDuration, Index 69, SNVT_time_min"_s, QString(), QString(), true},
    {"NciHint", 51, u"UCPT Typ:"_s, u"UCPTstring4, Index 4, SNVT_str_asc"_s, QString(), QString(), true},
    {"NciHint", 52, u"UCPT Typ:"_s, u"UCPTgeneralCP2, Index 8, SNVT_state"_s, QString(), QString(), true},
    {"NciHint", 53, u"SCPT Typ:"_s, u"SCPTminRnge, Index 23, SNVT_lev_percent"_s, QString(), QString(), false},
    {"NciHint", 54, u"SCPT Typ:"_s, u"SCPTmaxRnge, Index 20, SNVT_lev_percent"_s, QString(), QString(), false},
    {"NciHint", 55, u"SCPT Typ:"_s, u"SCPTminRnge, Index 23, SNVT_lev_percent"_s, QString(), QString(), false},
    {"NciHint", 56, u"SCPT Typ:"_s, u"SCPTmaxRnge, Index 20, SNVT_lev_percent"_s, QString(), QString(), false},
    {"NciHint", 57, u"SCPT Typ:"_s, u"SCPTminRnge, Index 23, SNVT_ppm"_s, QString(), QString(), false},
    {"NciHint", 58, u"SCPT Typ:"_s, u"SCPTmaxRnge, Index 20, SNVT_ppm"_s, QString(), QString(), false},
    {"NciHint", 59, u"SCPT Typ:"_s, u"SCPTminRnge, Index 23, SNVT_lev_percent"_s, QString(), QString(), false},
    {"NciHint", 60, u"SCPT Typ:"_s, u"SCPTmaxRnge, Index 20, SNVT_lev_percent"_s, QString(), QString(), false},
};

// Separates the lines within one hint, both when a hint is split for checking and when an expected
// one is joined.
const QString kCrLf = u"\r\n"_s;

// Rows whose description runs over more than one line, per language.
int descriptionLines(const KeyLines &key, bool english)
{
    // Only the exceptions are listed, so a description that gains or loses a line break in one
    // language needs its pair of counts changed or added here.
    const std::map<std::pair<QString, int>, std::pair<int, int>> lines = {
        // {table, row} -> {English lines, German lines}
        {{u"NviHint"_s, 8}, {1, 3}},  {{u"NviHint"_s, 9}, {1, 3}}, {{u"NviHint"_s, 11}, {2, 2}},
        {{u"NviHint"_s, 12}, {2, 2}}, {{u"NvoHint"_s, 2}, {1, 5}}, {{u"NciHint"_s, 36}, {1, 3}},
    };
    const auto found = lines.find({QString::fromLatin1(key.table), key.row});
    // A row not listed has one description line in both languages.
    if (found == lines.end())
        return 1;
    // NvoHint row 2, for example, gives 1 for English and 5 for German, while NviHint row 11 gives
    // 2 for both.
    return english ? found->second.first : found->second.second;
}

using HintTexts = EachLanguage;

// Takes each hint apart from the top: type label, type, then name and blank line where the row has
// a name, then the function label. What is left over must be the description. The order of the
// steps matters, because each takeFirst() removes the line it checks and the final count relies on
// all the head lines being gone.
TEST_P(HintTexts, EveryRowHasItsKeyLinesAndLayout)
{
        // The qualification is needed: within its own initializer the plain name already means the
        // new variable, not the fixture's method.
        const bool english = this->english();
    TextTables tables = tablesIn(GetParam());
    const QString label = english ? u"Function:"_s : u"Funktion:"_s;
    // Every hint below must repeat this label, so a wrong one stops the test here instead of
    // failing once for each row.
    ASSERT_EQ(tables.MsgText[8], label);

    for (const KeyLines &key : kKeyLines) {
        // Adds table and row to the failure messages, since all rows share the same checks.
        SCOPED_TRACE(::testing::Message() << key.table << " " << key.row);
        const QString hint = entryOf(tables, key.table, key.row);
        // The English tables start out fresh here, so a row set in German only has to be empty and
        // there are no lines to take apart. This concerns NviHint rows 21 to 23, NvoHint row 19
        // and NciHint rows 53 to 60.
        if (english && !key.inEnglish) {
            EXPECT_TRUE(hint.isEmpty());
            continue;
        }
        // Empty parts are kept, which the blank line after the name depends on. English NviHint
        // row 0 splits into six parts: type label, type, name, an empty one, the function label
        // and one line of description.
        QStringList lines = hint.split(kCrLf);
        // Four is the shortest layout, a row without a name: type label, type, function label and
        // one line of description.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.takeFirst(), key.typeLabel);
        EXPECT_EQ(lines.takeFirst(), key.type);
        const QString name = english ? key.englishName : key.germanName;
        // The test is for null, not for empty: the table leaves the name out with QString().
        // NvoHint row 19 has none either, unlike the rows before it.
        if (!name.isNull()) {
            EXPECT_EQ(lines.takeFirst(), name);
            EXPECT_EQ(lines.takeFirst(), QString());
        }
        EXPECT_EQ(lines.takeFirst(), label);
        // Only the description is left now. German NciHint row 36, for example, starts with six
        // lines, loses three as its head and must have three left.
        EXPECT_EQ(lines.size(), descriptionLines(key, english));
        for (const QString &line : lines) {
            // The lower limit catches a description that is missing or cut to a fragment; blanks
            // at either end don't count towards it.
            EXPECT_GE(line.trimmed().size(), 20) << line.toStdString();
            // The split took out whole CR LF pairs, so a character found here would be a lone CR
            // or LF inside a line.
            EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
        }
    }
}

// The starting rows follow from the expected tables: the key lines end at NviHint row 23, NvoHint
// row 19 and NciHint row 60, and TabHint has row 0 only. When a row is added to a table, its limit
// here must move with it.
TEST_P(HintTexts, RowsPastTheModelsAreNeverSet)
{
    TextTables tables = tablesIn(GetParam());
    for (std::size_t r = 24; r < tables.NviHint.size(); ++r)
        EXPECT_TRUE(tables.NviHint[r].isEmpty()) << r;
    for (std::size_t r = 20; r < tables.NvoHint.size(); ++r)
        EXPECT_TRUE(tables.NvoHint[r].isEmpty()) << r;
    for (std::size_t r = 61; r < tables.NciHint.size(); ++r)
        EXPECT_TRUE(tables.NciHint[r].isEmpty()) << r;
    for (std::size_t r = 1; r < tables.TabHint.size(); ++r)
        EXPECT_TRUE(tables.TabHint[r].isEmpty()) << r;
}

// Runs each parameterized test above once per language; the parameter is the language name that
// the tests hand to tablesIn().
INSTANTIATE_TEST_SUITE_P(BothLanguages, HintTexts, ::testing::Values(u"english"_s, u"german"_s));

// One hint with its complete text in one language. A row that is checked in both languages has two
// entries.
struct FullHint
{
    const char *table;
    int row;
    const char *language;
    // The lines without their separators; an empty element stands for a blank line, as after the
    // name in NviHint row 0.
    QStringList lines;
};

// The rows given in full, line by line.
const FullHint kFullHints[] = {
    {"NviHint", 0, "english",
     {u"SNVT Typ: "_s, u"SNVT_time_stamp, Index 84"_s, u"(nviTimeSet)"_s, QString(), u"Function:"_s,
      u"Input variable for synchronisation of the time displayed by means of a LON system clock. After a module "
      u"reset the time is faded out as long as the first valid value is received. "_s}},
    {"NviHint", 0, "german",
     {u"SNVT Typ: "_s, u"SNVT_time_stamp, Index 84"_s, u"(nviTimeSet)"_s, QString(), u"Funktion:"_s,
      u"Eingangsvariable zur Synchronisation der angezeiten Uhrzeit mit einer LON-Systemuhr. Nach einem "
      u"Modulreset ist die Uhrzeit so lange ausgeblendet bis ein erster gültiger Wert empfangen wurde."_s}},
    {"NciHint", 24, "english",
     {u"UCPT Typ:"_s, u"UCPTfanSpdStages, Index 13, SNVT_count"_s, u"Function:"_s,
      u"Configuration property for default of fan stages. (Preset value: 3 ==> AUTO, OFF, Stage 1, Stage 2, "
      u"Stage 3) "_s}},
    {"NciHint", 24, "german",
     {u"UCPT Typ:"_s, u"UCPTfanSpdStages, Index 13, SNVT_count"_s, u"Funktion:"_s,
      u"Konfigurationsparameter zur Vorgabe der Lüfterstufen. (Voreingestellter Wert: 3 ==> AUTO, AUS, Stufe 1, "
      u"Stufe 2, Stufe 3)"_s}},
    {"NciHint", 36, "english",
     {u"SCPT Typ:"_s, u"SCPTnumValves, Index 59, SNVT_count"_s, u"Function:"_s,
      u"The configuration property is designed for the selection of 2 or 4 tube systems. If a 2 tube system is "
      u"operated (1 valve), the output variables including the control variables for heating and cooling receive "
      u"the same values. SCPTnumValves = 1: ==> 2-tube-system SCPTnumValves = 2: ==> 4-tube-system (standard "
      u"value) "_s}},
    {"NciHint", 36, "german",
     {u"SCPT Typ:"_s, u"SCPTnumValves, Index 59, SNVT_count"_s, u"Funktion:"_s,
      u"Der Konfigurationsparameter dient zur Auswahl von 2-Rohr- oder 4-Rohr-Systemen. Wird ein 2-Rohr-System "
      u"betrieben (1 Ventil), dann erhalten die Ausgangsvariablen mit den Stellgrössen für Heizen und Kühlen die "
      u"gleichen Werte."_s,
      u"SCPTnumValves = 1: ==> 2-Rohr-System"_s, u"SCPTnumValves = 2: ==> 4-Rohr-System (Standardwert)"_s}},
    {"NvoHint", 19, "german",
     {u"SNVT Typ:"_s, u"SNVT_lev_percent, Index 81"_s, u"Funktion:"_s, u"Ausgabe des Volumenstromreglers."_s}},
    {"TabHint", 0, "english",
     {u"Attention:"_s, u"nvoMultiOut is binded! Device and SNVT-Type could not changed, "_s,
      u"until nvoMultiOut is binded."_s}},
    {"TabHint", 0, "german",
     {u"Achtung:"_s, u"nviMultiIn ist gebindet! Das Gerät und der SNVT-Typ kann nicht geändert werden, "_s,
      u"wenn nvoMultiOut gebindet ist."_s}},
};

// Compares whole entries, so it also catches a changed word or a changed blank in the description,
// which the layout test lets pass. It is also where TabHint row 0 is checked, a text without type
// lines that does not fit the key lines.
TEST(HintRows, RowsGivenInFull)
{
    for (const FullHint &c : kFullHints) {
        SCOPED_TRACE(::testing::Message() << c.table << " " << c.row << " " << c.language);
        TextTables tables = tablesIn(QString::fromLatin1(c.language));
        // Joining puts CR LF between the lines but not after the last one, so a hint that ends in
        // a line break would not match.
        EXPECT_EQ(entryOf(tables, c.table, c.row),
                  c.lines.join(kCrLf));
    }
}

// Guards against two switch outputs showing the same name. The numbering may differ between the
// languages, as only the names within one language are compared with each other.
TEST(HintRows, SwitchOutputsNameFourDifferentOutputsInEachLanguage)
{
    for (const QString &language : {u"english"_s, u"german"_s}) {
        TextTables tables = tablesIn(language);
        QStringList names;
        // Rows 15 to 18 are the four switch outputs. Section 2, counted from 0, is the third line
        // of the hint, the name in parentheses.
        for (std::size_t r = 15; r <= 18; ++r)
            names << tables.NvoHint[r].section(kCrLf, 2, 2);
        names.removeDuplicates();
        // Four names go in, so any repeated one leaves fewer than four.
        EXPECT_EQ(names.size(), 4) << language.toStdString();
    }
}

// Rows set in German only keep their German text when a later load of the
// main window finds English registered.
TEST(HintRows, GermanOnlyRowsKeepTheirTextAfterAChangeToEnglish)
{
    // The same tables go through both loads; with fresh ones for English the German-only rows
    // would simply be empty.
    TextTables tables;
    LoadLanguageTextsAs(u"german"_s, texts::kFormMain, tables, nullptr);
    // A copy made before the second load, to compare the entry with afterwards.
    const QString vav = tables.NciHint[53];
    // Without this check two empty texts would compare as equal below, and the test would pass
    // with nothing kept.
    ASSERT_TRUE(vav.startsWith(u"SCPT Typ:\r\nSCPTminRnge, Index 23, SNVT_lev_percent\r\nFunktion:"_s));
    LoadLanguageTextsAs(u"english"_s, texts::kFormMain, tables, nullptr);
    EXPECT_EQ(tables.NciHint[53], vav);
    // Row 52 has an English text, so its English label proves that the second load did replace
    // what it could.
    EXPECT_TRUE(tables.NciHint[52].contains(u"Function:"_s));
    // NvoHint row 19 is a second German-only row, in another table, and must have kept its German
    // word.
    EXPECT_TRUE(tables.NvoHint[19].contains(u"Volumenstromreglers"_s));
}

// Within the table TextAt gives the entry itself. An index past the end or below zero must give an
// empty text, so a caller may pass one without checking it first.
TEST(HintRows, TextAtReadsEmptyOutsideTheTable)
{
    TextTables tables = tablesIn(u"german"_s);
    EXPECT_EQ(texts::TextAt(tables.NviHint, 0), tables.NviHint[0]);
    EXPECT_TRUE(texts::TextAt(tables.NviHint, 31).isEmpty());
    EXPECT_TRUE(texts::TextAt(tables.NciHint, -1).isEmpty());
}

} // namespace
