#pragma once

// The export's workers: a set of threads that run the pieces of one step together (the rows of a
// page, the bands of its PNG, the GIFs of a batch), each piece once, each worker one piece at a
// time, so that a worker can keep tools of its own (a renderer, an encoder) between pieces.

#include <QtGlobal>

#include <functional>
#include <memory>

namespace exporter {

// Returns the number of workers an export uses by default: the processors this process may
// run on (its affinity mask, as taskset sets it), at least 1.
int defaultJobs();

class Workers
{
public:
    // WorkerCount workers (at least 1): the calling thread, and WorkerCount - 1 threads started
    // here that wait for the steps, the same ones for every step (threads started for each step
    // each took an allocation arena of their own, whose freed buffers stayed resident: the
    // export's memory grew with its number of pages). They take the calling thread's signal
    // mask.
    explicit Workers(int WorkerCount);
    ~Workers();
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    int count() const { return Jobs; }

    // Runs Piece(Index, Worker) for every Index from 0 to Count - 1 and returns when all have
    // run. Worker (0 to count() - 1) names the worker that runs the piece, 0 the calling
    // thread; a step of Count pieces runs on workers 0 to Count - 1 at most; the pieces are
    // taken in order of Index. When a piece throws, the pieces not yet begun are left out and the
    // first exception is thrown here once the others have finished. One step at a time: not
    // called from a piece, nor from two threads at once.
    void forEach(qsizetype Count, const std::function<void(qsizetype Index, int Worker)> &Piece) const;

private:
    struct Threads;
    int Jobs;
    std::unique_ptr<Threads> Started;
};

} // namespace exporter
