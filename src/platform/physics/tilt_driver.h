// Rocks its object about its local x and z axes: angle = amplitude × sin(2π t / period + phase),
// stepped every fixed step. Drives the floors of the physics playground.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/type_registry.h"

namespace engine {

class TiltDriver : public Component {
  public:
    Vector3 amplitude{0, 0, 15};  // degrees about x, y, z
    float period = 6;             // seconds
    float phase = 0;              // radians
    Vector3 travel;               // optional sideways swing of the position (units)

    static void Describe(TypeBuilder<TiltDriver>& t);

  protected:
    void OnStart() override;
    void OnFixedUpdate() override;

  private:
    Vector3 _base;
    float _time = 0;
};

}  // namespace engine
