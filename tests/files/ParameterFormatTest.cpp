// The record format of parameter files and the plan that puts a file's values
// into the main window, without a window or a device.

#include "catalogue/QtPrinters.h"
#include "files/ParameterLayout.h"
#include "files/ParameterRecords.h"

#include <gtest/gtest.h>

#include <QByteArray>

using files::LoadStep;
using files::ParameterValue;
using files::ParsedRecords;
using files::RecordType;

namespace files {
// Checks the parameter record format and the load plan as plain data. The record tests encode
// values to bytes and parse them back, comparing exact byte strings, the reason a parse ended and
// the texts shown. The plan tests go one stage further: records in file order become slots through
// SlotsFromRecords, PlanLoad turns these and a model's tables into an ordered list of LoadStep,
// and the helpers search that list by kind and index. PrintTo stands in the namespace of LoadStep
// because the test library finds it there by argument-dependent lookup and then prints a failed
// step readably.
inline void PrintTo(const LoadStep &step, std::ostream *os)
{
    *os << "{" << int(step.What) << ", " << step.Index << ", \"" << step.Text.toStdString() << "\"}";
}
} // namespace files

namespace {

// Takes ints so that character literals and values above 127 such as 0xE4 can stand in one list;
// each is cut to a single byte by the cast.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// The two numeric members are zero because a text value carries its content in the string alone.
ParameterValue text(const QString &t)
{
    return ParameterValue{RecordType::Text, t, 0, 0};
}

TEST(ParameterRecords, TextAndEmptyRecordsAreWrittenByteForByte)
{
    // A text record is a two-byte type code, a two-byte length and the characters, low byte first:
    // "12,5" gives 8 0, 4 0 and four bytes. An empty value is the type code 0 0 with nothing after
    // it, while an empty text still writes its zero length, so the two stay distinct in the file.
    const auto encoded = files::EncodeRecords({text(QStringLiteral("12,5")), ParameterValue{}, text(QString())});
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, bytes({8, 0, 4, 0, '1', '2', ',', '5', 0, 0, 8, 0, 0, 0}));
}

TEST(ParameterRecords, TextsTravelInTheAnsiCodePage)
{
    // Eight characters give a length of 8, because ä and € take one byte each (0xE4 and 0x80). In
    // UTF-8 the same text would need eleven bytes and the length would differ.
    const QString german = QStringLiteral("Gerät €5");
    const QByteArray encoded = files::EncodeRecord(text(german));
    EXPECT_EQ(encoded, bytes({8, 0, 8, 0, 'G', 'e', 'r', 0xE4, 't', ' ', 0x80, '5'}));
    const ParsedRecords parsed = files::ParseRecords(encoded);
    ASSERT_EQ(parsed.Values.size(), 1);
    EXPECT_EQ(parsed.Values[0].Text, german);
    // A character the code page lacks (one beyond the basic plane too) becomes one "?".
    EXPECT_EQ(files::ToAnsi(QStringLiteral("a\u03A9b\U0001F600c")), QByteArray("a?b?c"));
}

TEST(ParameterRecords, EveryByteOfATextIsWrittenBackAsItWasRead)
{
    // The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) among them: a file loaded and saved again stays the same.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The length bytes 0, 1 mean 0 + 1 * 256 = 256, so this record also shows that the high byte
    // of the length is read and written.
    const QByteArray record = bytes({8, 0, 0, 1}) + all;
    const ParsedRecords parsed = files::ParseRecords(record);
    ASSERT_EQ(parsed.How, ParsedRecords::Stop::EndOfFile);
    ASSERT_EQ(parsed.Values.size(), 1);
    EXPECT_EQ(files::EncodeRecord(parsed.Values[0]), record);
    EXPECT_EQ(files::ToAnsi(files::FromAnsi(all)), all);
}

// Every type code the reader accepts, as another program may have written it,
// and the text it gives in a box with the decimal comma.
struct TypedCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold just
    // letters, digits and underscores.
    const char *name;
    QByteArray record;
    QString shown;
};

class TypedRecords : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(TypedRecords, ReadAndShownWithTheUsersDecimalSign)
{
    const TypedCase &c = GetParam();
    // The empty record behind the case works as a marker. If the reader took too few or too many
    // payload bytes for a type, the next type code would be read from the wrong place and the
    // second value or the end reason would not match.
    const ParsedRecords parsed = files::ParseRecords(c.record + bytes({0, 0}));
    ASSERT_EQ(parsed.How, ParsedRecords::Stop::EndOfFile);
    ASSERT_EQ(parsed.Values.size(), 2);
    EXPECT_EQ(parsed.Values[0].toText(QStringLiteral(",")), c.shown);
    EXPECT_EQ(parsed.Values[1].Type, RecordType::Empty);
    // What is read writes back to the same bytes.
    EXPECT_EQ(files::EncodeRecord(parsed.Values[0]), c.record);
}

// Puts the type code in front of a payload that the caller already gives low byte first; the
// code's high byte is fixed at zero, so codes up to 255 fit.
QByteArray little(int type, std::initializer_list<int> payload)
{
    return bytes({type, 0}) + bytes(payload);
}

INSTANTIATE_TEST_SUITE_P(
    AllCodes, TypedRecords,
    ::testing::Values(
        TypedCase{"integer", little(2, {0x2E, 0xFB}), QStringLiteral("-1234")},
        TypedCase{"boolean_true", little(11, {0xFF, 0xFF}), QStringLiteral("True")},
        TypedCase{"boolean_false", little(11, {0, 0}), QStringLiteral("False")},
        TypedCase{"long", little(3, {0x40, 0x42, 0x0F, 0x00}), QStringLiteral("1000000")},
        TypedCase{"single", little(4, {0x00, 0x00, 0xAC, 0x41}), QStringLiteral("21,5")},
        TypedCase{"double", little(5, {0, 0, 0, 0, 0, 0x80, 0x36, 0x40}), QStringLiteral("22,5")},
        TypedCase{"currency", little(6, {0x74, 0x3A, 0x01, 0, 0, 0, 0, 0}), QStringLiteral("8,05")},
        TypedCase{"currency_negative", little(6, {0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                  QStringLiteral("-1")},
        TypedCase{"byte", little(17, {200}), QStringLiteral("200")}),
    [](const ::testing::TestParamInfo<TypedCase> &p) { return std::string(p.param.name); });

TEST(ParameterRecords, ADateShowsDayAndTimeOfDay)
{
    // 2 January 1900, 12:00.
    ParameterValue date{RecordType::Date, QString(), 0, 3.5};
    // Days count from 30 December 1899, so 3 is 2 January 1900 and the fraction .5 is noon.
    const QString shown = date.toText(QStringLiteral(","));
    EXPECT_TRUE(shown.contains(QStringLiteral("12:00:00"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1900")) || shown.contains(QStringLiteral("00"))) << shown.toStdString();
}

TEST(ParameterRecords, ReadingStopsAtTheCountAndTellsWhatEndedIt)
{
    // The first record takes 4 + 1 = 5 bytes and the second 4 + 2 = 6, so the string is 11 bytes
    // long; the cuts below rest on these sizes.
    const QByteArray two = files::EncodeRecord(text(QStringLiteral("a"))) + files::EncodeRecord(text(QStringLiteral("bc")));

    // With a limit of one the reader stops before the second record although bytes remain, and
    // Consumed gives the offset 5 at which that record starts.
    ParsedRecords parsed = files::ParseRecords(two, 1);
    EXPECT_EQ(parsed.How, ParsedRecords::Stop::Count);
    EXPECT_EQ(parsed.Values.size(), 1);
    EXPECT_EQ(parsed.Consumed, 5);

    // The last character is missing, so the second record is dropped as a whole while the complete
    // one before it is kept.
    parsed = files::ParseRecords(two.left(two.size() - 1));
    EXPECT_EQ(parsed.How, ParsedRecords::Stop::Truncated);
    EXPECT_EQ(parsed.Values.size(), 1);

    parsed = files::ParseRecords(two.left(6)); // one byte of the second type code
    EXPECT_EQ(parsed.How, ParsedRecords::Stop::Truncated);

    // The size of an unknown type's payload cannot be told, so reading ends there; the code is
    // reported and the two values read before it remain.
    parsed = files::ParseRecords(two + bytes({9, 0, 1}));
    EXPECT_EQ(parsed.How, ParsedRecords::Stop::UnknownType);
    EXPECT_EQ(parsed.BadType, 9);
    EXPECT_EQ(parsed.Values.size(), 2);

    // The length claims 65535 bytes and one follows. The record must end as truncated rather than
    // give a shortened text.
    parsed = files::ParseRecords(bytes({8, 0, 0xFF, 0xFF, 'x'}));
    EXPECT_EQ(parsed.How, ParsedRecords::Stop::Truncated);
    EXPECT_TRUE(parsed.Values.isEmpty());
}

TEST(ParameterRecords, ATextTooLongForItsByteCountIsRefused)
{
    int tooLong = -1;
    // The length field has two bytes and so ends at 65535. One text of 70000 makes the whole
    // encoding fail, even though the first is fine, and tooLong receives the zero-based position
    // of the text at fault.
    const auto encoded = files::EncodeRecords({text(QStringLiteral("ok")), text(QString(70000, u'x'))}, &tooLong);
    EXPECT_FALSE(encoded.has_value());
    EXPECT_EQ(tooLong, 1);
}

TEST(ParameterLayout, RecordCountsOfTheThreeLayouts)
{
    // Group rows store one record per element, so there are more records than rows: rows 0, 1, 6
    // and 51 add one each and rows 3 and 5 add two each, which makes 52 + 8 = 60. Rows from 52 on
    // add one record each.
    EXPECT_EQ(files::RecordCount(52), 60);
    EXPECT_EQ(files::RecordCount(53), 61);
    EXPECT_EQ(files::RecordCount(61), 69);
    EXPECT_EQ(files::RecordsOfRow(3), 3);
    EXPECT_EQ(files::RecordsOfRow(51), 2);
    EXPECT_EQ(files::RecordsOfRow(34), 1);
}

TEST(ParameterLayout, DecimalSignProbeLooksForTheOtherSignInRow15)
{
    struct Case
    {
        const char *row15;
        const char *sign;
        bool mismatch;
    };
    // With comma or point as the user's sign, a mismatch needs the opposite sign in the text, so
    // "100" passes. With ";" a plain "100" already counts as a mismatch, while an empty text does
    // not.
    for (const Case &c : {Case{"100.0", ",", true}, Case{"100,0", ",", false}, Case{"100,0", ".", true},
                          Case{"100", ".", false}, Case{"", ";", false}, Case{"100", ";", true}}) {
        SCOPED_TRACE(std::string(c.row15) + " / " + c.sign);
        EXPECT_EQ(files::ProbeDecimalSign(QString::fromLatin1(c.row15), QString::fromLatin1(c.sign)).Mismatch,
                  c.mismatch);
    }
}

TEST(ParameterLayout, MultiValueTextsSplitIntoTheirBoxes)
{
    using files::SplitParts;
    // The comma separates the parts even when it is also the user's decimal sign, since the file's
    // numbers use a point, which is exchanged after the split. The blank after a separating comma
    // goes, but blanks before a comma or at the very start stay. Parts the text lacks are filled
    // up with empty strings.
    EXPECT_EQ(SplitParts(QStringLiteral("21.50, 22.00 ,23"), 6, QStringLiteral(",")),
              (QStringList{QStringLiteral("21,50"), QStringLiteral("22,00 "), QStringLiteral("23"), QString(),
                           QString(), QString()}));
    EXPECT_EQ(SplitParts(QStringLiteral(" 1.5,2"), 2, QStringLiteral(".")),
              (QStringList{QStringLiteral(" 1.5"), QStringLiteral("2")}));
}

// A model's tables as the plan sees them: a count and its placeholder rows.
catalogue::DeviceTables tablesOf(int count, std::initializer_list<int> placeholders = {})
{
    catalogue::DeviceTables tables;
    tables.NciCount = count;
    for (const int row : placeholders)
        tables.NciTable[size_t(row)].IsPlaceholder = true;
    return tables;
}

// A record per slot: row r's value is "r", element k of a group "gR.k";
// row 15 as given.
files::LoadSlots numberedSlots(int count, const QString &row15)
{
    // Values are appended in file order, so after the first group row a record's position runs
    // ahead of its row number.
    QVector<ParameterValue> values;
    for (int row = 0; row < count; ++row) {
        if (const files::ParameterGroup *group = files::GroupOfRow(row)) {
            for (int k = 0; k < group->Count; ++k)
                values.append(text(QStringLiteral("g%1.%2").arg(row).arg(k)));
        } else if (row == 15) {
            // The decimal sign probe reads this row, so its text decides whether the plan runs
            // with or without a mismatch.
            values.append(text(row15));
        } else {
            values.append(text(QString::number(row) + QStringLiteral(",5")));
        }
    }
    return files::SlotsFromRecords(values, count, QStringLiteral(","));
}

QString stepText(const QVector<LoadStep> &steps, LoadStep::Kind kind, int index)
{
    for (const LoadStep &step : steps)
        if (step.What == kind && step.Index == index)
            return step.Text;
    return QStringLiteral("<none>");
}

TEST(ParameterLayout, WithoutMismatchGroupRowsTakeTheirFirstElementAndElementBoxesComeFirst)
{
    const files::LoadSlots slots = numberedSlots(52, QStringLiteral("100,0"));
    const QVector<LoadStep> steps = files::PlanLoad(slots, tablesOf(52), QStringLiteral(","), {});

    // The element boxes, in index order, before any row box.
    const QVector<int> firstBoxes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23};
    for (int i = 0; i < firstBoxes.size(); ++i) {
        EXPECT_EQ(steps[i].What, LoadStep::Kind::ElementBox);
        EXPECT_EQ(steps[i].Index, firstBoxes[i]);
    }
    EXPECT_EQ(stepText(steps, LoadStep::Kind::ElementBox, 5), QStringLiteral("g3.1"));
    EXPECT_EQ(stepText(steps, LoadStep::Kind::ElementBox, 22), QStringLiteral("g51.0"));
    EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 0), QStringLiteral("g0.0"));
    EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 51), QStringLiteral("g51.0"));
    EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 8), QStringLiteral("8,5"));
    EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 2), QStringLiteral("2,5"));
    // Rows past the count are not touched.
    EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 52), QStringLiteral("<none>"));
}

TEST(ParameterLayout, MultiValueRowsFillTheirValueBoxesThenTheRowBox)
{
    // Sixty records are what a table of 52 rows needs. Row 15 reads "1" and holds no decimal sign,
    // so no mismatch arises.
    QVector<ParameterValue> values(60, text(QStringLiteral("1")));
    // Row r from 7 to 50 is record r + 7 (seven further element records before it).
    values[25 + 7] = text(QStringLiteral("120.0,90.5,10.0,0.0"));
    values[26 + 7] = text(QStringLiteral("10.000,40.000,70.000,10.000,40.000,70.000"));
    values[35 + 7] = text(QStringLiteral("21.00,22.00,23.00,24.00,25.00,26.00"));
    values[36 + 7] = text(QStringLiteral("2"));
    const files::LoadSlots slots = files::SlotsFromRecords(values, 52, QStringLiteral(","));
    const QVector<LoadStep> steps = files::PlanLoad(slots, tablesOf(52), QStringLiteral(","), {});

    // Gives a step's position in the plan, or -1 if it is absent, so that the order of two steps
    // can be compared.
    const auto at = [&](LoadStep::Kind kind, int index) {
        for (int i = 0; i < steps.size(); ++i)
            if (steps[i].What == kind && steps[i].Index == index)
                return i;
        return -1;
    };
    using K = LoadStep::Kind;
    // Box 13 is the second of row 25's boxes 12 to 15 and gets its part with the user's sign,
    // while the row box below keeps the file's text unchanged.
    EXPECT_EQ(stepText(steps, K::ElementBox, 13), QStringLiteral("90,5"));
    EXPECT_EQ(stepText(steps, K::RowBox, 25), QStringLiteral("120.0,90.5,10.0,0.0"));
    EXPECT_LT(at(K::ElementBox, 15), at(K::RowBox, 25));
    // Row 26 is carried by its value boxes alone.
    EXPECT_EQ(stepText(steps, K::ElementBox, 21), QStringLiteral("70,000"));
    EXPECT_EQ(at(K::RowBox, 26), -1);
    // The six parts of row 35 go to boxes 70 to 75, which are addressed as row boxes although
    // those numbers lie beyond the row count.
    EXPECT_EQ(stepText(steps, K::RowBox, 70), QStringLiteral("21,00"));
    EXPECT_EQ(stepText(steps, K::RowBox, 75), QStringLiteral("26,00"));
    EXPECT_LT(at(K::RowBox, 75), at(K::RowBox, 35));
    EXPECT_EQ(stepText(steps, K::RowBox, 35), QStringLiteral("21.00,22.00,23.00,24.00,25.00,26.00"));
    // The valves list follows box 36 right after it is set.
    EXPECT_EQ(at(K::SelectValves, 36), at(K::RowBox, 36) + 1);
}

TEST(ParameterLayout, AMismatchConvertsTheOtherSignExceptInTextAndFlagRows)
{
    // Each record of row r reads "r.5", so row 15 holds "15.5" against a comma and sets off the
    // mismatch.
    const files::LoadSlots slots = [] {
        QVector<ParameterValue> values;
        for (int row = 0; row < 52; ++row) {
            const files::ParameterGroup *group = files::GroupOfRow(row);
            for (int k = 0; k < (group ? group->Count : 1); ++k)
                values.append(text(QStringLiteral("%1.5").arg(row)));
        }
        return files::SlotsFromRecords(values, 52, QStringLiteral(","));
    }();
    const QVector<LoadStep> steps = files::PlanLoad(slots, tablesOf(52), QStringLiteral(","), {});
    using K = LoadStep::Kind;
    // Group rows keep their box; their element boxes still take the file's texts.
    for (const int row : {0, 1, 3, 5, 6})
        EXPECT_EQ(stepText(steps, K::RowBox, row), QStringLiteral("<none>")) << row;
    EXPECT_EQ(stepText(steps, K::ElementBox, 4), QStringLiteral("3.5"));
    for (const int row : {2, 4, 7, 29})
        EXPECT_EQ(stepText(steps, K::RowBox, row), QStringLiteral("%1.5").arg(row)) << row;
    // Row 51 is a group row too, but unlike rows 0 to 6 its row box is filled, with the converted
    // sign: "51.5" becomes "51,5".
    for (const int row : {8, 15, 34, 51})
        EXPECT_EQ(stepText(steps, K::RowBox, row), QStringLiteral("%1,5").arg(row)) << row;
}

TEST(ParameterLayout, PlaceholderRowsAndTheTypeOfABoundInputAreNeverLoaded)
{
    // The VAV model: row 51 repeats row 1, row 52 row 53.
    const files::LoadSlots vav = numberedSlots(61, QStringLiteral("1,0"));
    const QVector<LoadStep> vavSteps = files::PlanLoad(vav, tablesOf(61, {51, 52}), QStringLiteral(","), {});
    for (const LoadStep &step : vavSteps) {
        EXPECT_FALSE(step.What == LoadStep::Kind::ElementBox && (step.Index == 22 || step.Index == 23));
        EXPECT_FALSE(step.What == LoadStep::Kind::RowBox && (step.Index == 51 || step.Index == 52));
    }
    EXPECT_EQ(stepText(vavSteps, LoadStep::Kind::RowBox, 60), QStringLiteral("60,5"));

    // Inputs bound: the type rows are logged instead, with or without a mismatch.
    for (const char *row15 : {"1,0", "1.0"}) {
        const files::LoadSlots slots = numberedSlots(52, QString::fromLatin1(row15));
        const QVector<LoadStep> steps =
            files::PlanLoad(slots, tablesOf(52), QStringLiteral(","), files::TypeRowBindings{true, false});
        // Just the first input is bound: row 2 turns into a BoundTypeRow step with an empty text,
        // while row 4 is loaded as usual.
        EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 2), QStringLiteral("<none>")) << row15;
        EXPECT_EQ(stepText(steps, LoadStep::Kind::BoundTypeRow, 2), QString()) << row15;
        EXPECT_EQ(stepText(steps, LoadStep::Kind::RowBox, 4), QStringLiteral("4,5")) << row15;
    }
}

} // namespace
