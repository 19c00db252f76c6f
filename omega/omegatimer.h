#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// A monotonic clock in counts, with its counts per second. Tests replace it.
class TOmegaClock
{
public:
    virtual ~TOmegaClock() = default;
    virtual qint64 counts() const = 0;
    virtual qint64 countsPerSecond() const = 0;
};

// std::chrono::steady_clock in nanoseconds.
class TSteadyClock final : public TOmegaClock
{
public:
    qint64 counts() const override;
    qint64 countsPerSecond() const override { return 1'000'000'000; }
};

// The frame timer: while enabled it ticks whenever the event queue is empty (a zero-interval
// timer), with the real time since the previous tick, capped by MinFPS, in ElapsedSeconds.
// Idle time belongs to the main loop alone: while a modal window runs its own loop (any modal
// dialog or message box) no tick runs, and the first tick after it is one capped step.
class TOmegaTimer : public QObject
{
    Q_OBJECT

public:
    explicit TOmegaTimer(std::unique_ptr<TOmegaClock> Clock = std::make_unique<TSteadyClock>());
    ~TOmegaTimer() override;

    void SetEnabled(bool Value);
    bool Enabled() const { return IsEnabled; }

    // Runs one tick now, as the idle loop does. Public so that tests can step time exactly.
    void tick();

    // Seconds since the previous tick, never above 1 / MinFPS; valid inside OnTimer.
    float ElapsedSeconds() const { return Elapsed; }
    // Raised after FPSWarningFrames capped ticks in a row.
    bool FPSWarning() const { return Warning; }
    const TOmegaClock &clock() const { return *TimeSource; }
    void setClock(std::unique_ptr<TOmegaClock> Clock);

    std::function<void()> OnTimer;
    int TargetFPS = 0; // 0: no fixed step; other values are not supported
    int MinFPS = 10;
    int MaxFPS = 0; // 0: no minimum time between ticks
    int FPSWarningFrames = 10;
    bool LossyMode = false;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void suspend();
    void resume();

    std::unique_ptr<TOmegaClock> TimeSource;
    QTimer Idle;
    qint64 Previous = 0;
    int CappedInRow = 0;
    float Elapsed = 0;
    bool IsEnabled = false;
    bool Warning = false;
    // Waiting, with the idle loop stopped, for the last modal window to go.
    bool Suspended = false;
};
