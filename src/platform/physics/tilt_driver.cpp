/*
 * Swings its object's local rotation and position on one shared sine wave, overwriting both every
 * fixed step.
 */
#include "platform/physics/tilt_driver.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TiltDriver)

void TiltDriver::Describe(TypeBuilder<TiltDriver>& t) {
    t.Field("amplitude", &TiltDriver::amplitude)
        .Field("period", &TiltDriver::period)
        .Field("phase", &TiltDriver::phase)
        .Field("travel", &TiltDriver::travel);
}

void TiltDriver::OnStart() {
    // Travel is added to this fixed start position, so the swing does not accumulate.
    _base = transform()->localPosition();
}

void TiltDriver::OnFixedUpdate() {
    _time += Time::deltaTime();
    // With period 6 and phase 0, s reaches 1 after 1.5 seconds. A period of zero or less holds it
    // at 0.
    float s = period > 0 ? Mathf::Sin(2 * Mathf::PI * _time / period + phase) : 0.0f;
    transform()->SetLocalEulerAngles(amplitude * s);
    transform()->SetLocalPosition(_base + travel * s);
}

}  // namespace engine
