/*
 * Checks when the engine calls a component's lifecycle hooks, and how objects are activated,
 * destroyed and parented. Recorder components append "id.hook" strings to one shared list, and the
 * lifecycle tests step the engine by hand with Frame and compare that list with the expected
 * order. Since the list is shared, a test that cares about one stage clears it just before that
 * stage. The last test leaves the list alone and checks transforms, child lookup and tags
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace engine {
namespace {

// Shared by all Recorders, so the order of calls across different objects can be seen. It outlives
// each fixture, which is why SetUp has to empty it.
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    std::string id;
    bool throwInUpdate = false;

protected:
    void OnCreate() override { g_calls.push_back(id + ".create"); }
    void OnEnable() override { g_calls.push_back(id + ".enable"); }
    void OnStart() override { g_calls.push_back(id + ".start"); }
    void OnUpdate() override {
        g_calls.push_back(id + ".update");
        // The call is recorded before the throw, so a failing update still shows up in the list.
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void OnFixedUpdate() override { g_calls.push_back(id + ".fixed"); }
    void OnDisable() override { g_calls.push_back(id + ".disable"); }
    void OnDestroy() override { g_calls.push_back(id + ".destroy"); }
};

class SceneObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Ownership passes to the object, and the returned pointer only borrows: it dangles once the
    // component is destroyed. The id is set before AddComponent because the creation hooks may run
    // during that call and would otherwise record an empty id.
    Recorder* Add(GameObject* go, std::string id) {
        auto r = std::make_unique<Recorder>();
        r->id = std::move(id);
        return static_cast<Recorder*>(go->AddComponent(std::move(r)));
    }
    Engine engine;
};

TEST_F(SceneObjectTest, AllCreationsOfALoadComeBeforeAnyStart) {
    std::vector<std::unique_ptr<GameObject>> objs;
    objs.push_back(std::make_unique<GameObject>("A"));
    objs.push_back(std::make_unique<GameObject>("B"));
    Add(objs[0].get(), "a");
    Add(objs[1].get(), "b");
    engine.Adopt(std::move(objs));
    // A fixed step as long as the frame makes exactly one fixed update fall into it, so each
    // "fixed" entry appears once.
    engine.time().fixedDeltaTime = 1.0f / 60;
    engine.Frame(1.0f / 60);
    // Create and enable run as a pair per object, while start, fixed and update each run as a pass
    // over both objects. A component's OnStart can therefore rely on everything in the same load
    // having been created.
    std::vector<std::string> expected = {"a.create", "a.enable", "b.create", "b.enable", "a.start", "b.start",
                                         "a.fixed",  "b.fixed",  "a.update", "b.update"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(SceneObjectTest, InactiveObjectsGetNoCallsUntilActivated) {
    GameObject* parent = engine.CreateObject("Parent");
    GameObject* child = engine.CreateObject("Child", parent->transform());
    // Only the parent is switched off, and before the component is added: the child's own flag is
    // untouched, yet it counts as inactive through its parent.
    parent->SetActive(false);
    Add(child, "c");
    engine.Frame(0.02f);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    // Creation and enabling happen inside SetActive itself, with no frame in between. Start waits
    // for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable"}));
    g_calls.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.start", "c.fixed", "c.update"}));
    g_calls.clear();
    parent->SetActive(false);
    engine.Frame(0.02f);
    // The disable call comes from SetActive, and the frame after it adds neither a fixed nor a
    // normal update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disable"}));
}

TEST_F(SceneObjectTest, DestroyHappensAtTheEndOfTheFrameAndRefsTurnNull) {
    GameObject* go = engine.CreateObject("Doomed");
    GameObject* child = engine.CreateObject("Child", go->transform());
    Recorder* r = Add(child, "d");
    // From the destroying frame on, only this Ref may be asked about the component, as the raw
    // pointer r no longer points to a live object.
    Ref<Recorder> ref(r);
    engine.Frame(0.02f);
    Destroy(go);
    // Destroy only requests the removal, so the reference holds until the next frame has run.
    EXPECT_TRUE(ref);
    g_calls.clear();
    engine.Frame(0.02f);
    EXPECT_FALSE(ref);
    // The Recorder sits on the child though only the parent was destroyed, so the removal covers
    // the whole subtree. Being last in the list, destroy follows every other hook.
    EXPECT_EQ(g_calls.back(), "d.destroy");
    EXPECT_TRUE(engine.objects().empty());
}

TEST_F(SceneObjectTest, AnExceptionIsLoggedWithTheComponentAndTheFrameGoesOn) {
    GameObject* go = engine.CreateObject("Main");
    Recorder* bad = Add(go, "bad");
    Recorder* good = Add(go, "good");
    bad->throwInUpdate = true;
    LogCapture log;
    engine.Frame(0.02f);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Exception in Component.OnUpdate on 'Main': boom");
    // The good component was added to the same object after the bad one, so its update shows that
    // a throw ends just the one call and not the rest of the frame.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "good.update"), g_calls.end());
    (void)good;
}

TEST_F(SceneObjectTest, TransformsComposeAndFindChildren) {
    GameObject* root = engine.CreateObject("Root");
    GameObject* a = engine.CreateObject("A", root->transform());
    GameObject* b = engine.CreateObject("B", a->transform());
    root->transform()->SetPosition({10, 0, 0});
    root->transform()->SetLocalEulerAngles({0, 90, 0});
    root->transform()->SetLocalScale({2, 2, 2});
    a->transform()->SetLocalPosition({0, 0, 1});
    // A's local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0),
    // then moved by the root's position to (12, 0, 0).
    Vector3 p = a->transform()->position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_EQ(root->transform()->Find("A/B"), b->transform());
    EXPECT_EQ(root->transform()->Find("A/C"), nullptr);
    // Re-parenting keeps the world pose.
    b->transform()->SetPosition({1, 2, 3});
    b->transform()->SetParent(nullptr);
    EXPECT_TRUE(b->transform()->position() == Vector3(1, 2, 3));
    // A is a child of the root, so this would close a loop in the hierarchy. It is refused with an
    // exception.
    EXPECT_THROW(root->transform()->SetParent(a->transform()), std::invalid_argument);
    EXPECT_TRUE(root->CompareTag("Untagged"));
    EXPECT_FALSE(root->CompareTag("untagged"));
}

}  // namespace
}  // namespace engine
