/*
 * Pins down how number text is read and rounded, and the table of SNVT type descriptors, by plain
 * calls without a form or device. ReadNumber is strict: the whole text must be a number in the
 * given decimal sign, else there is no value. LeadingNumber is lenient and falls back to 0. The
 * descriptor lookup compares whole strings.
 */
#include "editors/NumberText.h"
#include "editors/SnvtTypeDescriptors.h"

#include <gtest/gtest.h>

using namespace editors;

namespace {

TEST(ReadNumber, ReadsDigitsWithTheUsersDecimalSign)
{
    struct Case
    {
        QString text;
        QString sign;
        std::optional<double> value;
    };
    // Outer blanks, a plus sign and a missing digit on one side of the sign are accepted. Grouping
    // blanks and exponents are not, and "21.5" fails under "," because the point is then no
    // decimal sign.
    const Case cases[] = {
        {"21", ",", 21.0},        {"21,00", ",", 21.0},    {"21,5", ",", 21.5},   {"-3,25", ",", -3.25},
        {" 7 ", ",", 7.0},         {",5", ",", 0.5},        {"5,", ",", 5.0},      {"21.5", ".", 21.5},
        {"+4", ".", 4.0},
        {"", ",", std::nullopt},   {"-", ",", std::nullopt}, {",", ",", std::nullopt},
        {"1,2,3", ",", std::nullopt}, {"21.5", ",", std::nullopt}, {"1 000", ",", std::nullopt},
        {"1e3", ".", std::nullopt}, {"abc", ".", std::nullopt}, {"--1", ".", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadNumber(c.text, c.sign), c.value) << c.text.toStdString() << " with " << c.sign.toStdString();
}

TEST(LeadingNumber, ReadsTheNumberATextStartsWith)
{
    // The point is the decimal sign here whatever the user's is, so "1,5" stops at the comma and
    // gives 1.
    const std::pair<const char *, double> cases[] = {
        {"2", 2.0}, {"  2.5abc", 2.5}, {"-1", -1.0}, {"", 0.0}, {"abc", 0.0}, {".5", 0.5}, {"3.", 3.0}, {"1,5", 1.0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(text)), value) << text;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNumber)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
    // A value too large for 64 bits is held at a fixed limit instead of overflowing.
    EXPECT_EQ(RoundHalfEven(1e300), 9000000000000000000LL);
}

TEST(SnvtTypeDescriptors, TwelveTypesInListOrder)
{
    const QVector<SnvtTypeDescriptor> &table = SnvtTypeDescriptors();
    ASSERT_EQ(table.size(), 12);
    EXPECT_EQ(table.first().SnvtName, QStringLiteral("SNVT_amp"));
    EXPECT_EQ(table.last().SnvtName, QStringLiteral("SNVT_temp_p"));
    // The commas around the index keep Index 3 from matching inside Index 39.
    for (const SnvtTypeDescriptor &type : table)
        EXPECT_TRUE(type.Descriptor.contains(QStringLiteral(", Index %1, ").arg(type.SnvtIndex)))
            << type.SnvtName.toStdString();

    EXPECT_EQ(SnvtTypePosition(QStringLiteral(
                  "PID 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740")),
              10);
    // Any difference, a blank or the case of a letter, matches nothing.
    EXPECT_EQ(SnvtTypePosition(QStringLiteral(
                  "PID 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740 ")),
              -1);
    EXPECT_EQ(SnvtTypePosition(QStringLiteral(
                  "pid 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740")),
              -1);
}

} // namespace
