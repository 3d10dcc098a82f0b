#include "platform/fluid/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <memory>

#if POURPAW_THREADS && defined(__linux__)
#include <pthread.h>
#endif

namespace engine {

namespace {
// One turn of a spin wait.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
#if POURPAW_THREADS
// How long an idle worker spins before it sleeps: longer than the gaps between the runs of
// one step, much shorter than a frame.
constexpr auto kSpin = std::chrono::microseconds(300);
// A wait longer than this gives the core away every few turns, so that a spinning thread does
// not keep a descheduled one (holding the chunk it waits for) off a busy machine's cores.
// Not sooner: yielding at every turn of a short wait halves a run's speed whenever the
// scheduler has put two of the pool's threads on one core.
constexpr auto kPatience = std::chrono::microseconds(50);

// Spins until done() holds (true), or until `limit` has passed (false): with pause only for
// kPatience, then yielding every 64th turn.
template <class Done>
bool SpinUntil(Done done, std::chrono::steady_clock::duration limit = std::chrono::steady_clock::duration::max()) {
    int turn = 0;
    for (; turn < 256; ++turn) {
        if (done()) return true;
        CpuRelax();
    }
    const auto start = std::chrono::steady_clock::now();
    bool patient = true;
    for (;; ++turn) {
        if (done()) return true;
        CpuRelax();
        if ((turn & 63) != 63) continue;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > limit) return false;
        patient = patient && waited < kPatience;
        if (!patient) std::this_thread::yield();
    }
}
#endif

constexpr std::uint64_t Ticket(std::uint64_t run, int chunks) {
    return (run << 8) | static_cast<std::uint64_t>(chunks);
}
constexpr std::uint64_t TicketRun(std::uint64_t t) {
    return t >> 8;
}
constexpr int TicketChunks(std::uint64_t t) {
    return static_cast<int>(t & 0xff);
}

#if POURPAW_THREADS && defined(__linux__)
// The CPU a CallerOnItsCpu holds this thread on (−1: none), and the set it had before.
thread_local int tHeldCpu = -1;
thread_local cpu_set_t tHeldSaved;
#endif

std::unique_ptr<WorkerPool>& SharedSlot() {
    static std::unique_ptr<WorkerPool> pool = std::make_unique<WorkerPool>(1);
    return pool;
}
}  // namespace

WorkerPool::WorkerPool(int threads) {
#if POURPAW_THREADS
    _size = std::clamp(threads, 1, kMaxThreads);
    _threads.reserve(static_cast<std::size_t>(_size - 1));
    for (int i = 1; i < _size; ++i) _threads.emplace_back([this, i] { WorkerLoop(i); });
#if defined(__linux__)
    // The caller keeps the CPU it runs on now; the workers take the next ones of its set.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A creator that a CallerOnItsCpu holds on one CPU counts the set it had before.
    bool known = true;
    if (tHeldCpu >= 0)
        allowed = tHeldSaved;
    else
        known = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    if (_size > 1 && known && CPU_COUNT(&allowed) >= _size) {
        int here = sched_getcpu();
        int cpus[kMaxThreads];
        int count = 0;
        if (here >= 0 && CPU_ISSET(here, &allowed)) cpus[count++] = here;
        for (int c = 0; c < CPU_SETSIZE && count < _size; ++c)
            if (CPU_ISSET(c, &allowed) && c != here) cpus[count++] = c;
        bool pinned = true;
        for (int i = 1; i < _size; ++i) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpus[i], &one);
            pinned &= pthread_setaffinity_np(_threads[static_cast<std::size_t>(i - 1)].native_handle(), sizeof one,
                                             &one) == 0;
        }
        if (pinned) _callerCpu = cpus[0];
    }
#endif
#else
    (void)threads;
#endif
}

WorkerPool::~WorkerPool() {
#if POURPAW_THREADS
    _stop.store(true, std::memory_order_seq_cst);
    _generation.fetch_add(1, std::memory_order_seq_cst);
    Wake();
    for (std::thread& t : _threads) t.join();
#endif
}

WorkerPool& WorkerPool::Shared() {
    return *SharedSlot();
}

void WorkerPool::SetSharedSize(int threads) {
    auto& slot = SharedSlot();
    int size = std::clamp(threads, 1, kMaxThreads);
#if !POURPAW_THREADS
    size = 1;
#endif
    if (slot->size() != size) slot = std::make_unique<WorkerPool>(size);
}

int WorkerPool::MachineThreads() {
#if POURPAW_THREADS
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#else
    return 1;
#endif
}

WorkerPool::CallerOnItsCpu::CallerOnItsCpu(const WorkerPool& pool, bool used) {
#if POURPAW_THREADS && defined(__linux__)
    if (!used || pool._callerCpu < 0 || pool._callerCpu == tHeldCpu ||
        pthread_getaffinity_np(pthread_self(), sizeof _saved, &_saved) != 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(pool._callerCpu, &one);
    _moved = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    if (!_moved) return;
    // An outer hold on another CPU (another pool's) comes back when this one ends.
    _heldBefore = tHeldCpu;
    if (tHeldCpu < 0) tHeldSaved = _saved;
    tHeldCpu = pool._callerCpu;
#else
    (void)pool, (void)used;
#endif
}

WorkerPool::CallerOnItsCpu::~CallerOnItsCpu() {
#if POURPAW_THREADS && defined(__linux__)
    if (!_moved) return;
    (void)pthread_setaffinity_np(pthread_self(), sizeof _saved, &_saved);
    tHeldCpu = _heldBefore;
#endif
}

void WorkerPool::Run(int chunks, Task task, void* context) {
    if (chunks <= 0) return;
    if (_size == 1 || chunks == 1) {
        for (int c = 0; c < chunks; ++c) task(context, c);
        return;
    }
    chunks = std::min(chunks, kMaxThreads);
    const std::uint64_t run = TicketRun(_ticket.load(std::memory_order_relaxed)) + 1;
    Job& job = _jobs[run & 1];
    job.task.store(task, std::memory_order_relaxed);
    job.context.store(context, std::memory_order_relaxed);
    _pending.store(chunks, std::memory_order_relaxed);
    _ticket.store(Ticket(run, chunks), std::memory_order_release);
    _generation.store(static_cast<std::uint32_t>(run), std::memory_order_seq_cst);
#if POURPAW_THREADS
    Wake();
#endif
    RunChunks(0);
#if POURPAW_THREADS
    SpinUntil([this] { return _pending.load(std::memory_order_acquire) == 0; });
#else
    while (_pending.load(std::memory_order_acquire) != 0) CpuRelax();
#endif
}

void WorkerPool::TryChunk(int chunk, std::uint64_t run, const Job& job) {
    std::atomic<std::uint64_t>& claim = _claims[chunk].run;
    std::uint64_t last = claim.load(std::memory_order_relaxed);
    while (last < run)
        if (claim.compare_exchange_weak(last, run, std::memory_order_acq_rel, std::memory_order_relaxed)) {
            job.task.load(std::memory_order_relaxed)(job.context.load(std::memory_order_relaxed), chunk);
            _pending.fetch_sub(1, std::memory_order_acq_rel);
            return;
        }
}

void WorkerPool::RunChunks(int self) {
    // A worker reads the run it joins and that run's task together: the task cannot change
    // before every chunk of the run is done, and a chunk it claims keeps the run from ending.
    const std::uint64_t t = _ticket.load(std::memory_order_acquire);
    const std::uint64_t run = TicketRun(t);
    const int chunks = TicketChunks(t);
    const Job& job = _jobs[run & 1];
    for (int c = BlockBegin(self, chunks), end = BlockBegin(self + 1, chunks); c < end; ++c) TryChunk(c, run, job);
    // Then the others' blocks, each from its end, where its owner comes last.
    for (int other = 1; other < _size; ++other) {
        const int o = (self + other) % _size;
        for (int c = BlockBegin(o + 1, chunks) - 1; c >= BlockBegin(o, chunks); --c) TryChunk(c, run, job);
    }
}

void WorkerPool::WaitAtLeast(const std::atomic<std::uint32_t>& count, std::uint32_t least) {
    const auto done = [&] { return count.load(std::memory_order_acquire) >= least; };
#if POURPAW_THREADS
    SpinUntil(done);
#else
    while (!done()) CpuRelax();
#endif
}

#if POURPAW_THREADS
void WorkerPool::Wake() {
    // A sleeper counts itself before it checks the run number under the lock, so either it
    // sees the new number or it is counted here (both sides are sequentially consistent).
    if (_sleepers.load(std::memory_order_seq_cst) == 0) return;
    { std::lock_guard<std::mutex> lock(_sleepLock); }
    _wake.notify_all();
}

void WorkerPool::WorkerLoop(int self) {
    // From run 0, not from whatever run is current when this thread gets going: a pool that
    // is destroyed before its threads start must still see the stop.
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t g = seen;
        const auto newRun = [&] { return (g = _generation.load(std::memory_order_acquire)) != seen; };
        while (!SpinUntil(newRun, kSpin)) {
            std::unique_lock<std::mutex> lock(_sleepLock);
            _sleepers.fetch_add(1, std::memory_order_seq_cst);
            _wake.wait(lock, [&] { return _generation.load(std::memory_order_seq_cst) != seen; });
            _sleepers.fetch_sub(1, std::memory_order_seq_cst);
        }
        seen = g;
        if (_stop.load(std::memory_order_acquire)) return;
        RunChunks(self);
    }
}

#endif

int ChunkCount(const WorkerPool& pool, std::size_t count, std::size_t grain, int perThread) {
    if (pool.size() == 1 || count < 2 * grain) return 1;
    const std::size_t most = std::min(count / grain, static_cast<std::size_t>(WorkerPool::kMaxThreads));
    const auto threads = static_cast<std::size_t>(pool.size());
    if (most < threads) return static_cast<int>(most);
    return static_cast<int>(threads * std::min(static_cast<std::size_t>(std::max(perThread, 1)), most / threads));
}

}  // namespace engine
