#include "platform/physics/collider_registry.h"

#include <algorithm>
#include <memory>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace engine {

// One registry per live engine. A registry is dropped once its last collider and body have
// left, which happens while its engine tears its objects down, so a later engine at the
// same address never sees a stale one.
struct RegistryStore {
    std::vector<std::unique_ptr<ColliderRegistry>> registries;

    ColliderRegistry& For(Engine* e) {
        for (auto& r : registries)
            if (r->_engine == e) return *r;
        registries.push_back(std::make_unique<ColliderRegistry>());
        registries.back()->_engine = e;
        return *registries.back();
    }
    void DropIfEmpty(ColliderRegistry* r) {
        bool empty = r->_bodies.empty() &&
                     std::all_of(r->_colliders.begin(), r->_colliders.end(), [](Collider* c) { return !c; });
        if (!empty) return;
        std::erase_if(registries, [r](const auto& p) { return p.get() == r; });
    }
};

namespace {
RegistryStore& Store() {
    static RegistryStore store;
    return store;
}
}  // namespace

struct ColliderRegistry::BodyStep final : FixedStepSystem {
    ColliderRegistry* registry = nullptr;
    void FixedStep(float dt) override { RigidBody::StepAll(*registry, dt); }
};

ColliderRegistry::ColliderRegistry() : _bodyStep(std::make_unique<BodyStep>()) {
    _bodyStep->registry = this;
}

ColliderRegistry::~ColliderRegistry() = default;

ColliderRegistry& ColliderRegistry::Current() {
    return Store().For(&Engine::Get());
}

Collider* ColliderRegistry::GetCollider(int index) const {
    if (index < 0 || index >= static_cast<int>(_colliders.size())) return nullptr;
    return _colliders[static_cast<std::size_t>(index)];
}

Component* ColliderRegistry::GetOwner(int index) const {
    Collider* c = GetCollider(index);
    return c ? c->owner() : nullptr;
}

int ColliderRegistry::Add(Collider* c) {
    ++_version;
    if (!_free.empty()) {
        // Reuse the lowest free slot so indices stay compact and predictable.
        auto it = std::min_element(_free.begin(), _free.end());
        int index = *it;
        _free.erase(it);
        _colliders[static_cast<std::size_t>(index)] = c;
        return index;
    }
    _colliders.push_back(c);
    return static_cast<int>(_colliders.size()) - 1;
}

void ColliderRegistry::Remove(int index) {
    if (index < 0 || index >= static_cast<int>(_colliders.size())) return;
    ++_version;
    _colliders[static_cast<std::size_t>(index)] = nullptr;
    _free.push_back(index);
    Store().DropIfEmpty(this);  // may delete this registry: nothing may follow
}

void ColliderRegistry::AddBody(RigidBody* b) {
    if (_bodies.empty()) _engine->AddFixedStepSystem(_bodyStep.get(), kRigidBodyStep);
    _bodies.push_back(b);
}

void ColliderRegistry::RemoveBody(RigidBody* b) {
    std::erase(_bodies, b);
    if (_bodies.empty()) {
        _engine->RemoveFixedStepSystem(_bodyStep.get());
        Store().DropIfEmpty(this);
    }
}

}  // namespace engine
