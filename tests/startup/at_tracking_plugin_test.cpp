/*
 * Checks how ATTrackingPlugin hands a tracking answer to its callback: one request is kept at a
 * time, a newer one replaces it, and an answer uses it up.
 */
#include "startup/at_tracking_plugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace pourpaw {

struct ATTrackingPluginTestAccess {
    static void Answer(std::int32_t status) { ATTrackingPlugin::OnAttComplete(status); }
};

namespace {

using Native = ATTrackingPluginTestAccess;

TEST(ATTrackingPluginTest, OnlyTheLastRequestIsAnsweredAndOnlyOnce) {
    std::vector<int> first, second;
    ATTrackingPlugin::RequestAuthorization([&](std::int32_t s) { first.push_back(s); });
    ATTrackingPlugin::RequestAuthorization([&](std::int32_t s) { second.push_back(s); });
    Native::Answer(2);
    Native::Answer(3);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<int>{2});
    Native::Answer(1);  // nothing kept: ignored
    EXPECT_EQ(second, std::vector<int>{2});
    // The last answer given was 1, so GetStatus does not simply echo the latest answer.
    EXPECT_EQ(ATTrackingPlugin::GetStatus(), 3);
}

TEST(ATTrackingPluginTest, ACallbackMayAskAgain) {
    std::vector<int> answers;
    std::function<void(std::int32_t)> ask = [&](std::int32_t s) {
        answers.push_back(s);
        // The new request is made while the old one is being answered and must outlive that
        // answer: 1 asks again, 3 reaches the second request, 0 finds none.
        if (answers.size() == 1) ATTrackingPlugin::RequestAuthorization(ask);
    };
    ATTrackingPlugin::RequestAuthorization(ask);
    Native::Answer(1);
    Native::Answer(3);
    Native::Answer(0);
    EXPECT_EQ(answers, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace pourpaw
