/*
 * Checks the helpers that turn a device's value texts into list positions, check box values and
 * separate elements. SplitMultiValue gets the most attention because a comma can be both the
 * separator and the decimal sign: with a decimal point it accepts a text of any length, with a
 * decimal comma it insists on the exact shape. The choice helpers tell a position of -1 apart from
 * having no position at all, and callers have to keep the two apart.
 */
#include "catalogue/ReadModeValues.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace catalogue;

namespace {

TEST(SplitMultiValue, DecimalPointCutsAtEveryComma)
{
    struct Case
    {
        QString text;
        int count;
        QStringList elements;
    };
    const Case cases[] = {
        {QStringLiteral("21.00,22.00,23.00,17.00,16.00,15.00"), 6,
         {"21.00", "22.00", "23.00", "17.00", "16.00", "15.00"}},
        // A blank after a comma goes with the trimmed rest; one before a comma
        // stays with its value; leading blanks stay in element 0.
        {QStringLiteral("  1.5 , 2.0,3.0, 4.0"), 4, {"  1.5 ", "2.0", "3.0", "4.0"}},
        // Surplus values are ignored, missing ones are empty.
        {QStringLiteral("1.0,2.0,3.0,4.0,5.0"), 4, {"1.0", "2.0", "3.0", "4.0"}},
        {QStringLiteral("1.0,2.0"), 4, {"1.0", "2.0", "", ""}},
        {QString(), 4, {"", "", "", ""}},
    };
    // In this mode the split succeeds for any text, and the number of elements equals the
    // requested count, not the number of values found. The member whole stays unset.
    for (const Case &c : cases) {
        const MultiValueSplit split = SplitMultiValue(c.text, c.count, QStringLiteral("."));
        EXPECT_TRUE(split.ok) << c.text.toStdString();
        EXPECT_EQ(split.elements, c.elements) << c.text.toStdString();
        EXPECT_FALSE(split.whole.has_value()) << c.text.toStdString();
    }
}

TEST(SplitMultiValue, DecimalCommaTakesValuesInPairs)
{
    // Twelve pieces between commas make six values: "21" and "00" join to "21,00". The elements
    // keep the decimal comma, while whole is the complete text with decimal points, leaving commas
    // only as separators.
    const MultiValueSplit setpoints =
        SplitMultiValue(QStringLiteral("21,00,22,00,23,00,17,00,16,00,15,00"), 6, QStringLiteral(","));
    ASSERT_TRUE(setpoints.ok);
    EXPECT_EQ(setpoints.elements, QStringList({"21,00", "22,00", "23,00", "17,00", "16,00", "15,00"}));
    EXPECT_EQ(setpoints.whole, QStringLiteral("21.00,22.00,23.00,17.00,16.00,15.00"));

    const MultiValueSplit timing = SplitMultiValue(QStringLiteral("1,5,2,0,3,0,-4,0"), 4, QStringLiteral(","));
    ASSERT_TRUE(timing.ok);
    // A minus sign stays with its value: the last pair, "-4" and "0", becomes "-4,0" in the
    // elements and -4.0 in whole.
    EXPECT_EQ(timing.elements, QStringList({"1,5", "2,0", "3,0", "-4,0"}));
    EXPECT_EQ(timing.whole, QStringLiteral("1.5,2.0,3.0,-4.0"));
}

TEST(SplitMultiValue, DecimalCommaRefusesTextsOfAnotherShape)
{
    // Each of these would be cut into wrong pieces by pairing commas blindly.
    const QString texts[] = {
        QStringLiteral("21,00,22,00,23,00,17,00,16,00"),          // five values
        QStringLiteral("21,00,22,00,23,00,17,00,16,00,15,00,1,0"), // seven
        QStringLiteral("21,22,23,17,16,15"),                       // no decimals
        QStringLiteral("21.00,22.00,23.00,17.00,16.00,15.00"),     // decimal point
        QStringLiteral("abc"),
        QString(),
    };
    // Six values need exactly 12 pieces. The texts above have 10, 14, 6, 6, 1 and 1. A refusal
    // leaves both elements and whole empty, so no partial result can be picked up by mistake.
    for (const QString &text : texts) {
        const MultiValueSplit split = SplitMultiValue(text, 6, QStringLiteral(","));
        EXPECT_FALSE(split.ok) << text.toStdString();
        EXPECT_TRUE(split.elements.isEmpty()) << text.toStdString();
        EXPECT_FALSE(split.whole.has_value()) << text.toStdString();
    }
}

TEST(ReadModeLists, SwitchEntriesFollowTheDecimalSign)
{
    // The count cuts the list from the end, so the "-1" entry appears only when three are asked
    // for. The decimal sign affects the first number of an entry, not the second.
    EXPECT_EQ(SwitchListEntries(QStringLiteral("."), 3), QStringList({"0.0 0", "100.0 1", "0.0 -1"}));
    EXPECT_EQ(SwitchListEntries(QStringLiteral(","), 2), QStringList({"0,0 0", "100,0 1"}));
}

TEST(ReadModeLists, PositionsOfChoiceValues)
{
    struct FanCase
    {
        QString text;
        std::optional<int> position;
    };
    // The position is the value less one, and the subtraction comes before the rounding: 2.5 gives
    // 1.5 and rounds to 2, whereas rounding first would give 1. Empty and non-numeric texts count
    // as 0 and give -1. With three entries, "5" would be position 4 and "-1" position -2, so both
    // give no position.
    const FanCase fan[] = {
        {"2", 1}, {"1", 0}, {"3", 2}, {"0", -1}, {"", -1}, {"abc", -1},
        {"5", std::nullopt}, {"-1", std::nullopt}, {"1.5", 0} /* 0.5 rounds to even 0 */, {"2.5", 2},
    };
    for (const FanCase &c : fan)
        EXPECT_EQ(FanStagePosition(c.text, 3), c.position) << c.text.toStdString();

    EXPECT_EQ(HvacModePosition(QStringLiteral("HVAC_COOL")), 2);
    EXPECT_EQ(HvacModePosition(QStringLiteral("HVAC_OFF")), 3);
    // Names are compared with exact case, and a mode outside the list gives no position instead of
    // a default.
    EXPECT_EQ(HvacModePosition(QStringLiteral("hvac_cool")), std::nullopt);
    EXPECT_EQ(HvacModePosition(QStringLiteral("HVAC_NUL")), std::nullopt);
    EXPECT_EQ(NumberOfValvesPosition(QStringLiteral("1")), 0);
    EXPECT_EQ(NumberOfValvesPosition(QStringLiteral("2")), 1);
    EXPECT_EQ(NumberOfValvesPosition(QStringLiteral("3")), std::nullopt);
}

TEST(ReadModeLists, FlagCheckValues)
{
    // Flag n stands at character 2n, so flag 8 is character 16 and flag 15 is the last character.
    // Missing or non-numeric flags read as 0.
    const QString flags = QStringLiteral("1 0 1 0 0 0 0 0 1 0 0 0 0 0 0 1");
    EXPECT_EQ(FlagCheckValue(flags, 0), 1);
    EXPECT_EQ(FlagCheckValue(flags, 1), 0);
    EXPECT_EQ(FlagCheckValue(flags, 8), 1);
    EXPECT_EQ(FlagCheckValue(flags, 15), 1);
    EXPECT_EQ(FlagCheckValue(QString(), 3), 0);
    EXPECT_EQ(FlagCheckValue(QStringLiteral("x y"), 0), 0);
}

TEST(ReadModeLists, TimeStampParts)
{
    EXPECT_EQ(TimeStampParts(QStringLiteral("2011/03/14 08:05:09"), QStringLiteral(" ")),
              QStringList({"2011/03/14", "08:05:09"}));
    EXPECT_EQ(TimeStampParts(QStringLiteral("2011/03/14"), QStringLiteral("/")), QStringList({"2011", "03", "14"}));
    // An empty text gives an empty list, unlike a plain QString::split, which would return one
    // empty element.
    EXPECT_TRUE(TimeStampParts(QString(), QStringLiteral(" ")).isEmpty());
}

} // namespace
