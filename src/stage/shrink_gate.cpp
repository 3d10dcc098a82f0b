/*
 * Places the two posts once, at creation, so that the gap between their inner faces equals the
 * configured opening.
 */
#include "stage/shrink_gate.h"

#include <stdexcept>

#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/transform.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(ShrinkGate)

void ShrinkGate::Describe(TypeBuilder<ShrinkGate>& t) {
    t.Field("opening", &ShrinkGate::opening)
        .Field("passScale", &ShrinkGate::passScale)
        .Field("_postLeft", &ShrinkGate::_postLeft)
        .Field("_postRight", &ShrinkGate::_postRight);
}

// Each post's inner face at half the opening from the gate's middle.
void ShrinkGate::OnCreate() {
    GameObject* posts[] = {_postLeft, _postRight};
    const float side[] = {-1.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        if (!posts[i]) throw std::logic_error("ShrinkGate on '" + gameObject()->name + "': a post is not set");
        const auto* box = posts[i]->GetComponent<BoxCollider>();
        // A post without a box collider counts as having no width, so its middle sits on the edge
        // of the gap.
        const float half = box ? 0.5f * box->size.x : 0.0f;
        Transform* t = posts[i]->transform();
        const Vector3 p = t->localPosition();
        // An opening of 0.65 with posts 0.4 wide puts their middles at -0.525 and 0.525; height
        // and depth stay as authored.
        t->SetLocalPosition({side[i] * (0.5f * opening + half), p.y, p.z});
    }
}

}  // namespace pourpaw
