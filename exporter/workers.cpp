#include "exporter/workers.h"

#include <algorithm>
#include <atomic>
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

Workers::Workers(int WorkerCount) : Jobs(std::max(1, WorkerCount)) {}

void Workers::forEach(qsizetype Count, const std::function<void(qsizetype Index, int Worker)> &Piece) const
{
    std::atomic<qsizetype> Next{0};
    std::atomic<bool> Failed{false};
    std::exception_ptr First;
    std::mutex FirstLock;
    const auto work = [&](int Worker) {
        for (;;) {
            const qsizetype Index = Next.fetch_add(1);
            if (Index >= Count || Failed.load())
                return;
            try {
                Piece(Index, Worker);
            } catch (...) {
                const std::lock_guard guard(FirstLock);
                if (!First)
                    First = std::current_exception();
                Failed = true;
            }
        }
    };
    // No more threads than pieces: a step of one piece runs on the calling thread alone.
    const int Threads = int(std::min<qsizetype>(Jobs, Count));
    std::vector<std::jthread> Started;
    for (int Worker = 1; Worker < Threads; ++Worker)
        Started.emplace_back(work, Worker);
    work(0);
    Started.clear(); // joins
    if (First)
        std::rethrow_exception(First);
}

} // namespace exporter
