// A small pool of worker threads for the fluid solver's passes. The calling thread takes part
// in every run, so a pool of size 1 starts no thread and runs everything inline: the path of
// builds without threads (the web build: POURPAW_THREADS=0) and the default in tests.
//
// When the creating thread may run on at least as many CPUs as the pool has threads, each
// worker is kept on one CPU of that set and the calling thread, during a step, on another
// (CallerOnItsCpu): fork-joins of a few microseconds need every thread on a core of its own.
// A caller that runs steps back to back (the headless game) holds it around all of them.
//
// Thread t of the pool (the caller is 0) first runs its own block of a run's chunks (about
// chunks / size of them, in order; see BlockBegin), so that the passes of a step, chunked alike, find their
// points in the cache of the core that handled them last; then it takes the chunks the others
// have not begun. Taking a chunk is a compare-and-swap of the chunk's claim from an earlier run
// number to this one, so each chunk runs once, and a worker that wakes late, seeing a run that
// already ended, finds every chunk claimed. Nothing is allocated and no lock is taken per run,
// and a run never waits for a worker that has no chunk. Only waking a worker that went to sleep
// takes the sleep lock. Between runs the workers spin for a short while (a solver step is a few
// dozen runs in a row), then sleep on an atomic wait. Which thread runs which chunk can change
// from run to run: callers make each chunk's output depend on its index only, so results are the
// same for any pool size.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef POURPAW_THREADS
#define POURPAW_THREADS 1
#endif
#if POURPAW_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif
#endif

namespace engine {

class WorkerPool {
  public:
    using Task = void (*)(void* context, int chunk);

    // threads: the pool's size, the calling thread included (clamped to 1 … kMaxThreads;
    // always 1 in builds without threads).
    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static constexpr int kMaxThreads = 64;
    [[nodiscard]] int size() const { return _size; }

    // The pool the fluid solvers use; size 1 until SetSharedSize. Resize only between steps.
    static WorkerPool& Shared();
    static void SetSharedSize(int threads);
    // The machine's hardware threads (1 in builds without threads, or when unknown).
    [[nodiscard]] static int MachineThreads();

    // While it lives, the calling thread stays on the CPU the pool keeps for it, when the
    // pool's workers have CPUs of their own (see the constructor); then it gets its own set of
    // CPUs back. For the span of a solver step: a scheduler that packs busy threads onto few
    // CPUs would otherwise put the caller on a worker's CPU, halving both.
    // One inside another on a thread already held on that CPU does nothing (no system call):
    // a run of steps back to back holds one around all of them, and the steps' own cost
    // nothing. Not across frames that draw or play sound: threads the caller starts while it
    // is held (a sound device's) would inherit its one CPU. A pool made while its creator is
    // held takes the CPUs the creator had before.
    class CallerOnItsCpu {
      public:
        // used: whether the step hands work to the pool at all (else this does nothing).
        explicit CallerOnItsCpu(const WorkerPool& pool, bool used = true);
        ~CallerOnItsCpu();
        CallerOnItsCpu(const CallerOnItsCpu&) = delete;
        CallerOnItsCpu& operator=(const CallerOnItsCpu&) = delete;

#if POURPAW_THREADS && defined(__linux__)
      private:
        bool _moved = false;
        int _heldBefore = -1;  // the CPU an outer one holds this thread on, else −1
        cpu_set_t _saved;
#endif
    };

    // Runs task(context, c) for every chunk c in [0, chunks) and returns when all are done.
    void Run(int chunks, Task task, void* context);
    // The same for a callable fn(int chunk).
    template <class F>
    void Run(int chunks, F& fn) {
        Run(
            chunks, [](void* c, int chunk) { (*static_cast<F*>(c))(chunk); }, &fn);
    }

    // For the chunks of one run that hand work to each other: waits until `count` is at least
    // `least` (read with acquire), spinning, then also giving the core away after a while. Only
    // for runs of no more chunks than the pool has threads, so that the chunk waited for can
    // run meanwhile.
    static void WaitAtLeast(const std::atomic<std::uint32_t>& count, std::uint32_t least);

  private:
    void WorkerLoop(int self);

    // A run's task, one per parity of the run number: a worker reads the one of the run it
    // took a chunk of, which cannot end (nor be overwritten) before that chunk is done.
    struct Job {
        std::atomic<Task> task{nullptr};
        std::atomic<void*> context{nullptr};
    };
    // The first chunk of thread t's block (with fewer chunks than threads, thread t < chunks
    // has chunk t).
    [[nodiscard]] int BlockBegin(int t, int chunks) const { return (t * chunks + _size - 1) / _size; }
    // Runs chunks of the current run as thread `self`: its own block, then the others'.
    void RunChunks(int self);
    // Runs the chunk if no thread has claimed it in this run yet.
    void TryChunk(int chunk, std::uint64_t run, const Job& job);

    int _size = 1;
    Job _jobs[2];
    // The run number (high 56 bits) and its chunk count (low 8).
    std::atomic<std::uint64_t> _ticket{0};
    // Per chunk, the last run that claimed it (a line each: the threads claim at once).
    struct alignas(64) Claim {
        std::atomic<std::uint64_t> run{0};
    };
    Claim _claims[kMaxThreads];
    // On lines of their own: threads that finish chunks count _pending down while idle workers
    // spin reading _generation (on one line, every count-down took it from the spinners).
    alignas(64) std::atomic<int> _pending{0};               // chunks of the current run not finished yet
    alignas(64) std::atomic<std::uint32_t> _generation{0};  // the run number, for workers to wait for
    std::atomic<bool> _stop{false};
#if POURPAW_THREADS
    void Wake();
    std::atomic<int> _sleepers{0};
    std::mutex _sleepLock;
    std::condition_variable _wake;
    std::vector<std::thread> _threads;
    int _callerCpu = -1;  // the calling thread's CPU when each worker has one of its own, else −1
#endif
};

// Chunks over [0, count): up to `perThread` per pool thread for balance, the same number for
// every thread (so each thread's block of a run covers the same range in every pass chunked
// alike), none smaller than `grain`; fewer chunks than threads when the count is short of that,
// one when the pool has a single thread.
[[nodiscard]] int ChunkCount(const WorkerPool& pool, std::size_t count, std::size_t grain, int perThread = 4);
// Chunk c of `chunks` over [0, count): [ChunkBegin(c), ChunkBegin(c + 1)). The inner bounds
// fall on multiples of 16 (a 64-byte line of floats) when the chunks are at least that long, so
// that neighbouring chunks of a pass over per-point arrays never write the same cache line.
[[nodiscard]] inline std::size_t ChunkBegin(std::size_t count, int chunks, int c) {
    const auto parts = static_cast<std::size_t>(chunks);
    const std::size_t begin = count * static_cast<std::size_t>(c) / parts;
    return c >= chunks || count < 16 * parts ? begin : begin & ~std::size_t{15};
}

// Runs fn(chunk, begin, end) over `chunks` ranges of [0, count).
template <class F>
void ParallelRanges(WorkerPool& pool, std::size_t count, int chunks, F&& fn) {
    if (chunks <= 1) {
        fn(0, std::size_t{0}, count);
        return;
    }
    auto body = [&](int c) { fn(c, ChunkBegin(count, chunks, c), ChunkBegin(count, chunks, c + 1)); };
    pool.Run(chunks, body);
}

// Joins lists built chunk by chunk into one CSR list, in chunk order: chunk c of `chunks`,
// rows [bounds[c], bounds[c + 1]), wrote its partSizes[c] items to parts[c] and its rows' ends,
// relative to its own first item, to starts[i + 1]. With one chunk the list was built in `out`
// in place.
template <class T, class Bound>
void JoinChunkLists(WorkerPool& pool, int chunks, const Bound* bounds, const std::vector<T>* parts,
                    const std::size_t* partSizes, std::vector<T>& out, std::uint32_t* starts) {
    starts[0] = 0;
    if (chunks <= 1) return;
    std::size_t bases[WorkerPool::kMaxThreads + 1];
    bases[0] = 0;
    for (int c = 0; c < chunks; ++c) bases[c + 1] = bases[c] + partSizes[c];
    if (out.size() < bases[chunks]) out.resize(bases[chunks]);
    auto join = [&](int c) {
        std::copy_n(parts[c].begin(), partSizes[c], out.begin() + static_cast<std::ptrdiff_t>(bases[c]));
        auto base = static_cast<std::uint32_t>(bases[c]);
        for (std::size_t i = bounds[c]; i < bounds[c + 1]; ++i) starts[i + 1] += base;
    };
    pool.Run(chunks, join);
}

}  // namespace engine
