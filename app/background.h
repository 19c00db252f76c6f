#pragma once

// Running a long piece of a handler (reading a large list, decoding large sheets) on another
// thread, so that the window goes on answering: it repaints, and the preview walks, while the
// handler waits for the result.

#include <QEventLoop>
#include <QObject>

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Holds back the user's input to every window while it lives: mouse, keys, wheel, shortcuts and
// closing. Events of any other kind pass, so the windows repaint and timers run.
class TInputHold : public QObject
{
public:
    TInputHold();
    ~TInputHold() override;
    TInputHold(const TInputHold &) = delete;
    TInputHold &operator=(const TInputHold &) = delete;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// Shows the busy cursor over every window, or takes it away again.
void setBusyCursor(bool Busy);

// Runs Work on a thread of its own and returns its result on the calling (GUI) thread, or throws
// the exception Work threw. Meanwhile the calling thread runs its event loop with the user's
// input held back (TInputHold): nothing the user does reaches a handler until the result is
// there, so a handler sees the window exactly as it left it. The cursor shows that the program
// is busy. Work must not touch widgets or anything the GUI thread uses.
template<class Work>
std::invoke_result_t<Work> runInBackground(Work &&Job)
{
    using Result = std::invoke_result_t<Work>;
    std::optional<Result> Value;
    std::exception_ptr Error;
    QEventLoop Loop;
    const TInputHold Hold;
    setBusyCursor(true);
    std::thread Worker([&] {
        try {
            Value.emplace(std::forward<Work>(Job)());
        } catch (...) {
            Error = std::current_exception();
        }
        // Queued to the loop's thread; posted before exec() starts, it ends exec() at once.
        QMetaObject::invokeMethod(&Loop, [&Loop] { Loop.quit(); }, Qt::QueuedConnection);
    });
    // The loop also ends when the application quits; the worker is then still waited for.
    Loop.exec();
    Worker.join();
    setBusyCursor(false);
    if (Error)
        std::rethrow_exception(Error);
    return std::move(*Value);
}
