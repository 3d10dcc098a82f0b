/*
 * Picks the main camera, builds its view and projection matrices, and converts points between
 * world and screen. The conversions without a size use the engine's current screen size. Both
 * directions treat z as depth along the view, not as straight-line distance from the camera.
 */
#include "platform/render/camera.h"

#include "platform/component_lookup.h"
#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera)

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("ambientColor", &Camera::ambientColor)
        .Field("depth", &Camera::depth);
}

// The objects are walked anew on each call. An enabled camera tagged MainCamera wins as soon as it
// is met; otherwise the first enabled one on an active object is used. The depth field plays no
// part, and the result is null without an engine or a usable camera.
Camera* Camera::main() {
    if (!Engine::Exists()) return nullptr;
    Camera* first = nullptr;
    for (const auto& go : Engine::Get().objects()) {
        if (go->destroyed() || !go->activeInHierarchy()) continue;
        for (const auto& comp : go->components()) {
            auto* c = CachedCast<Camera>(comp.get());
            if (!c || !c->enabled()) continue;
            if (go->CompareTag("MainCamera")) return c;
            if (!first) first = c;
        }
    }
    return first;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The camera's pose without its scale: a scaled parent must not squash the view.
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
    // An aspect of zero or less falls back to 1.
    return Matrix4x4::Perspective(fieldOfView, aspect > 0 ? aspect : 1, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, int w, int h) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix(h > 0 ? static_cast<float>(w) / h : 1) * Vector4(view.x, view.y, view.z, 1);
    // A zero w cannot be divided by; using 0 instead puts the point at the screen centre.
    float iw = clip.w != 0 ? 1.0f / clip.w : 0;
    // Maps -1 … 1 to pixels, so 0 on an 800-wide screen becomes 400. The returned z is the view
    // depth, not the projected one.
    return {(clip.x * iw * 0.5f + 0.5f) * w, (clip.y * iw * 0.5f + 0.5f) * h, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    ScreenState& s = Engine::Get().screen();
    return WorldToScreenPoint(world, s.width, s.height);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen, int w, int h) const {
    // Screen → normalised device coordinates, then out along the view at distance z.
    const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1;
    const float ny = h > 0 ? screen.y / static_cast<float>(h) * 2 - 1 : 0;
    const float nx = w > 0 ? screen.x / static_cast<float>(w) * 2 - 1 : 0;
    // Half the visible height at depth z: a field of view of 60 at z = 10 gives about 5.77. A z of
    // 0 collapses the result to the camera's own position.
    const float halfHeight = Mathf::Tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * screen.z;
    const Vector3 view{nx * halfHeight * aspect, ny * halfHeight, screen.z};
    const Transform* t = transform();
    return t->position() + t->rotation() * view;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    ScreenState& s = Engine::Get().screen();
    return ScreenToWorldPoint(screen, s.width, s.height);
}

}  // namespace engine
