/*
 * Moves values over time. The makers in Tweens build a core from two closures, capture (reads the
 * start value) and apply (writes an eased value), and add it to the engine's list. Step adds the
 * frame's time to each running core and calls Goto, which turns that absolute time into loop and
 * progress. A sequence is a core with children: it has no place for them in the list and drives
 * them through its own Goto. Killing and completing only set flags; Step removes the marked cores
 * at its end.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace engine {

// --- easing -----------------------------------------------------------------------------------

float Evaluate(Ease ease, float t) {
    // Sets how far the Back curves overshoot. InBack falls to about -0.1 near t = 0.42, so results
    // can leave 0..1, and the makers use unclamped interpolation to let that through.
    constexpr float kBack = 1.70158f;
    switch (ease) {
        // Goto replaces Default with the engine's defaultEase before calling; a Default that still
        // arrives here runs as linear.
        case Ease::Default:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - Mathf::Cos(t * Mathf::PI / 2);
        case Ease::OutSine: return Mathf::Sin(t * Mathf::PI / 2);
        case Ease::InOutSine: return -(Mathf::Cos(Mathf::PI * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - Mathf::Pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = kBack * 1.525f;
            return t < 0.5f ? (Mathf::Pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (Mathf::Pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::OutBounce: {
            constexpr float n = 7.5625f, d = 2.75f;
            // Four parabolas that meet at 1, where the value bounces. The first ends at t = 1/2.75
            // with 7.5625 / 2.75² = 1; the second starts there with 0.25 + 0.75 = 1 and dips to
            // 0.75 at its middle.
            if (t < 1 / d) return n * t * t;
            if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
            if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
    }
    return t;
}

bool ParseEase(const std::string& name, Ease& out) {
    static const std::map<std::string, Ease> names = {
        {"Linear", Ease::Linear},       {"InSine", Ease::InSine},       {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},       {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InBack", Ease::InBack},     {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack}, {"OutBounce", Ease::OutBounce},
    };
    // Names match by exact case and "Default" is not among them. On failure out keeps its old
    // value.
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// --- one tween's clock ------------------------------------------------------------------------

// A sequence lives while every tween in it does: its callbacks belong to the objects its
// tweens move, and they may be gone with a scene change.
bool TweenCore::TargetAlive() const {
    // hasTarget tells a tween that never had an owner, which may run on, from one whose owner has
    // gone.
    if (hasTarget && targetLife.expired()) return false;
    for (const auto& child : children)
        if (!child.core->TargetAlive()) return false;
    return true;
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. Endless tweens
// give -1, which Insert tests for.
float TweenCore::TotalTime() const { return loops < 0 ? -1.0f : delay + duration * static_cast<float>(loops); }

void TweenCore::Goto(float time) {
    // The time counts from the tween's creation or its place in a sequence, delay included. Until
    // the delay has passed nothing is read or written.
    if (killed || time < delay || !TargetAlive()) return;
    if (!started) {
        started = true;
        // The start value is read here and not when the tween is made, so a delayed or appended
        // tween starts from where the earlier ones left the object. Later loops reuse it.
        if (capture) capture();
    }
    float active = time - delay;
    // These defaults serve a duration of 0: the tween goes straight to its end and finishes on
    // this call, whatever its loops.
    float p = 1;
    bool finished = true;
    if (duration > 0) {
        // With duration 2 and 3 loops, active 4.5 is loop 2 at p = 0.25. Active 6 gives index 3,
        // which is past the end, so it is held at loop 2 with p = 1.
        int index = static_cast<int>(std::floor(active / duration));
        finished = loops >= 0 && index >= loops;
        if (finished) {
            index = loops - 1;
            p = 1;
        } else {
            p = (active - static_cast<float>(index) * duration) / duration;
        }
        // A new pass of a sequence clears its children's completed flags, so that their onComplete
        // can run again in this pass.
        if (index != loopIndex) {
            loopIndex = index;
            for (auto& c : children) {
                c.core->completed = false;
                c.core->loopIndex = 0;
            }
        }
        // Odd passes run backwards: p = 0.25 becomes 0.75. With 2 loops the last pass ends at p =
        // 0, back on the start value.
        if (loopType == LoopType::Yoyo && index % 2 == 1) p = 1 - p;
    }
    if (!children.empty()) {
        float t = p * duration;
        // A child placed later than t gets a negative time, which is below its delay and so does
        // nothing. Progress is passed on without easing: a sequence's own ease has no effect on
        // its children.
        for (auto& c : children) c.core->Goto(t - c.at);
    } else if (apply) {
        Ease e = ease == Ease::Default ? Engine::Get().tweens().defaultEase : ease;
        apply(Evaluate(e, p));
    }
    if (finished && !completed) {
        // Set before the callback, so that a Complete or Goto made from inside it cannot run the
        // callback a second time.
        completed = true;
        if (onComplete) onComplete();
    }
}

void TweenCore::Complete() {
    if (completed || killed) return;
    float end = loops < 0 ? delay + duration : TotalTime();
    elapsed = end;
    Goto(end);
    // Goto leaves the flag alone for an endless tween or a lost target, so it is set here in every
    // case.
    completed = true;
}

// --- handles ----------------------------------------------------------------------------------

Tween& Tween::SetDelay(float s) {
    // A negative delay would let a sequence's child start before its place, as Goto skips only
    // times below the delay.
    if (auto c = core()) c->delay = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetEase(Ease e) {
    if (auto c = core()) c->ease = e;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = core()) {
        // Negative means endless. 0 is taken as 1, because Goto would otherwise finish with loop
        // index -1.
        c->loops = loops == 0 ? 1 : loops;
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::SetUpdate(TweenUpdate update, bool independent) {
    if (auto c = core()) {
        c->update = update;
        c->independent = independent;
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
    if (auto c = core()) c->onComplete = std::move(cb);
    return *this;
}
void Tween::Kill(bool complete) {
    auto c = core();
    if (!c) return;
    // Must come before the killed flag, since Complete does nothing on a killed tween. It jumps to
    // the end value and runs onComplete.
    if (complete) Engine::Guarded(nullptr, "a tween callback", [&] { c->Complete(); });
    c->killed = true;
}
bool Tween::IsActive() const {
    auto c = core();
    // A tween still waiting out its delay counts as active.
    return c && !c->killed && !c->completed;
}
bool Tween::IsComplete() const {
    auto c = core();
    return c && c->completed;
}
float Tween::Duration() const {
    auto c = core();
    return c ? c->duration : 0;
}

Sequence& Sequence::Insert(float at, Tween t) {
    auto seq = core();
    auto child = t.core();
    if (!seq || !child || child == seq) return *this;
    // Step skips the child from now on and drops it from the engine's list; the entry in children
    // keeps it and the sequence's clock moves it.
    child->inSequence = true;
    seq->children.push_back({child, at});
    seq->lastAppendAt = at;
    // The child's delay, duration and loops are read once, here, so set them before inserting. A
    // sequence of length 2 given a child of span 1 at 1.5 grows to 2.5; an endless child adds no
    // length.
    float span = child->TotalTime();
    if (span >= 0) seq->duration = std::max(seq->duration, at + span);
    return *this;
}
Sequence& Sequence::Append(Tween t) {
    auto seq = core();
    // The current duration is the end of everything so far, intervals included.
    return seq ? Insert(seq->duration, t) : *this;
}
Sequence& Sequence::Join(Tween t) {
    auto seq = core();
    if (!seq) return *this;
    // Starts together with the tween placed last. After appending A (1 s) and B (2 s), B sits at
    // 1; joining C (4 s) puts it at 1 too and the length becomes 5.
    float at = seq->lastAppendAt;
    Insert(at, t);
    seq->lastAppendAt = at;
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Only the end moves; a Join after an interval still lines up with the last placed tween.
    if (auto seq = core()) seq->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto c = std::make_shared<TweenCore>();
    // The callback is a child that moves nothing: reaching its end in the sequence's time is what
    // runs it.
    c->onComplete = std::move(callback);
    Engine::Get().tweens().Add(c);
    return Append(Tween(c));
}

// --- the engine's list ------------------------------------------------------------------------

TweenEngine::~TweenEngine() = default;

void TweenEngine::Add(std::shared_ptr<TweenCore> core) { _tweens.push_back(std::move(core)); }

void TweenEngine::Step(TweenUpdate update, float scaledDelta, float unscaledDelta, bool paused) {
    // Tween callbacks run inside the loop below; a Step called from one of them returns at once.
    if (_stepping) return;
    _stepping = true;
    size_t n = _tweens.size();  // tweens made during this step start next step
    for (size_t i = 0; i < n; ++i) {
        // The plain pointer stays good even if a callback adds tweens and the vector grows: the
        // cores are held by shared_ptr, and none is erased while _stepping is set.
        TweenCore* c = _tweens[i].get();
        if (c->killed || c->inSequence || c->completed || c->update != update) continue;
        if (paused && !c->independent) continue;
        if (!c->TargetAlive()) {
            // The owner went away, so the tween ends without running onComplete.
            c->killed = true;
            continue;
        }
        c->elapsed += c->independent ? unscaledDelta : scaledDelta;
        Engine::Guarded(nullptr, "a tween", [c] { c->Goto(c->elapsed); });
        // A throwing callback leaves the tween finished rather than retried every frame.
        if (!c->completed && !c->TargetAlive()) c->killed = true;
    }
    _stepping = false;
    // Cores taken into a sequence leave the list as well; from here on the sequence holds them.
    std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->completed || c->inSequence; });
}

int TweenEngine::ActiveCount() const {
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& c) {
        // A sequence counts as one, however many children it has, and paused tweens count too.
        return !c->killed && !c->completed && !c->inSequence;
    }));
}

void TweenEngine::KillAll() {
    for (auto& c : _tweens) c->killed = true;
    // During a step the cores are only marked, because Step still walks the list by index; its own
    // clean-up removes them.
    if (!_stepping) _tweens.clear();
}

void TweenEngine::KillTarget(const GameObject* target) {
    auto kill = [target](auto& self, TweenCore* c) -> void {
        if (c->targetKey == target) c->killed = true;
        // Children are no longer in the engine's list and are reached through their sequence. A
        // killed child stops while the rest of its sequence goes on.
        for (auto& ch : c->children) self(self, ch.core.get());
    };
    for (auto& c : _tweens) kill(kill, c.get());
}

// --- tween makers -----------------------------------------------------------------------------

namespace {

std::shared_ptr<TweenCore> MakeCore(const Object* target, float duration) {
    auto c = std::make_shared<TweenCore>();
    if (target) {
        c->hasTarget = true;
        c->targetKey = target;
        c->targetLife = target->LifeToken();
    }
    c->duration = std::max(0.0f, duration);
    // The list holds the core, so a tween plays even when the caller drops the handle.
    Engine::Get().tweens().Add(c);
    return c;
}

// A tween of a Vector3 read and written through two functions of the transform.
template <class Get, class Set>
Tween VectorTween(Transform* t, Vector3 to, float duration, Get get, Set set) {
    auto c = MakeCore(t->gameObject(), duration);
    // Shared because capture writes it and apply reads it: two separate closures, each of which
    // would otherwise have its own copy.
    auto from = std::make_shared<Vector3>();
    c->capture = [t, from, get] { *from = get(t); };
    // Holding t as a plain pointer relies on Goto, which checks that the owner is alive before it
    // calls capture or apply.
    c->apply = [t, from, to, set](float e) { set(t, Vector3::LerpUnclamped(*from, to, e)); };
    return Tween(c);
}

Tween AxisTween(Transform* t, int axis, float to, float duration) {
    auto c = MakeCore(t->gameObject(), duration);
    auto from = std::make_shared<float>();
    c->capture = [t, from, axis] { *from = t->localPosition()[axis]; };
    c->apply = [t, from, to, axis](float e) {
        // The position is read afresh and one component replaced, so tweens on X and Y of the same
        // object can run together.
        Vector3 p = t->localPosition();
        p[axis] = Mathf::LerpUnclamped(*from, to, e);
        t->SetLocalPosition(p);
    };
    return Tween(c);
}

Tween RotationTween(Transform* t, Vector3 to, float duration, RotateMode mode, bool local) {
    auto c = MakeCore(t->gameObject(), duration);
    auto getRot = [local](Transform* tr) { return local ? tr->localRotation() : tr->rotation(); };
    auto setRot = [local](Transform* tr, Quaternion q) {
        if (local) tr->SetLocalRotation(q);
        else tr->SetRotation(q);
    };
    switch (mode) {
        case RotateMode::Fast: {
            auto from = std::make_shared<Quaternion>();
            // The target is an orientation, so whole turns are lost: 360 degrees is the same as 0.
            // FastBeyond360 is for those.
            Quaternion target = Quaternion::Euler(to);
            c->capture = [t, from, getRot] { *from = getRot(t); };
            c->apply = [t, from, target, setRot](float e) { setRot(t, Quaternion::SlerpUnclamped(*from, target, e)); };
            break;
        }
        case RotateMode::FastBeyond360: {
            auto from = std::make_shared<Vector3>();
            // Interpolates the angles themselves: from 0 to 720 about one axis makes two full
            // turns and stands at 360 halfway.
            c->capture = [t, from, getRot] { *from = getRot(t).eulerAngles(); };
            c->apply = [t, from, to, setRot](float e) {
                setRot(t, Quaternion::Euler(Vector3::LerpUnclamped(*from, to, e)));
            };
            break;
        }
        case RotateMode::WorldAxisAdd: {
            auto from = std::make_shared<Quaternion>();
            c->capture = [t, from] { *from = t->rotation(); };
            // Here "to" is the turn to add about the world axes: 90 degrees at e = 0.5 adds 45. It
            // is applied to the captured start, so nothing builds up between frames, and the local
            // flag is not used.
            c->apply = [t, from, to](float e) { t->SetRotation(Quaternion::Euler(to * e) * *from); };
            break;
        }
    }
    return Tween(c);
}

}  // namespace

namespace Tweens {

Tween LocalMove(Transform* t, Vector3 to, float d) {
    return VectorTween(
        t, to, d, [](Transform* tr) { return tr->localPosition(); },
        [](Transform* tr, Vector3 v) { tr->SetLocalPosition(v); });
}
Tween LocalMoveX(Transform* t, float to, float d) { return AxisTween(t, 0, to, d); }
Tween LocalMoveY(Transform* t, float to, float d) { return AxisTween(t, 1, to, d); }
Tween LocalMoveZ(Transform* t, float to, float d) { return AxisTween(t, 2, to, d); }
Tween Move(Transform* t, Vector3 to, float d) {
    return VectorTween(
        t, to, d, [](Transform* tr) { return tr->position(); }, [](Transform* tr, Vector3 v) { tr->SetPosition(v); });
}
Tween Scale(Transform* t, Vector3 to, float d) {
    return VectorTween(
        t, to, d, [](Transform* tr) { return tr->localScale(); },
        [](Transform* tr, Vector3 v) { tr->SetLocalScale(v); });
}
Tween LocalRotate(Transform* t, Vector3 to, float d, RotateMode mode) { return RotationTween(t, to, d, mode, true); }
Tween Rotate(Transform* t, Vector3 to, float d, RotateMode mode) { return RotationTween(t, to, d, mode, false); }

Tween To(const Object* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
         float duration) {
    // The owner's life bounds the tween: once it is gone, getter and setter are no longer called.
    // What they capture must last as long as the owner.
    auto c = MakeCore(owner, duration);
    auto from = std::make_shared<float>();
    c->capture = [from, getter] { *from = getter(); };
    c->apply = [from, to, setter](float e) { setter(Mathf::LerpUnclamped(*from, to, e)); };
    return Tween(c);
}

Tween Fade(CanvasGroup* g, float to, float d) {
    return To(
        g, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, d);
}

Sequence NewSequence() {
    // It has no owner, so it lives as long as its children's owners do. The length starts at 0 and
    // grows with each insert; fill the sequence before the next Step, which would finish and
    // remove an empty one.
    auto c = MakeCore(nullptr, 0);
    c->ease = Ease::Linear;
    return Sequence(c);
}

void Kill(GameObject* target) { Engine::Get().tweens().KillTarget(target); }

}  // namespace Tweens
}  // namespace engine
