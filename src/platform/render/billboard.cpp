/*
 * Turns its object to match the main camera's rotation and, if asked, places it relative to its
 * parent. Without a main camera it leaves the object alone.
 */
#include "platform/render/billboard.h"

#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/transform.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Billboard)

void Billboard::Describe(TypeBuilder<Billboard>& t) {
    t.Field("towardCamera", &Billboard::towardCamera).Field("up", &Billboard::up).Field("upright", &Billboard::upright);
}

void Billboard::Apply() {
    Camera* cam = Camera::main();
    if (!cam) return;
    Transform* self = transform();
    const Transform* eye = cam->transform();
    if (upright) {
        const Vector3 e = eye->eulerAngles();
        self->SetRotation(Quaternion::Euler({0, e.y, 0}));
    } else {
        self->SetRotation(eye->rotation());
    }
    Transform* parent = self->parent();
    // With both offsets zero, or no parent, the position stays untouched.
    if ((towardCamera > 0 || up != 0) && parent) {
        const Vector3 centre = parent->position();
        const Vector3 toEye = eye->position() - centre;
        const float d = toEye.magnitude();
        const float scale = parent->lossyScale().x;
        // Dividing by d makes toEye a unit direction, so towardCamera 0.5 under a parent scale of
        // 2 moves 1 world unit. A parent centred on the eye gives no direction and is skipped.
        if (d > 1e-4f) self->SetPosition(centre + toEye * (towardCamera * scale / d) + eye->up() * (up * scale));
    }
}

}  // namespace engine
