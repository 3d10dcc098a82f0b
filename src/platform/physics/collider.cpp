/*
 * Keeps a collider registered from creation to destruction and gives derived shapes their world
 * pose.
 */
#include "platform/physics/collider.h"

#include "platform/game_object.h"
#include "platform/physics/collider_registry.h"
#include "platform/transform.h"

namespace engine {

void Collider::OnCreate() {
    _registry = &ColliderRegistry::Current();
    _index = _registry->Add(this);
}

void Collider::OnDestroy() {
    // Remove may delete the registry once it is empty, so the pointer is dropped straight after.
    if (_index >= 0 && _registry) _registry->Remove(_index);
    _index = -1;
    _registry = nullptr;
}

ShapePose Collider::WorldPose(Vector3* scale) const {
    const Transform* t = transform();
    *scale = t->lossyScale();
    Vector3 s = *scale;
    // Mirrored objects have negative scale; absolute values keep extents and radii from going
    // negative.
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    *scale = s;
    return {t->TransformPoint(center), t->rotation()};
}

}  // namespace engine
