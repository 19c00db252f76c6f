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

// Shows the busy cursor over every window, or takes it away again.
void setBusyCursor(bool Busy);

// Runs Work on a thread of its own and returns its result on the calling (GUI) thread, or throws
// the exception Work threw. Meanwhile the calling thread runs its event loop without the user's
// input (QEventLoop::ExcludeUserInputEvents): the window repaints and its timers run, but what the
// user types or clicks waits, in order, until the result is there, so no handler sees a
// half-done change. The cursor shows that the program is busy. Work must not touch widgets or
// anything the GUI thread uses.
template<class Work>
std::invoke_result_t<Work> runInBackground(Work &&Job)
{
    using Result = std::invoke_result_t<Work>;
    std::optional<Result> Value;
    std::exception_ptr Error;
    QEventLoop Loop;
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
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
    Worker.join();
    setBusyCursor(false);
    if (Error)
        std::rethrow_exception(Error);
    return std::move(*Value);
}
