#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ctl {

// Where timers get their ticks: Qt's timers in the program, a hand-driven
// clock in tests (ManualTimers), so no test waits for real time.
class TimerSource
{
public:
    // A periodic ticker: calls its tick function every `intervalMs` from
    // start() until stop() or its end.
    class Ticker
    {
    public:
        virtual ~Ticker() = default;
        virtual void start(int intervalMs) = 0;
        virtual void stop() = 0;
    };

    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Ticker> createTicker(std::function<void()> tick) = 0;
};

// Qt's timers (the one source of the running program).
TimerSource &qtTimers();

// A clock that moves only when a test advances it. Due ticks run in time
// order (in creation order at the same time); a ticker started during a tick
// counts its interval from that moment.
class ManualTimers final : public TimerSource
{
public:
    ManualTimers();
    ~ManualTimers() override;
    ManualTimers(const ManualTimers &) = delete;
    ManualTimers &operator=(const ManualTimers &) = delete;

    std::unique_ptr<Ticker> createTicker(std::function<void()> tick) override;

    // Moves the clock on by `ms`, running every tick that falls due.
    void advance(int ms);
    long long now() const { return m_now; }
    // Number of tickers that are running.
    int running() const;

private:
    class ManualTicker;
    friend class ManualTicker;

    std::vector<ManualTicker *> m_tickers;
    long long m_now = 0;
};

// Timer control: Interval in milliseconds (0 to 65535; 0 never ticks) and
// Enabled; runs onTimer on each tick. Changing either restarts the count.
class Timer
{
public:
    explicit Timer(TimerSource &source = qtTimers());
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    std::function<void()> onTimer;

private:
    void update();

    std::unique_ptr<TimerSource::Ticker> m_ticker;
    int m_interval = 0;
    bool m_enabled = true;
};

} // namespace ctl
