/*
 * Tests finding a configuration property by a text path such as F:1/C:0:60. The part before the
 * slash picks a block (F) or a network variable (N), a path without it searches the device itself,
 * and the last two numbers are scope and type index. The lookup walks the chosen collection and
 * returns the first match or null. A failing step brings up a message box, and its scripted answer
 * repeats the step, skips it or ends the lookup. During a transfer the device comes from the
 * selection instead of being the current one.
 */
#include "device/CpLookup.h"

#include "catalogue/QtPrinters.h"
#include "platform/LnsFixture.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

using namespace device;
using lnstest::LnsFixture;
using ui::MsgAnswer;

namespace {

// The scripted boxes stand in for the user: a test queues its answers before the lookup, then
// inspects what was shown.
class CpLookupTest : public LnsFixture
{
protected:
    std::shared_ptr<lns::ConfigProperty> lookUp(const QString &path)
    {
        CpLookupTarget target;
        target.CurrentDevice = device;
        return GetCpByTypeIndex(path, target, boxes);
    }

    // Turns a null result into the text (none), so that found and missing properties can be
    // compared in one table and an empty value stays distinct from no property.
    QString valueAt(const QString &path)
    {
        const std::shared_ptr<lns::ConfigProperty> property = lookUp(path);
        return property ? property->Value() : QStringLiteral("(none)");
    }

    ui::ScriptedMessageBoxes boxes;
};

TEST_F(CpLookupTest, EveryPathFormFindsTheFirstPropertyWithItsScopeAndTypeIndex)
{
    struct Case
    {
        const char *path;
        const char *value;
    };
    const Case cases[] = {
        {"F:0/C:3:7", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},  // the node object
        {"F:1/C:0:60", "23.00,25.00,28.00,21.00,19.00,16.00"},
        {"N:1/C:3:45", "5|a,b"},  // two properties with 3:45: the first one
        {"C:0:17", "Room 1"},
        {"F:0/C:3:8", "(none)"},  // the block has no such property
        {"F:0/C:03:7", "(none)"},  // compared as text
        {"F:0/C:3:7 ", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},  // every cut trims its rest
        {"F:0/C:3: 7", "(none)"},  // an inner blank never matches
        {"F:0/C:+3:7", "(none)"},
        {"F:0/C:3:7:0", "(none)"},
        {"F:0/C:37", "(none)"},
        {"N:2/C:3:45", "(none)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueAt(QString::fromLatin1(c.path)), QString::fromLatin1(c.value)) << c.path;
    // A path that matches nothing, even a malformed one from the table, is an ordinary result:
    // null without a message.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(CpLookupTest, AFailingStepAsksAbortRetryIgnore)
{
    struct Case
    {
        const char *path;
        long number;  // of the first box
        // The number of boxes when the failing step and whatever follows it are answered with
        // Ignore.
        int boxesAfterIgnore;
    };
    // The cases fail at different steps: an item that is not there, a number that cannot be read,
    // a number past the accepted range and a letter that names no collection. The last kind has
    // just one box, since nothing after it fails again.
    const Case cases[] = {
        {"F:2/C:0:60", lns::kErrItemNotFound, 2},  // no third block, then nothing to search
        {"N:9/C:3:45", lns::kErrItemNotFound, 2},
        {"N:x/C:3:45", kNotANumber, 2},
        {"N:70000/C:3:45", kNumberTooLarge, 2},
        {"f:0/C:3:7", kNoCollection, 1},  // the target letter is compared exactly
        {"X:0/C:3:7", kNoCollection, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        // Abort ends the lookup at once, so a single box appears even where Ignore would lead to a
        // second.
        boxes.answer(MsgAnswer::Abort);
        EXPECT_EQ(lookUp(QString::fromLatin1(c.path)), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1);
        const ui::MessageRequest &box = boxes.shown().first();
        EXPECT_EQ(box.buttons, ui::MsgButtons::AbortRetryIgnore);
        EXPECT_EQ(box.icon, ui::MsgIcon::Critical);
        EXPECT_TRUE(box.title.isEmpty());
        // The box text is the error text, then 32, then the error number, with no separator: error
        // 4711 with the text Busy reads Busy324711.
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("32") + QString::number(c.number))) << box.text.toStdString();

        // Ignore goes on with the next step, which has nothing to work on.
        boxes.clear();
        // More answers are queued than the longest case needs, so a surplus box shows up in the
        // count below instead of running out of answers.
        boxes.answerRepeatedly(MsgAnswer::Ignore, 5);
        EXPECT_EQ(lookUp(QString::fromLatin1(c.path)), nullptr);
        EXPECT_EQ(boxes.shown().size(), c.boxesAfterIgnore);
        EXPECT_EQ(boxes.unexpected(), 0);
    }
}

TEST_F(CpLookupTest, RetryRepeatsTheFailingStepAndIgnoreSkipsOneProperty)
{
    // The fault fires once. The repeated step therefore succeeds, and the lookup returns the
    // property as if nothing had happened.
    server->instrumentation().failCall(QStringLiteral("LonMarkObjects.Item"), 1, 4711, QStringLiteral("Busy"));
    boxes.answer(MsgAnswer::Retry);
    EXPECT_EQ(valueAt(QStringLiteral("F:1/C:0:60")), QStringLiteral("23.00,25.00,28.00,21.00,19.00,16.00"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Busy324711"));

    // The first of the two 3:45 properties cannot be read: Ignore passes over
    // it and the walk finds the second.
    boxes.clear();
    const int scopeReads = server->instrumentation().callCount(QStringLiteral("ConfigProperty.Scope"));
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.Scope"), 1, 4712, QStringLiteral("Timeout"));
    boxes.answer(MsgAnswer::Ignore);
    // The table test above shows that the first 3:45 property holds 5|a,b, so the 7 can only come
    // from the second.
    EXPECT_EQ(valueAt(QStringLiteral("N:1/C:3:45")), QStringLiteral("7"));
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_GT(server->instrumentation().callCount(QStringLiteral("ConfigProperty.Scope")), scopeReads);
    // The count runs over the whole test: one fault for Retry and one for Ignore.
    EXPECT_EQ(server->instrumentation().firedCount(), 2);
}

TEST_F(CpLookupTest, DuringATransferThePathsResolveOnTheSelectedDevice)
{
    const std::shared_ptr<lns::AppDevice> second = subsystem->AppDevices()->Add(QStringLiteral("Dev 2"), deviceTemplate);
    // Blocks count from 0 in a path but variables from 1: F:0 leads to Item(1) of the blocks, and
    // N:1 to Item(1) of the variables.
    second->Interface()->LonMarkObjects()->Item(1)->ConfigProperties()->Item(1)->setValue(
        QStringLiteral("0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    second->Interface()->NetworkVariables()->Item(1)->ConfigProperties()->Item(1)->setValue(QStringLiteral("9|z"));
    second->Interface()->ConfigProperties()->Item(1)->setValue(QStringLiteral("Room 2"));

    DeviceAccessState state;
    state.CurrentDevice = device;
    state.CurrentTemplate = deviceTemplate;
    // Dev 2 comes first although Dev 1 is the current device, so a lookup that ignored the
    // selection would return the wrong room.
    state.SelectedDevices = {{QStringLiteral("Dev 2"), 2}, {QStringLiteral("Dev 1"), 1}};
    state.SelectedCount = 2;
    CpLookupTarget target = LookupTarget(state, false, 1);
    // The lambda holds target by reference, so the changes made to it further down apply to the
    // later calls.
    const auto valueOn = [&](const char *path) {
        const std::shared_ptr<lns::ConfigProperty> property = GetCpByTypeIndex(QString::fromLatin1(path), target, boxes);
        return property ? property->Value() : QStringLiteral("(none)");
    };

    // Outside a transfer the selection is not looked at.
    EXPECT_EQ(valueOn("C:0:17"), QStringLiteral("Room 1"));

    target.MultiDeviceApply = true;
    EXPECT_EQ(valueOn("F:0/C:3:7"), QStringLiteral("0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(valueOn("N:1/C:3:45"), QStringLiteral("9|z"));
    EXPECT_EQ(valueOn("C:0:17"), QStringLiteral("Room 2"));
    // The index counts from 1, so 1 is Dev 2 and 2 is Dev 1.
    target.MultiDeviceIndex = 2;
    EXPECT_EQ(valueOn("C:0:17"), QStringLiteral("Room 1"));
    EXPECT_TRUE(boxes.shown().isEmpty());

    // An entry past the selection (or past its count), or a device the
    // template lacks, ends in the box.
    QVector<SelectedDevice> missing{{QStringLiteral("Gone"), 5}};
    // The count limits the index apart from the length of the list: with two entries and a count
    // of 1, index 2 is refused. Index 0 is refused too, as entries start at 1.
    for (const auto &[list, count, index, number] :
         {std::tuple{&state.SelectedDevices, 2, 3, kSubscriptOutOfRange},
          std::tuple{&state.SelectedDevices, 2, 0, kSubscriptOutOfRange},
          std::tuple{&state.SelectedDevices, 1, 2, kSubscriptOutOfRange},
          std::tuple{&missing, 1, 1, long(lns::kErrItemNotFound)}}) {
        boxes.clear();
        boxes.answer(MsgAnswer::Abort);
        // The target keeps a pointer to the list, so both lists must live until the last lookup.
        target.SelectedDevices = list;
        target.SelectedCount = count;
        target.MultiDeviceIndex = index;
        EXPECT_EQ(valueOn("C:0:17"), QStringLiteral("(none)"));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown().first().text.endsWith(QStringLiteral("32") + QString::number(number)));
    }
}

TEST_F(CpLookupTest, NoDeviceIsAFailureNotACrash)
{
    CpLookupTarget target;
    boxes.answerRepeatedly(MsgAnswer::Ignore, 5);
    EXPECT_EQ(GetCpByTypeIndex(QStringLiteral("F:0/C:3:7"), target, boxes), nullptr);
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_FALSE(boxes.shown().isEmpty());
    // Just the first box is tied to an error number; the ones that follow from ignoring it are
    // merely allowed.
    EXPECT_TRUE(boxes.shown().first().text.endsWith(QStringLiteral("32") + QString::number(kNoObject)));
}

} // namespace
