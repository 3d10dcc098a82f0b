// A fluid actor: a blob of particles in a fluid solver. Its blueprint (shape and size from
// scene content, sampled at the solver's particle spacing) is its initial arrangement
// relative to the actor's origin (the actor object's position in solver space).
//
// The actor is loaded into its solver when its object first becomes active: its particles
// get consecutive solver indices (solverIndices(), in blueprint order) that never change.
// While the object is inactive its particles are frozen out of the simulation and the
// contact report; when it is active again they carry on where they were.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/fluid/fluid_blueprint.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/type_registry.h"

namespace engine {

class FluidSolver;

class FluidActor : public Component {
  public:
    std::string blobShape = "sphere";  // "sphere", "ellipsoid" or "box" (FluidBlueprint::Sample)
    Vector3 blobSize{0.6f, 0.6f, 0.6f};
    FluidSolver* solver = nullptr;  // null: the nearest FluidSolver on this object or above

    [[nodiscard]] FluidSolver* GetSolver() const { return _solver.get(); }
    [[nodiscard]] bool isLoaded() const { return _solver.get() != nullptr; }
    [[nodiscard]] const std::vector<int>& solverIndices() const { return _solverIndices; }
    [[nodiscard]] const FluidBlueprint& blueprint() const { return _blueprint; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(_solverIndices.size()); }

    // Puts every particle back at its blueprint place relative to the actor's current
    // origin, at rest. Does nothing when the actor is not loaded.
    void ResetParticles();
    // The actor's origin in its solver's space.
    [[nodiscard]] Vector3 OriginInSolver() const;

    static void Describe(TypeBuilder<FluidActor>& t);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Load();

    Ref<FluidSolver> _solver;  // the solver may go first when a scene is torn down
    std::vector<int> _solverIndices;
    FluidBlueprint _blueprint;
};

}  // namespace engine
