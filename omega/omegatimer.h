#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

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

// The frame timer: while enabled it ticks with the real time since the previous tick, capped by
// MinFPS, in ElapsedSeconds; a tick that ends a wait after its due time takes the time up to
// then, and the rest goes to the next tick, so no wake-up's lateness is lost to the walk. It ticks once the event queue is empty after every batch of events,
// and otherwise when NextChange says the picture can next change: between those it sleeps. With
// BusyLoop it ticks back to back instead, whenever the event queue is empty (a zero-interval
// timer). Idle time belongs to the main loop alone: while a modal window runs its own loop (any
// modal dialog or message box) no tick runs, and the first tick after it is one capped step,
// due at once when the last modal window has gone, whatever came before or after it.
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

    // Back to back (true) or sleeping between changes (false, the default). Takes effect at once.
    void setBusyLoop(bool Value);
    bool busyLoop() const { return IsBusy; }
    // Returns the clock reading at which the sleeping loop's next tick is due, unless events come
    // first; nothing while it waits for events alone, while it is disabled or in the busy loop.
    std::optional<qint64> nextTick() const { return Due; }
    // True while no tick runs because a modal window holds the thread, until it has gone.
    bool suspended() const { return Suspended; }

    // Seconds since the previous tick, never above 1 / MinFPS; valid inside OnTimer.
    float ElapsedSeconds() const { return Elapsed; }
    // Raised after FPSWarningFrames capped ticks in a row.
    bool FPSWarning() const { return Warning; }
    const TOmegaClock &clock() const { return *TimeSource; }
    void setClock(std::unique_ptr<TOmegaClock> Clock);

    std::function<void()> OnTimer;
    // Asked after each OnTimer of the sleeping loop: returns the seconds of movement after which
    // the picture drawn can next differ from the one just drawn; 0 when the next frame already
    // draws another; infinity when only an event can change it. Unset: 0.
    std::function<double()> NextChange;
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
    // Follows the modal window that holds the loop while it is suspended: its hiding, its end
    // and the loss of its modality ask again, from the event loop, whether frames may go on.
    // So the loop resumes even where no event passes the filter after the last modal window.
    void watchModalWindow();
    void modalWindowChanged();
    void unwatchModalWindow();
    // Starts whichever loop applies, or stops both.
    void restart();
    // Sleeping loop: arms Wake for the tick due at Due, or for a tick at once.
    void schedule();
    void tickSoon();
    void wakeUp();
    // Events that need no frame after them: the sleeping loop's own timer, and repainting.
    // Events sent while a frame runs come from the frame itself and are not asked about.
    bool ownEvent(const QObject *Watched, const QEvent *Event) const;

    // Arms the wait for the next change to end at steady_clock nanosecond At; or disarms it,
    // so that no tick takes the due time for its own.
    void armWait(qint64 At);
    void disarmWait();

    std::unique_ptr<TOmegaClock> TimeSource;
    QTimer Idle;
    // The sleeping loop's tick at once (after events); also its wait where no timer file can be
    // made (see armWait()).
    QTimer Wake;
    // The sleeping loop's wait for the next change: a timer file (Linux), whose expiry the event
    // loop polls for, so that one wake-up ends the wait at its nanosecond. Made at the first wait.
    int WaitFd = -1;
    std::unique_ptr<QSocketNotifier> WaitNotifier;
    bool Waiting = false;
    std::optional<qint64> Due;
    // A wait for Due is armed: the tick that ends it moves the walk up to Due, and leaves the
    // time since to the next tick.
    bool WaitedFor = false;
    // steady_clock nanoseconds at which the armed wait for Due ends; 0 for a tick at once.
    qint64 WakeAt = 0;
    bool IsBusy = false;
    bool Filtering = false; // installed as the application's event filter
    bool InTick = false;
    qint64 Previous = 0;
    int CappedInRow = 0;
    float Elapsed = 0;
    bool IsEnabled = false;
    bool Warning = false;
    // Waiting, with the idle loop stopped, for the last modal window to go.
    bool Suspended = false;
    QPointer<QWindow> WatchedModal;
    QList<QMetaObject::Connection> ModalWatch;
};
