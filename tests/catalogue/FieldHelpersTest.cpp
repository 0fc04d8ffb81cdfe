/*
 * Pins down two helpers that read or write one position inside a text: FlagStringBit works on
 * sixteen flag characters with a separator between them, HexListField on a comma-separated list of
 * hex numbers. Both take the source text, hand their answer back through the result argument, and
 * choose reading or writing by a bool. The cases sit in tables that one loop per test feeds to the
 * helper. A refused call throws platform::Error and must leave result as it was, which the tests
 * prove by filling it beforehand.
 */
#include "catalogue/FieldHelpers.h"

#include "platform/Error.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace catalogue;

namespace {

// Sixteen flags and fifteen separators make 31 characters, the length a write insists on.
const QString kFlags = QStringLiteral("1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");

// A flag text whose bits are told apart: bit b is "a" + b.
QString letteredFlags()
{
    QString text;
    for (int bit = 0; bit < 16; ++bit) {
        // The dot differs from the blank in kFlags, so a write that rebuilt the separators instead
        // of keeping them would show.
        if (bit)
            text += QLatin1Char('.');
        text += QChar(u'a' + bit);
    }
    return text;
}

TEST(FlagStringBit, ReadsTheBitAtItsCharacter)
{
    struct Case
    {
        QString value;
        int bit;
        int layout;
        QString expected;
    };
    // Bit b stands at index 2 * b in layout 0 and at 2 * (15 - b) in layout 1: bit 8 is index 16,
    // the "i".
    const Case cases[] = {
        {kFlags, 0, 0, QStringLiteral("1")},
        {kFlags, 15, 0, QStringLiteral("0")},
        {letteredFlags(), 8, 0, QStringLiteral("i")},
        {letteredFlags(), 0, 1, QStringLiteral("p")},   // layout 1: bit 0 last
        {letteredFlags(), 15, 1, QStringLiteral("a")},
        {QStringLiteral("1 1"), 5, 0, QStringLiteral("1")},  // shorter text: its last character
        {QString(), 3, 0, QString()},
    };
    for (const Case &c : cases) {
        // The preset text shows that reading an empty value really assigns an empty result.
        QString result = QStringLiteral("untouched");
        FlagStringBit(c.value, result, false, c.bit, false, c.layout);
        EXPECT_EQ(result, c.expected) << c.value.toStdString() << " bit " << c.bit;
    }
}

TEST(FlagStringBit, WritesOneCharacterAndKeepsTheLength)
{
    const QString flags = letteredFlags();
    QString result;
    FlagStringBit(flags, result, true, 8, true, 0);
    QString expected = flags;
    expected[16] = QLatin1Char('1');  // character 17
    EXPECT_EQ(result, expected);

    // Layout 1 puts bit 0 at index 30. The expectation starts from flags again, since the "1" left
    // in result by the previous call must not carry over.
    FlagStringBit(flags, result, true, 0, false, 1);
    expected = flags;
    expected[30] = QLatin1Char('0');  // character 31
    EXPECT_EQ(result, expected);

    FlagStringBit(kFlags, result, true, 0, false, 0);
    EXPECT_EQ(result, QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
}

TEST(FlagStringBit, RefusesBadBitsAndTextsOfAnotherLengthWithoutTouchingResult)
{
    struct Case
    {
        QString value;
        bool write;
        int bit;
    };
    // Bits outside 0 to 15 are refused in both directions, but the length matters only for a
    // write: 0, 5 and 32 characters fail here, while a short text can still be read.
    const Case cases[] = {
        {kFlags, false, -1},
        {kFlags, false, 16},
        {kFlags, true, 16},
        {QString(), true, 0},                 // would send a one-character flag text
        {QStringLiteral("1 0 1"), true, 1},
        {kFlags + QLatin1Char(' '), true, 2},
    };
    for (const Case &c : cases) {
        QString result = QStringLiteral("untouched");
        try {
            FlagStringBit(c.value, result, c.write, c.bit, true, 0);
            ADD_FAILURE() << "accepted " << c.value.toStdString() << " bit " << c.bit;
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), kInvalidArgument);
        }
        EXPECT_EQ(result, QStringLiteral("untouched"));
    }
}

TEST(HexListField, ReadsAFieldAsHexNumber)
{
    struct Case
    {
        const char *list;
        int field;
        double expected;
    };
    // Parsing stops at the first character that is no hex digit, so "1g" gives 1, and "x1" or an
    // empty field gives 0.
    const Case cases[] = {
        {"0,10,1a,3", 2, 26}, {"0,10,1a,3", 1, 16}, {"0,10,1A,3", 2, 26}, {"0,,1a,3", 1, 0},
        {"0,1g,1a,3", 1, 1},  {"1,2,3,4,5", 3, 4},  {"ff", 0, 255},      {"x1,2", 0, 0},
    };
    for (const Case &c : cases) {
        QVariant result;
        HexListField(QString::fromLatin1(c.list), result, false, c.field, QVariant(), 0);
        EXPECT_EQ(result.typeId(), QMetaType::Double);
        EXPECT_EQ(result.toDouble(), c.expected) << c.list << " field " << c.field;
    }
}

TEST(HexListField, WritesAFieldAndKeepsFourFields)
{
    struct Case
    {
        const char *list;
        int field;
        QVariant value;
        const char *expected;
    };
    // A text value is taken as decimal: "16" is stored as hex 10. A fifth field is dropped, and a
    // list of three may be completed by writing field 3.
    const Case cases[] = {
        {"0,10,1a,3", 1, 255, "0,ff,1a,3"},
        {"0,10,1a,3", 3, QStringLiteral("16"), "0,10,1a,10"},
        {"1,2,3,4,5", 0, 9, "9,2,3,4"},
        {"1,2,3", 3, 10, "1,2,3,a"},
        {"0,0,0,0", 2, 2.5, "0,0,2,0"},   // rounded to even
        {"0,0,0,0", 2, 3.5, "0,0,4,0"},
        {"0,0,0,0", 0, QStringLiteral(" 26 "), "1a,0,0,0"},
        {"0,0,0,0", 0, 0, "0,0,0,0"},
    };
    for (const Case &c : cases) {
        QVariant result;
        HexListField(QString::fromLatin1(c.list), result, true, c.field, c.value, 0);
        EXPECT_EQ(result.toString(), QString::fromLatin1(c.expected)) << c.list;
    }
}

TEST(HexListField, FailsWithTheReasonAndLeavesResultAlone)
{
    struct Case
    {
        const char *list;
        bool write;
        int field;
        QVariant value;
        long number;
    };
    // A field number outside 0 to 3 is an invalid argument even if the list has a fifth entry; a
    // permitted number that the list cannot serve is an index error. Writing field 0 of "1,2,3"
    // fails because field 3 would still be missing.
    const Case cases[] = {
        {"1,2,3,4,5", false, 4, 0, kInvalidArgument},
        {"1,2,3,4,5", true, 4, 0, kInvalidArgument},
        {"1,2,3,4", false, -1, 0, kInvalidArgument},
        {"1,2,3", false, 3, 0, kIndexError},
        {"1,2,3", true, 0, 1, kIndexError},
        {"", false, 0, 0, kIndexError},
        {"", true, 3, 1, kIndexError},
        {"1,2,3,4", true, 1, QStringLiteral("ten"), kTypeMismatch},
        {"1,2,3,4", true, 1, QString(), kTypeMismatch},
        {"1,2,3,4", true, 1, QVariant(), kTypeMismatch},
        {"1,2,3,4", true, 1, -1, kInvalidArgument},
        {"1,2,3,4", true, 1, 1e12, kOverflow},
    };
    for (const Case &c : cases) {
        QVariant result = QStringLiteral("untouched");
        try {
            HexListField(QString::fromLatin1(c.list), result, c.write, c.field, c.value, 0);
            ADD_FAILURE() << "accepted " << c.list << " field " << c.field;
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), c.number) << c.list << " field " << c.field;
        }
        EXPECT_EQ(result, QVariant(QStringLiteral("untouched")));
    }
}

} // namespace
