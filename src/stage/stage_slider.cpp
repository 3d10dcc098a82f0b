#include "stage/stage_slider.h"

#include <cmath>
#include <stdexcept>

#include "platform/game_object.h"
#include "platform/render/mesh_filter.h"
#include "platform/transform.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(StageSlider)

void StageSlider::Describe(TypeBuilder<StageSlider>& t) {
    t.Field("travel", &StageSlider::travel)
        .Field("period", &StageSlider::period)
        .Field("_block", &StageSlider::_block)
        .Field("_track", &StageSlider::_track);
    t.Method("ResetMove", &StageSlider::ResetMove);
}

void StageSlider::OnCreate() {
    if (!_block) throw std::logic_error("StageSlider on '" + gameObject()->name + "': _block is not set");
    LayTrack();
    PlaceBlock();
}

void StageSlider::Step(float dt) {
    if (period <= 0) return;
    _time = std::fmod(_time + dt, period);
    PlaceBlock();
}

void StageSlider::ResetMove() {
    _time = 0;
    PlaceBlock();
}

float StageSlider::Phase() const {
    return period > 0 ? _time / period : 0.0f;
}

Vector3 StageSlider::OffsetAt(float phase) const {
    const float p = phase - std::floor(phase);
    const float out = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;  // 0 → 1 → 0 over the run
    return travel * Evaluate(Ease::InOutSine, out);
}

void StageSlider::PlaceBlock() {
    if (_block) _block->transform()->SetLocalPosition(OffsetAt(Phase()));
}

// The track lies under the block's whole run: from the start to the far end, as wide as the
// block across it, as long as the run plus the block along it. A block running along z turns
// a quarter, so that its sign's arrow points along the run.
void StageSlider::LayTrack() {
    const bool alongZ = std::fabs(travel.z) > std::fabs(travel.x);
    if (alongZ) _block->transform()->SetLocalEulerAngles({0, 90, 0});
    if (!_track) return;
    auto* trackMesh = _track->GetComponent<MeshFilter>();
    auto* blockMesh = _block->GetComponent<MeshFilter>();
    if (!trackMesh || !blockMesh) return;
    const Vector3 b = blockMesh->size;  // the block's own axes: its x lies along the run
    const Vector3 t = trackMesh->size;
    trackMesh->size = alongZ ? Vector3{b.z, t.y, std::fabs(travel.z) + b.x} : Vector3{std::fabs(travel.x) + b.x, t.y, b.z};
    Vector3 p = _track->transform()->localPosition();
    _track->transform()->SetLocalPosition({travel.x * 0.5f, p.y, travel.z * 0.5f});
}

}  // namespace pourpaw
