/*
 * Moves sphere-shaped bodies against static colliders and tells others when contacts begin and
 * end. A body joins the current collider registry when enabled and leaves it when disabled or
 * destroyed; StepAll then calls Step on the bodies in that registry. Step integrates velocity into
 * a trial position, pushes it out of solid colliders, writes the transform once, and then compares
 * the contacts just found with _touching. The differences go through Notify, and _touching is
 * always updated before the matching call, so a callback that asks IsTouching gets the new state.
 */
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics/collider_registry.h"
#include "platform/physics/sphere_collider.h"
#include "platform/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigidBody)

namespace {
constexpr Vector3 kGravity{0, -9.81f, 0};
// Passes over the colliders per step: a sphere wedged in a corner needs a second look.
constexpr int kDepenetrationPasses = 3;
}  // namespace

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Field("useGravity", &RigidBody::useGravity)
        .Field("isKinematic", &RigidBody::isKinematic)
        .Field("mass", &RigidBody::mass)
        .Field("drag", &RigidBody::drag)
        .Field("bounciness", &RigidBody::bounciness)
        .Field("contactOffset", &RigidBody::contactOffset)
        .Field("velocity", &RigidBody::velocity);
}

void RigidBody::OnCreate() {
    _sphere = GetComponent<SphereCollider>();
    if (!_sphere)
        throw std::runtime_error("RigidBody on '" + gameObject()->name +
                                 "' needs a SphereCollider on the same object");
}

void RigidBody::OnEnable() {
    if (!_sphere) return;
    _registry = &ColliderRegistry::Current();
    _registry->AddBody(this);
}

// End calls go out while the body is still registered. The field is cleared before RemoveBody, so
// a later OnDestroy finds no registry and does nothing.
void RigidBody::OnDisable() {
    if (!_registry) return;
    EndAllContacts();
    ColliderRegistry* reg = _registry;
    _registry = nullptr;
    reg->RemoveBody(this);
}

// Unlike OnDisable, this sends no end calls; it only takes the body off the registry's list.
void RigidBody::OnDestroy() {
    // The engine's own teardown destroys without disabling first.
    if (!_registry) return;
    ColliderRegistry* reg = _registry;
    _registry = nullptr;
    reg->RemoveBody(this);
}

void RigidBody::AddContactBeginListener(Component* owner, ContactListener fn) {
    _beginListeners.push_back({Ref<Component>(owner), std::move(fn)});
}

void RigidBody::AddContactEndListener(Component* owner, ContactListener fn) {
    _endListeners.push_back({Ref<Component>(owner), std::move(fn)});
}

bool RigidBody::IsTouching(int colliderIndex) const {
    return std::any_of(_touching.begin(), _touching.end(),
                       [&](const Touch& t) { return t.index == colliderIndex; });
}

void RigidBody::StepAll(ColliderRegistry& registry, float dt) {
    // Copy-free: a callback that disables a body edits the list, so walk by index and re-check.
    auto& bodies = registry.bodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        RigidBody* b = bodies[i];
        Engine::Guarded(b, "RigidBody step", [b, dt] { b->Step(dt); });
        if (bodies.empty()) break;  // the registry went away with its last body
    }
}

// Receivers on the body's own object come first, and disabled or inactive ones are skipped. Added
// listeners follow in the order they were added.
void RigidBody::Notify(const RigidBodyContact& c, bool begin) {
    for (const auto& comp : gameObject()->components()) {
        auto* receiver = dynamic_cast<ContactReceiver*>(comp.get());
        if (!receiver || !comp->isActiveAndEnabled()) continue;
        Engine::Guarded(comp.get(), begin ? "OnContactBegin" : "OnContactEnd",
                        [&] { begin ? receiver->OnContactBegin(c) : receiver->OnContactEnd(c); });
    }
    for (const Listener& l : begin ? _beginListeners : _endListeners) {
        Component* owner = l.owner.get();
        // Only a missing owner silences a listener; a disabled owner is still called.
        if (!owner) continue;
        Engine::Guarded(owner, begin ? "contact begin listener" : "contact end listener", [&] { l.fn(c); });
    }
}

void RigidBody::EndAllContacts() {
    std::vector<Touch> ended;
    // Emptying _touching first makes IsTouching false for every collider during the callbacks, and
    // the loop runs over a local list that they cannot change. Normal and separation keep their
    // defaults in these end calls.
    ended.swap(_touching);
    for (const Touch& t : ended) {
        RigidBodyContact c;
        c.body = this;
        c.other = t.collider.get();
        c.otherIndex = t.index;
        c.isTrigger = t.trigger;
        Notify(c, false);
    }
}

void RigidBody::Step(float dt) {
    // Without a live sphere there is nothing to move or test, so open contacts are closed and the
    // body stays where it is.
    if (!_sphere || !_sphere->IsLive()) {
        EndAllContacts();
        return;
    }
    Transform* t = transform();
    Vector3 pos = t->position();
    if (!isKinematic) {
        // Velocity changes before position, so gravity acts within the same step: from rest with
        // dt 0.02 and no drag, velocity.y becomes -0.1962 and the body falls about 0.0039.
        if (useGravity) velocity += kGravity * dt;
        // Dividing keeps the factor between 0 and 1 however large drag * dt gets, so drag can slow
        // the body but never reverse it.
        if (drag > 0) velocity = velocity * (1.0f / (1.0f + drag * dt));
        pos += velocity * dt;
    }
    Shape self = _sphere->WorldShape();
    // Measured before the transform is written, so pos + offset is the sphere's centre at the
    // trial position.
    Vector3 offset = self.pose.position - t->position();  // the collider's centre relative to the object
    float r = self.radius;

    const ColliderRegistry& reg = *_registry;
    _nowContacts.clear();
    for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
        bool pushed = false;
        for (int index = 0; index < reg.Count(); ++index) {
            Collider* other = reg.GetCollider(index);
            if (!other || other == _sphere || !other->IsLive()) continue;
            if (other->GetComponent<RigidBody>()) continue;  // bodies move against static colliders only
            Shape s = other->WorldShape();
            Vector3 lo, hi, c = pos + offset;
            s.Bounds(&lo, &hi);
            float reach = r + contactOffset;
            // Cheap rejection by the bounds grown by reach. The corners of that box lie farther
            // away than reach, so the exact distance test below is still needed.
            if (c.x < lo.x - reach || c.y < lo.y - reach || c.z < lo.z - reach || c.x > hi.x + reach ||
                c.y > hi.y + reach || c.z > hi.z + reach)
                continue;
            Vector3 n;
            float gap = s.SignedDistance(c, &n) - r;
            if (gap >= contactOffset) continue;
            // Triggers and kinematic bodies skip the push and keep their negative gap as the
            // reported separation.
            if (!other->isTrigger && gap < 0 && !isKinematic) {
                pos += n * (-gap);
                float vn = Vector3::Dot(velocity, n);
                // Only motion into the surface is changed; a body already leaving keeps its
                // velocity. Example: velocity (3, -2, 0) on a floor with friction 0.3 and
                // bounciness 0.5 has vn = -2 and tl = 3, so keep = 1 - 0.3 * 2 / 3 = 0.8 and the
                // result is (2.4, 1, 0).
                if (vn < 0) {
                    Vector3 tangential = velocity - n * vn;
                    // A negative friction on the collider selects the default of 0.3.
                    float mu = other->friction >= 0 ? other->friction : 0.3f;
                    float tl = tangential.magnitude();
                    float keep = tl > 0 ? std::max(0.0f, 1.0f - mu * (-vn) / tl) : 0.0f;
                    velocity = tangential * keep - n * (vn * bounciness);
                }
                pushed = true;
                gap = 0;
            }
            // After a push the next pass measures again from the moved position, so recording
            // waits for it; the last pass records regardless. A collider already listed is
            // overwritten, which keeps one entry per index.
            if (pass == kDepenetrationPasses - 1 || !pushed) {
                auto it = std::find_if(_nowContacts.begin(), _nowContacts.end(),
                                       [&](const RigidBodyContact& k) { return k.otherIndex == index; });
                RigidBodyContact contact{this, other, index, other->isTrigger, n, gap};
                if (it == _nowContacts.end())
                    _nowContacts.push_back(contact);
                else
                    *it = contact;
            }
        }
        if (!pushed) break;
    }
    if (!isKinematic) t->SetPosition(pos);

    // Different passes may have added entries, so they are not yet in index order; begin calls
    // follow this order.
    std::sort(
        _nowContacts.begin(), _nowContacts.end(),
        [](const RigidBodyContact& a, const RigidBodyContact& b) { return a.otherIndex < b.otherIndex; });
    // Ends first (in registry order), then begins, so a counter never sees a spurious peak.
    for (std::size_t i = 0; i < _touching.size();) {
        const Touch& old = _touching[i];
        // The index alone is not enough, because a freed slot may hold a new collider. In that
        // case the old touch ends here and the new collider begins below.
        bool still = old.collider.get() &&
                     std::any_of(_nowContacts.begin(), _nowContacts.end(), [&](const RigidBodyContact& k) {
                         return k.otherIndex == old.index && k.other == old.collider.get();
                     });
        if (still) {
            ++i;
            continue;
        }
        RigidBodyContact c;
        c.body = this;
        c.other = old.collider.get();
        c.otherIndex = old.index;
        c.isTrigger = old.trigger;
        // Erasing invalidates the reference old, so the contact is filled in first. The next touch
        // moves into slot i, which is why i does not advance.
        _touching.erase(_touching.begin() + static_cast<std::ptrdiff_t>(i));
        Notify(c, false);
    }
    for (const RigidBodyContact& k : _nowContacts) {
        if (IsTouching(k.otherIndex)) continue;
        _touching.push_back({k.otherIndex, Ref<Collider>(k.other), k.isTrigger});
        Notify(k, true);
    }
}

}  // namespace engine
