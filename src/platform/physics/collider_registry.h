// Every collider of the running engine, by index. Contact reports name colliders by this
// index; the registry turns it back into the collider, its owning component and so its
// scene object and tag. Indices stay stable while a collider lives; a destroyed collider's
// slot reads as null and may be reused later by a new collider.
#pragma once

#include <memory>
#include <vector>

namespace engine {

class Collider;
class Component;
class Engine;
class RigidBody;

class ColliderRegistry {
  public:
    // The registry of the current engine (Engine::Get()).
    static ColliderRegistry& Current();

    [[nodiscard]] Collider* GetCollider(int index) const;  // null for an unknown or freed index
    [[nodiscard]] Component* GetOwner(int index) const;    // the component owning the collider, or null
    [[nodiscard]] int Count() const { return static_cast<int>(_colliders.size()); }  // one past the top index
    [[nodiscard]] const std::vector<Collider*>& colliders() const {
        return _colliders;
    }  // slots, may hold nulls

    // Bumped whenever a collider is added or removed (solvers refresh their caches on change).
    [[nodiscard]] unsigned version() const { return _version; }

    int Add(Collider* c);
    void Remove(int index);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);
    [[nodiscard]] const std::vector<RigidBody*>& bodies() const { return _bodies; }

    ColliderRegistry();
    ~ColliderRegistry();
    ColliderRegistry(const ColliderRegistry&) = delete;
    ColliderRegistry& operator=(const ColliderRegistry&) = delete;

  private:
    struct BodyStep;  // the engine's fixed-step hook for this registry's bodies
    std::unique_ptr<BodyStep> _bodyStep;
    std::vector<Collider*> _colliders;
    std::vector<int> _free;
    std::vector<RigidBody*> _bodies;
    unsigned _version = 0;
    Engine* _engine = nullptr;
    friend struct RegistryStore;
};

}  // namespace engine
