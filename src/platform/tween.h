// The tween engine: timed changes of a transform or an alpha, with a start delay, easing
// (one engine-wide default), restart loops, sequences (append, join), completion callbacks,
// and a per-frame (scaled) or fixed-step (optionally time-scale-independent) clock.
//
//   Tweens::LocalMoveY(t, 17, 1).SetDelay(0.3f).OnComplete([this] { ... });
//   auto s = Tweens::NewSequence();
//   s.Append(Tweens::LocalMoveY(t, -23.2f, 1)).Append(Tweens::LocalMoveX(t, -3, 4));
//   s.SetUpdate(TweenUpdate::Fixed, true).OnComplete(...);
//
// A tween starts on the engine's next tween step and captures its start value when its
// delay has passed. A tween whose target object is destroyed is dropped silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace engine {

class Transform;
class GameObject;
class CanvasGroup;

enum class Ease {
    Default,  // the engine-wide default (TweenEngine::defaultEase)
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutBounce,
};
float Evaluate(Ease ease, float t);  // t in 0 … 1; Default is not allowed here
bool ParseEase(const std::string& name, Ease& out);

enum class TweenUpdate { Normal, Fixed };
enum class RotateMode {
    Fast,           // the shortest way, never beyond 360°
    FastBeyond360,  // the target Euler angles taken literally
    WorldAxisAdd,   // the angles are added about the world axes
};
enum class LoopType { Restart, Yoyo };

struct TweenCore;

// A handle to a tween or sequence; it stays safe to use after the tween has ended.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : _core(core) {}

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 loops for ever
    Tween& SetUpdate(TweenUpdate update, bool timeScaleIndependent = false);
    Tween& OnComplete(std::function<void()> callback);
    void Kill(bool complete = false);
    bool IsActive() const;    // not yet finished or killed
    bool IsComplete() const;
    float Duration() const;   // one loop, without the delay

    std::shared_ptr<TweenCore> core() const { return _core.lock(); }

protected:
    std::weak_ptr<TweenCore> _core;
};

class Sequence : public Tween {
public:
    using Tween::Tween;
    Sequence& Append(Tween t);   // after everything so far
    Sequence& Join(Tween t);     // at the start of the last appended one
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
};

namespace Tweens {
Tween LocalMove(Transform* t, Vector3 to, float duration);
Tween LocalMoveX(Transform* t, float to, float duration);
Tween LocalMoveY(Transform* t, float to, float duration);
Tween LocalMoveZ(Transform* t, float to, float duration);
Tween Move(Transform* t, Vector3 worldTo, float duration);
Tween LocalRotate(Transform* t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween Rotate(Transform* t, Vector3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween Scale(Transform* t, Vector3 to, float duration);
Tween Fade(CanvasGroup* group, float to, float duration);
// A float from getter to `to`, written through setter; dropped when `owner` is destroyed.
Tween To(const Object* owner, std::function<float()> getter, std::function<void(float)> setter, float to,
         float duration);
Sequence NewSequence();
void Kill(GameObject* target);  // every tween on that object
}  // namespace Tweens

class TweenEngine {
public:
    TweenEngine() = default;
    ~TweenEngine();
    Ease defaultEase = Ease::OutQuad;

    void Add(std::shared_ptr<TweenCore> core);
    // Advances the tweens of one clock by scaled or unscaled time (per their setting).
    // While paused only the tweens on the unscaled clock move (the interface's own).
    void Step(TweenUpdate update, float scaledDelta, float unscaledDelta, bool paused = false);
    int ActiveCount() const;
    void KillAll();
    void KillTarget(const GameObject* target);

private:
    std::vector<std::shared_ptr<TweenCore>> _tweens;
    bool _stepping = false;
};

// The shared state of one tween (public for the engine's own files).
struct TweenCore {
    const Object* targetKey = nullptr;  // for Kill(target)
    std::weak_ptr<char> targetLife;      // null-equivalent when the target is gone
    bool hasTarget = false;
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Default;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    TweenUpdate update = TweenUpdate::Normal;
    bool independent = false;
    std::function<void()> capture;             // reads start values
    std::function<void(float eased)> apply;    // writes the value at eased progress
    std::function<void()> onComplete;
    struct Child {
        std::shared_ptr<TweenCore> core;
        float at;
    };
    std::vector<Child> children;  // a sequence's tweens
    float lastAppendAt = 0;

    float elapsed = 0;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool inSequence = false;
    int loopIndex = 0;

    bool TargetAlive() const;
    float TotalTime() const;  // delay + duration × loops (infinite: -1)
    void Goto(float time);    // sets the state at `time` of its own clock
    void Complete();          // jumps to the end, firing the callbacks
};

}  // namespace engine
