#include "platform/fluid/neighbour_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::NeighbourGrid;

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
    NeighbourGrid grid;
    for (const Cloud& c : clouds) {
        std::uniform_real_distribution<float> u(-c.extent, c.extent);
        std::vector<float> x(c.n), y(c.n), z(c.n);
        for (int i = 0; i < c.n; ++i) x[i] = u(rng), y[i] = u(rng), z[i] = u(rng);
        grid.Build(x.data(), y.data(), z.data(), c.n, c.radius);
        std::set<std::pair<std::uint32_t, std::uint32_t>> found;
        std::size_t listed = 0;
        for (int i = 0; i < c.n; ++i)
            for (std::uint32_t e = grid.offsets()[i]; e < grid.offsets()[i + 1]; ++e, ++listed) {
                std::uint32_t j = grid.indices()[e];
                found.insert({std::min<std::uint32_t>(i, j), std::max<std::uint32_t>(i, j)});
            }
        EXPECT_EQ(found, BruteForce(x, y, z, c.radius)) << c.name;
        EXPECT_EQ(listed, found.size()) << c.name << ": a pair was listed twice";
        EXPECT_EQ(grid.pairCount(), listed) << c.name;
    }
}

TEST(NeighbourGrid, CellOrderIsAPermutationGroupingEqualCells) {
    std::vector<float> x = {0.05f, 1.05f, 0.06f, 1.01f, -0.5f}, y(5, 0.0f), z(5, 0.0f);
    NeighbourGrid grid;
    std::vector<std::uint32_t> order;
    grid.CellOrder(x.data(), y.data(), z.data(), 5, 1.0f, order);
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    auto pos = [&](std::uint32_t p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_EQ(std::abs(pos(0) - pos(2)), 1);  // same cell, next to each other
    EXPECT_EQ(std::abs(pos(1) - pos(3)), 1);
}

}  // namespace
