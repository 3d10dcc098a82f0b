/*
 * Loads scenes from JSON files written into a temporary folder and inspects the objects that
 * result. A probe component registers one field for each kind of value, along with two callable
 * methods, so a single scene can cover conversion, references, prefabs, overrides and event
 * bindings. The failure tests first load a good scene, then feed in bad content and check both the
 * message and that the good scene is still running. The last test covers the deferred scene change
 * and objects marked to survive it.
 */
#include "platform/scene_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "support/process_tag.h"

namespace engine {
namespace {

// A component with one field of each kind the loader reads.
class LoaderProbe : public Component {
public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vector3 offset;
    GameObject* target = nullptr;
    // Filled from a path like target, but the field's type decides what is stored: the object, its
    // transform or one of its components.
    Transform* anchor = nullptr;
    LoaderProbe* partner = nullptr;
    std::vector<GameObject*> items;
    std::vector<std::vector<int>> grid;
    // Filled from a list of bindings, each naming a target, a component and a method, with an
    // optional argument.
    Event onPoke;
    // Not registered below, so scene files cannot set it; only a call to Poke changes it, and
    // pokedWith works the same way.
    int poked = 0;
    int pokedWith = 0;
    void Poke() { ++poked; }
    void PokeWith(int v) { pokedWith = v; }
    // The strings here are the keys a scene file must use, and the methods listed are the ones an
    // event can bind. A name left out is reported as an unknown field or as a method that cannot
    // be bound.
    static void Describe(TypeBuilder<LoaderProbe>& t) {
        t.Field("count", &LoaderProbe::count)
            .Field("speed", &LoaderProbe::speed)
            .Field("flag", &LoaderProbe::flag)
            .Field("label", &LoaderProbe::label)
            .Field("offset", &LoaderProbe::offset)
            .Field("target", &LoaderProbe::target)
            .Field("anchor", &LoaderProbe::anchor)
            .Field("partner", &LoaderProbe::partner)
            .Field("items", &LoaderProbe::items)
            .Field("grid", &LoaderProbe::grid)
            .Field("onPoke", &LoaderProbe::onPoke)
            .Method("Poke", &LoaderProbe::Poke)
            .Method("PokeWith", &LoaderProbe::PokeWith);
    }
};
// Makes the type name usable as a key under "components" in the scene files below.
ENGINE_REGISTER_COMPONENT(LoaderProbe)

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        // The process tag is part of the folder name because the destructor deletes the whole
        // folder.
        dir = std::filesystem::temp_directory_path() / ("pourpaw_loader_" + ::pourpaw::test::ProcessTag());
        std::filesystem::create_directories(dir / "scenes" / "prefabs");
        // Scenes are looked up under assetDir in "scenes" and prefabs in "scenes/prefabs", so this
        // has to be set before the first load.
        engine.assetDir = dir;
    }
    ~SceneLoaderTest() override { std::filesystem::remove_all(dir); }
    // Replaces the file if it exists. The temporary stream is closed at the end of the statement,
    // so the text is on disk before a load reads it.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / "scenes" / rel) << text;
    }
    // Every call overwrites the same Bad.json, so the expected messages can be built from one file
    // name.
    std::string LoadError(const std::string& text) {
        Write("Bad.json", text);
        try {
            engine.LoadSceneNow("Bad");
        } catch (const SceneLoadError& e) {
            return e.what();
        }
        // Returned when the load succeeds, so a case that should have failed shows up as a
        // mismatch with readable text.
        return "(no error)";
    }
    Engine engine;
    std::filesystem::path dir;
};

TEST_F(SceneLoaderTest, BuildsObjectsFieldsReferencesPrefabsAndBindings) {
    // "Inner" has no leading slash, so it is looked up below the object that carries the
    // component. That lets each instance of the prefab find its own child.
    Write("prefabs/block.json", R"({"name": "Block", "tag": "AddCube",
        "components": {"LoaderProbe": {"count": 1, "target": "Inner"}},
        "children": [{"name": "Inner", "position": [0, 1, 0]}]})");
    // Main refers to /Stage/B1, which comes later in the file, so references can only be resolved
    // once all objects exist. A leading slash starts at the top of the scene and "." means the
    // object itself. In overrides the empty key is the prefab's root and "Inner" is a child of it.
    Write("Good.json", R"({
      "settings": {"fixedStep": 0.01, "defaultEase": "Linear"},
      "objects": [
        {"name": "Main", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
         "components": {"LoaderProbe": {"count": 5, "speed": 2.5, "flag": true, "label": "ねこ",
            "offset": [1, 0, -1], "target": "/Stage/B1", "anchor": "Child", "partner": "/Stage/B1",
            "items": ["Child", "/Stage"], "grid": [[1, 2], [3]],
            "onPoke": [{"target": "/Stage/B1", "component": "LoaderProbe", "method": "Poke"},
                       {"target": ".", "component": "LoaderProbe", "method": "PokeWith", "arg": 42}]}},
         "children": [{"name": "Child", "active": false}]},
        {"name": "Stage", "children": [
           {"prefab": "block", "name": "B1", "position": [5, 0, 0],
            "overrides": {"": {"components": {"LoaderProbe": {"count": 9}}},
                          "Inner": {"tag": "Item01"}}}]}
      ]})");
    engine.LoadSceneNow("Good");
    EXPECT_EQ(engine.time().fixedDeltaTime, 0.01f);
    GameObject* main = GameObject::Find("Main");
    ASSERT_NE(main, nullptr);
    auto* p = main->GetComponent<LoaderProbe>();
    EXPECT_EQ(p->count, 5);
    EXPECT_EQ(p->label, "ねこ");
    // A single number for scale applies to all three axes.
    EXPECT_TRUE(main->transform()->localScale() == Vector3(2, 2, 2));
    EXPECT_NEAR(main->transform()->localEulerAngles().y, 90, 1e-3);
    Transform* child = main->transform()->Find("Child");
    EXPECT_EQ(p->anchor, child);
    EXPECT_FALSE(child->gameObject()->activeSelf());
    GameObject* b1 = GameObject::Find("B1");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(p->target, b1);
    // The path names an object, but the field gets that object's LoaderProbe because of its
    // declared type.
    EXPECT_EQ(p->partner, b1->GetComponent<LoaderProbe>());
    EXPECT_EQ(p->items.size(), 2u);
    // The rows differ in length, so nested lists must be read as they are and not as a rectangle.
    EXPECT_EQ(p->grid, (std::vector<std::vector<int>>{{1, 2}, {3}}));
    // The prefab's own relative reference, its override, and the child override.
    auto* bp = b1->GetComponent<LoaderProbe>();
    // The override replaces the prefab's count of 1 and nothing else in the component, which is
    // why the target checked next is still set.
    EXPECT_EQ(bp->count, 9);
    EXPECT_EQ(bp->target, b1->transform()->Find("Inner")->gameObject());
    // The tag comes from the "Inner" override and is read through the resolved reference, which
    // ties both features to the same object.
    EXPECT_EQ(bp->target->tag, "Item01");
    // The override for the root gives no tag, so the one from the prefab file stays.
    EXPECT_EQ(b1->tag, "AddCube");
    // One call runs both bindings: Poke on the other object's probe, then PokeWith on Main's own
    // probe with the 42 stored in the file.
    p->onPoke.Invoke();
    EXPECT_EQ(bp->poked, 1);
    EXPECT_EQ(p->pokedWith, 42);
}

TEST_F(SceneLoaderTest, BadContentNamesTheFileAndTheLocationAndLoadsNothing) {
    Write("Keep.json", R"({"objects": [{"name": "Kept"}]})");
    // Gives the failure cases a running scene that they could damage.
    engine.LoadSceneNow("Keep");
    const std::string file = (dir / "scenes" / "Bad.json").string();
    struct Case {
        const char* json;
        const char* expected;  // the message after "FILE"
    } cases[] = {
        {R"({"objects": [{"name": "A", "components": {"Nope": {}}}]})",
         ": /objects/0/components/Nope: unknown component type 'Nope'"},
        {R"({"objects": [{"components": {"LoaderProbe": {"cont": 1}}}]})",
         ": /objects/0/components/LoaderProbe/cont: unknown field 'cont' of LoaderProbe"},
        {R"({"objects": [{"components": {"LoaderProbe": {"count": "5"}}}]})",
         ": /objects/0/components/LoaderProbe/count: expected an integer, got a string"},
        {R"({"objects": [{"components": {"LoaderProbe": {"offset": [1, 2]}}}]})",
         ": /objects/0/components/LoaderProbe/offset: expected an array of 3 numbers, got an array"},
        {R"({"objects": [{"name": "A", "components": {"LoaderProbe": {"target": "Missing"}}}]})",
         ": /objects/0/components/LoaderProbe/target: broken reference 'Missing': 'A' has no child 'Missing'"},
        {R"({"objects": [{"prefab": "ghost"}]})", ": /objects/0/prefab: missing prefab 'ghost'"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", ": /objects/0/colour: unknown key 'colour'"},
        {R"({"objects": [{"name": "A", "components": {"LoaderProbe": {"onPoke": [{"target": ".",
            "component": "LoaderProbe", "method": "Pokee"}]}}}]})",
         ": /objects/0/components/LoaderProbe/onPoke/0/method: LoaderProbe has no bindable method 'Pokee'"},
        {"{\"objects\": [\n  {\"name\": }\n]}", ":2:12: malformed JSON"},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.json);
        // The match is anchored at the start, so the full file path has to come first and the
        // location directly after it.
        EXPECT_EQ(error.rfind(file + c.expected, 0), 0u) << "got: " << error;
        EXPECT_NE(GameObject::Find("Kept"), nullptr) << "the running scene must stay";
        // Several cases name their object A. Finding none shows that a load which fails halfway
        // leaves no partly built objects behind.
        EXPECT_EQ(GameObject::Find("A"), nullptr);
    }
    // The prefab names itself as its own prefab, which would recurse without end if the loader did
    // not notice the repeat.
    Write("prefabs/loop.json", R"({"prefab": "loop"})");
    EXPECT_NE(LoadError(R"({"objects": [{"prefab": "loop"}]})").find("includes itself"), std::string::npos);
    // A prefab name containing a path step is refused as a name, before it is treated as a missing
    // file.
    EXPECT_NE(LoadError(R"({"objects": [{"prefab": "../x"}]})").find("bad prefab name"), std::string::npos);
}

TEST_F(SceneLoaderTest, OddFilesDeepNestingAndAmplificationAreClearErrors) {
    Write("Keep.json", R"({"objects": [{"name": "Kept"}]})");
    engine.LoadSceneNow("Keep");
    const std::filesystem::path scenes = dir / "scenes";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((scenes / "Fifo.json").c_str(), 0600), 0);  // opened without waiting
    // A directory with the name of a scene file; on Linux it can be opened for reading, and the
    // failure comes with the read.
    std::filesystem::create_directory(scenes / "Folder.json");
    Write("Huge.json", "");
    // Sets the length to one byte over the limit without writing any content. The limit in the
    // expected message, 16777216, is 16 × 1024 × 1024.
    std::filesystem::resize_file(scenes / "Huge.json", kMaxSceneFileBytes + 1);
    // The text before the first bracket is 12 characters long and its object is the first level.
    // The 64th bracket is therefore the one too many, at column 12 + 64 = 76.
    Write("prefabs/deep.json", "{\"comment\": " + std::string(1000, '[') + std::string(1000, ']') + "}");
    // Each prefab includes the next one twice: 2^20 objects from a few hundred bytes.
    for (int i = 0; i < 20; ++i)
        Write("prefabs/p" + std::to_string(i) + ".json", R"({"children": [{"prefab": "p)" + std::to_string(i + 1) +
                                                             R"("}, {"prefab": "p)" + std::to_string(i + 1) + R"("}]})");
    // Ends the chain. The levels double from one p0, so p0 to p15 alone would add up to 65535
    // objects, already past the limit of 50000.
    Write("prefabs/p20.json", "{}");
    // Unlike LoadError this takes a scene name, because the FIFO, the folder and the huge file
    // have to be loaded under their own names.
    auto errorOf = [&](const std::string& scene) -> std::string {
        try {
            engine.LoadSceneNow(scene);
        } catch (const SceneLoadError& e) {
            return e.what();
        }
        return "(no error)";
    };
    // An expected message is given as fragments that must all occur, since some of them come from
    // the operating system or follow a path that varies.
    struct Case {
        std::string scene, text;  // a scene written as Bad.json when text is given
        std::vector<std::string> expected;
    } cases[] = {
        {"Fifo", "", {(scenes / "Fifo.json").string(), "it is a FIFO, not a regular file"}},
        {"Folder", "", {(scenes / "Folder.json").string(), "Is a directory"}},
        {"Huge", "", {(scenes / "Huge.json").string(), "larger than 16777216 bytes"}},
        {"Bad", "{\"comment\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"objects\": []}",
         {(scenes / "Bad.json").string() + ":1:76: JSON nested more than 64 levels deep"}},
        {"Bad", R"({"objects": [{"prefab": "deep"}]})", {"deep.json:1:76: JSON nested more than 64 levels deep"}},
        {"Bad", R"({"objects": [{"prefab": ")" + std::string(300, 'x') + R"("}]})",
         {"Bad.json: /objects/0/prefab: cannot read prefab", "File name too long"}},
        {"Bad", R"({"objects": [{"prefab": "p0"}]})",
         {"the scene builds more than 50000 objects (prefabs included)"}},
    };
    for (const Case& c : cases) {
        // Empty text means the scene was prepared above, and there is nothing to write.
        if (!c.text.empty()) Write("Bad.json", c.text);
        const std::string error = errorOf(c.scene);
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << "got: " << error;
        // Checked after every case, so a failure in an early one cannot hide behind a later
        // result.
        EXPECT_NE(GameObject::Find("Kept"), nullptr) << "the running scene must stay";
    }
}

// Keeper is marked and Kid is only its child, so Kid's survival shows that the mark covers
// everything below the object.
TEST_F(SceneLoaderTest, ASceneChangeKeepsSurvivorsAndDropsTheRest) {
    Write("One.json", R"({"objects": [{"name": "Keeper", "children": [{"name": "Kid"}]}, {"name": "Temp"}]})");
    Write("Two.json", R"({"objects": [{"name": "Fresh"}]})");
    engine.LoadSceneNow("One");
    DontDestroyOnLoad(GameObject::Find("Keeper"));
    // LoadScene only requests the change, unlike LoadSceneNow, so the code that calls it can go on
    // using the current objects until the frame ends.
    engine.LoadScene("Two");
    EXPECT_NE(GameObject::Find("Temp"), nullptr);  // the change happens at the end of the frame
    // One frame carries out the whole change: the old scene's unmarked objects go and the new
    // scene's appear.
    engine.Frame(0.02f);
    EXPECT_EQ(GameObject::Find("Temp"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_NE(GameObject::Find("Kid"), nullptr);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
    EXPECT_EQ(engine.sceneName(), "Two");
}

}  // namespace
}  // namespace engine
