/*
 * Tests that the worker pool runs each chunk once, that a count of items is cut into ranges
 * without gaps or overlaps, and, on Linux with threads enabled, that CPU pinning holds during a
 * step and is undone afterwards. The tests rely on Run returning after its chunks have finished:
 * they read the results straight after it, and the tasks use locals captured by reference. The
 * pinning tests compare the calling thread's affinity mask before, during and after a hold, and
 * are skipped when that mask has fewer than two CPUs.
 */
#include "platform/fluid/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#if POURPAW_THREADS && defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace {

using engine::WorkerPool;

TEST(WorkerPool, EveryChunkRunsExactlyOnceInEveryRun) {
    for (int threads : {1, 2, 4, 9}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.size(), threads);
        std::vector<std::atomic<int>> hits(64);
        // Many short runs back to back: a worker late from one run must not take a chunk of
        // the next with the wrong task.
        for (int run = 0; run < 2000; ++run) {
            int chunks = 1 + run % 64;
            auto task = [&](int c) {
                // Adding the run number ties the expected value to the run: in run 5, slots 0 to 5
                // must each hold 5, a chunk taken twice would hold 10, and the other slots must
                // stay 0.
                hits[static_cast<std::size_t>(c)].fetch_add(run, std::memory_order_relaxed);
            };
            pool.Run(chunks, task);
            for (int c = 0; c < 64; ++c) {
                int expected = c < chunks ? run : 0;
                // The exchange also clears the slot, so the next run starts from zero.
                ASSERT_EQ(hits[static_cast<std::size_t>(c)].exchange(0), expected)
                    << threads << " threads, run " << run << ", chunk " << c;
            }
        }
    }
}

TEST(WorkerPool, APoolDestroyedBeforeItsThreadsGetGoingStillStops) {
    // Would hang in the destructor if a late thread missed the stop.
    for (int i = 0; i < 300; ++i) {
        WorkerPool pool(4);
        // Odd rounds hand the pool 3 chunks first; even rounds go straight from the constructor to
        // the destructor.
        if (i % 2) {
            auto task = [](int) {};
            pool.Run(3, task);
        }
    }
}

TEST(WorkerPool, ChunksOfOneRunHandWorkOnToTheirNeighboursInStepsWithoutAJoin) {
    // Each chunk takes 200 steps; step s of chunk c needs step s of chunk c − 1 done, so the
    // run finishes only if every chunk runs at once, however late a worker starts. Fewer
    // chunks than threads too.
    for (auto [threads, chunks] : {std::pair{2, 2}, {4, 4}, {5, 3}}) {
        WorkerPool pool(threads);
        for (int run = 0; run < 20; ++run) {
            std::vector<std::atomic<std::uint32_t>> steps(static_cast<std::size_t>(chunks));
            std::vector<std::vector<std::uint32_t>> seen(static_cast<std::size_t>(chunks));
            auto task = [&](int c) {
                const auto k = static_cast<std::size_t>(c);
                for (std::uint32_t s = 0; s < 200; ++s) {
                    if (c > 0) {
                        WorkerPool::WaitAtLeast(steps[k - 1], s + 1);
                        // The counter only grows, so this read sees at least the s + 1 just waited
                        // for, even though it is relaxed. Each chunk writes its own vector, so no
                        // lock is needed.
                        seen[k].push_back(steps[k - 1].load(std::memory_order_relaxed));
                    }
                    steps[k].store(s + 1, std::memory_order_release);
                }
            };
            pool.Run(chunks, task);
            for (int c = 1; c < chunks; ++c) {
                const auto& before = seen[static_cast<std::size_t>(c)];
                ASSERT_EQ(before.size(), 200u);
                // Entry s is the neighbour's count of finished steps when step s began, so it must
                // be at least 1 for step 0 and 200 for step 199.
                for (std::uint32_t s = 0; s < 200; ++s)
                    ASSERT_GT(before[s], s) << threads << " threads, chunk " << c << " began step " << s << " early";
            }
        }
    }
}

TEST(WorkerPool, ASizeOnePoolRunsInlineOnTheCallingThread) {
    WorkerPool pool(1);
    std::vector<std::thread::id> ids;
    // The push_back needs no lock because a pool of one runs its chunks on the calling thread.
    auto task = [&](int) { ids.push_back(std::this_thread::get_id()); };
    pool.Run(5, task);
    ASSERT_EQ(ids.size(), 5u);
    for (auto id : ids) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(engine::ChunkCount(pool, 1'000'000, 10), 1);
}

TEST(WorkerPool, RangesCoverTheCountOnceWhateverTheChunking) {
    WorkerPool pool(3);
    for (std::size_t count : {0u, 1u, 7u, 1000u, 100003u}) {
        int chunks = engine::ChunkCount(pool, count, 100);
        EXPECT_GE(chunks, 1);
        EXPECT_LE(chunks, WorkerPool::kMaxThreads);
        std::vector<std::atomic<int>> seen(count);
        engine::ParallelRanges(pool, count, chunks, [&](int, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << count << " at " << i;
    }
}

TEST(WorkerPool, ChunksComeInEqualBlocksPerThreadAndNoneUnderTheGrain) {
    struct Case {
        int threads;
        std::size_t count, grain;
        int perThread, chunks;
    };
    // The expected numbers follow from whole grains, a limit of perThread chunks per thread, and
    // rounding down to a multiple of the threads. 1021 items hold 7 grains of 128, giving 4 chunks
    // on 4 threads and 6 on 2; 4169 items hold 32 grains, but 4 threads times 4 stops at 16. With
    // fewer grains than threads nothing is rounded: 300 items give 2 chunks. Nine threads at 8
    // each would make 72, yet 63 are expected, seven per thread.
    for (const Case& c : {Case{1, 1'000'000, 10, 4, 1}, Case{4, 255, 128, 4, 1}, Case{4, 300, 128, 4, 2},
                          Case{4, 1021, 128, 4, 4}, Case{2, 1021, 128, 4, 6}, Case{4, 4169, 128, 4, 16},
                          Case{3, 1000, 100, 4, 9}, Case{4, 1021, 128, 1, 4}, Case{9, 1'000'000, 10, 8, 63}}) {
        WorkerPool pool(c.threads);
        EXPECT_EQ(engine::ChunkCount(pool, c.count, c.grain, c.perThread), c.chunks)
            << c.threads << " threads, " << c.count << " items, grain " << c.grain;
    }
}

TEST(WorkerPool, ChunkBoundsTileTheCountAndFallOnWholeCacheLinesWhenLongEnough) {
    for (std::size_t count : {0u, 5u, 63u, 64u, 1021u, 4169u, 16519u})
        for (int chunks : {1, 2, 3, 4, 7, 16, 64}) {
            std::size_t last = 0;
            for (int c = 1; c <= chunks; ++c) {
                const std::size_t begin = engine::ChunkBegin(count, chunks, c);
                ASSERT_GE(begin, last) << count << " over " << chunks << ", chunk " << c;
                // Sixteen four-byte items fill a 64-byte cache line. From 16 items per chunk on,
                // no chunk may be empty and each must start on a multiple of 16, so 64 items over
                // 4 chunks must start at 0, 16, 32 and 48. For 63 items over 4, the bounds just
                // must not go backwards.
                if (count >= 16 * static_cast<std::size_t>(chunks)) {
                    EXPECT_GT(begin, last) << count << " over " << chunks << ": an empty chunk " << c - 1;
                    // The last bound is the count itself, which need not be a multiple of 16, as
                    // with 1021.
                    if (c < chunks) {
                        EXPECT_EQ(begin % 16, 0u) << count << " over " << chunks << ", chunk " << c;
                    }
                }
                last = begin;
            }
            EXPECT_EQ(engine::ChunkBegin(count, chunks, 0), 0u);
            EXPECT_EQ(last, count) << count << " over " << chunks;
        }
}

#if POURPAW_THREADS && defined(__linux__)
cpu_set_t CallerCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
    return set;
}

// Runs the pool until one of its workers has run a chunk; the CPUs its workers ran on then,
// or an empty set when none did.
cpu_set_t WorkerCpus(WorkerPool& pool) {
    const std::thread::id caller = std::this_thread::get_id();
    cpu_set_t seen;
    CPU_ZERO(&seen);
    std::atomic<bool> ran{false};
    // The caller may take both chunks before the worker wakes, so the run is repeated up to 200
    // times; the sleep in each chunk gives the worker time to claim one.
    for (int run = 0; run < 200 && !ran.load(); ++run) {
        auto task = [&](int) {
            if (std::this_thread::get_id() != caller) {
                CPU_SET(sched_getcpu(), &seen);  // one worker: no other thread writes the set
                ran = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        };
        pool.Run(2, task);
    }
    return seen;
}

TEST(WorkerPool, AStepInsideAHoldLeavesTheCallerHeldAndAPoolMadeMeanwhileStillPinsItsWorkers) {
    const cpu_set_t before = CallerCpus();
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "one CPU: the pool pins nothing";
    auto pool = std::make_unique<WorkerPool>(2);
    {
        WorkerPool::CallerOnItsCpu run(*pool);
        const cpu_set_t held = CallerCpus();
        ASSERT_EQ(CPU_COUNT(&held), 1);
        {
            WorkerPool::CallerOnItsCpu step(*pool);
            const cpu_set_t now = CallerCpus();
            EXPECT_TRUE(CPU_EQUAL(&now, &held));
        }
        cpu_set_t now = CallerCpus();
        EXPECT_TRUE(CPU_EQUAL(&now, &held)) << "a step's end let go of the run's hold";
        // Its threads would inherit the held caller's one CPU: the pool pins them to CPUs of
        // the caller's set from before the hold, none of them the caller's.
        pool = std::make_unique<WorkerPool>(2);
        {
            WorkerPool::CallerOnItsCpu step(*pool);
            now = CallerCpus();
            EXPECT_TRUE(CPU_EQUAL(&now, &held));
            cpu_set_t workers = WorkerCpus(*pool), both;
            ASSERT_EQ(CPU_COUNT(&workers), 1) << "the worker never ran a chunk";
            CPU_AND(&both, &workers, &held);
            EXPECT_EQ(CPU_COUNT(&both), 0) << "a worker ran on the caller's CPU";
            CPU_AND(&both, &workers, &before);
            EXPECT_EQ(CPU_COUNT(&both), 1) << "a worker ran outside the caller's CPUs";
        }
    }
    const cpu_set_t after = CallerCpus();
    EXPECT_TRUE(CPU_EQUAL(&after, &before));
}

TEST(WorkerPool, TheCallerIsKeptOffTheWorkersCpusDuringAStepAndGetsItsCpusBackAfter) {
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    const int cpus = CPU_COUNT(&before);
    if (cpus < 2) GTEST_SKIP() << "one CPU: the pool pins nothing";
    // A pool larger than the CPUs the thread may use pins nothing, and keeps nothing.
    {
        WorkerPool crowded(cpus + 1);
        WorkerPool::CallerOnItsCpu keep(crowded);
        cpu_set_t now;
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof now, &now), 0);
        EXPECT_TRUE(CPU_EQUAL(&now, &before));
    }
    WorkerPool pool(2);
    {
        WorkerPool::CallerOnItsCpu keep(pool);
        cpu_set_t now;
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof now, &now), 0);
        ASSERT_EQ(CPU_COUNT(&now), 1);
        // The worker runs on a CPU of its own, never the caller's.
        const std::thread::id caller = std::this_thread::get_id();
        // CPU numbers start at 0, so -1 means that no worker has run a chunk yet.
        std::atomic<int> workerCpu{-1}, sharedCpu{0};
        for (int run = 0; run < 200 && workerCpu.load() < 0; ++run) {
            auto task = [&](int) {
                if (std::this_thread::get_id() != caller) {
                    int cpu = sched_getcpu();
                    workerCpu = cpu;
                    // Counts both kinds of wrong CPU: the one the caller is held on, and one
                    // outside the mask the caller started with.
                    if (CPU_ISSET(cpu, &now) || !CPU_ISSET(cpu, &before)) ++sharedCpu;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            };
            pool.Run(2, task);
        }
        EXPECT_GE(workerCpu.load(), 0) << "the worker never ran a chunk";
        EXPECT_EQ(sharedCpu.load(), 0);
    }
    cpu_set_t after;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&after, &before));
}
#endif

}  // namespace
