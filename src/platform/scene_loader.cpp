/*
 * Turns scene JSON into a tree of game objects with components and settings, or throws
 * SceneLoadError. The entry points read and parse the text, then hand it to a SceneBuilder that
 * serves one load. It creates objects recursively, expanding prefab instances in place and
 * patching them with the instance's keys and overrides. References and event bindings met on the
 * way are only queued, because their targets may not exist yet. Once the tree stands, the queue is
 * resolved, declared requirements are checked and the objects are handed over in pre-order.
 */
#include "platform/scene_loader.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/json_parse.h"
#include "platform/services/file_io.h"
#include "platform/tween.h"

namespace engine {

namespace {

// A top-level object has depth 0, and each step into children, prefab content or an override patch
// adds one, so 64 is still built and 65 is refused. A prefab instance costs an extra level: for an
// instance at depth 3, the prefab's root is read at 4 and its children at 5.
constexpr int kMaxDepth = 64;

// The text of a scene or prefab file; nothing when there is no file. Any other failure (a
// folder or a FIFO in its place, a name too long, an I/O error) throws FileError.
std::optional<std::string> ReadSceneFile(const std::filesystem::path& file) {
    std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(file, kMaxSceneFileBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

Json ParseSceneJson(std::string_view text, const std::string& sourceName) {
    try {
        return ParseJson(text, sourceName);
    } catch (const JsonParseError& e) {
        throw SceneLoadError(e.what());
    }
}

}  // namespace

// Passes itself as the LoadContext to the value and field readers, which can fail or queue work
// through it. The objects belong to _objects until InPreOrder moves them out; an exception before
// that destroys them with the builder.
class SceneBuilder final : public LoadContext {
public:
    explicit SceneBuilder(std::filesystem::path sceneDir) : _sceneDir(std::move(sceneDir)) {}

    // Call it once per builder: InPreOrder leaves null pointers in _objects, which CheckRequired
    // would dereference on a second run.
    LoadedScene Build(const Json& root, const std::string& file) {
        JsonLocation at{file, ""};
        if (!root.is_object()) Fail(at, "a scene is an object with \"objects\" (and \"settings\")");
        LoadedScene scene;
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string& key = it.key();
            if (key == "settings") ReadSettings(it.value(), at / key, scene.settings);
            else if (key == "objects") {
                if (!it.value().is_array()) Fail(at / key, "expected an array of objects");
                for (size_t i = 0; i < it.value().size(); ++i) {
                    GameObject* go = BuildObject(it.value()[i], at / key / i, nullptr, 0);
                    _roots.push_back(go);
                }
            } else if (key != "comment") {
                Fail(at / key, "unknown key '" + key + "' (expected settings, objects)");
            }
        }
        // Has to wait for the last root, since a field in the first one may refer to it. The check
        // follows because reference fields are filled only here.
        ResolveDeferred();
        CheckRequired();
        scene.objects = InPreOrder();
        return scene;
    }

    [[noreturn]] void Fail(const JsonLocation& at, const std::string& message) override {
        throw SceneLoadError(at.ToString() + ": " + message);
    }

    // Stores the setter with its path; ResolveDeferred later calls it with the object found.
    // _owner and _fieldKey are right at this point because ReadComponents sets them just before it
    // runs a field's reader.
    void DeferObject(const JsonLocation& at, std::string path, std::function<void(GameObject*)> set) override {
        _deferred.push_back({at, std::move(path), _owner, _fieldKey, std::move(set), nullptr, {}});
    }

    // Copies the binding's JSON but keeps only the address of out, which ResolveDeferred writes
    // to. The BoundCall must stay where it is until then, so a container holding it must not
    // reallocate in between.
    void DeferBinding(const JsonLocation& at, const Json& binding, Event::BoundCall& out) override {
        _deferred.push_back({at, {}, _owner, _fieldKey, {}, &out, binding});
    }

private:
    // A null binding pointer marks an object reference, which uses path and set. Otherwise binding
    // and bindingJson are used, and the path comes from the JSON's target.
    struct Deferred {
        JsonLocation at;
        std::string path;
        GameObject* owner;
        std::pair<const void*, const FieldInfo*> key;
        std::function<void(GameObject*)> set;
        Event::BoundCall* binding;
        Json bindingJson;
    };

    void ReadSettings(const Json& j, const JsonLocation& at, SceneSettings& s) {
        if (!j.is_object()) Fail(at, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "fixedStep") {
                ReadValue(s.fixedStep, it.value(), *this, at / key);
                // The range test is negated so that a NaN, for which both comparisons are false,
                // is refused too.
                if (!(s.fixedStep >= 0.001f && s.fixedStep <= 1.0f)) Fail(at / key, "fixedStep must be 0.001 … 1 s");
            } else if (key == "defaultEase") {
                std::string name;
                ReadValue(name, it.value(), *this, at / key);
                if (!ParseEase(name, s.defaultEase)) Fail(at / key, "unknown easing '" + name + "'");
            } else if (key != "comment") {
                Fail(at / key, "unknown setting '" + key + "' (expected fixedStep, defaultEase)");
            }
        }
    }

    // Returns the parsed prefab, from the cache if an earlier instance loaded it. The reference
    // stays valid while nested prefabs are added, because a std::map does not move its elements;
    // BuildObject relies on this while it walks the content.
    const Json& LoadPrefab(const std::string& name, const JsonLocation& at, std::string& fileOut) {
        // The name becomes part of a path below the prefabs folder. A leading slash would make
        // operator/ discard that folder, ".." could climb out of it, and a NUL would cut the name
        // short in a C string. "ui/Button" is accepted, while "a..b" is refused along with real
        // parent steps.
        if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
            name.find('\0') != std::string::npos)
            Fail(at, "bad prefab name '" + name + "'");
        std::filesystem::path file = _sceneDir / "prefabs" / (name + ".json");
        fileOut = file.string();
        auto it = _prefabs.find(name);
        if (it != _prefabs.end()) return it->second;
        std::optional<std::string> text;
        try {
            text = ReadSceneFile(file);
        } catch (const FileError& e) {
            Fail(at, "cannot read prefab '" + name + "': " + e.what());
        }
        if (!text) Fail(at, "missing prefab '" + name + "' (" + file.string() + ")");
        Json parsed = ParseSceneJson(*text, file.string());
        return _prefabs.emplace(name, std::move(parsed)).first->second;
    }

    GameObject* NewObject(GameObject* parent, const JsonLocation& at) {
        // Prefabs that include one another several times multiply: a few small files could
        // otherwise ask for millions of objects.
        if (_objects.size() >= kMaxObjectsPerScene)
            Fail(at, "the scene builds more than " + std::to_string(kMaxObjectsPerScene) +
                         " objects (prefabs included)");
        _objects.push_back(std::make_unique<GameObject>());
        GameObject* go = _objects.back().get();
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }

    // With a prefab key, the prefab's content is built as if it stood here, under the same parent,
    // then changed by the default name, the instance's own keys and the overrides, in that order.
    // Later steps win: a prefab with scale 1 whose instance says 2 ends at 2.
    GameObject* BuildObject(const Json& j, const JsonLocation& at, GameObject* parent, int depth) {
        if (depth > kMaxDepth) Fail(at, "objects nested too deeply");
        if (!j.is_object()) Fail(at, "expected an object, got " + JsonTypeName(j));
        auto prefab = j.find("prefab");
        if (prefab == j.end()) {
            GameObject* go = NewObject(parent, at);
            ApplyPatch(go, j, at, depth, false);
            return go;
        }
        if (!prefab->is_string()) Fail(at / "prefab", "expected a prefab name");
        std::string name = prefab->get<std::string>();
        // The stack holds the prefabs being expanded right now. If A contains B and B contains A,
        // it is [A, B] when A comes up again, and the load fails. Two instances of A side by side
        // are accepted, because the first has been popped by then.
        if (std::find(_prefabStack.begin(), _prefabStack.end(), name) != _prefabStack.end())
            Fail(at / "prefab", "prefab '" + name + "' includes itself");
        std::string file;
        const Json& content = LoadPrefab(name, at / "prefab", file);
        _prefabStack.push_back(name);
        GameObject* go = BuildObject(content, {file, ""}, parent, depth + 1);
        _prefabStack.pop_back();
        // With nested prefabs the innermost one names the object first, and outer ones keep that
        // name. This comes before ApplyPatch so that a name given by the instance replaces it.
        if (go->name == "GameObject") go->name = name;
        ApplyPatch(go, j, at, depth, true);
        // Runs after the instance's own keys, so a path can also reach children that those keys
        // added. An empty path means the instance's root.
        if (auto ov = j.find("overrides"); ov != j.end()) {
            if (!ov->is_object()) Fail(at / "overrides", "expected an object of child paths");
            for (auto it = ov->begin(); it != ov->end(); ++it) {
                Transform* target = it.key().empty() ? go->transform() : go->transform()->Find(it.key());
                if (!target) Fail(at / "overrides" / it.key(), "no child '" + it.key() + "' in prefab '" + name + "'");
                ApplyPatch(target->gameObject(), it.value(), at / "overrides" / it.key(), depth + 1, false);
            }
        }
        return go;
    }

    // Sets the keys of one object description on an object that exists.
    void ApplyPatch(GameObject* go, const Json& j, const JsonLocation& at, int depth, bool instance) {
        if (!j.is_object()) Fail(at, "expected an object, got " + JsonTypeName(j));
        Transform* t = go->transform();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            JsonLocation here = at / key;
            if (key == "name") ReadValue(go->name, v, *this, here);
            else if (key == "tag") ReadValue(go->tag, v, *this, here);
            else if (key == "active") {
                bool active = true;
                ReadValue(active, v, *this, here);
                go->_activeSelf = active;
            } else if (key == "position") {
                Vector3 p;
                ReadValue(p, v, *this, here);
                t->SetLocalPosition(p);
            } else if (key == "rotation") {
                Vector3 e;
                ReadValue(e, v, *this, here);
                t->SetLocalEulerAngles(e);
            } else if (key == "scale") {
                Vector3 s;
                if (v.is_number()) s = Vector3::one() * v.get<float>();
                else ReadValue(s, v, *this, here);
                t->SetLocalScale(s);
            } else if (key == "components") {
                ReadComponents(go, v, here);
            } else if (key == "children") {
                if (!v.is_array()) Fail(here, "expected an array of objects");
                // Children are added to those the object already has; a patch cannot replace or
                // remove one. To change a prefab's child, name its path in overrides.
                for (size_t i = 0; i < v.size(); ++i) BuildObject(v[i], here / i, go, depth + 1);
            } else if (instance && (key == "prefab" || key == "overrides")) {
                // handled by BuildObject
            } else if (key != "comment") {
                Fail(here, "unknown key '" + key +
                               "' (expected name, tag, active, position, rotation, scale, components, children" +
                               (instance ? ", prefab, overrides)" : ")"));
            }
        }
    }

    // Adds the listed components, or updates the ones go already has. If a prefab has a Button and
    // its instance lists Button again, there is still one Button, and only the fields named in the
    // instance are read again.
    void ReadComponents(GameObject* go, const Json& j, const JsonLocation& at) {
        if (!j.is_object()) Fail(at, "expected an object of component types");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& typeName = it.key();
            JsonLocation here = at / typeName;
            const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
            if (!info || !info->create) Fail(here, "unknown component type '" + typeName + "'");
            Component* c = nullptr;
            for (auto& existing : go->_components)
                if (existing->_type == info) c = existing.get();
            if (!c) {
                std::unique_ptr<Component> made = info->create();
                made->_type = info;
                made->_gameObject = go;
                c = made.get();
                go->_components.push_back(std::move(made));
                _componentAt.emplace(c, here);
            }
            const Json& fields = it.value();
            if (!fields.is_object()) Fail(here, "expected an object of fields");
            for (auto f = fields.begin(); f != fields.end(); ++f) {
                const FieldInfo* field = info->FindField(f.key());
                if (!field) Fail(here / f.key(), "unknown field '" + f.key() + "' of " + typeName);
                // A value read again (a prefab override) replaces the references read before.
                std::pair<const void*, const FieldInfo*> key{c, field};
                // Must come before the read, which may queue new entries under the same key.
                // Otherwise the prefab's old path would still be resolved and could fail the load
                // although it was overridden, or an old binding could write to a BoundCall that
                // the new read has replaced.
                std::erase_if(_deferred, [&key](const Deferred& d) { return d.key == key; });
                _owner = go;
                _fieldKey = key;
                field->read(c, f.value(), *this, here / f.key());
            }
        }
    }

    // Walks one name at a time and fails rather than returning null. For "/Root/Panel/Ok" the root
    // is found by name, then rest goes from "Panel/Ok" to "Ok" to empty. A relative path starts at
    // the owner, so "../Sibling" first moves to its parent. Among equal names the first match is
    // taken.
    GameObject* Resolve(GameObject* owner, const std::string& path, const JsonLocation& at) {
        if (path.empty()) Fail(at, "empty object path");
        std::string_view rest = path;
        Transform* cur = nullptr;
        if (rest.front() == '/') {
            rest.remove_prefix(1);
            size_t slash = rest.find('/');
            std::string_view rootName = rest.substr(0, slash);
            for (GameObject* r : _roots)
                if (r->name == rootName) {
                    cur = r->transform();
                    break;
                }
            if (!cur) Fail(at, "no root object '" + std::string(rootName) + "' for path '" + path + "'");
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        } else {
            cur = owner->transform();
        }
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            // Empty parts come from doubled or trailing slashes, so "A//B/" means "A/B". A lone
            // "." yields the owner itself.
            if (part == "." || part.empty()) continue;
            if (part == "..") {
                cur = cur->parent();
                if (!cur) Fail(at, "path '" + path + "' goes above the scene's roots");
                continue;
            }
            Transform* next = nullptr;
            for (Transform* c : cur->children())
                if (c->gameObject()->name == part) {
                    next = c;
                    break;
                }
            if (!next) Fail(at, "broken reference '" + path + "': '" + cur->gameObject()->name + "' has no child '" +
                                    std::string(part) + "'");
            cur = next;
        }
        return cur->gameObject();
    }

    // Works through the queue in the order it was filled. Setters and bind must not queue more
    // entries, since growing _deferred would invalidate this loop.
    void ResolveDeferred() {
        for (auto& d : _deferred) {
            if (!d.binding) {
                d.set(Resolve(d.owner, d.path, d.at));
                continue;
            }
            const Json& b = d.bindingJson;
            if (!b.is_object()) Fail(d.at, "expected a binding {target, component, method[, arg]}");
            std::string target, component, method;
            // Stays null when the binding has no arg. Otherwise it points into the queued JSON,
            // which the clear() below destroys, so a bound call must not keep the pointer.
            const Json* arg = nullptr;
            for (auto it = b.begin(); it != b.end(); ++it) {
                if (it.key() == "target") ReadValue(target, it.value(), *this, d.at / "target");
                else if (it.key() == "component") ReadValue(component, it.value(), *this, d.at / "component");
                else if (it.key() == "method") ReadValue(method, it.value(), *this, d.at / "method");
                else if (it.key() == "arg") arg = &it.value();
                else Fail(d.at / it.key(), "unknown key '" + it.key() + "' (expected target, component, method, arg)");
            }
            if (target.empty() || component.empty() || method.empty())
                Fail(d.at, "a binding needs target, component and method");
            GameObject* go = Resolve(d.owner, target, d.at / "target");
            Component* c = nullptr;
            for (auto& existing : go->_components)
                if (existing->_type && existing->_type->name == component) c = existing.get();
            if (!c) Fail(d.at / "component", "object '" + go->name + "' has no " + component + " component");
            const MethodInfo* m = c->_type->FindMethod(method);
            if (!m) Fail(d.at / "method", component + " has no bindable method '" + method + "'");
            d.binding->call = m->bind(c, arg, *this, d.at);
            d.binding->description = component + "." + method + " on '" + go->name + "'";
        }
        _deferred.clear();
    }

    static std::string PathOf(const GameObject* go) {
        std::string path;
        for (const Transform* t = go->transform(); t; t = t->parent()) path = "/" + t->gameObject()->name + path;
        return path;
    }

    // What the components declared they cannot work without (TypeBuilder::Required and
    // RequireSibling), checked once every reference is resolved.
    void CheckRequired() {
        for (const auto& go : _objects)
            for (const auto& c : go->_components) {
                const TypeInfo* info = c->_type;
                const JsonLocation& at = _componentAt.at(c.get());
                for (const FieldInfo& f : info->fields) {
                    // A field without this function has no requirement. Otherwise the result is
                    // empty when the field is satisfied, or the words that follow the field's name
                    // in the message.
                    if (!f.missing) continue;
                    const std::string missing = f.missing(c.get());
                    if (!missing.empty())
                        Fail(at, info->name + " on '" + PathOf(go.get()) + "': " + f.name + " " + missing +
                                     " (the component cannot work without it)");
                }
                for (std::type_index sibling : info->siblings) {
                    // Compares exact types, so a component of a class derived from the needed one
                    // does not count.
                    const bool present = std::any_of(go->_components.begin(), go->_components.end(),
                                                     [sibling](const auto& o) { return o->_type->type == sibling; });
                    if (present) continue;
                    const TypeInfo* needed = TypeRegistry::Instance().Find(sibling);
                    Fail(at, info->name + " on '" + PathOf(go.get()) + "' needs a " +
                                 (needed ? needed->name : std::string("registered")) + " component on the same object");
                }
            }
    }

    // Creation order is not enough: if an override adds C under A in a prefab with children A and
    // B, creation runs root, A, B, C, but the walk gives root, A, C, B. The walk collects raw
    // pointers, and the map then finds the owning pointer for each.
    std::vector<std::unique_ptr<GameObject>> InPreOrder() {
        std::vector<GameObject*> order;
        auto visit = [&](auto& self, GameObject* go) -> void {
            order.push_back(go);
            for (Transform* c : go->transform()->children()) self(self, c->gameObject());
        };
        for (GameObject* r : _roots) visit(visit, r);
        std::map<GameObject*, std::unique_ptr<GameObject>> owned;
        for (auto& o : _objects) owned[o.get()] = std::move(o);
        std::vector<std::unique_ptr<GameObject>> out;
        out.reserve(order.size());
        for (GameObject* go : order) out.push_back(std::move(owned[go]));
        return out;
    }

    std::filesystem::path _sceneDir;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Deferred> _deferred;
    std::map<const Component*, JsonLocation> _componentAt;  // where each component was first read
    std::map<std::string, Json> _prefabs;
    std::vector<std::string> _prefabStack;
    GameObject* _owner = nullptr;
    std::pair<const void*, const FieldInfo*> _fieldKey{nullptr, nullptr};
};

LoadedScene LoadSceneText(std::string_view text, const std::string& sourceName,
                          const std::filesystem::path& sceneDir) {
    Json root = ParseSceneJson(text, sourceName);
    SceneBuilder builder(sceneDir);
    return builder.Build(root, sourceName);
}

// A missing file arrives as nullopt and an unreadable one as FileError; both leave here as
// SceneLoadError. Prefabs are looked up in sceneDir, not next to the file.
LoadedScene LoadSceneFile(const std::filesystem::path& file, const std::filesystem::path& sceneDir) {
    std::optional<std::string> text;
    try {
        text = ReadSceneFile(file);
    } catch (const FileError& e) {
        throw SceneLoadError(std::string("cannot read the scene: ") + e.what());
    }
    if (!text) throw SceneLoadError(file.string() + ": no such scene file");
    return LoadSceneText(*text, file.string(), sceneDir);
}

}  // namespace engine
