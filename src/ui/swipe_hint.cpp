/*
 * Animates a finger and a line of text on stage 1 until the player first tilts the floors. OnStart
 * decides from the kept progress whether the hint is needed; OnUpdate then watches for the first
 * tilt, reports it to the ProgressManager and shows, hides or moves the finger to suit. Once
 * OnUpdate sets _done, nothing here clears it short of another OnStart.
 */
#include "ui/swipe_hint.h"

#include <cmath>

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "stage/floor_controller.h"
#include "ui/localization.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(SwipeHint)

void SwipeHint::Describe(TypeBuilder<SwipeHint>& t) {
    t.Field("_finger", &SwipeHint::_finger)
        .Field("_label", &SwipeHint::_label)
        .Field("_floorScript", &SwipeHint::_floorScript)
        .Field("_gameScript", &SwipeHint::_gameScript)
        .Field("swipeTextKey", &SwipeHint::swipeTextKey)
        .Field("gyroTextKey", &SwipeHint::gyroTextKey)
        .Field("period", &SwipeHint::period)
        .Field("reach", &SwipeHint::reach)
        .Field("swipeDistance", &SwipeHint::swipeDistance)
        .Field("gyroTilt", &SwipeHint::gyroTilt);
}

void SwipeHint::OnStart() {
    // Taken before the finger is first moved: OnUpdate adds its offset to this fixed place, so the
    // offsets do not pile up from frame to frame.
    if (auto* rt = _finger ? _finger->GetComponent<RectTransform>() : nullptr) _fingerHome = rt->anchoredPosition;
    const ProgressManager& progress = ProgressManager::Ensure();
    _done = progress.tiltLearned() || progress.data().IsCleared(1);
    // _showing starts out true, so this call gets past the early return in Show and really hides
    // the objects.
    Show(false);
}

void SwipeHint::Show(bool show) {
    // OnUpdate calls this every frame; without the early return _time would go back to 0 each time
    // and the finger would never move.
    if (show == _showing) return;
    _showing = show;
    if (_finger) _finger->SetActive(show);
    if (_label) _label->gameObject()->SetActive(show);
    _time = 0;
}

void SwipeHint::OnUpdate() {
    const bool playing = _floorScript && _gameScript && _floorScript->moveEnabled() && _gameScript->NowStage() == 1;
    const bool swipeMode = _floorScript && _floorScript->swipeEnable();
    const InputState& in = Engine::Get().input();
    if (playing && !_done) {
        // The first real tilt: a drag far enough (not a tap on a button), or the device tilted.
        if (!in.touches.empty()) {
            const Touch& t = in.touches[0];
            if (t.phase == TouchPhase::Began) {
                // A touch that begins over a UI element is ignored for its whole length, however
                // far it is dragged.
                _touching = !Ui::IsPointerOverElement(t.position);
                _touchStart = t.position;
            } else if (_touching && (t.position - _touchStart).magnitude() >= swipeDistance && swipeMode) {
                _done = true;
            }
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) _touching = false;
        }
        // The length of the sideways pull counts, whatever its direction: x 0.09 and y 0.08 give
        // about 0.1204, just past the default 0.12.
        if (!swipeMode && std::hypot(in.gravity.x, in.gravity.y) >= gyroTilt) _done = true;
        // Reached once per tilt learned, since the enclosing test skips this block as soon as
        // _done is set.
        if (_done) ProgressManager::Ensure().SetTiltLearned();
    }
    Show(playing && !_done);
    if (!_showing) return;

    _time += Time::unscaledDeltaTime();
    if (_label) _label->text = Localization::Get().Text(swipeMode ? swipeTextKey : gyroTextKey);
    auto* rt = _finger ? _finger->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const float phase = std::fmod(_time / period, 1.0f);
    // Each half of the period holds one full sine cycle. With a period of 3.2 s the finger is
    // furthest right at 0.4 s and furthest left at 1.2 s. The wave is back at 0 when phase reaches
    // 0.5, so the change from sideways to vertical happens at the home position without a jump.
    const float wave = std::sin(phase * 2 * Mathf::PI * 2);  // two strokes per half
    Vector2 offset;
    if (!swipeMode) offset = {wave * reach * 0.35f, 0};          // a gentle rock: tilt, don't drag
    else if (phase < 0.5f) offset = {wave * reach, 0};           // left and right
    else offset = {0, wave * reach * 0.8f};                      // up and down
    rt->anchoredPosition = _fingerHome + offset;
}

}  // namespace pourpaw
