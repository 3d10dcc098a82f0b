// A small fluid world built in code: an engine, a solver object, one blob actor under it,
// and helpers to add boxes and step. Objects are built inactive and switched on once their
// fields are set, as the scene loader does.
#pragma once

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"

namespace fluid_test {

using namespace engine;

// Positions and velocities read by the helpers are in solver space, so callers comparing them with
// colliders go through the solver's ToWorld first. The measuring helpers need a loaded actor.
struct FluidWorld {
    Engine engine;
    GameObject* solverObject = nullptr;
    FluidSolver* solver = nullptr;
    GameObject* actorObject = nullptr;
    FluidActor* actor = nullptr;

    // Leaves the solver inactive, so a test can still change settings or add further actors before
    // Start. The first actor is a child of the solver object, at its origin, and is switched on
    // together with it.
    explicit FluidWorld(Vector3 solverPosition = {0, 1, 0}, float scale = 1, float radius = 0.6f,
                        float spacing = 0.095f) {
        // Equal to the frame time passed in Run, which is what gives one fixed step per frame.
        engine.time().fixedDeltaTime = 0.02f;
        solverObject = engine.CreateObject("Solver");
        solverObject->SetActive(false);
        solverObject->transform()->SetPosition(solverPosition);
        solverObject->transform()->SetLocalScale({scale, scale, scale});
        solver = solverObject->AddComponent<FluidSolver>();
        solver->particleSpacing = spacing;
        actorObject = engine.CreateObject("Cat", solverObject->transform());
        actor = actorObject->AddComponent<FluidActor>();
        actor->blobSize = {radius, radius, radius};
    }
    void Start() { solverObject->SetActive(true); }

    BoxCollider* AddBox(const std::string& name, Vector3 position, Vector3 size, Vector3 euler = {},
                        bool trigger = false, const std::string& tag = "Untagged") {
        GameObject* go = engine.CreateObject(name);
        go->SetActive(false);
        go->tag = tag;
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        // Switched on last, so the collider becomes active with its final size, pose, tag and
        // trigger flag.
        go->SetActive(true);
        return box;
    }

    // Steps the engine's frame loop (one fixed step per frame).
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) engine.Frame(0.02f);
    }

    Vector3 Centroid() const {
        Vector3 c;
        for (int i : actor->solverIndices()) c += Vector3(solver->positions()[static_cast<std::size_t>(i)]);
        // With no particles this would divide by zero.
        return c / static_cast<float>(actor->particleCount());
    }
    float MinY() const {
        // Starts above any expected position, so the first particle replaces it. With no particles
        // the 1e30 comes back unchanged.
        float m = 1e30f;
        for (int i : actor->solverIndices())
            m = std::fmin(m, solver->positions()[static_cast<std::size_t>(i)].y);
        return m;
    }
    float MaxY() const {
        float m = -1e30f;
        for (int i : actor->solverIndices())
            m = std::fmax(m, solver->positions()[static_cast<std::size_t>(i)].y);
        return m;
    }
    double KineticEnergy() const {
        double e = 0;
        for (int i : actor->solverIndices()) {
            Vector4 v = solver->velocities()[static_cast<std::size_t>(i)];
            // Counts each particle with mass 1, so dividing the total by the particle count gives
            // half the mean squared speed.
            e += 0.5 * (v.x * v.x + v.y * v.y + v.z * v.z);
        }
        return e;
    }
    bool AllFinite() const {
        for (int i : actor->solverIndices()) {
            Vector4 p = solver->positions()[static_cast<std::size_t>(i)];
            Vector4 v = solver->velocities()[static_cast<std::size_t>(i)];
            // One NaN or infinity makes the whole sum non-finite, and opposite infinities add up
            // to NaN, so one check covers six numbers.
            if (!std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) return false;
        }
        return true;
    }
};

}  // namespace fluid_test
