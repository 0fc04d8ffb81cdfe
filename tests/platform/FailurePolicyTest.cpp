/*
 * Runs steps that fail a set number of times through a failure policy and checks whether it skips,
 * gives up, repeats silently or asks in a message box. The policy calls the step until it succeeds
 * or the failure is settled, then returns Done, Ignored or Aborted. Scripted answers are used in
 * the order they were queued, so they are set before the step runs. The count of repeats left
 * lives in the policy and carries over from one run to the next.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/ui/FailurePolicy.h"

#include <QStringList>

using namespace ui;

namespace {

// A step that fails the first `failures` times it runs.
struct FlakyStep
{
    int failures = 0;
    int runs = 0;
    void operator()()
    {
        ++runs;
        // The run is counted before the test, so FlakyStep{2} throws 4001 and 4002 and succeeds on
        // its third run.
        if (runs <= failures)
            throw platform::Error(4000 + runs, QStringLiteral("failure %1").arg(runs));
    }
};

// The Ok button is only a placeholder here: the asking policy shows the box with Abort, Retry and
// Ignore instead.
MessageRequest boxFor(const Failure &f)
{
    return MessageRequest{f.description + QStringLiteral(" in Step"), MsgButtons::Ok, MsgIcon::Critical, 1,
                          QStringLiteral("fMain Step")};
}

} // namespace

TEST(FailurePolicy, SkipAndEndNeverAsk)
{
    struct Case
    {
        FailurePolicy policy;
        StepResult expected;
    };
    Case cases[] = {{FailurePolicy::skip(), StepResult::Ignored}, {FailurePolicy::end(), StepResult::Aborted}};
    for (Case &c : cases) {
        FlakyStep step{1};
        // std::ref makes the policy run this very object; with a copy, step.runs would stay 0.
        EXPECT_EQ(c.policy.run(std::ref(step)), c.expected);
        EXPECT_EQ(step.runs, 1);
        EXPECT_EQ(c.policy.lastFailure().number, 4001);
    }
}

TEST(FailurePolicy, AskRetryRepeatsTheStepIgnoreGoesOnAbortGivesUp)
{
    ScriptedMessageBoxes boxes;
    boxes.answer(MsgAnswer::Retry).answer(MsgAnswer::Ignore).answer(MsgAnswer::Abort);
    QStringList ignored;
    QStringList aborted;
    FailurePolicy policy = FailurePolicy::ask(boxes, boxFor);
    policy.onIgnore([&](const Failure &f) { ignored << f.description; })
        .onAbort([&](const Failure &f) { aborted << f.description; });

    FlakyStep first{2};                 // fails, Retry, fails again, Ignore
    EXPECT_EQ(policy.run(std::ref(first)), StepResult::Ignored);
    EXPECT_EQ(first.runs, 2);
    FlakyStep second{1};                // fails, Abort
    EXPECT_EQ(policy.run(std::ref(second)), StepResult::Aborted);
    FlakyStep third{0};
    EXPECT_EQ(policy.run(std::ref(third)), StepResult::Done);

    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("failure 1 in Step"));
    EXPECT_EQ(boxes.shown().at(0).buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(boxes.shown().at(0).title, QStringLiteral("fMain Step"));
    // A handler gets the failure that was answered, here the second one. The failure answered with
    // Retry reaches neither handler.
    EXPECT_EQ(ignored, QStringList{QStringLiteral("failure 2")});
    EXPECT_EQ(aborted, QStringList{QStringLiteral("failure 1")});
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST(FailurePolicy, AutomaticRepeatsAreCountedPerOperationAndRenewedByAnsweredBox)
{
    ScriptedMessageBoxes boxes;
    boxes.answer(MsgAnswer::Retry);
    int logged = 0;
    FailurePolicy policy = FailurePolicy::ask(boxes, boxFor);
    policy.withAutomaticRepeats(5, [&](const Failure &) { ++logged; });

    FlakyStep a{3}; // three repeats used, succeeds on the fourth run
    EXPECT_EQ(policy.run(std::ref(a)), StepResult::Done);
    // A successful run does not refill the budget: 5 less 3 leaves 2 for the next step.
    EXPECT_EQ(policy.repeatsLeft(), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());

    FlakyStep b{4}; // two repeats left, then the box (Retry), then fresh budget
    EXPECT_EQ(policy.run(std::ref(b)), StepResult::Done);
    // Runs 1 and 2 fail and use up the two repeats, run 3 fails and asks, Retry renews the budget
    // to 5, run 4 fails and takes one, and run 5 succeeds.
    EXPECT_EQ(b.runs, 5);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(logged, 5 + 1); // 3 + 2 before the box, 1 after it
    EXPECT_EQ(policy.repeatsLeft(), 4);
}

TEST(FailurePolicy, OneRepeatBudgetForTheWholeOperationAsksAtEveryFailureOnceUsedUp)
{
    ScriptedMessageBoxes boxes;
    boxes.answer(MsgAnswer::Retry).answer(MsgAnswer::Retry).answer(MsgAnswer::Ignore);
    FailurePolicy policy = FailurePolicy::ask(boxes, boxFor);
    // With this budget an answered box renews nothing, so the count stays at 0 after the fifth
    // repeat. The callback may be left empty.
    policy.withAutomaticRepeats(5, {}, FailurePolicy::RepeatBudget::WholeOperation);

    FlakyStep a{7}; // five silent repeats, then a box for the sixth and the seventh failure
    EXPECT_EQ(policy.run(std::ref(a)), StepResult::Done);
    EXPECT_EQ(a.runs, 8);
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(policy.repeatsLeft(), 0);

    // A later step of the same operation asks at its first failure.
    FlakyStep b{1};
    EXPECT_EQ(policy.run(std::ref(b)), StepResult::Ignored);
    EXPECT_EQ(b.runs, 1);
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST(FailurePolicy, SilentRepeatsThenEnd)
{
    FailurePolicy policy = FailurePolicy::end();
    policy.withAutomaticRepeats(5);
    FlakyStep step{10};
    EXPECT_EQ(policy.run(std::ref(step)), StepResult::Aborted);
    // One first run and five repeats; the sixth failure is the one that ends the step.
    EXPECT_EQ(step.runs, 6);
}

TEST(FailurePolicy, ValueGivesFallbackOnFailureAndDescribesForeignExceptions)
{
    FailurePolicy policy = FailurePolicy::skip();
    StepResult r{};
    // An exception that is no platform::Error is caught too: its what() text becomes the
    // description and its number is 0. The result pointer is optional, as the last call shows.
    EXPECT_EQ(policy.value<int>([]() -> int { throw std::runtime_error("boom"); }, -1, &r), -1);
    EXPECT_EQ(r, StepResult::Ignored);
    EXPECT_EQ(policy.lastFailure().description, QStringLiteral("boom"));
    EXPECT_EQ(policy.lastFailure().number, 0);
    EXPECT_EQ(policy.value<int>([] { return 7; }, -1), 7);
}
