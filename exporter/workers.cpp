#include "exporter/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace exporter {

int defaultJobs()
{
    cpu_set_t Allowed;
    CPU_ZERO(&Allowed);
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) == 0)
        return std::max(1, CPU_COUNT(&Allowed));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The threads beside the calling one, and the step they run.
struct Workers::Threads
{
    std::mutex Lock;
    std::condition_variable Begun;    // a new step, or the end
    std::condition_variable Finished; // a thread has left the step
    quint64 Step = 0;                 // the number of steps posted
    bool Ending = false;
    int Busy = 0; // threads still in the current step
    // The current step.
    const std::function<void(qsizetype, int)> *Piece = nullptr;
    qsizetype Count = 0;
    int Taking = 0; // the workers that take its pieces
    std::atomic<qsizetype> Next{0};
    std::atomic<bool> Failed{false};
    std::exception_ptr First;
    std::mutex FirstLock;
    std::vector<std::jthread> Running;

    void work(int Worker)
    {
        for (;;) {
            const qsizetype Index = Next.fetch_add(1);
            if (Index >= Count || Failed.load())
                return;
            try {
                (*Piece)(Index, Worker);
            } catch (...) {
                const std::lock_guard guard(FirstLock);
                if (!First)
                    First = std::current_exception();
                Failed = true;
            }
        }
    }

    void wait(int Worker)
    {
        quint64 Seen = 0;
        for (;;) {
            {
                std::unique_lock Held(Lock);
                Begun.wait(Held, [&] { return Ending || Step != Seen; });
                if (Ending)
                    return;
                Seen = Step;
            }
            if (Worker < Taking)
                work(Worker);
            const std::lock_guard Held(Lock);
            if (--Busy == 0)
                Finished.notify_one();
        }
    }
};

Workers::Workers(int WorkerCount) : Jobs(std::max(1, WorkerCount)), Started(std::make_unique<Threads>())
{
    for (int Worker = 1; Worker < Jobs; ++Worker)
        Started->Running.emplace_back([this, Worker] { Started->wait(Worker); });
}

Workers::~Workers()
{
    {
        const std::lock_guard Held(Started->Lock);
        Started->Ending = true;
    }
    Started->Begun.notify_all();
    Started->Running.clear(); // joins
}

void Workers::forEach(qsizetype Count, const std::function<void(qsizetype Index, int Worker)> &Piece) const
{
    Threads &T = *Started;
    {
        const std::lock_guard Held(T.Lock);
        T.Piece = &Piece;
        T.Count = Count;
        // No more workers than pieces: a step of one piece runs on the calling thread alone.
        T.Taking = int(std::min<qsizetype>(Jobs, Count));
        T.Next = 0;
        T.Failed = false;
        T.First = nullptr;
        T.Busy = Jobs - 1;
        ++T.Step;
    }
    // Every thread takes note of the step; those past Taking leave it at once.
    T.Begun.notify_all();
    T.work(0);
    {
        std::unique_lock Held(T.Lock);
        T.Finished.wait(Held, [&] { return T.Busy == 0; });
    }
    if (T.First) {
        std::exception_ptr First = T.First;
        T.First = nullptr;
        std::rethrow_exception(First);
    }
}

} // namespace exporter
