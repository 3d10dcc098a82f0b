#include "platform/game_object.h"

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children are owned by the engine (or the scene builder) too; only unlink.
    for (Transform* c : _transform._children) c->_parent = nullptr;
    _transform.DetachFromParent();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

void GameObject::OnParentChanged() { RefreshActive(); }

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    if (!raw->_type) raw->_type = TypeRegistry::Instance().Find(typeid(*raw));
    _components.push_back(std::move(c));
    if (_adopted && _activeInHierarchy) CallCreate();
    return raw;
}

// Creation happens the first time an adopted object is active; OnEnable follows each
// component's OnCreate, and OnStart is queued for the next frame.
void GameObject::CallCreate() {
    Engine& e = Engine::Get();
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyed) continue;
        if (!c->_created) {
            c->_created = true;
            Engine::Guarded(c, "OnCreate", [c] { c->OnCreate(); });
            e.QueueStart(c);
        }
        if (!c->_live && c->_enabled && _activeInHierarchy && !c->_destroyed) {
            c->_live = true;
            Engine::Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        }
    }
}

void GameObject::RefreshActive() {
    const Transform* p = _transform.parent();
    bool now = _adopted && !_destroyed && _activeSelf && (!p || p->gameObject()->_activeInHierarchy);
    _activeInHierarchy = now;
    if (_adopted) {
        if (now) {
            CallCreate();
        } else {
            for (auto& c : _components) {
                if (!c->_live) continue;
                c->_live = false;
                c->_routines.StopAll();
                Component* raw = c.get();
                Engine::Guarded(raw, "OnDisable", [raw] { raw->OnDisable(); });
            }
        }
        // A component disabled on an active object stops too.
        for (auto& c : _components) {
            if (c->_live && !c->_enabled) {
                c->_live = false;
                c->_routines.StopAll();
                Component* raw = c.get();
                Engine::Guarded(raw, "OnDisable", [raw] { raw->OnDisable(); });
            }
        }
    }
    // Index loop: a hook above may have re-parented things.
    for (size_t i = 0; i < _transform._children.size(); ++i) _transform._children[i]->gameObject()->RefreshActive();
}

GameObject* GameObject::Find(std::string_view n) {
    for (const auto& go : Engine::Get().objects())
        if (!go->_destroyed && go->_activeInHierarchy && go->name == n) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    for (const auto& go : Engine::Get().objects())
        if (!go->_destroyed && go->_activeInHierarchy && go->tag == t) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    for (const auto& go : Engine::Get().objects())
        if (!go->_destroyed && go->_activeInHierarchy && go->tag == t) out.push_back(go.get());
    return out;
}

void DontDestroyOnLoad(GameObject* go) {
    // Only a root can survive on its own; a child goes along with its root.
    go->transform()->root()->gameObject()->_dontDestroyOnLoad = true;
}

void Destroy(GameObject* go) {
    if (go) Engine::Get().ScheduleDestroy(go);
}

void Destroy(Component* c) {
    if (c) Engine::Get().ScheduleDestroy(c);
}

}  // namespace engine
