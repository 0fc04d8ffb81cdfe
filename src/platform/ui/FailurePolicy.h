#pragma once

#include "platform/ui/MessageBoxes.h"

#include <QString>

#include <exception>
#include <functional>

namespace ui {

// What went wrong in a step: the error's number and description (0 and the
// exception's text for errors that carry no number).
struct Failure
{
    long number = 0;
    QString description;
};

// The failure of the exception being handled (call inside a catch block) or of
// the given exception.
Failure currentFailure();
Failure failureOf(std::exception_ptr error);

// How a step ended under a failure policy.
enum class StepResult {
    Done,    // the step ran without error (possibly after retries)
    Ignored, // it failed and the policy (or the user) went on with the next step
    Aborted  // it failed and the operation is to be given up
};

// The failure policies the program applies to its steps, as one helper:
//  - skip:  a failing step is skipped without a message, the next one runs;
//  - end:   the first failure ends the operation;
//  - ask:   an Abort/Retry/Ignore box: Retry repeats the step, Ignore goes on
//           with the next, Abort gives the operation up;
// each optionally after a number of automatic (silent or logged) repeats.
// The repeat budget belongs to the policy object, not to the step: it is
// counted over all steps run through one object (one operation) and, unless
// the operation asks for one budget in all, starts anew after each box the
// user answered.
class FailurePolicy
{
public:
    enum class OnFailure { Skip, End, Ask };
    // Whether an answered box gives the operation a fresh repeat budget.
    enum class RepeatBudget {
        RenewedAfterEachBox, // the repeats start anew after each answered box
        WholeOperation,      // one budget for the whole operation: once used up, every failure asks
    };

    using BoxBuilder = std::function<MessageRequest(const Failure &)>;
    using FailureObserver = std::function<void(const Failure &)>;

    static FailurePolicy skip() { return FailurePolicy(OnFailure::Skip); }
    static FailurePolicy end() { return FailurePolicy(OnFailure::End); }
    // The box is built from the failure; its buttons are Abort/Retry/Ignore.
    static FailurePolicy ask(MessageBoxes &boxes, BoxBuilder box);

    // Repeats a failing step automatically up to `times` times in all for this
    // object before the policy's own answer applies; `onRepeat` runs before
    // each automatic repeat (to log it).
    FailurePolicy &withAutomaticRepeats(int times, FailureObserver onRepeat = {},
                                        RepeatBudget budget = RepeatBudget::RenewedAfterEachBox);

    // Runs after the user answered Ignore, with the failure (e.g. to log it).
    FailurePolicy &onIgnore(FailureObserver observer);
    // Runs when the policy gives up (End, or Abort answered).
    FailurePolicy &onAbort(FailureObserver observer);

    StepResult run(const std::function<void()> &step);

    // Like run(), for a step that produces a value; `fallback` when it failed.
    template<typename T>
    T value(const std::function<T()> &step, T fallback, StepResult *result = nullptr)
    {
        T out = fallback;
        const StepResult r = run([&] { out = step(); });
        if (result)
            *result = r;
        return r == StepResult::Done ? out : fallback;
    }

    int repeatsLeft() const { return m_repeatLimit - m_repeatsUsed; }
    int repeatLimit() const { return m_repeatLimit; }
    void resetRepeats() { m_repeatsUsed = 0; }
    const Failure &lastFailure() const { return m_lastFailure; }

private:
    explicit FailurePolicy(OnFailure onFailure) : m_onFailure(onFailure) {}

    OnFailure m_onFailure;
    MessageBoxes *m_boxes = nullptr;
    BoxBuilder m_box;
    FailureObserver m_onRepeat;
    FailureObserver m_onIgnore;
    FailureObserver m_onAbort;
    int m_repeatLimit = 0;
    int m_repeatsUsed = 0;
    RepeatBudget m_budget = RepeatBudget::RenewedAfterEachBox;
    Failure m_lastFailure;
};

} // namespace ui
