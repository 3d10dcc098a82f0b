// A scene object: name, tag, active flag, transform and components. The engine owns every
// object; code holds plain pointers for the life of a scene, or Ref<> across destruction.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object.h"
#include "platform/transform.h"

namespace engine {

class Component;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform* transform() { return &_transform; }
    const Transform* transform() const { return &_transform; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    // Exact, case-sensitive tag comparison.
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    bool destroyed() const { return _destroyed; }
    bool survivesSceneChange() const { return _dontDestroyOnLoad; }

    // The engine's bookkeeping, called by Transform::SetParent.
    void OnParentChanged();

    // Finding objects among the engine's live objects (active ones only, as a player sees them).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class SceneBuilder;
    friend class Component;
    friend void DontDestroyOnLoad(GameObject* go);
    void RefreshActive();  // recomputes activeInHierarchy down the subtree, calling hooks
    void CallCreate();     // OnCreate (+ OnEnable) of components not created yet

    Transform _transform{this};
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;  // false until the engine adopts it
    bool _adopted = false;            // owned by the running engine (calls hooks)
    bool _destroyed = false;
    bool _dontDestroyOnLoad = false;
};

// Marks a root object (and so its subtree) to survive scene changes.
void DontDestroyOnLoad(GameObject* go);
// Destroys the object and its subtree at the end of the frame (or a component alone).
void Destroy(GameObject* go);
void Destroy(Component* c);

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && _adopted) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](auto& self, const GameObject* go) -> void {
        if (!includeInactive && go->_adopted && !go->_activeInHierarchy) return;
        for (const auto& c : go->_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : go->_transform.children()) self(self, child->gameObject());
    };
    visit(visit, this);
    return out;
}

}  // namespace engine

#include "platform/component.h"

namespace engine {
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}
}  // namespace engine
