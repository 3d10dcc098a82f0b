// Every reference a component of the game declares it cannot work without, left out of the
// game's own scenes one at a time: the load is refused with the component, the object and the
// field named, before any component could meet the gap in play (they used to report it from
// OnCreate and then dereference the null).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "platform/type_registry.h"

namespace pourpaw {
namespace {

using namespace engine;
namespace fs = std::filesystem;
using Pointer = Json::json_pointer;

const fs::path kScenes = fs::path(POURPAW_ASSET_DIR) / "scenes";

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// One way to leave a required reference out, and what the refusal must say.
struct Gap {
    std::string scene, what;
    Json edited;
    std::vector<std::string> expected;  // every part appears in the message
};

class GapFinder {
  public:
    GapFinder(std::string scene, Json root) : _scene(std::move(scene)), _root(std::move(root)) {}

    void Find(std::vector<Gap>& out, std::set<std::string>& covered, std::set<std::string>& used) {
        _out = &out;
        _covered = &covered;
        _used = &used;
        const Json& objects = _root.at("objects");
        for (size_t i = 0; i < objects.size(); ++i) Object(Pointer("/objects") / i);
    }

  private:
    void Object(const Pointer& at) {
        const Json& object = _root.at(at);
        const bool instance = object.contains("prefab");
        if (object.contains("components")) Components(at / "components", !instance);
        if (object.contains("children"))
            for (size_t i = 0; i < object.at("children").size(); ++i) Object(at / "children" / i);
        if (object.contains("overrides"))
            for (const auto& [child, patch] : object.at("overrides").items())
                if (patch.contains("components")) Components(at / "overrides" / child / "components", false);
        if (instance) PrefabContent(at, ReadJson(kScenes / "prefabs" / (object.at("prefab").get<std::string>() + ".json")), "");
    }

    // Fields read in this scene file. A field of a prefab's instance can only be set to null: left
    // out, the prefab's own value holds.
    void Components(const Pointer& at, bool erasable) {
        for (const auto& [type, fields] : _root.at(at).items()) {
            const TypeInfo* info = TypeRegistry::Instance().Find(type);
            if (!info) continue;
            _used->insert(type);
            for (const FieldInfo& f : info->fields)
                if (f.missing && fields.contains(f.name)) Field(at / type / f.name, type, f.name, erasable);
            if (erasable) Siblings(at, type, *info);
        }
    }

    void Field(const Pointer& at, const std::string& type, const std::string& field, bool erasable) {
        _covered->insert(type + "." + field);
        const std::string owner = type + " on '";
        const std::string where = _scene + at.to_string();
        if (_root.at(at).is_array()) {
            if (_root.at(at).empty()) return;
            Json edited = _root;
            edited.at(at).at(0) = nullptr;
            _out->push_back({_scene, where + " element 0 null", edited, {owner, "': " + field + " element 0 is not set"}});
            return;
        }
        Json nulled = _root;
        nulled.at(at) = nullptr;
        _out->push_back({_scene, where + " null", nulled, {owner, "': " + field + " is not set"}});
        if (!erasable) return;
        Json erased = _root;
        erased.at(at.parent_pointer()).erase(field);
        _out->push_back({_scene, where + " left out", erased, {owner, "': " + field + " is not set"}});
    }

    // A sibling taken away: the loader names it, either here or where another field wanted it.
    void Siblings(const Pointer& components, const std::string& type, const TypeInfo& info) {
        for (std::type_index sibling : info.siblings) {
            const std::string name = TypeRegistry::Instance().Find(sibling)->name;
            if (!_root.at(components).contains(name)) continue;
            Json edited = _root;
            edited.at(components).erase(name);
            _covered->insert(type + " needs " + name);
            _out->push_back({_scene, _scene + components.to_string() + " without " + name, edited, {name}});
        }
    }

    // Fields set inside a prefab's own file, set to null through the instance's overrides.
    void PrefabContent(const Pointer& instance, const Json& content, const std::string& child) {
        if (content.contains("components"))
            for (const auto& [type, fields] : content.at("components").items()) {
                const TypeInfo* info = TypeRegistry::Instance().Find(type);
                if (!info) continue;
                _used->insert(type);
                for (const FieldInfo& f : info->fields) {
                    if (!f.missing || !fields.contains(f.name) || fields.at(f.name).is_array()) continue;
                    _covered->insert(type + "." + f.name);
                    Json edited = _root;
                    edited.at(instance)["overrides"][child]["components"][type][f.name] = nullptr;
                    _out->push_back({_scene, _scene + instance.to_string() + " prefab " + child + " " + f.name + " null",
                                     edited, {type + " on '", "': " + f.name + " is not set"}});
                }
            }
        if (!content.contains("children")) return;
        for (const Json& c : content.at("children"))
            if (c.contains("name") && !c.contains("prefab"))
                PrefabContent(instance, c, child.empty() ? c.at("name").get<std::string>()
                                                         : child + "/" + c.at("name").get<std::string>());
    }

    std::string _scene;
    Json _root;
    std::vector<Gap>* _out = nullptr;
    std::set<std::string>* _covered = nullptr;
    std::set<std::string>* _used = nullptr;
};

TEST(RequiredReferences, EachLeftOutOfTheGamesScenesIsAClearLoadError) {
    std::vector<Gap> gaps;
    std::set<std::string> covered, used;
    for (const auto& entry : fs::directory_iterator(kScenes)) {
        if (entry.path().extension() != ".json") continue;
        const std::string scene = entry.path().stem().string();
        Json root = ReadJson(entry.path());
        ASSERT_NO_THROW(LoadSceneText(root.dump(), scene, kScenes)) << scene << " as shipped";
        GapFinder(scene, std::move(root)).Find(gaps, covered, used);
    }
    for (const Gap& g : gaps) {
        try {
            LoadSceneText(g.edited.dump(), g.scene, kScenes);
            ADD_FAILURE() << g.what << ": loaded";
        } catch (const SceneLoadError& e) {
            const std::string message = e.what();
            for (const std::string& part : g.expected)
                EXPECT_NE(message.find(part), std::string::npos) << g.what << ": " << message;
        }
    }
    // Every required reference of every component the scenes use was among the gaps.
    for (const std::string& type : TypeRegistry::Instance().Names()) {
        if (!used.count(type)) continue;
        const TypeInfo* info = TypeRegistry::Instance().Find(type);
        for (const FieldInfo& f : info->fields) {
            if (!f.missing) continue;
            EXPECT_TRUE(covered.count(type + "." + f.name)) << type << "." << f.name << " never tried";
        }
    }
    EXPECT_GT(gaps.size(), 40u);
}

}  // namespace
}  // namespace pourpaw
