/*
 * Turns a solver's per-step contact reports into log lines for changes only. Each report is
 * reduced to one touching flag per collider registry index, compared with the flags of the report
 * before, and a line is written where they differ. Many particles on one collider therefore count
 * as one touch.
 */
#include "platform/fluid/fluid_contact_logger.h"

#include <stdexcept>

#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(FluidContactLogger)

void FluidContactLogger::Describe(TypeBuilder<FluidContactLogger>& t) {
    t.Field("solver", &FluidContactLogger::solver)
        .Field("triggersOnly", &FluidContactLogger::triggersOnly)
        .Field("touchDistance", &FluidContactLogger::touchDistance);
}

void FluidContactLogger::OnStart() {
    if (!solver) solver = GetComponent<FluidSolver>();
    if (!solver) throw std::runtime_error("FluidContactLogger on '" + gameObject()->name + "' has no solver");
    // Passing this as owner makes the solver skip the callback once the logger is gone.
    solver->AddCollisionListener(this, [this](FluidSolver*, const FluidCollisionEvent& e) { OnReport(e); });
}

void FluidContactLogger::OnReport(const FluidCollisionEvent& e) {
    const ColliderRegistry& reg = solver->colliderRegistry();
    auto slots = static_cast<std::size_t>(reg.Count());
    if (_touching.size() < slots) _touching.resize(slots, 0);
    // Starting from all zeros means a report without contacts ends every current touch.
    _now.assign(_touching.size(), 0);
    for (const FluidContact& c : e.contacts) {
        // The solver reports gaps up to its own contact margin, so a touchDistance beyond that
        // margin adds nothing.
        if (c.distance >= touchDistance || c.colliderIndex < 0) continue;
        auto i = static_cast<std::size_t>(c.colliderIndex);
        if (i >= _now.size()) continue;
        Collider* col = reg.GetCollider(c.colliderIndex);
        if (!col || (triggersOnly && !col->isTrigger)) continue;
        _now[i] = 1;
    }
    for (std::size_t i = 0; i < _now.size(); ++i) {
        if (_now[i] == _touching[i]) continue;
        Collider* col = reg.GetCollider(static_cast<int>(i));
        std::string name = "#";
        // The collider may be gone by the time its touch ends; the index then stands in, as in
        // "#3".
        if (col) name = col->gameObject()->name;
        else name += std::to_string(i);
        std::string line = _now[i] ? "fluid contact begin: " : "fluid contact end: ";
        line += name;
        Debug::Log(line);
        _touching[i] = _now[i];
    }
}

}  // namespace engine
