#include "platform/fluid/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
                hits[static_cast<std::size_t>(c)].fetch_add(run, std::memory_order_relaxed);
            };
            pool.Run(chunks, task);
            for (int c = 0; c < 64; ++c) {
                int expected = c < chunks ? run : 0;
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
        if (i % 2) {
            auto task = [](int) {};
            pool.Run(3, task);
        }
    }
}

TEST(WorkerPool, ASizeOnePoolRunsInlineOnTheCallingThread) {
    WorkerPool pool(1);
    std::vector<std::thread::id> ids;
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

}  // namespace
