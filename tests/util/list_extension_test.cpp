/*
 * Exercises list helpers that change the caller's vector in place, then the random generator some
 * of them draw from. The helpers take no generator argument, so the fixture keeps an engine alive
 * whose draw counter and log the tests observe.
 */
#include "util/list_extension.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace pourpaw {
namespace {

using engine::LogCapture;

class ListExtensionTest : public ::testing::Test {
protected:
    engine::Engine engine;
};

TEST_F(ListExtensionTest, DuplicatesAndTakingOut) {
    std::vector<int> a{1, 2};
    ListExtension::AddToNotDuplicate(a, 2);
    ListExtension::AddToNotDuplicate(a, 3);
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
    std::vector<int> d{1, 2, 1, 3, 2};
    ListExtension::RemoveDuplicate(d);
    EXPECT_EQ(d, (std::vector<int>{1, 2, 3}));
    // Taking the last 1 removes the first equal element.
    std::vector<int> p{1, 2, 1};
    EXPECT_EQ(ListExtension::Pop(p), 1);
    EXPECT_EQ(p, (std::vector<int>{2, 1}));
    std::vector<int> q{1, 2, 1};
    // Index 0 is itself the first 1, so this ends with the same {2, 1} as Pop.
    EXPECT_EQ(ListExtension::Dequeue(q), 1);
    EXPECT_EQ(q, (std::vector<int>{2, 1}));
}

TEST_F(ListExtensionTest, OutOfRangeLogsThenThrowsAndRemovesNothing) {
    std::vector<int> empty;
    // Must exist before the failing calls so that their messages are captured.
    LogCapture log;
    EXPECT_THROW(ListExtension::Pop(empty), std::out_of_range);
    EXPECT_THROW(ListExtension::Dequeue(empty), std::out_of_range);
    EXPECT_THROW(ListExtension::GetAtRandom(empty), std::out_of_range);
    std::vector<int> one{5};
    EXPECT_THROW(ListExtension::GetAndRemove(one, 1), std::out_of_range);
    EXPECT_EQ(one, (std::vector<int>{5}));
    // One message per failing call, in call order. On an empty list Pop asks for index size - 1,
    // hence No : -1, while Dequeue asks for 0.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"リストの範囲を超えています！(ListCount : 0, No : -1)",
                                                      "リストの範囲を超えています！(ListCount : 0, No : 0)",
                                                      "リストが空です！",
                                                      "リストの範囲を超えています！(ListCount : 1, No : 1)"}));
}

TEST_F(ListExtensionTest, ShuffleDrawsOncePerElementAndKeepsTheElements) {
    std::vector<int> one{7};
    auto before = engine.random().draws();
    EXPECT_EQ(ListExtension::Shuffle(one), (std::vector<int>{7}));
    // The counter is cumulative, so only the difference matters; even a single element costs one
    // draw.
    EXPECT_EQ(engine.random().draws() - before, 1u);
    std::vector<int> none;
    EXPECT_TRUE(ListExtension::Shuffle(none).empty());
    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    ListExtension::Shuffle(many);
    // The shuffled order depends on the draws, so only the sorted contents are compared.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> bag{4, 5, 6};
    int taken = ListExtension::GetAndRemoveAtRandom(bag);
    EXPECT_EQ(bag.size(), 2u);
    // The values in the bag are distinct, so a count of 0 proves the returned element is the one
    // removed.
    EXPECT_EQ(std::count(bag.begin(), bag.end(), taken), 0);
}

TEST(RandomTest, IntegerRangeExcludesTheUpperBoundAndCollapsesToTheLower) {
    engine::Random r(3);
    bool seen[4] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(1, 4);
        ASSERT_GE(v, 1);
        // ASSERT leaves the test here, before a value outside 1 to 3 could index seen.
        ASSERT_LT(v, 4);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    engine::Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextUInt(), b.NextUInt());
}

}  // namespace
}  // namespace pourpaw
