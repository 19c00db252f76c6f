#include "omega/omegatimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#if defined(__linux__)
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {

// Returns true while a modal window is shown, so that a nested event loop (its exec()) owns the
// thread. A process without a GUI application has no windows.
bool modalLoopRunning()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
           && QGuiApplication::modalWindow();
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool TOmegaTimer::ownEvent(const QObject *Watched, const QEvent *Event) const
{
    switch (Event->type()) {
    case QEvent::Timer:
        return Watched == &Wake;
    case QEvent::SockAct:
        return WaitNotifier && Watched == WaitNotifier.get();
    // Repainting shows what a frame has presented and runs no handler, so it needs no frame:
    // otherwise each frame presented would bring one more.
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
        return true;
    default:
        return false;
    }
}

qint64 TSteadyClock::counts() const
{
    return steadyNs();
}

TOmegaTimer::TOmegaTimer(std::unique_ptr<TOmegaClock> Clock) : TimeSource(std::move(Clock))
{
    // A zero-interval timer fires each time the event loop has no pending events, so frames
    // follow each other back to back with input handled in between.
    Idle.setInterval(0);
    connect(&Idle, &QTimer::timeout, this, &TOmegaTimer::tick);
    Wake.setSingleShot(true);
    Wake.setTimerType(Qt::PreciseTimer);
    connect(&Wake, &QTimer::timeout, this, &TOmegaTimer::wakeUp);
}

TOmegaTimer::~TOmegaTimer()
{
    if (Filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    WaitNotifier.reset();
#if defined(__linux__)
    if (WaitFd >= 0)
        ::close(WaitFd);
#endif
}

void TOmegaTimer::armWait(qint64 At)
{
#if defined(__linux__)
    if (WaitFd < 0 && !WaitNotifier) {
        // ASSUMPTION: steady_clock is CLOCK_MONOTONIC, as in libstdc++ and libc++ on Linux.
        WaitFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (WaitFd >= 0) {
            // Left enabled: a disarmed timer file never becomes readable, and enabling a
            // notifier again costs more than the wait it serves.
            WaitNotifier = std::make_unique<QSocketNotifier>(qintptr(WaitFd), QSocketNotifier::Read);
            connect(WaitNotifier.get(), &QSocketNotifier::activated, this, [this] {
                quint64 Expiries = 0;
                // Nothing to read: a wait disarmed after it ended, before the loop saw it.
                if (::read(WaitFd, &Expiries, sizeof Expiries) != sizeof Expiries || !Waiting)
                    return;
                Waiting = false;
                WakeAt = 0;
                tick();
            });
        }
    }
    if (WaitFd >= 0) {
        itimerspec Ending{};
        Ending.it_value.tv_sec = time_t(At / 1'000'000'000);
        Ending.it_value.tv_nsec = long(At % 1'000'000'000);
        if (timerfd_settime(WaitFd, TFD_TIMER_ABSTIME, &Ending, nullptr) == 0) {
            Waiting = true;
            return;
        }
    }
#endif
    // Qt's timers wake with a millisecond's resolution, most of a millisecond late and at times
    // two (measured with Qt 6.4 on its GLib event loop). So the timer is set to end up to 2 ms
    // early, and wakeUp() sleeps the rest: steady_clock's sleep ends within about 0.1 ms.
    WakeAt = At;
    Wake.start(int(std::clamp<qint64>((At - steadyNs()) / 1'000'000 - 1, 0, 1'000'000)));
}

void TOmegaTimer::disarmWait()
{
    WaitedFor = false;
    if (!Waiting)
        return;
    Waiting = false;
#if defined(__linux__)
    // Setting a timer file also drops an expiry that the loop has not read yet.
    const itimerspec Off{};
    timerfd_settime(WaitFd, 0, &Off, nullptr);
#endif
}

void TOmegaTimer::setClock(std::unique_ptr<TOmegaClock> Clock)
{
    TimeSource = std::move(Clock);
    Previous = TimeSource->counts();
    if (IsEnabled)
        restart();
}

void TOmegaTimer::SetEnabled(bool Value)
{
    if (Value == IsEnabled)
        return;
    IsEnabled = Value;
    if (IsEnabled)
        Previous = TimeSource->counts();
    else {
        Suspended = false; // drops the wait for a modal window; with the timer off nothing restarts
        unwatchModalWindow();
    }
    restart();
}

void TOmegaTimer::setBusyLoop(bool Value)
{
    if (Value == IsBusy)
        return;
    IsBusy = Value;
    restart();
}

void TOmegaTimer::restart()
{
    Idle.stop();
    Wake.stop();
    disarmWait();
    Due.reset();
    // Lossy mode and a missing handler leave the idle loop alone.
    const bool Runs = IsEnabled && OnTimer && !LossyMode;
    // The sleeping loop sees every event, to run a frame after each batch; a suspended loop
    // watches for the end of the modal window. The busy loop's filter is installed with it too,
    // though it needs it only while suspended: a filter installed while an event passes the
    // application's filters (a modal window opened by one of them, under which the loop is
    // suspended) moves the others along in Qt's list, and one of them is asked again about
    // the same event. Removing one is safe: Qt leaves its place empty.
    const bool Watch = QCoreApplication::instance() && (Suspended || Runs);
    if (Watch != Filtering) {
        Filtering = Watch;
        if (Watch)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
    }
    if (!Runs || Suspended)
        return;
    if (IsBusy)
        Idle.start();
    else
        tickSoon();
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
    // The clock reading up to which this tick moves the walk: the reading, except at the end of
    // a wait (from the wait or anything else) that came after its time. A wake-up comes a
    // fraction of a millisecond late, and the walk's reset after 2.0 would throw that time away
    // at every cycle (about 60 ms a minute behind real time). So the tick moves up to the time
    // it was due, when the picture changes, and the lateness counts toward the next tick. A
    // tick later than the cap is a stall, not a late wake-up: the time beyond the cap is lost,
    // as in any capped tick.
    qint64 Upto = Reading;
    if (WaitedFor && Due) {
        WaitedFor = false;
        if (Reading > *Due && (MinFPS <= 0 || Reading - *Due <= PerSecond / MinFPS))
            Upto = *Due;
    }
    qint64 Count = Upto - Previous;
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

    InTick = true;
    if (OnTimer)
        OnTimer();
    InTick = false;
    // The reading was taken before OnTimer: the handler's own time counts toward the next tick,
    // as does a late wake-up's lateness.
    Previous = Upto;
    if (!IsBusy && IsEnabled && !Suspended && OnTimer && !LossyMode)
        schedule();
}

void TOmegaTimer::schedule()
{
    double Seconds = NextChange ? NextChange() : 0.0;
    if (!(Seconds >= 0)) // negative or not a number: no promise, so the next frame at once
        Seconds = 0;
    Wake.stop();
    disarmWait();
    if (std::isinf(Seconds)) {
        Due.reset();
        return;
    }
    // One microsecond more, on a clock that fine: the elapsed time reaches the frame loop as a
    // float, which can fall a few nanoseconds short of the change and cost another frame.
    const qint64 PerSecond = TimeSource->countsPerSecond();
    qint64 Wait = qint64(std::ceil(Seconds * double(PerSecond)));
    const qint64 Margin = Wait > 0 ? PerSecond / 1'000'000 : 0;
    if (MinFPS > 0) {
        // A frame after more than the cap moves by the cap only: the time beyond it is lost to
        // the walk, where the back-to-back loop loses none. A longer wait is split into equal
        // ones within the cap, each ending with a frame that repeats the picture. A wait may end
        // right at the cap: the tick that ends it moves up to its due time only, and the
        // wake-up's lateness goes to the next tick.
        const qint64 Longest = PerSecond / MinFPS - Margin;
        if (Longest > 0 && Wait > Longest)
            Wait = qint64(std::ceil(double(Wait) / std::ceil(double(Wait) / double(Longest))));
    }
    Due = Previous + Wait + Margin;
    const qint64 Left = *Due - TimeSource->counts();
    if (Left <= 0) {
        tickSoon();
        return;
    }
    WaitedFor = true;
    armWait(steadyNs() + qint64(double(Left) * 1e9 / double(PerSecond)));
}

void TOmegaTimer::tickSoon()
{
    disarmWait();
    WakeAt = 0;
    Due = TimeSource->counts();
    if (!Wake.isActive() || Wake.interval() != 0)
        Wake.start(0);
}

void TOmegaTimer::wakeUp()
{
    // The rest of a wait, under 2 ms; a modal loop gets no frame, so nothing is waited for.
    const qint64 Rest = WakeAt - steadyNs();
    WakeAt = 0;
    if (Rest > 0 && Rest < 3'000'000 && !modalLoopRunning())
        std::this_thread::sleep_for(std::chrono::nanoseconds(Rest));
    tick();
}

void TOmegaTimer::suspend()
{
    Idle.stop();
    Wake.stop();
    disarmWait();
    Due.reset();
    watchModalWindow();
    if (Suspended)
        return;
    Suspended = true;
    // Every event of the application passes here until the last modal window has gone; hiding
    // it sends at least the blocked windows' WindowUnblocked. The modal window is watched as
    // well, for a window that leaves Qt's modal windows with no event after it.
    restart();
}

void TOmegaTimer::resume()
{
    if (!Suspended)
        return;
    Suspended = false;
    unwatchModalWindow();
    restart();
}

void TOmegaTimer::watchModalWindow()
{
    QWindow *Modal = modalLoopRunning() ? QGuiApplication::modalWindow() : nullptr;
    if (Modal == WatchedModal && !ModalWatch.isEmpty())
        return;
    unwatchModalWindow();
    if (!Modal)
        return;
    WatchedModal = Modal;
    // Queued: a window says it is hidden before Qt takes it off its modal windows, and is
    // destroyed after; the call posted runs once that is done, and wakes the event loop.
    const auto Changed = [this] { modalWindowChanged(); };
    ModalWatch << connect(Modal, &QWindow::visibleChanged, this, Changed, Qt::QueuedConnection)
               << connect(Modal, &QWindow::modalityChanged, this, Changed, Qt::QueuedConnection)
               << connect(Modal, &QObject::destroyed, this, Changed, Qt::QueuedConnection);
}

void TOmegaTimer::modalWindowChanged()
{
    if (!Suspended)
        return;
    if (modalLoopRunning())
        watchModalWindow(); // another modal window holds the loop now
    else
        resume();
}

void TOmegaTimer::unwatchModalWindow()
{
    for (const QMetaObject::Connection &Each : std::as_const(ModalWatch))
        disconnect(Each);
    ModalWatch.clear();
    WatchedModal.clear();
}

bool TOmegaTimer::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Suspended) {
        if (!modalLoopRunning())
            resume();
    } else if (!IsBusy && IsEnabled && !InTick && !ownEvent(Watched, Event)) {
        // Some event has come: a frame follows once the queue is empty, as in the busy loop.
        tickSoon();
    }
    return QObject::eventFilter(Watched, Event);
}
