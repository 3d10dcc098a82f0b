#include "stage/obstacle.h"

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(Obstacle)

void Obstacle::Describe(TypeBuilder<Obstacle>& t) {
    t.Field("type", &Obstacle::type)
        .Field("idleTime", &Obstacle::idleTime)
        .Field("number", &Obstacle::number);
    t.Method("Reset", &Obstacle::Reset);
}

void Obstacle::Reset() {
    gameObject()->SetActive(true);
}

void Obstacle::SetCollision() {
    _isFlameCollision = true;
}

void Obstacle::EndFlame(const std::function<void()>& collisionEnter,
                        const std::function<void()>& collisionStay,
                        const std::function<void()>& collisionExit) {
    if (_isFlameCollision && !_isCollisionIdle) {
        if (!_isCollisionning) {
            _isCollisionning = true;
            if (collisionEnter) collisionEnter();
        } else if (collisionStay) {
            collisionStay();
        }
    } else if (_isCollisionning) {
        _isCollisionning = false;
        if (idleTime > 0) {
            _isCollisionIdle = true;
            _idleEndTime = Engine::Get().time().sinceStart + static_cast<double>(idleTime);
            StartRoutine(SetCollisionIdle(idleTime));
        }
        if (collisionExit) collisionExit();
    }
    _isFlameCollision = false;
}

// A collected item hides its own object, which stops this component's routines. The idle
// period is measured on the game clock, so when the object comes back it either is already
// over or goes on for the time that is left; otherwise the item could never be touched again.
void Obstacle::OnEnable() {
    if (!_isCollisionIdle) return;
    double left = _idleEndTime - Engine::Get().time().sinceStart;
    if (left <= 0)
        _isCollisionIdle = false;
    else
        StartRoutine(SetCollisionIdle(static_cast<float>(left)));
}

Routine Obstacle::SetCollisionIdle(float seconds) {
    co_await WaitSeconds(seconds);
    _isCollisionIdle = false;
}

}  // namespace pourpaw
