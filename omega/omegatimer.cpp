#include "omegatimer.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>

namespace {

// Returns true while a modal window is shown, so that a nested event loop (its exec()) owns the
// thread. A process without a GUI application has no windows.
bool modalLoopRunning()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
           && QGuiApplication::modalWindow();
}

} // namespace

qint64 TSteadyClock::counts() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TOmegaTimer::TOmegaTimer(std::unique_ptr<TOmegaClock> Clock) : TimeSource(std::move(Clock))
{
    // A zero-interval timer fires each time the event loop has no pending events, so frames
    // follow each other back to back with input handled in between.
    Idle.setInterval(0);
    connect(&Idle, &QTimer::timeout, this, &TOmegaTimer::tick);
}

TOmegaTimer::~TOmegaTimer()
{
    if (Suspended && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TOmegaTimer::setClock(std::unique_ptr<TOmegaClock> Clock)
{
    TimeSource = std::move(Clock);
    Previous = TimeSource->counts();
}

void TOmegaTimer::SetEnabled(bool Value)
{
    if (Value == IsEnabled)
        return;
    IsEnabled = Value;
    if (IsEnabled) {
        Previous = TimeSource->counts();
        // Lossy mode and a missing handler leave the idle loop alone.
        if (OnTimer && !LossyMode)
            Idle.start();
    } else {
        Idle.stop();
        resume(); // drops the wait for a modal window; with the timer off nothing restarts
    }
}

void TOmegaTimer::tick()
{
    if (!IsEnabled)
        return;
    // The previous reading is kept, so the time spent under the modal window counts toward the
    // next tick, which the cap limits to one step.
    if (modalLoopRunning()) {
        suspend();
        return;
    }
    const qint64 Reading = TimeSource->counts();
    const qint64 PerSecond = TimeSource->countsPerSecond();
    qint64 Count = Reading - Previous;
    if (MinFPS > 0) {
        const qint64 Cap = PerSecond / MinFPS;
        if (Count > Cap) {
            Count = Cap;
            Warning = ++CappedInRow >= FPSWarningFrames;
        } else {
            CappedInRow = 0;
            Warning = false;
        }
    }
    Elapsed = float(double(Count) / double(PerSecond));

    if (OnTimer)
        OnTimer();
    // The reading was taken before OnTimer: the handler's own time counts toward the next tick.
    Previous = Reading;
}

void TOmegaTimer::suspend()
{
    Idle.stop();
    if (Suspended)
        return;
    Suspended = true;
    // Every event of the application passes here until the last modal window has gone; hiding
    // it sends at least the blocked windows' WindowUnblocked.
    QCoreApplication::instance()->installEventFilter(this);
}

void TOmegaTimer::resume()
{
    if (!Suspended)
        return;
    Suspended = false;
    QCoreApplication::instance()->removeEventFilter(this);
    if (IsEnabled && OnTimer && !LossyMode)
        Idle.start();
}

bool TOmegaTimer::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Suspended && !modalLoopRunning())
        resume();
    return QObject::eventFilter(Watched, Event);
}
