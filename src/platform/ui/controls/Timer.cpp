/*
 * Runs a callback periodically through a ticker made by an exchangeable source: one source uses a
 * QTimer, the other a simulated clock that moves only through advance(). Timer keeps one ticker
 * for its whole life and restarts or stops it when its interval or enabled flag changes. Both
 * kinds of ticker run their tick inside detail::guarded, and Timer's tick fires whatever onTimer
 * holds at that moment.
 */
#include "platform/ui/controls/Timer.h"

#include "platform/ui/controls/Errors.h"

#include <QTimer>

#include <algorithm>

namespace ctl {

namespace {

class QtTicker final : public TimerSource::Ticker
{
public:
    explicit QtTicker(std::function<void()> tick) : m_tick(std::move(tick))
    {
        // The timer is its own context object, so the connection ends with it and the captured
        // this is not used afterwards.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { detail::guarded("Timer", [this] { detail::fire(m_tick); }); });
    }
    void start(int intervalMs) override { m_timer.start(intervalMs); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

class QtTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Ticker> createTicker(std::function<void()> tick) override
    {
        return std::make_unique<QtTicker>(std::move(tick));
    }
};

constexpr int kMaxInterval = 65535;

} // namespace

TimerSource &qtTimers()
{
    static QtTimerSource source; // holds no state: it only makes tickers
    return source;
}

// --- ManualTimers ----------------------------------------------------------

class ManualTimers::ManualTicker final : public TimerSource::Ticker
{
public:
    ManualTicker(ManualTimers &clock, std::function<void()> tick) : m_clock(&clock), m_tick(std::move(tick))
    {
        m_clock->m_tickers.push_back(this);
    }
    ~ManualTicker() override
    {
        if (!m_clock)
            return;
        auto &list = m_clock->m_tickers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    void start(int intervalMs) override
    {
        // With an interval of 0 the due time would never pass the target and advance() would loop
        // forever.
        m_interval = std::max(1, intervalMs);
        m_due = (m_clock ? m_clock->m_now : 0) + m_interval;
        m_running = true;
    }
    void stop() override { m_running = false; }

    bool m_running = false;
    long long m_due = 0;
    int m_interval = 1;
    ManualTimers *m_clock; // nullptr once the clock has gone
    std::function<void()> m_tick;
};

ManualTimers::ManualTimers() = default;

ManualTimers::~ManualTimers()
{
    // Tickers belong to whoever created them and may outlive the clock; the cut link keeps their
    // destructors away from the dead list.
    for (ManualTicker *t : m_tickers)
        t->m_clock = nullptr;
}

std::unique_ptr<TimerSource::Ticker> ManualTimers::createTicker(std::function<void()> tick)
{
    return std::make_unique<ManualTicker>(*this, std::move(tick));
}

void ManualTimers::advance(int ms)
{
    const long long target = m_now + std::max(0, ms);
    for (;;) {
        ManualTicker *next = nullptr;
        // Searched afresh each round, because a tick may start, stop, add or remove tickers. The
        // strict comparison lets the earlier created one win a tie.
        for (ManualTicker *t : m_tickers)
            if (t->m_running && t->m_due <= target && (!next || t->m_due < next->m_due))
                next = t;
        if (!next)
            break;
        // The clock shows the due time during the tick, and the next due time is set first so that
        // a start() inside the tick overrides it. From 0 with interval 30, advance(100) ticks at
        // 30, 60 and 90, then ends at 100 with 120 due next.
        m_now = next->m_due;
        next->m_due += next->m_interval;
        const std::function<void()> tick = next->m_tick; // the ticker may go during its tick
        detail::guarded("Timer", [&] { detail::fire(tick); });
    }
    m_now = target;
}

int ManualTimers::running() const
{
    return static_cast<int>(std::count_if(m_tickers.begin(), m_tickers.end(), [](const ManualTicker *t) {
        return t->m_running;
    }));
}

// --- Timer -----------------------------------------------------------------

Timer::Timer(TimerSource &source) : m_ticker(source.createTicker([this] { detail::fire(onTimer); })) {}

Timer::~Timer() = default;

void Timer::setInterval(int ms)
{
    // Checked before anything is stored, so a refused value leaves the old interval running.
    if (ms < 0 || ms > kMaxInterval)
        throwInvalidValue(QStringLiteral("Interval"));
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void Timer::update()
{
    if (m_enabled && m_interval > 0)
        m_ticker->start(m_interval);
    else
        m_ticker->stop();
}

} // namespace ctl
