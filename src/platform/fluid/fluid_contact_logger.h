// Logs one line when a fluid solver's particles start touching a collider and one when the
// last of them has left it ("fluid contact begin: NAME", "fluid contact end: NAME"), for
// trigger colliders only or for every collider. A debugging and playground aid.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/fluid/fluid_contact.h"
#include "platform/type_registry.h"

namespace engine {

class FluidSolver;

class FluidContactLogger : public Component {
  public:
    FluidSolver* solver = nullptr;  // null: the FluidSolver on this object
    bool triggersOnly = true;
    float touchDistance = 0.01f;  // world gap below which a contact counts as touching

    static void Describe(TypeBuilder<FluidContactLogger>& t);

  protected:
    void OnStart() override;

  private:
    void OnReport(const FluidCollisionEvent& e);

    std::vector<std::uint8_t> _touching;  // per registry index: touched in the last step
    std::vector<std::uint8_t> _now;
};

}  // namespace engine
