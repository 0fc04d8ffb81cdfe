/*
 * Checks the parts of Apply that work without an open device: the error handler that repeats and
 * then asks, the log lines and notices, and the rules that turn edited text into device values.
 * The handler tests queue the message box answers first, run a step that fails a set number of
 * times, and read the outcome from the step result, the run counter and the log. One handler lives
 * for a whole test, so repeats used by one run call are missing from the next. The value tests
 * compare plain inputs with expected results and share no state.
 */
#include "device/ApplyProtocol.h"
#include "device/ApplyValues.h"
#include "device/WriteRow.h"
#include "platform/Error.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/MessageBoxes.h"
#include "texts/TextTables.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using ui::MsgAnswer;
using ui::StepResult;

// Keeps only the text of each row, in log order, so that a whole log can be compared with one list
// and a missing, extra or swapped row fails the test.
QStringList logTexts(const ui::EchLog &log)
{
    QStringList rows;
    for (qsizetype i = 0; i < log.count(); ++i)
        rows.append(log.row(i).text);
    return rows;
}

// The handler is declared last because members are built in declaration order: the boxes, the log,
// the texts and the online flag must exist before it is given them.
struct HandlerFixture : ::testing::Test
{
    HandlerFixture()
    {
        // Set in the constructor body, when the handler already exists, so the handler has to read
        // the table at the moment of a failure. The text starts with two spaces because it is
        // appended straight to the error text.
        texts.MsgText[35] = QStringLiteral("  repeating...");
    }
    ui::ScriptedMessageBoxes boxes;
    ui::EchLog log;
    texts::TextTables texts;
    // Reaches the handler only through the lambda, so a test can switch it after the handler was
    // built.
    bool online = true;
    device::ApplyErrorHandler handler{boxes, log, texts, [this] { return online; }};

    // A step that fails its first `failures` runs.
    std::function<void()> failing(int failures, int &runs)
    {
        // The limit is copied but the counter is held by reference, so it must outlive the
        // returned step. With failures = 6, runs 1 to 6 throw and run 7 succeeds; a limit of 100
        // stands for a step that does not recover within the test.
        return [failures, &runs] {
            if (++runs <= failures)
                throw platform::Error(30512, QStringLiteral("Device does not answer"), QStringLiteral("NV"));
        };
    }
};

TEST_F(HandlerFixture, OnlineFailureRepeatsFiveTimesThenAsks)
{
    int runs = 0;
    boxes.answer(MsgAnswer::Retry);
    // Fails 6 times: five automatic repeats, then the box; Retry runs it again.
    EXPECT_EQ(handler.run(failing(6, runs)), StepResult::Done);
    // One first run, five automatic repeats and the run after Retry make 7.
    EXPECT_EQ(runs, 7);
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("Device does not answer  repeating...");
    // The sixth failure is logged without the repeat text, because the box follows it and not
    // another run.
    expected << QStringLiteral("Device does not answer");
    EXPECT_EQ(logTexts(log), expected);
    ASSERT_EQ(boxes.shown().size(), 1);
    const ui::MessageRequest &box = boxes.shown().front();
    EXPECT_EQ(box.text, QStringLiteral("Error updating \r\nDevice does not answer in cmdApply(fMain)"));
    EXPECT_EQ(box.title, QStringLiteral("fMain cmdApply_Click"));
    EXPECT_EQ(box.buttons, ui::MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(box.icon, ui::MsgIcon::Information);
}

// The five repeats belong to the handler and not to a single step, so a series of failing steps
// cannot repeat five times each without the user being asked.
TEST_F(HandlerFixture, RepeatsAreCountedOverTheWholeApplyAndRenewedByAnAnswer)
{
    int runs = 0;
    EXPECT_EQ(handler.run(failing(3, runs)), StepResult::Done); // 3 repeats used
    runs = 0;
    boxes.answer(MsgAnswer::Ignore);
    EXPECT_EQ(handler.run(failing(100, runs)), StepResult::Ignored); // 2 repeats left, then the box
    // Run 1 and the two repeats left over fail; the third failure brings up the box, and Ignore
    // ends the step without another run.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(boxes.shown().size(), 1);
    // The answer renewed the five repeats.
    runs = 0;
    // No answer is queued for this step: the renewed repeats must cover all five failures, and the
    // sixth run succeeds.
    EXPECT_EQ(handler.run(failing(5, runs)), StepResult::Done);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.unexpected(), 0);
}

// The hook is called once for each failure, including the sixth one that leads to the box, so its
// count equals the number of runs.
TEST_F(HandlerFixture, AbortEndsAndOnlineHookRunsOnEveryFailure)
{
    int runs = 0;
    int hooks = 0;
    boxes.answer(MsgAnswer::Abort);
    EXPECT_EQ(handler.run(failing(100, runs), [&] { ++hooks; }), StepResult::Aborted);
    EXPECT_EQ(runs, 6);
    EXPECT_EQ(hooks, 6);
}

// When the online callback returns false there is neither a repeat nor a box. The result is the
// same as for an answered Ignore, so a caller can treat both alike, and the failure stays readable
// through lastFailure.
TEST_F(HandlerFixture, DeviceInAnotherStateLogsOnceAndGoesOn)
{
    online = false;
    int runs = 0;
    int hooks = 0;
    EXPECT_EQ(handler.run(failing(100, runs), [&] { ++hooks; }), StepResult::Ignored);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(logTexts(log), QStringList{QStringLiteral("Device does not answer")});
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(handler.lastFailure().number, 30512);
}

// The spacing is part of the expected text: the line for a variable has its colon directly after
// the device name, the lines for a property have a space before it, and a notice has no equals
// sign.
TEST(ApplyProtocol, LinesOfTheTransferProtocol)
{
    const device::ProtocolDevice dev{QStringLiteral("Floor 1"), QStringLiteral("Room 12")};
    EXPECT_EQ(device::NvLine(dev, QStringLiteral("nviSetpoint"), QStringLiteral("21.50")),
              QStringLiteral("Floor 1 : Room 12:  nviSetpoint = 21.50"));
    EXPECT_EQ(device::PropertyLine(dev, QStringLiteral("UCPTheatXp"), QStringLiteral("5.0")),
              QStringLiteral("Floor 1 : Room 12 :   UCPTheatXp  =  5.0"));
    EXPECT_EQ(device::PropertyNotice(dev, QStringLiteral("SCPTnvType"),
                                     QStringLiteral("Could not change SNVT-Type, NV is binded.")),
              QStringLiteral("Floor 1 : Room 12 :   SCPTnvType Could not change SNVT-Type, NV is binded."));

    ui::EchLog log;
    device::LogPassHeader(log, QStringLiteral("writing Parameters..."));
    ASSERT_EQ(log.count(), 3);
    EXPECT_EQ(logTexts(log), (QStringList{QString(), QStringLiteral("writing Parameters..."), QString()}));
    // Only the middle row is checked for its kind; the empty rows around it just set the header
    // apart.
    EXPECT_EQ(log.row(1).kind, ui::LogKind::Command);
}

TEST(ApplyProtocol, NoticesFollowTheLanguage)
{
    texts::TextTables tables;
    tables.LanguageName = QStringLiteral("english");
    EXPECT_EQ(device::ApplyNoticeText(tables, device::ApplyNotice::PropertyNotWritten), QStringLiteral("not written"));
    tables.LanguageName = QStringLiteral("English"); // anything but "english" is German
    EXPECT_EQ(device::ApplyNoticeText(tables, device::ApplyNotice::PropertyNotWritten),
              QStringLiteral("nicht geschrieben"));
    // The language is still "English" here, so these are the German texts; they only have to be
    // present.
    for (auto n : {device::ApplyNotice::NvNotWritten, device::ApplyNotice::NoSuchType,
                   device::ApplyNotice::PropertyNotFound})
        EXPECT_FALSE(device::ApplyNoticeText(tables, n).isEmpty());
}

// An unknown name gives no value instead of a number. Case and trailing spaces count, so
// "snvt_temp" and "SNVT_temp " are both unknown.
TEST(ApplyValues, CheckSnvtMatchesTheTwelveNamesExactly)
{
    EXPECT_EQ(device::check_SNVT(QStringLiteral("SNVT_amp")), 1);
    EXPECT_EQ(device::check_SNVT(QStringLiteral("SNVT_enthalpy")), 153);
    EXPECT_EQ(device::check_SNVT(QStringLiteral("SNVT_temp")), 39);
    EXPECT_EQ(device::check_SNVT(QStringLiteral("SNVT_temp_p")), 105);
    EXPECT_FALSE(device::check_SNVT(QStringLiteral("snvt_temp")).has_value());
    EXPECT_FALSE(device::check_SNVT(QString()).has_value());
    EXPECT_FALSE(device::check_SNVT(QStringLiteral("SNVT_temp ")).has_value());
}

// The row number is looked up first, and the property name decides only for a row without a rule
// of its own. That matters because the same row number can hold different properties in different
// models.
TEST(PropertyRows, EachRowIsWrittenByItsRuleAndUCPTstring4ByItsName)
{
    using Write = device::PropertyRowRule::Write;
    const device::PropertyRowRule timeConfig = device::PropertyRowRuleOf(0, QStringLiteral("UCPTtimeConfig"));
    EXPECT_EQ(timeConfig.write, Write::Elements);
    EXPECT_EQ(timeConfig.FirstElementBox, 2);
    EXPECT_EQ(timeConfig.ElementCount, 2);
    EXPECT_EQ(timeConfig.Companions.size(), 7); // element boxes 2, 3 and cmb_display 0 to 4
    EXPECT_EQ(timeConfig.Companions.last(), (std::pair<QString, int>{QStringLiteral("cmb_display"), 4}));

    const device::PropertyRowRule type = device::PropertyRowRuleOf(4, QStringLiteral("SCPTnvType"));
    EXPECT_EQ(type.write, Write::Type);
    EXPECT_EQ(type.InputRow, 4);
    // The number of the cmb_display list in which the type for this row is chosen.
    EXPECT_EQ(type.TypeList, 6);
    // A row's own rule comes before the name: a repeat of row 1 in row 2 is still a type row.
    EXPECT_EQ(device::PropertyRowRuleOf(2, QStringLiteral("UCPTstring3")).write, Write::Type);

    const device::PropertyRowRule string4 = device::PropertyRowRuleOf(51, QStringLiteral("UCPTstring4"));
    EXPECT_EQ(string4.write, Write::Elements);
    EXPECT_EQ(string4.FirstElementBox, 22);
    // The VAV model's row 51 repeats UCPTstring3: written whole.
    EXPECT_EQ(device::PropertyRowRuleOf(51, QStringLiteral("UCPTstring3")).write, Write::Whole);
    EXPECT_EQ(device::PropertyRowRuleOf(34, QStringLiteral("SCPThvacType")).write, Write::None);
    const device::PropertyRowRule fanStages = device::PropertyRowRuleOf(24, QStringLiteral("UCPTfanSpdStages"));
    EXPECT_EQ(fanStages.write, Write::Whole);
    // Companions name the further controls that belong to a row, by control name and index. Row 24
    // has a list box beside its text; row 38 below is a plain text box and has none.
    EXPECT_EQ(fanStages.Companions, (QVector<std::pair<QString, int>>{{QStringLiteral("cmb_nci"), 24}}));
    EXPECT_TRUE(device::PropertyRowRuleOf(38, QStringLiteral("UCPTheatXp")).Companions.isEmpty());
}

// One case: the elements as typed, the decimals of the field and the user's decimal sign, then the
// two expected results. The whole value separates elements with commas, so decimal commas have to
// become points before joining; otherwise 21,5 and 7 would read as three elements.
struct NormaliseCase
{
    QStringList elements;
    int decimals;
    QString decimalSign;
    QString whole;
    QStringList references;
};

class Normalise : public ::testing::TestWithParam<NormaliseCase>
{
};

TEST_P(Normalise, GivesTheDeviceFormAndTheReferences)
{
    const NormaliseCase &c = GetParam();
    const device::NormalisedValues v = device::NormaliseMultiValue(c.elements, c.decimals, c.decimalSign);
    EXPECT_EQ(v.WholeValue, c.whole);
    EXPECT_EQ(v.References, c.references);
}

INSTANTIATE_TEST_SUITE_P(
    MultiValue, Normalise,
    ::testing::Values(
        // set points, decimal comma: 21,5 gives 21.50; 7 gives 7.00
        NormaliseCase{{"21,5", "7", "23,55"}, 2, ",", "21.50,7.00,23.55", {"21,50", "7,00", "23,55"}},
        // fan stage levels: 12 gives 12.000, 1,2 gives 1.200 (reference 1,200)
        NormaliseCase{{"12", "1,2"}, 3, ",", "12.000,1.200", {"12,000", "1,200"}},
        // decimal point: the references keep "."
        NormaliseCase{{"120", "90.5"}, 1, ".", "120.0,90.5", {"120.0", "90.5"}},
        // a trailing decimal sign
        NormaliseCase{{"5,"}, 1, ",", "5.0", {"5,0"}},
        // a fraction longer than the field is rounded as the device keeps it
        NormaliseCase{{"21,556", "1,25", "-0,004"}, 2, ",", "21.56,1.25,0.00", {"21,56", "1,25", "0,00"}},
        NormaliseCase{{"10,05"}, 1, ",", "10.1", {"10,1"}},
        // not a number: cut to the field
        NormaliseCase{{"a,bcd"}, 2, ",", "a.bc", {"a,bc"}}));

} // namespace
