/*
 * Runs the neighbour search on random clouds from fixed seeds and compares its pair lists with a
 * brute-force search, between its hashed and layered forms, and with and without a worker pool.
 * The partners of point i are the entries of indices() from offsets()[i] up to offsets()[i + 1],
 * so offsets() is read as n + 1 values. The layered tests call LayeredOrder first and copy the
 * coordinates into that order before building, so the indices in those lists are positions in the
 * order, not original point numbers.
 */
#include "platform/fluid/neighbour_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::NeighbourGrid;

// The reference answer, from testing each pair once with i < j. The comparison is strict, so two
// points exactly r apart are not a pair.
std::set<std::pair<std::uint32_t, std::uint32_t>> BruteForce(const std::vector<float>& x,
                                                             const std::vector<float>& y,
                                                             const std::vector<float>& z, float r) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint32_t i = 0; i < x.size(); ++i)
        for (std::uint32_t j = i + 1; j < x.size(); ++j) {
            float dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
            if (dx * dx + dy * dy + dz * dz < r * r) out.insert({i, j});
        }
    return out;
}

struct Cloud {
    const char* name;
    int n;
    float extent;  // points in [-extent, extent]^3
    float radius;
};

TEST(NeighbourGrid, FindsExactlyThePairsABruteForceSearchFinds) {
    // Dense, sparse, negative coordinates across cell borders, and far-flung points whose
    // cells collide in the hash table.
    const Cloud clouds[] = {{"dense", 600, 0.5f, 0.17f},
                            {"sparse", 300, 5.0f, 0.6f},
                            {"spread", 400, 500.0f, 40.0f},
                            {"tiny", 2, 0.01f, 0.1f}};
    std::mt19937 rng(7);
    // One grid serves all four clouds, so a build must not be upset by what a larger one left
    // behind: the last cloud has 2 points, the first 600.
    NeighbourGrid grid;
    for (const Cloud& c : clouds) {
        std::uniform_real_distribution<float> u(-c.extent, c.extent);
        std::vector<float> x(c.n), y(c.n), z(c.n);
        for (int i = 0; i < c.n; ++i) x[i] = u(rng), y[i] = u(rng), z[i] = u(rng);
        grid.Build(x.data(), y.data(), z.data(), c.n, c.radius);
        std::set<std::pair<std::uint32_t, std::uint32_t>> found;
        // Counts entries, including repeats that the set swallows: a pair listed from both ends
        // adds 2 here but 1 to found.
        std::size_t listed = 0;
        for (int i = 0; i < c.n; ++i)
            for (std::uint32_t e = grid.offsets()[i]; e < grid.offsets()[i + 1]; ++e, ++listed) {
                std::uint32_t j = grid.indices()[e];
                // The smaller index goes first, as in BruteForce; otherwise (3, 7) and (7, 3)
                // would count as two pairs.
                found.insert({std::min<std::uint32_t>(i, j), std::max<std::uint32_t>(i, j)});
            }
        EXPECT_EQ(found, BruteForce(x, y, z, c.radius)) << c.name;
        EXPECT_EQ(listed, found.size()) << c.name << ": a pair was listed twice";
        EXPECT_EQ(grid.pairCount(), listed) << c.name;
    }
}

TEST(NeighbourGrid, InLayeredOrderEveryPairGoesForwardIntoItsOwnOrTheNextLayer) {
    // Points across cell borders and negative coordinates, put in layered order.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.7f, 0.5f);
    const int n = 3000;
    const float r = 0.1f;
    std::vector<float> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) x[i] = u(rng), y[i] = u(rng), z[i] = u(rng);
    NeighbourGrid grid;
    std::vector<std::uint32_t> order, layer;
    ASSERT_TRUE(grid.LayeredOrder(x.data(), y.data(), z.data(), n, r, order, layer));
    std::vector<std::uint32_t> sorted = order;
    // Sorted, the order must read 0, 1, 2 and so on, which proves that no point is lost or
    // repeated. This is asserted before the order is used to index the coordinates.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i));
    std::vector<float> ox(n), oy(n), oz(n);
    for (int k = 0; k < n; ++k) ox[k] = x[order[k]], oy[k] = y[order[k]], oz[k] = z[order[k]];
    for (int k = 1; k < n; ++k) ASSERT_LE(layer[k - 1], layer[k]);
    grid.Build(ox.data(), oy.data(), oz.data(), n, r);
    ASSERT_GT(grid.pairCount(), 1000u);
    for (int i = 0; i < n; ++i)
        for (std::uint32_t e = grid.offsets()[i]; e < grid.offsets()[i + 1]; ++e) {
            std::uint32_t j = grid.indices()[e];
            ASSERT_GT(j, static_cast<std::uint32_t>(i));
            // The difference is unsigned. It cannot wrap, because j comes after i and the layers
            // were shown not to decrease along the order, so 0 means the same layer and 1 the
            // next.
            ASSERT_LE(layer[j] - layer[i], 1u);
        }
    // A body spread over more cells than the order holds keeps its order.
    std::vector<float> far = {0.0f, 1000.0f};
    EXPECT_FALSE(grid.LayeredOrder(far.data(), far.data(), far.data(), 2, r, order, layer));
}

TEST(NeighbourGrid, TheLayeredSearchListsTheSamePairsInTheSameOrderAsTheHashedOne) {
    // A compact body (the dense cell table), a crowded one (cells with more candidates than
    // the dense search lists at once), a flat one across many cells (the table too big: the
    // hashed search), a tiny one, and compact ones on pools: the order sorted in parallel is
    // the one sorted alone.
    struct Case {
        const char* name;
        int n;
        float ex, ey, ez, radius;
        int threads;
    } const cases[] = {{"compact", 3000, 0.6f, 0.5f, 0.7f, 0.1f, 1},
                       {"crowded", 1500, 0.12f, 0.12f, 0.12f, 0.1f, 1},
                       {"flat", 2000, 4.0f, 0.02f, 4.0f, 0.1f, 1},
                       {"few", 3, 0.05f, 0.05f, 0.05f, 0.1f, 1},
                       {"compact on a pool", 5000, 0.8f, 0.8f, 0.8f, 0.1f, 3},
                       {"packed on a pool", 8000, 0.5f, 0.5f, 0.5f, 0.1f, 3},
                       {"packed on a big pool", 9000, 0.4f, 0.6f, 0.5f, 0.1f, 8}};
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        std::vector<float> x(c.n), y(c.n), z(c.n);
        for (int i = 0; i < c.n; ++i)
            x[i] = std::uniform_real_distribution<float>(-c.ex, c.ex)(rng),
            y[i] = std::uniform_real_distribution<float>(-c.ey, c.ey)(rng),
            z[i] = std::uniform_real_distribution<float>(-c.ez, c.ez)(rng);
        NeighbourGrid hashed, layered;
        engine::WorkerPool pool(c.threads);
        std::vector<std::uint32_t> order, layer, aloneOrder, aloneLayer;
        // This grid orders the points with the pool and the other one without; both results must
        // match entry for entry.
        ASSERT_TRUE(layered.LayeredOrder(x.data(), y.data(), z.data(), c.n, c.radius, order, layer, &pool)) << c.name;
        ASSERT_TRUE(hashed.LayeredOrder(x.data(), y.data(), z.data(), c.n, c.radius, aloneOrder, aloneLayer))
            << c.name;
        EXPECT_EQ(order, aloneOrder) << c.name;
        EXPECT_EQ(layer, aloneLayer) << c.name;
        std::vector<float> ox(c.n), oy(c.n), oz(c.n);
        for (int k = 0; k < c.n; ++k) ox[k] = x[order[k]], oy[k] = y[order[k]], oz[k] = z[order[k]];
        hashed.Build(ox.data(), oy.data(), oz.data(), c.n, c.radius);
        for (bool wide : {false, true}) {  // four candidates at a time, and eight where the processor can
            // The switch is static, so it is not tied to this grid. It goes back to true straight
            // after the build, so that later builds do not run with it off.
            NeighbourGrid::AllowWideVectors(wide);
            layered.BuildLayered(ox.data(), oy.data(), oz.data(), c.n, c.radius, &pool);
            NeighbourGrid::AllowWideVectors(true);
            EXPECT_EQ(std::vector<std::uint32_t>(layered.offsets(), layered.offsets() + c.n + 1),
                      std::vector<std::uint32_t>(hashed.offsets(), hashed.offsets() + c.n + 1))
                << c.name << " wide " << wide;
            EXPECT_EQ(std::vector<std::uint32_t>(layered.indices(), layered.indices() + layered.pairCount()),
                      std::vector<std::uint32_t>(hashed.indices(), hashed.indices() + hashed.pairCount()))
                << c.name << " wide " << wide;
        }
        // Two empty lists would also compare equal, so the larger cases must yield pairs, more
        // than 300 for 3000 points. The case of 3 points is exempt: its box has sides of 0.1 and a
        // diagonal of about 0.17, so its points may all lie farther apart than the radius.
        if (c.n > 100) {
            EXPECT_GT(hashed.pairCount(), static_cast<std::size_t>(c.n / 10)) << c.name;
        }
    }
}

TEST(NeighbourGrid, APoolOfAnySizeListsTheSamePairsInTheSameOrder) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const int n = 5000;
    std::vector<float> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) x[i] = u(rng), y[i] = u(rng), z[i] = u(rng);
    NeighbourGrid alone;
    alone.Build(x.data(), y.data(), z.data(), n, 0.1f);
    // The result without a pool is the reference. Whole arrays are compared, not sets, so the
    // right pairs joined in another order would fail.
    std::vector<std::uint32_t> offsets(alone.offsets(), alone.offsets() + n + 1);
    std::vector<std::uint32_t> pairs(alone.indices(), alone.indices() + alone.pairCount());
    ASSERT_GT(pairs.size(), 1000u);
    for (int threads : {2, 3, 8}) {
        engine::WorkerPool pool(threads);
        NeighbourGrid grid;
        for (int repeat = 0; repeat < 2; ++repeat) {  // the second build reuses the chunk buffers
            grid.Build(x.data(), y.data(), z.data(), n, 0.1f, &pool);
            EXPECT_EQ(std::vector<std::uint32_t>(grid.offsets(), grid.offsets() + n + 1), offsets) << threads;
            EXPECT_EQ(std::vector<std::uint32_t>(grid.indices(), grid.indices() + grid.pairCount()), pairs)
                << threads;
        }
    }
}

}  // namespace
