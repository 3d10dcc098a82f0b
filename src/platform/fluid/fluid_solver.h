// The fluid solver: a component whose scene object is the simulation space. Particles live
// in solver space; world = P + S × local, with P the object's world position and S its
// uniform scale (the x of its lossy scale). Rotation of the solver object is ignored.
// Doubling S doubles the body, its particle radius and its contact distances; gravity and
// colliders are converted into solver space each step, so the body falls and collides the
// same way in world terms at any size.
//
// Method: position-based fluids. Per step, `substeps` substeps of: gravity, prediction,
// neighbour search, `iterations` × (density constraints with artificial pressure, collider
// projection with friction), velocity update, XSPH viscosity and a weak shape-matching
// pull toward each actor's blueprint that keeps the body one soft creature. After the last
// substep every particle–collider pair within the contact offset is reported to the
// collision listeners, on the main thread, inside the engine's fixed step (kFluidStep).
//
// Data the game reads and writes, per solver index (spans stay valid until an actor is
// loaded into this solver for the first time; the game only indexes them):
//   positions()  – Vector4 (x, y, z, 0) in solver space
//   velocities() – Vector4 (x, y, z, 0) in solver units per second
//   invMasses()  – 1 per particle, 0 fixes a particle in place
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_contact.h"
#include "platform/fluid/fluid_step_profile.h"
#include "platform/fluid/neighbour_grid.h"
#include "platform/fluid/worker_pool.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics/shape.h"
#include "platform/type_registry.h"

namespace engine {

class Collider;
class ColliderRegistry;
class FluidActor;
struct FluidBlueprint;

// The constraints that hold an actor's particles to its blueprint's shape (a shape-matching
// pull with slow plastic creep). Switching them off leaves a free liquid.
struct FluidConstraintParameters {
    bool enabled = true;
    float stiffness = 0.03f;        // share of the way to the matched shape, per substep (0 … 1)
    float plasticCreep = 0.002f;    // share by which the rest shape follows the current one, per substep
    float plasticThreshold = 0.5f;  // deformation (× spacing) below which the rest shape does not creep
    static void Describe(TypeBuilder<FluidConstraintParameters>& t);
};

class FluidSolver : public Component, public FixedStepSystem {
  public:
    // --- settings (scene content) ---------------------------------------------------------
    float particleSpacing = 0.095f;  // lattice spacing of blueprints, solver units
    float smoothingRatio = 1.8f;     // kernel radius h as a multiple of the spacing
    int substeps = 2;
    int iterations = 4;
    Vector3 gravity{0, -9.81f, 0};      // world units per second², converted to solver space
    float relaxation = 1.0f;            // constraint softening, × the full-neighbourhood gradient sum
    float artificialPressure = 0.001f;  // k of the tensile-instability term
    float viscosity = 0.03f;            // XSPH blend (0 … 1)
    float staticFriction = 0.35f;
    float dynamicFriction = 0.28f;
    float contactMargin = 0.35f;   // contacts are reported up to this gap (× spacing)
    float maxDisplacement = 0.5f;  // speed cap: at most this × h per substep
    FluidConstraintParameters distanceConstraintParameters;

    static void Describe(TypeBuilder<FluidSolver>& t);

    // --- particle data ----------------------------------------------------------------------
    [[nodiscard]] std::span<Vector4> positions() { return _positions; }
    [[nodiscard]] std::span<Vector4> velocities() { return _velocities; }
    [[nodiscard]] std::span<float> invMasses() { return _invMasses; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(_positions.size()); }
    // A particle of an actor whose object is inactive is not simulated and not reported.
    [[nodiscard]] bool IsParticleActive(int index) const {
        return _active[static_cast<std::size_t>(index)] != 0;
    }

    // Particle collision radius in solver units (half the spacing) and in world units.
    [[nodiscard]] float particleRadius() const { return 0.5f * particleSpacing; }
    [[nodiscard]] float WorldParticleRadius() const { return particleRadius() * Scale(); }
    // The solver space: world = Origin() + Scale() × local.
    [[nodiscard]] Vector3 Origin() const;
    [[nodiscard]] float Scale() const;
    [[nodiscard]] Vector3 ToWorld(Vector4 local) const;

    // --- contacts ---------------------------------------------------------------------------
    [[nodiscard]] ColliderRegistry& colliderRegistry() const;
    // Called after every step with that step's contacts. The listener is skipped once its
    // owner (may be null for none) is destroyed. Returns an id for RemoveCollisionListener.
    int AddCollisionListener(Component* owner, FluidCollisionListener listener);
    void RemoveCollisionListener(int id);
    // The contacts of the last step.
    [[nodiscard]] std::span<const FluidContact> contacts() const { return _contacts; }

    // --- stepping -----------------------------------------------------------------------------
    // One solver step of dt seconds followed by the collision report (the engine calls it
    // once per fixed step; tests and benchmarks may call it directly).
    void Step(float dt);
    void FixedStep(float dt) override;

    // Whether the pair kernel and the density sums run eight floats at a time (AVX2, where
    // the processor has it) rather than four; the results are the same bits.
    // AllowWideVectors(false) forces the four-wide paths, the neighbour search's too (tests).
    [[nodiscard]] static bool WideVectors();
    static void AllowWideVectors(bool allowed);

    // A hash of every particle's position and velocity bits (determinism checks).
    [[nodiscard]] std::uint64_t ParticleHash() const;
    // Bytes held for the particles (public arrays, hot arrays, neighbour lists, contacts).
    [[nodiscard]] std::size_t MemoryBytes() const;
    [[nodiscard]] std::size_t MemoryBytesPerParticle() const;
    // Time per phase summed over the steps since the last ResetProfile().
    [[nodiscard]] const FluidStepProfile& profile() const { return _profile; }
    void ResetProfile() { _profile = {}; }

    // --- used by FluidActor ---------------------------------------------------------------------
    // Appends the blueprint's particles (at rest, at origin + blueprint) and returns the first index.
    int AddParticles(const FluidBlueprint& blueprint, Vector3 origin);
    // Puts particles [first, first + count) back at origin + blueprint, at rest, with their
    // rest shape restored.
    void ResetParticles(int first, const FluidBlueprint& blueprint, Vector3 origin);
    void SetParticlesActive(int first, int count, bool active);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Listener {
        int id;
        Ref<Component> owner;
        bool hasOwner;
        FluidCollisionListener fn;  // empty once removed during a report
    };
    // A collider as the solver sees it during one step: its shape in solver space at the
    // start and the end of the step (moving floors and pans carry particles through friction).
    // A rigid frame as a matrix, cheaper per point than a quaternion.
    struct Frame {
        Vector3 origin, x, y, z;  // the shape's axes in solver space
        [[nodiscard]] Vector3 ToLocal(Vector3 p) const {
            Vector3 d = p - origin;
            return {Vector3::Dot(d, x), Vector3::Dot(d, y), Vector3::Dot(d, z)};
        }
        [[nodiscard]] Vector3 FromLocal(Vector3 l) const { return origin + x * l.x + y * l.y + z * l.z; }
        [[nodiscard]] Vector3 Direction(Vector3 l) const { return x * l.x + y * l.y + z * l.z; }
        [[nodiscard]] const Vector3& Axis(int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    };
    struct ColliderState {
        int index;
        bool trigger;
        float staticFriction, dynamicFriction;
        Shape from, to;     // solver space, start and end of the step
        Shape before, now;  // interpolated for the current substep
        Frame beforeFrame, nowFrame;
        // Made with the frames, for the colliders near the body only: whether the two frames are
        // the same; for a box, its half extents grown by the particle radius and its faces'
        // outward normals (+x, −x, +y, −y, +z, −z) in solver space.
        bool still = false;
        Vector3 reach;
        Vector3 faceNormal[6];
        Vector3 lo, hi;  // bounds swept from `before` to `now` (after the contacts: of `now`)
        Vector3 nowLo, nowHi;  // bounds of `now`, which are the next substep's `before` bounds
    };
    // A solid collider near one particle for one substep, with what stays fixed over its
    // iterations: for a box, where the particle started in the box's frame and, when it
    // started touching, the face it leaves by.
    struct Candidate {
        std::uint32_t collider;
        // The face's axis; negative when the particle started outside the box: −2 − the first
        // face plane it started beyond (2 · axis, + 1 on the negative side), −1 for none known
        // and for other shapes.
        std::int32_t axis;
        float side;         // the face's side (±1)
        Vector3 start;      // the substep start in the box's frame at the substep start
    };
    // The world shape each registry slot had at the end of the last step.
    struct PreviousShape {
        const Collider* collider = nullptr;
        Shape shape;
    };
    struct Group {  // one loaded actor: a contiguous index range
        int first, count;
        Quaternion rotation;  // the shape match's rotation, carried over as the next start
    };

    void UpdateKernel();
    void Gather();
    void GatherColliders(Vector3 origin, float scale);
    void Substep(float dt, float f0, float f1, bool first);
    // Predicts the positions of a substep of dt and puts the particles in layered cell order
    // of the predictions.
    void PredictAndReorder(float dt);
    void ChunkLayers();
    void IndexPairs();
    template <class Rows, class Finish>
    void SumOverPairs(Rows&& rows, Finish&& finish);
    // The rows of sum chunk c (c of _sumChunks > 1), for ChunkPasses.
    template <class Rows>
    void SumChunk(Rows& rows, int c);
    void NearColliders(Vector3 lo, Vector3 hi, bool solidOnly);
    // The box around every particle's position (swept: and its predicted one, pinned particles
    // left out), grown by reach on each side.
    void BodyBox(float reach, bool swept, Vector3* lo, Vector3* hi);
    void FindCandidates(float reach);
#if defined(__SSE2__)
    // FindCandidates' first tests for four particles from k: bit i of meets[l] when the i-th
    // collider near the body may meet particle k + l.
    void MayMeetFour(std::size_t k, float reach, std::uint32_t meets[4]) const;
    // The contact report's first tests for four slots from k: bit i of touches[l] when slot
    // k + l may touch the i-th collider near the body.
    void TouchBitsFour(std::size_t k, float reach, float radius, float margin, std::uint32_t touches[4]) const;
#endif
    // How a substep's passes from the density iterations on are spread over the pool: a run
    // per pass (PoolPasses), or one run for all of them in which each sum chunk goes through
    // every pass (ChunkPasses). The passes below that take `passes` hand it their loops.
    struct PoolPasses;
    struct ChunkPasses;
    // The passes of a substep after the collider candidates: the density iterations, the
    // shape match with its projection, the velocity update and the viscosity blend.
    template <class Passes>
    void SolvePositions(int iterations, float invDt, Passes& passes);
    template <class Passes>
    void SolveDensity(Passes& passes);
    template <class Passes>
    void ProjectColliders(bool friction, Passes& passes);
    // The velocity of slots [begin, end) from its move over a substep (1 / dt = invDt).
    void UpdateVelocities(float invDt, std::size_t begin, std::size_t end);
    // The XSPH blend, after the velocity update (UpdateVelocities) in its first run.
    template <class Passes>
    void ApplyViscosity(float invDt, Passes& passes);
    template <class Passes>
    void ApplyShapeMatching(Passes& passes);
    // fn(chunk, begin, end) over the active points, spread over the pool: chunk c is slots
    // [bounds[c], bounds[c + 1]) (by default the point chunks that follow the pair sums').
    template <class F>
    void ForPoints(F&& fn, const std::uint32_t* bounds = nullptr) {
        if (_pointChunks <= 1) {
            fn(0, std::size_t{0}, static_cast<std::size_t>(_n));
            return;
        }
        if (!bounds) bounds = _pointBounds;
        auto body = [&](int c) { fn(c, std::size_t{bounds[c]}, std::size_t{bounds[c + 1]}); };
        _pool->Run(_pointChunks, body);
    }
    // The point passes' chunk bounds, within the pair sums' chunks when there are sumChunks > 1.
    void CutPoints(int sumChunks);
    void BuildContacts(Vector3 origin, float scale);
    void Scatter();
    void Report();

    // Public, solver-index order.
    std::vector<Vector4> _positions, _velocities;
    std::vector<float> _invMasses;
    std::vector<std::uint8_t> _active;
    std::vector<Vector3> _rest;  // rest shape (creeps plastically), relative to the blueprint centroid
    std::vector<std::uint16_t> _groupOf;
    std::vector<Group> _groups;

    // Hot, structure of arrays, in cell-sorted order for the current step: _order[k] is the
    // solver index at slot k, _slotOf the reverse (−1 when not simulated).
    std::vector<std::uint32_t> _order;
    std::vector<std::int32_t> _slotOf;
    std::vector<float> _x, _y, _z;     // position at substep start
    std::vector<float> _px, _py, _pz;  // predicted position
    std::vector<float> _vx, _vy, _vz;
    std::vector<float> _w;             // inverse mass
    std::vector<float> _rx, _ry, _rz;  // rest shape
    std::vector<std::uint16_t> _g;     // group
    std::vector<float> _lambda;
    // Per neighbour pair: its first point (per search), and for one iteration (gradient,
    // weight) as four floats, the squared gradient and the tensile term.
    std::vector<std::uint32_t> _pairI;
    std::vector<float> _pairU, _pairGrad2, _pairTensile;
    std::vector<float> _pos4, _acc4;  // per point, four floats: position; a pass's sums
    std::vector<float> _sums8;        // per point, eight floats: the density pass's sums
    // Each substep the particles are put in layered cell order (see NeighbourGrid::LayeredOrder):
    // every pair then goes from a row to a later point in the same layer of cells or the next.
    // The per-point pair sums run over chunks of whole layers, all at once: each chunk first
    // adds the last layer before it into its own points, then runs its own rows, so each sum
    // takes the same terms in the same order as one pass over all rows, for any chunking.
    std::vector<std::uint32_t> _perm, _layer, _permU32;
    std::vector<std::uint16_t> _permU16;
    std::vector<float> _permF[10];
    int _sumChunks = 1;
    // Per sum chunk, how many passes of the substep's one run it has finished (ChunkPasses);
    // a line each, as each is written by its own thread and read by its neighbours'.
    struct alignas(64) ChunkProgress {
        std::atomic<std::uint32_t> passes{0};
    };
    ChunkProgress _progress[WorkerPool::kMaxThreads];
    bool _pairsForward = false;  // every pair goes to a later point (the layered order held)
    std::uint32_t _sumBounds[WorkerPool::kMaxThreads + 1] = {};
    std::vector<std::uint32_t> _layerStart;  // the first slot of each layer, then n
    std::uint32_t _sumLastLayer[WorkerPool::kMaxThreads] = {};
    std::vector<std::uint32_t> _candStart;  // per slot: nearby solid colliders (CSR into _cand)
    std::vector<Candidate> _cand;
    std::vector<Candidate> _chunkCand[WorkerPool::kMaxThreads];
    std::vector<FluidContact> _chunkContacts[WorkerPool::kMaxThreads];
    std::vector<std::uint32_t> _touches;  // per slot: a bit per nearby collider it may touch
    WorkerPool* _pool = nullptr;  // the shared pool, for the current step
    int _pointChunks = 1;
    std::uint32_t _pointBounds[WorkerPool::kMaxThreads + 1] = {};
    // Equal cuts of the active points, fixed for a step: for the passes that fill a list per
    // chunk, whose sizes then stay steady (no allocation in the steady step).
    std::uint32_t _evenBounds[WorkerPool::kMaxThreads + 1] = {};
    NeighbourGrid _grid;

    std::vector<ColliderState> _colliders;
    std::vector<std::uint32_t> _near;  // colliders near the whole body, for one pass
    std::vector<PreviousShape> _previous;
    unsigned _registryVersion = ~0u;
    std::vector<Vector3> _groupCentroid, _groupRestCentroid, _groupColumns;  // scratch per group
    std::vector<float> _groupCount;
    std::vector<FluidContact> _contacts;
    std::vector<Listener> _listeners;
    int _nextListenerId = 1;
    bool _reporting = false;
    int _n = 0;  // active particles in the hot arrays
    FluidStepProfile _profile;
    FluidStepClock _clock;

    // Kernel constants, refreshed when the spacing or the ratio changes.
    float _h = 0, _h2 = 0, _poly6 = 0, _spiky = 0, _restDensity = 1, _invRest = 1, _epsilon = 1, _wDeltaQ = 1;
    float _kernelSpacing = -1, _kernelRatio = -1;
};

}  // namespace engine
