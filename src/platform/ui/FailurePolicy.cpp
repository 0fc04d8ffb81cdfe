/*
 * Runs a step, turns whatever it throws into a Failure, and lets the policy decide whether to
 * repeat, go on or give up. The setters return the policy itself, so a caller can chain them
 * before the first run(). Automatic repeats are spent before the policy's own answer counts, and
 * the used count carries over from one run() to the next.
 */
#include "platform/ui/FailurePolicy.h"

#include "platform/Error.h"

namespace ui {

Failure failureOf(std::exception_ptr error)
{
    try {
        // The pointer must not be null, so currentFailure() needs an exception in flight.
        std::rethrow_exception(error);
    } catch (const platform::Error &e) {
        return Failure{e.number(), e.description()};
    } catch (const std::exception &e) {
        return Failure{0, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return Failure{0, QStringLiteral("Unknown error")};
    }
}

Failure currentFailure()
{
    return failureOf(std::current_exception());
}

FailurePolicy FailurePolicy::ask(MessageBoxes &boxes, BoxBuilder box)
{
    FailurePolicy p(OnFailure::Ask);
    p.m_boxes = &boxes;
    p.m_box = std::move(box);
    return p;
}

FailurePolicy &FailurePolicy::withAutomaticRepeats(int times, FailureObserver onRepeat, RepeatBudget budget)
{
    m_repeatLimit = times < 0 ? 0 : times;
    m_onRepeat = std::move(onRepeat);
    m_budget = budget;
    return *this;
}

FailurePolicy &FailurePolicy::onIgnore(FailureObserver observer)
{
    m_onIgnore = std::move(observer);
    return *this;
}

FailurePolicy &FailurePolicy::onAbort(FailureObserver observer)
{
    m_onAbort = std::move(observer);
    return *this;
}

StepResult FailurePolicy::run(const std::function<void()> &step)
{
    for (;;) {
        try {
            step();
            return StepResult::Done;
        } catch (...) {
            // Kept after a later success, so lastFailure() may describe an error that a repeat
            // overcame.
            m_lastFailure = currentFailure();
        }
        // With a limit of 2, a step that keeps failing runs three times before the switch is
        // reached.
        if (m_repeatsUsed < m_repeatLimit) {
            ++m_repeatsUsed;
            if (m_onRepeat)
                m_onRepeat(m_lastFailure);
            continue;
        }
        switch (m_onFailure) {
        case OnFailure::Skip:
            return StepResult::Ignored;
        case OnFailure::End:
            if (m_onAbort)
                m_onAbort(m_lastFailure);
            return StepResult::Aborted;
        case OnFailure::Ask: {
            MessageRequest request = m_box(m_lastFailure);
            request.buttons = MsgButtons::AbortRetryIgnore;
            const MsgAnswer answer = m_boxes->show(request);
            // Done before the answer is looked at, so Ignore also leaves the next step a full
            // budget.
            if (m_budget == RepeatBudget::RenewedAfterEachBox)
                m_repeatsUsed = 0;
            if (answer == MsgAnswer::Retry)
                continue;
            if (answer == MsgAnswer::Ignore) {
                if (m_onIgnore)
                    m_onIgnore(m_lastFailure);
                return StepResult::Ignored;
            }
            if (m_onAbort)
                m_onAbort(m_lastFailure);
            return StepResult::Aborted;
        }
        }
    }
}

} // namespace ui
