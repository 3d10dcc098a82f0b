/*
 * Checks that a toggle's state, the one button it shows and the event it fires stay in step. A
 * small JSON scene supplies the toggle with its two child buttons; the fixture loads it, runs one
 * frame and attaches listeners that count events and note the state they saw. The tests then call
 * the click handlers directly instead of tapping the screen. The last test skips the fixture, so
 * its toggle has no listeners.
 */
#include "ui/qo_toggle.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

// The literal is cut in two so that the start state can be spliced in. The names given for
// buttonOn and buttonOff match the two children.
std::string Scene(bool isOn) {
    return std::string(R"({"objects": [
      { "name": "Toggle", "components": { "QoToggle": {
          "buttonOn": "On", "buttonOff": "Off", "isOn": )") +
           (isOn ? "true" : "false") + R"( } },
        "children": [ { "name": "On", "components": { "Button": {} } },
                      { "name": "Off", "components": { "Button": {} } } ] } ]})";
}

class QoToggleTest : public ::testing::Test {
  protected:
    TestWorld w;
    QoToggle* t = nullptr;
    int ons = 0, offs = 0;
    bool stateSeenByListener = false;
    void Load(bool isOn) {
        w.LoadText(Scene(isOn));
        w.Step();
        t = w.Get<QoToggle>("/Toggle");
        t->onToggleOn.AddListener([this] {
            ++ons;
            // Copied during the call, so a test can tell that isOn had already changed when the
            // event fired.
            stateSeenByListener = t->isOn;
        });
        t->onToggleOff.AddListener([this] {
            ++offs;
            stateSeenByListener = t->isOn;
        });
    }
    bool OnShown() { return w.Find("/Toggle/On")->activeSelf(); }
    bool OffShown() { return w.Find("/Toggle/Off")->activeSelf(); }
};

TEST_F(QoToggleTest, StartStateShowsItsButtonAndFiresNothing) {
    Load(true);
    EXPECT_TRUE(OnShown());
    EXPECT_FALSE(OffShown());
    EXPECT_EQ(ons + offs, 0);
}

TEST_F(QoToggleTest, ClicksFlipSwapAndFireOnce) {
    Load(true);
    // The handler is named after the button clicked, not the result: clicking On switches the
    // toggle off.
    t->OnButtonClickOn();
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(OnShown());
    EXPECT_TRUE(OffShown());
    EXPECT_EQ(offs, 1);
    EXPECT_FALSE(stateSeenByListener);
    t->OnButtonClickOn();  // already off: nothing
    EXPECT_EQ(offs, 1);
    EXPECT_EQ(ons, 0);
    t->OnButtonClickOff();
    EXPECT_TRUE(t->isOn);
    EXPECT_TRUE(OnShown());
    EXPECT_EQ(ons, 1);
    EXPECT_TRUE(stateSeenByListener);
    t->OnButtonClickOff();
    EXPECT_EQ(ons, 1);
}

TEST(QoToggleUnbound, ClicksStillFlipWithoutListeners) {
    TestWorld w;
    w.LoadText(Scene(false));
    w.Step();
    auto* t = w.Get<QoToggle>("/Toggle");
    EXPECT_FALSE(w.Find("/Toggle/On")->activeSelf());
    // Starting from off, the Off button is the one showing, and its click turns the toggle on.
    t->OnButtonClickOff();
    EXPECT_TRUE(t->isOn);
    EXPECT_TRUE(w.Find("/Toggle/On")->activeSelf());
    EXPECT_FALSE(w.Find("/Toggle/Off")->activeSelf());
}

}  // namespace
}  // namespace pourpaw
