// The fluid solver's step.
//
// Sections
//   registration and settings
//   particles (adding, resetting, activity)
//   the step: gather → colliders → substeps → contacts → scatter → report
//   substep passes: prediction, density constraints, colliders with friction, viscosity,
//                   shape matching
//   contacts and listeners
#include "platform/fluid/fluid_solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
// Eight-wide paths for the pair kernel and the density sums on x86 processors that have AVX2,
// chosen at run time (the build targets processors without it; the web build keeps the
// four-wide ones).
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define POURPAW_FLUID_AVX2 1
#else
#define POURPAW_FLUID_AVX2 0
#endif

#include "platform/fluid/fluid_blueprint.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collider_registry.h"
#include "platform/transform.h"

namespace engine {

ENGINE_REGISTER_STRUCT(FluidConstraintParameters)
ENGINE_REGISTER_COMPONENT(FluidSolver)

// --- registration and settings ----------------------------------------------------------------

void FluidConstraintParameters::Describe(TypeBuilder<FluidConstraintParameters>& t) {
    t.Field("enabled", &FluidConstraintParameters::enabled)
        .Field("stiffness", &FluidConstraintParameters::stiffness)
        .Field("plasticCreep", &FluidConstraintParameters::plasticCreep)
        .Field("plasticThreshold", &FluidConstraintParameters::plasticThreshold);
}

void FluidSolver::Describe(TypeBuilder<FluidSolver>& t) {
    t.Field("particleSpacing", &FluidSolver::particleSpacing)
        .Field("smoothingRatio", &FluidSolver::smoothingRatio)
        .Field("substeps", &FluidSolver::substeps)
        .Field("iterations", &FluidSolver::iterations)
        .Field("gravity", &FluidSolver::gravity)
        .Field("relaxation", &FluidSolver::relaxation)
        .Field("artificialPressure", &FluidSolver::artificialPressure)
        .Field("viscosity", &FluidSolver::viscosity)
        .Field("staticFriction", &FluidSolver::staticFriction)
        .Field("dynamicFriction", &FluidSolver::dynamicFriction)
        .Field("contactMargin", &FluidSolver::contactMargin)
        .Field("maxDisplacement", &FluidSolver::maxDisplacement)
        .Field("distanceConstraintParameters", &FluidSolver::distanceConstraintParameters);
}

void FluidSolver::OnEnable() {
    // Settings that cannot be simulated are reported once, here, and the solver stays idle.
    auto require = [this](bool ok, const char* what) {
        if (!ok)
            throw std::invalid_argument(std::string("FluidSolver on '") + gameObject()->name + "': " + what);
    };
    // Beyond these the kernel's ninth power of the radius leaves float range and the step divides by zero.
    require(particleSpacing >= 0.001f && particleSpacing <= 100, "particleSpacing must be 0.001 … 100");
    require(std::isfinite(smoothingRatio) && smoothingRatio > 1 && smoothingRatio <= 4,
            "smoothingRatio must be in (1, 4]");
    require(substeps >= 1 && substeps <= 64, "substeps must be 1 … 64");
    require(iterations >= 1 && iterations <= 64, "iterations must be 1 … 64");
    require(std::isfinite(maxDisplacement) && maxDisplacement > 0, "maxDisplacement must be > 0");
    require(std::isfinite(contactMargin) && contactMargin >= 0, "contactMargin must be >= 0");
    require(viscosity >= 0 && viscosity <= 1, "viscosity must be 0 … 1");
    require(relaxation > 0 && std::isfinite(relaxation), "relaxation must be > 0");
    require(std::isfinite(gravity.x + gravity.y + gravity.z), "gravity must be finite");
    Engine::Get().AddFixedStepSystem(this, kFluidStep);
}

void FluidSolver::OnDisable() {
    Engine::Get().RemoveFixedStepSystem(this);
}  // a no-op if never added

void FluidSolver::FixedStep(float dt) {
    Engine::Guarded(this, "FluidSolver step", [this, dt] { Step(dt); });
}

Vector3 FluidSolver::Origin() const {
    return transform()->position();
}

float FluidSolver::Scale() const {
    return transform()->lossyScale().x;
}

Vector3 FluidSolver::ToWorld(Vector4 local) const {
    return Origin() + Vector3(local) * Scale();
}

ColliderRegistry& FluidSolver::colliderRegistry() const {
    return ColliderRegistry::Current();
}

namespace {
// The smallest chunk of points a pass hands to a thread: the game's 1k body is one chunk per
// thread on 4 threads.
constexpr std::size_t kPointGrain = 128;
constexpr float kPi = 3.14159265358979f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The collider tests that run four particles at a time keep a bit per collider near the body.
constexpr std::size_t kNearBits = 32;

#if defined(__SSE2__)
// Per lane: yes where mask is set, else no.
inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
// |q_i| − e_i per axis for four points in a box's frame (a box's distance is at least their largest).
inline void BoxGaps(const __m128 q[3], Vector3 e, __m128 d[3]) {
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (int a = 0; a < 3; ++a) d[a] = _mm_sub_ps(_mm_and_ps(q[a], absMask), _mm_set1_ps(e[a]));
}
// Sets bit `bit` of bits[l] for each lane l set in the four-lane mask `lanes`.
inline void SetLaneBits(int lanes, std::size_t bit, std::uint32_t bits[4]) {
    for (int l = 0; l < 4; ++l)
        if (lanes & (1 << l)) bits[l] |= 1u << bit;
}
#endif
}  // namespace

void FluidSolver::UpdateKernel() {
    if (particleSpacing == _kernelSpacing && smoothingRatio == _kernelRatio) return;
    if (!(particleSpacing > 0) || !(smoothingRatio > 1))
        throw std::invalid_argument("FluidSolver needs particleSpacing > 0 and smoothingRatio > 1");
    _kernelSpacing = particleSpacing;
    _kernelRatio = smoothingRatio;
    _h = smoothingRatio * particleSpacing;
    _h2 = _h * _h;
    _poly6 = 315.0f / (64.0f * kPi * Mathf::Pow(_h, 9.0f));
    _spiky = -45.0f / (kPi * Mathf::Pow(_h, 6.0f));
    // Rest density and the gradient sum of a full neighbourhood, from the starting lattice,
    // so that a fresh blob starts without a pressure spike.
    double rho = 0, grad2 = 0;
    int reach = static_cast<int>(std::ceil(smoothingRatio));
    for (int k = -reach; k <= reach; ++k)
        for (int j = -reach; j <= reach; ++j)
            for (int i = -reach; i <= reach; ++i) {
                float r2 = particleSpacing * particleSpacing * static_cast<float>(i * i + j * j + k * k);
                if (r2 >= _h2) continue;
                float d = _h2 - r2;
                rho += _poly6 * d * d * d;
                if (r2 > 0) {
                    float r = std::sqrt(r2), t = _h - r;
                    double g = _spiky * t * t;
                    grad2 += g * g;
                }
            }
    _restDensity = static_cast<float>(rho);
    _invRest = 1.0f / _restDensity;
    _epsilon = static_cast<float>(grad2) * _invRest * _invRest;  // scaled by `relaxation` at use
    float dq = 0.2f * _h;
    float d = _h2 - dq * dq;
    _wDeltaQ = _poly6 * d * d * d;
}

// --- particles --------------------------------------------------------------------------------

int FluidSolver::AddParticles(const FluidBlueprint& blueprint, Vector3 origin) {
    int first = particleCount();
    auto count = blueprint.positions.size();
    if (_groups.size() >= 0xffff) throw std::length_error("too many fluid actors in one solver");
    _groups.push_back({first, static_cast<int>(count), Quaternion::identity()});
    std::size_t total = static_cast<std::size_t>(first) + count;
    _positions.resize(total);
    _velocities.resize(total);
    _invMasses.resize(total, 1.0f);
    _active.resize(total, 1);
    _rest.resize(total);
    _groupOf.resize(total, static_cast<std::uint16_t>(_groups.size() - 1));
    ResetParticles(first, blueprint, origin);
    return first;
}

void FluidSolver::ResetParticles(int first, const FluidBlueprint& blueprint, Vector3 origin) {
    Vector3 centroid;
    for (Vector3 p : blueprint.positions) centroid += p;
    if (!blueprint.positions.empty()) centroid = centroid / static_cast<float>(blueprint.positions.size());
    for (std::size_t i = 0; i < blueprint.positions.size(); ++i) {
        std::size_t s = static_cast<std::size_t>(first) + i;
        Vector3 p = origin + blueprint.positions[i];
        _positions[s] = {p.x, p.y, p.z, 0};
        _velocities[s] = Vector4::zero();
        _invMasses[s] = 1.0f;
        _rest[s] = blueprint.positions[i] - centroid;
    }
    for (Group& g : _groups)
        if (g.first == first) g.rotation = Quaternion::identity();
}

void FluidSolver::SetParticlesActive(int first, int count, bool active) {
    for (int i = first; i < first + count; ++i) _active[static_cast<std::size_t>(i)] = active ? 1 : 0;
}

// --- the step ---------------------------------------------------------------------------------

void FluidSolver::Step(float dt) {
    _contacts.clear();
    float scale = Scale();
    if (!(scale > 0) || !std::isfinite(scale)) {
        Report();
        throw std::runtime_error("FluidSolver on '" + gameObject()->name + "' has a non-positive scale " +
                                 ToString(scale) + "; the step was skipped");
    }
    if (dt > 0 && substeps > 0 && iterations > 0) {
        _clock.Start();
        _pool = &WorkerPool::Shared();
        UpdateKernel();
        Vector3 origin = Origin();
        // Chunks of at least kPointGrain particles: below two of them a step runs inline, as
        // the handoffs would cost more than they save.
        _n = static_cast<int>(std::count(_active.begin(), _active.end(), std::uint8_t{1}));
        _pointChunks = ChunkCount(*_pool, static_cast<std::size_t>(_n), kPointGrain);
        for (int c = 0; c <= _pointChunks; ++c)
            _evenBounds[c] = static_cast<std::uint32_t>(ChunkBegin(static_cast<std::size_t>(_n), _pointChunks, c));
        CutPoints(1);
        WorkerPool::CallerOnItsCpu onItsCpu(*_pool, _pointChunks > 1);
        Gather();
        GatherColliders(origin, scale);
        int n = std::max(1, substeps);
        float sub = dt / static_cast<float>(n);
        for (int s = 0; s < n; ++s)
            Substep(sub, static_cast<float>(s) / static_cast<float>(n),
                    static_cast<float>(s + 1) / static_cast<float>(n), s == 0);
        Scatter();
        _clock.Lap(_profile, FluidStepProfile::Prepare);
        BuildContacts(origin, scale);
        _clock.Lap(_profile, FluidStepProfile::Contacts);
        ++_profile.steps;
    }
    Report();
}

void FluidSolver::Gather() {
    // Active particles in index order (each substep puts them in cell order, PredictAndReorder): the
    // chunks over the solver indices count theirs first, so each knows where its slots begin;
    // with every particle active (the common case) a chunk's first slot is its first index.
    std::size_t total = _positions.size();
    for (auto* v :
         {&_x, &_y, &_z, &_px, &_py, &_pz, &_vx, &_vy, &_vz, &_w, &_rx, &_ry, &_rz, &_lambda})
        v->resize(total);
    for (auto& v : _permF) v.resize(total);
    _order.resize(total);
    _slotOf.resize(total);
    _pos4.resize(4 * total);
    _acc4.resize(4 * total);
    _sums8.resize(8 * total);
    _g.resize(total);
    _candStart.resize(total + 1);
    _touches.resize(total);
    const int chunks = _pointChunks;
    std::size_t firstSlot[WorkerPool::kMaxThreads + 1] = {};
    if (chunks > 1 && static_cast<std::size_t>(_n) == total) {
        for (int c = 0; c < chunks; ++c) firstSlot[c] = ChunkBegin(total, chunks, c);
    } else if (chunks > 1) {
        ParallelRanges(*_pool, total, chunks, [&](int c, std::size_t begin, std::size_t end) {
            firstSlot[c + 1] = static_cast<std::size_t>(
                std::count(_active.begin() + static_cast<std::ptrdiff_t>(begin),
                           _active.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{1}));
        });
        for (int c = 0; c < chunks; ++c) firstSlot[c + 1] += firstSlot[c];
    }
    ParallelRanges(*_pool, total, chunks, [&](int c, std::size_t begin, std::size_t end) {
        std::size_t k = firstSlot[c];
        for (std::size_t i = begin; i < end; ++i) {
            if (!_active[i]) {
                _slotOf[i] = -1;
                continue;
            }
            _order[k] = static_cast<std::uint32_t>(i);
            const Vector4& p = _positions[i];
            const Vector4& v = _velocities[i];
            _x[k] = p.x;
            _y[k] = p.y;
            _z[k] = p.z;
            _vx[k] = v.x;
            _vy[k] = v.y;
            _vz[k] = v.z;
            _w[k] = _invMasses[i] > 0 ? 1.0f : 0.0f;  // equal masses; 0 pins a particle
            _rx[k] = _rest[i].x;
            _ry[k] = _rest[i].y;
            _rz[k] = _rest[i].z;
            _g[k] = _groupOf[i];
            ++k;
        }
    });
}

void FluidSolver::PredictAndReorder(float dt) {
    // Gravity, the speed cap and the predicted positions, made chunk by chunk in the layered
    // order's first pass, just before it bins them.
    const float inv = 1.0f / Scale();
    const float gx = gravity.x * inv * dt, gy = gravity.y * inv * dt, gz = gravity.z * inv * dt;
    const float vmax = maxDisplacement * _h / dt, vmax2 = vmax * vmax;
    // The velocities are not kept: the substep makes them again from the moves at its end
    // (UpdateVelocities), so they are not carried through the reordering either.
    auto predict = [&](std::size_t begin, std::size_t end) {
        std::size_t k = begin;
#if defined(__SSE2__)
        // Four at a time, the same operations lane by lane; a pinned particle stays put.
        const __m128 g[3] = {_mm_set1_ps(gx), _mm_set1_ps(gy), _mm_set1_ps(gz)};
        const __m128 vdt = _mm_set1_ps(dt), vcap = _mm_set1_ps(vmax), vcap2 = _mm_set1_ps(vmax2);
        float* const v[3] = {_vx.data(), _vy.data(), _vz.data()};
        const float* const x[3] = {_x.data(), _y.data(), _z.data()};
        float* const p[3] = {_px.data(), _py.data(), _pz.data()};
        for (; k + 4 <= end; k += 4) {
            __m128 u[3];
            for (int a = 0; a < 3; ++a) u[a] = _mm_add_ps(_mm_loadu_ps(v[a] + k), g[a]);
            const __m128 v2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u[0], u[0]), _mm_mul_ps(u[1], u[1])), _mm_mul_ps(u[2], u[2]));
            const __m128 capped = _mm_cmpgt_ps(v2, vcap2);
            const __m128 scale = _mm_div_ps(vcap, _mm_sqrt_ps(v2));
            const __m128 pinned = _mm_cmpeq_ps(_mm_loadu_ps(_w.data() + k), _mm_setzero_ps());
            for (int a = 0; a < 3; ++a) {
                const __m128 va = Select(capped, _mm_mul_ps(u[a], scale), u[a]);
                const __m128 xa = _mm_loadu_ps(x[a] + k);
                _mm_storeu_ps(p[a] + k, Select(pinned, xa, _mm_add_ps(xa, _mm_mul_ps(va, vdt))));
            }
        }
#endif
        for (; k < end; ++k) {
            if (_w[k] == 0) {
                _px[k] = _x[k], _py[k] = _y[k], _pz[k] = _z[k];
                continue;
            }
            float vx = _vx[k] + gx, vy = _vy[k] + gy, vz = _vz[k] + gz;
            float v2 = vx * vx + vy * vy + vz * vz;
            if (v2 > vmax2) {
                float s = vmax / std::sqrt(v2);
                vx *= s, vy *= s, vz *= s;
            }
            _px[k] = _x[k] + vx * dt;
            _py[k] = _y[k] + vy * dt;
            _pz[k] = _z[k] + vz * dt;
        }
    };
    const NeighbourGrid::ChunkPass prediction{
        [](void* c, std::size_t begin, std::size_t end) { (*static_cast<decltype(predict)*>(c))(begin, end); },
        &predict};
    // Layered cell order of the predicted positions: locality for the passes, and the order
    // the chunked pair sums need. Far-flung bodies keep their order and sum in one chunk.
    _pairsForward =
        _grid.LayeredOrder(_px.data(), _py.data(), _pz.data(), _n, _h, _perm, _layer, _pool, prediction);
    if (!_pairsForward) return;
    const std::uint32_t* perm = _perm.data();
    std::vector<float>* arrays[10] = {&_x, &_y, &_z, &_px, &_py, &_pz, &_w, &_rx, &_ry, &_rz};
    _permU32.resize(_order.size());
    _permU16.resize(_g.size());
    ForPoints([&](int, std::size_t begin, std::size_t end) {
        for (int a = 0; a < 10; ++a) {
            const float* from = arrays[a]->data();
            float* to = _permF[a].data();
            for (std::size_t k = begin; k < end; ++k) to[k] = from[perm[k]];
        }
        for (std::size_t k = begin; k < end; ++k) _permU32[k] = _order[perm[k]], _permU16[k] = _g[perm[k]];
    });
    // Only the active prefix was permuted; the rest is unused this step.
    for (int a = 0; a < 10; ++a) arrays[a]->swap(_permF[a]);
    _order.swap(_permU32);
    _g.swap(_permU16);
}

void FluidSolver::ChunkLayers() {
    // The pair sums' chunks: whole layers of cells, one chunk per thread, cut where they cost
    // the same (pairs counted, the layer before a chunk's first included): the largest chunk as
    // small as a greedy cut can make it. (The sums do not depend on where the cuts are.)
    _sumChunks = 1;
    const int wanted = !_pairsForward || _pointChunks <= 1 ? 1 : _pool->size();
    if (wanted <= 1) return;
    const std::size_t n = static_cast<std::size_t>(_n);
    const std::uint32_t* layer = _layer.data();
    const std::uint32_t* off = _grid.offsets();
    _layerStart.clear();
    for (std::size_t k = 0; k < n; ++k)
        if (k == 0 || layer[k] != layer[k - 1]) _layerStart.push_back(static_cast<std::uint32_t>(k));
    _layerStart.push_back(static_cast<std::uint32_t>(n));
    const std::size_t layers = _layerStart.size() - 1;
    auto pairs = [&](std::size_t l) { return std::uint64_t{off[_layerStart[l + 1]]} - off[_layerStart[l]]; };
    // Chunks from layer 0 on, each as long as it stays within `most`; the number of chunks.
    auto cut = [&](std::uint64_t most, bool keep) {
        int chunks = 0;
        std::size_t l = 0;
        while (l < layers) {
            // A chunk also reads the rows of the layer before it again.
            std::uint64_t cost = l > 0 ? pairs(l - 1) : 0;
            std::size_t first = l;
            do cost += pairs(l++);
            while (l < layers && cost + pairs(l) <= most);
            if (keep) {
                _sumBounds[chunks] = _layerStart[first];
                _sumLastLayer[chunks] = _layerStart[l - 1];
            }
            if (++chunks > wanted) return chunks;
        }
        if (keep) _sumBounds[chunks] = static_cast<std::uint32_t>(n);
        return chunks;
    };
    std::uint64_t lo = 0, hi = 0;
    for (std::size_t l = 0; l < layers; ++l) hi += 2 * pairs(l);
    while (lo + 1 < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        (cut(mid, false) <= wanted ? hi : lo) = mid;
    }
    _sumChunks = cut(hi, true);
}

void FluidSolver::CutPoints(int sumChunks) {
    // The point passes' chunks: when they split the pair sums' chunks evenly, each sum chunk
    // in equal parts, so that thread t's block of a point pass is the points of its sum chunk
    // and a point's data stays in one core's cache from pass to pass; else equal parts of all.
    // Inner bounds on multiples of 16 where that keeps them in order. (Each pass's results
    // depend on the chunk index only, not on where the bounds are.)
    const int chunks = _pointChunks;
    const auto n = static_cast<std::uint32_t>(_n);
    _pointBounds[0] = 0;
    if (sumChunks > 1 && chunks % sumChunks == 0) {
        const int parts = chunks / sumChunks;
        for (int s = 0; s < sumChunks; ++s) {
            const std::uint64_t first = _sumBounds[s], length = _sumBounds[s + 1] - first;
            for (int j = s == 0 ? 1 : 0; j < parts; ++j) {
                const auto exact = static_cast<std::uint32_t>(first + length * static_cast<std::uint64_t>(j) / parts);
                const std::uint32_t aligned = exact & ~15u, before = _pointBounds[s * parts + j - 1];
                _pointBounds[s * parts + j] = aligned > before ? aligned : exact;
            }
        }
    } else {
        std::copy_n(_evenBounds, chunks, _pointBounds);
    }
    _pointBounds[chunks] = n;
}

void FluidSolver::Scatter() {
    // The write-back to solver-index order, and the map from solver index to slot that the
    // contact report reads (inactive particles kept −1 from Gather).
    ForPoints([&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::uint32_t i = _order[k];
            _positions[i] = {_x[k], _y[k], _z[k], 0};
            _velocities[i] = {_vx[k], _vy[k], _vz[k], 0};
            _rest[i] = {_rx[k], _ry[k], _rz[k]};
            _slotOf[i] = static_cast<std::int32_t>(k);
        }
    });
}

namespace {
Shape ToSolverSpace(Shape s, Vector3 origin, float invScale) {
    s.pose.position = (s.pose.position - origin) * invScale;
    s.halfExtents = s.halfExtents * invScale;
    s.radius *= invScale;
    s.halfHeight *= invScale;
    return s;
}

Shape Interpolate(const Shape& a, const Shape& b, float t) {
    if (t >= 1) return b;
    Shape s = b;
    s.pose.position = Vector3::LerpUnclamped(a.pose.position, b.pose.position, t);
    s.pose.rotation = Quaternion::SlerpUnclamped(a.pose.rotation, b.pose.rotation, t);
    return s;
}
}  // namespace

void FluidSolver::GatherColliders(Vector3 origin, float scale) {
    const ColliderRegistry& reg = colliderRegistry();
    if (reg.version() != _registryVersion) {
        // Colliders came or went: forget the previous poses rather than risk a reused slot.
        _registryVersion = reg.version();
        _previous.assign(static_cast<std::size_t>(reg.Count()), PreviousShape{});
    }
    _colliders.clear();
    float inv = 1.0f / scale;
    for (int i = 0; i < reg.Count(); ++i) {
        Collider* c = reg.GetCollider(i);
        PreviousShape& prev = _previous[static_cast<std::size_t>(i)];
        if (!c || !c->IsLive() || !c->affectsFluid) {
            prev.collider = nullptr;
            continue;
        }
        Shape world = c->WorldShape();
        Shape before = prev.collider == c ? prev.shape : world;
        prev = {c, world};
        ColliderState st;
        st.index = i;
        st.trigger = c->isTrigger;
        st.staticFriction = c->friction >= 0 ? c->friction : staticFriction;
        st.dynamicFriction = c->friction >= 0 ? c->friction : dynamicFriction;
        st.from = ToSolverSpace(before, origin, inv);
        st.to = ToSolverSpace(world, origin, inv);
        st.before = st.from;
        st.now = st.to;
        _colliders.push_back(st);
    }
}

// --- substep passes ---------------------------------------------------------------------------

// A substep's passes from the density iterations on, spread over the pool, a run each.
struct FluidSolver::PoolPasses {
    FluidSolver& solver;
    // fn(chunk, begin, end) over the points, then over the pairs.
    template <class F>
    void Points(F&& fn) {
        solver.ForPoints(fn);
    }
    template <class F>
    void Pairs(std::size_t pairs, F&& fn) {
        ParallelRanges(*solver._pool, pairs, ChunkCount(*solver._pool, pairs, 8 * kPointGrain), fn);
    }
    // readsAfter: whether the rows read what the pass before made for the points after them.
    template <class Rows, class Finish>
    void Sums(Rows&& rows, Finish&& finish, bool /*readsAfter*/) {
        solver.SumOverPairs(rows, finish);
    }
    // fn() on one thread, after the passes before it and before those after it.
    template <class F>
    void Serial(F&& fn) {
        fn();
    }
    void Lap(FluidStepProfile::Phase phase) { solver._clock.Lap(solver._profile, phase); }
};

// Sum chunk c's share of every pass of a substep from the density iterations on, as one
// chunk of a run that holds them all. Its points are slots [_sumBounds[c], _sumBounds[c + 1])
// in every pass and its pairs are its rows', so a pass waits only for the chunks next to it,
// for what it reads of theirs: the pair terms for the positions of the next chunk's first
// layer; the density sums for the pair terms of the last layer before the chunk; the
// corrections and the viscosity blend for both neighbours' λ or velocities. It waits for that
// neighbour to have finished as many passes as this chunk has. That also keeps a neighbour
// from overwriting what this chunk still reads: one that finished pass p + 1 had waited for
// this chunk to finish pass p. Every chunk makes what the pass-by-pass form makes for its
// points and rows, in the same order: the same bits, without the runs between the passes.
// There are never more sum chunks than pool threads, so each chunk waited for can run meanwhile.
struct FluidSolver::ChunkPasses {
    FluidSolver& solver;
    int c;
    std::uint32_t finished = 0;  // passes

    void Done() { solver._progress[c].passes.store(++finished, std::memory_order_release); }
    void AwaitBefore() const {
        if (c > 0) WorkerPool::WaitAtLeast(solver._progress[c - 1].passes, finished);
    }
    void AwaitAfter() const {
        if (c + 1 < solver._sumChunks) WorkerPool::WaitAtLeast(solver._progress[c + 1].passes, finished);
    }
    template <class F>
    void Points(F&& fn) {
        fn(c, std::size_t{solver._sumBounds[c]}, std::size_t{solver._sumBounds[c + 1]});
        Done();
    }
    template <class F>
    void Pairs(std::size_t, F&& fn) {
        AwaitAfter();
        const std::uint32_t* off = solver._grid.offsets();
        fn(c, std::size_t{off[solver._sumBounds[c]]}, std::size_t{off[solver._sumBounds[c + 1]]});
        Done();
    }
    template <class Rows, class Finish>
    void Sums(Rows&& rows, Finish&&, bool readsAfter) {
        AwaitBefore();
        if (readsAfter) AwaitAfter();
        solver.SumChunk(rows, c);
        Done();
    }
    // The first chunk runs fn once every chunk has finished the passes before it; the others
    // wait for it.
    template <class F>
    void Serial(F&& fn) {
        if (c == 0) {
            for (int o = 1; o < solver._sumChunks; ++o)
                WorkerPool::WaitAtLeast(solver._progress[o].passes, finished);
            fn();
        } else {
            WorkerPool::WaitAtLeast(solver._progress[0].passes, finished + 1);
        }
        Done();
    }
    // The first chunk's times go to the profile (the calling thread waits in the run meanwhile).
    void Lap(FluidStepProfile::Phase phase) {
        if (c == 0) solver._clock.Lap(solver._profile, phase);
    }
};

template <class Passes>
void FluidSolver::SolvePositions(int iterations, float invDt, Passes& passes) {
    for (int it = 0; it < iterations; ++it) {
        SolveDensity(passes);
        passes.Lap(FluidStepProfile::Density);
        ProjectColliders(true, passes);
        passes.Lap(FluidStepProfile::Colliders);
    }
    if (distanceConstraintParameters.enabled && distanceConstraintParameters.stiffness > 0) {
        ApplyShapeMatching(passes);
        passes.Lap(FluidStepProfile::Shape);
        ProjectColliders(false, passes);
        passes.Lap(FluidStepProfile::Colliders);
    }
    // The velocities from the moves, in the viscosity pass's first run when there is one.
    if (viscosity > 0) {
        ApplyViscosity(invDt, passes);
        passes.Lap(FluidStepProfile::Viscosity);
    } else {
        passes.Points([&](int, std::size_t begin, std::size_t end) { UpdateVelocities(invDt, begin, end); });
        passes.Lap(FluidStepProfile::Prepare);
    }
}

void FluidSolver::Substep(float dt, float f0, float f1, bool first) {
    for (ColliderState& c : _colliders) {
        // This substep starts where the last one ended. (The frames are made for the
        // colliders near the body only, in FindCandidates.)
        Vector3 lo0, hi0;
        if (first) {
            c.before = Interpolate(c.from, c.to, f0);
            c.before.Bounds(&lo0, &hi0);
        } else {
            c.before = c.now;
            lo0 = c.nowLo, hi0 = c.nowHi;
        }
        c.now = Interpolate(c.from, c.to, f1);
        // Swept bounds: a collider that jumps (a pan put on its circle in one frame) still
        // meets the particles in the space it swept through.
        c.now.Bounds(&c.nowLo, &c.nowHi);
        for (int a = 0; a < 3; ++a)
            c.lo[a] = std::min(c.nowLo[a], lo0[a]), c.hi[a] = std::max(c.nowHi[a], hi0[a]);
    }
    PredictAndReorder(dt);
    _clock.Lap(_profile, FluidStepProfile::Prepare);
    _grid.BuildLayered(_px.data(), _py.data(), _pz.data(), _n, _h, _pool);  // in the layered order
    ChunkLayers();
    CutPoints(_sumChunks);
    IndexPairs();
    _clock.Lap(_profile, FluidStepProfile::Search);
    FindCandidates(particleRadius() + _h);
    _clock.Lap(_profile, FluidStepProfile::Colliders);
    const float invDt = 1.0f / dt;
    if (_pairsForward && _sumChunks > 1) {
        for (int c = 0; c < _sumChunks; ++c) _progress[c].passes.store(0, std::memory_order_relaxed);
        auto chunk = [&](int c) {
            ChunkPasses passes{*this, c};
            SolvePositions(iterations, invDt, passes);
        };
        _pool->Run(_sumChunks, chunk);
        // The wait for the other chunks' end, to the last pass's phase.
        _clock.Lap(_profile, viscosity > 0 ? FluidStepProfile::Viscosity : FluidStepProfile::Prepare);
    } else {
        PoolPasses passes{*this};
        SolvePositions(iterations, invDt, passes);
    }
    std::swap(_x, _px);
    std::swap(_y, _py);
    std::swap(_z, _pz);
}

void FluidSolver::NearColliders(Vector3 lo, Vector3 hi, bool solidOnly) {
    // Broad phase: the colliders whose bounds meet the box around the whole body, in
    // collider order. In the game most of a stage's floors and blocks are far away.
    _near.clear();
    _near.reserve(_colliders.size());  // grows only with the collider count, not as the body moves
    for (std::size_t c = 0; c < _colliders.size(); ++c) {
        const ColliderState& s = _colliders[c];
        if (solidOnly && s.trigger) continue;
        if (hi.x < s.lo.x || lo.x > s.hi.x || hi.y < s.lo.y || lo.y > s.hi.y || hi.z < s.lo.z ||
            lo.z > s.hi.z)
            continue;
        _near.push_back(static_cast<std::uint32_t>(c));
    }
}

void FluidSolver::BodyBox(float reach, bool swept, Vector3* lo, Vector3* hi) {
    // Per chunk, then over the chunks: a minimum and a maximum are the same in any order, and
    // the reach, added once at the end, moves every point's bound alike.
    Vector3 los[WorkerPool::kMaxThreads], his[WorkerPool::kMaxThreads];
    const float* const ends[2][3] = {{_x.data(), _y.data(), _z.data()}, {_px.data(), _py.data(), _pz.data()}};
    const float* __restrict w = _w.data();
    ForPoints([&](int chunk, std::size_t begin, std::size_t end) {
        float l[3] = {kInfinity, kInfinity, kInfinity}, h[3] = {-kInfinity, -kInfinity, -kInfinity};
        std::size_t k = begin;
#if defined(__SSE2__)
        // Four points at a time; with the move, a pinned point (inverse mass 0) counts for nothing.
        const __m128 inf = _mm_set1_ps(kInfinity), negInf = _mm_set1_ps(-kInfinity);
        __m128 l4[3] = {inf, inf, inf}, h4[3] = {negInf, negInf, negInf};
        for (; k + 4 <= end; k += 4) {
            const __m128 skip = swept ? _mm_cmpeq_ps(_mm_loadu_ps(w + k), _mm_setzero_ps()) : _mm_setzero_ps();
            for (int a = 0; a < 3; ++a) {
                __m128 from = _mm_loadu_ps(ends[0][a] + k), to = swept ? _mm_loadu_ps(ends[1][a] + k) : from;
                __m128 low = _mm_min_ps(from, to), high = _mm_max_ps(from, to);
                l4[a] = _mm_min_ps(l4[a], Select(skip, inf, low)), h4[a] = _mm_max_ps(h4[a], Select(skip, negInf, high));
            }
        }
        for (int a = 0; a < 3; ++a) {
            alignas(16) float lanes[2][4];
            _mm_store_ps(lanes[0], l4[a]), _mm_store_ps(lanes[1], h4[a]);
            for (int i = 0; i < 4; ++i) l[a] = std::min(l[a], lanes[0][i]), h[a] = std::max(h[a], lanes[1][i]);
        }
#endif
        for (; k < end; ++k) {
            if (swept && w[k] == 0) continue;
            for (int a = 0; a < 3; ++a) {
                const float from = ends[0][a][k], to = swept ? ends[1][a][k] : from;
                l[a] = std::min(l[a], std::min(from, to)), h[a] = std::max(h[a], std::max(from, to));
            }
        }
        los[chunk] = {l[0], l[1], l[2]}, his[chunk] = {h[0], h[1], h[2]};
    });
    *lo = los[0], *hi = his[0];
    for (int c = 1; c < _pointChunks; ++c)
        for (int i = 0; i < 3; ++i) (*lo)[i] = std::min((*lo)[i], los[c][i]), (*hi)[i] = std::max((*hi)[i], his[c][i]);
    for (int i = 0; i < 3; ++i) (*lo)[i] -= reach, (*hi)[i] += reach;
}

namespace {
// The largest of |q_i| − e_i: a lower bound of a box's signed distance at q (box frame).
inline float FaceGap(Vector3 q, Vector3 e) {
    return std::max(std::max(std::fabs(q.x) - e.x, std::fabs(q.y) - e.y), std::fabs(q.z) - e.z);
}

// The first face plane of a box of half extents e (box frame) that q lies beyond, in the order
// +x, −x, +y, −y, +z, −z, as 2 · axis + (1 on the negative side); −1 when it lies beyond none.
inline int OutsidePlane(Vector3 q, Vector3 e) {
    for (int i = 0; i < 3; ++i) {
        if (q[i] > e[i]) return 2 * i;
        if (q[i] < -e[i]) return 2 * i + 1;
    }
    return -1;
}
}  // namespace

void FluidSolver::FindCandidates(float reach) {
    // The union of the particles' boxes below, so a collider outside it meets none of them.
    Vector3 lo, hi;
    BodyBox(reach, true, &lo, &hi);
    NearColliders(lo, hi, true);
    const float radius = particleRadius();
    for (std::uint32_t c : _near) {
        ColliderState& s = _colliders[c];
        for (auto [shape, frame] : {std::pair{&s.before, &s.beforeFrame}, std::pair{&s.now, &s.nowFrame}}) {
            const Quaternion& q = shape->pose.rotation;
            *frame = {shape->pose.position, q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
        }
        // A collider that keeps its pose over the substep carries nothing along (the friction
        // below then skips the carried move, which would be exactly zero).
        s.still = std::memcmp(&s.beforeFrame, &s.nowFrame, sizeof(Frame)) == 0;
        // A box's faces for the projection, made once per substep: what a particle's centre must
        // stay out of, and the faces' outward normals in solver space (+x, −x, +y, −y, +z, −z).
        s.reach = s.now.halfExtents + Vector3{radius, radius, radius};
        for (int face = 0; face < 6; ++face) {
            Vector3 ln = Vector3::zero();
            ln[face >> 1] = (face & 1) != 0 ? -1.0f : 1.0f;
            s.faceNormal[face] = s.nowFrame.Direction(ln);
        }
    }
    // Whether collider c may meet particle k this substep: the swept box of the particle's move
    // (so a fast particle still meets a thin wall) against the collider's swept bounds, then,
    // for a box, the faces' gaps at both ends of the move (in the box's frame at each end: the
    // move relative to the collider counts, so a collider sweeping past a resting particle is
    // still tested against it). A box's distance is at least the largest of |q_i| − e_i
    // (exactly that inside; outside the root of a sum of squares that holds it), so a point
    // beyond the limit by that measure at both ends is dropped without the distances.
    auto mayMeet = [&](std::size_t k, const ColliderState& s) {
        float lx = std::min(_x[k], _px[k]) - reach, hx = std::max(_x[k], _px[k]) + reach;
        float ly = std::min(_y[k], _py[k]) - reach, hy = std::max(_y[k], _py[k]) + reach;
        float lz = std::min(_z[k], _pz[k]) - reach, hz = std::max(_z[k], _pz[k]) + reach;
        if (hx < s.lo.x || lx > s.hi.x || hy < s.lo.y || ly > s.hi.y || hz < s.lo.z || lz > s.hi.z) return false;
        if (s.before.kind != ShapeKind::Box || s.now.kind != ShapeKind::Box) return true;
        const Vector3 a = s.beforeFrame.ToLocal({_x[k], _y[k], _z[k]}), b = s.nowFrame.ToLocal({_px[k], _py[k], _pz[k]});
        const float limit = reach + (b - a).magnitude();
        return !(FaceGap(a, s.before.halfExtents) > limit && FaceGap(b, s.now.halfExtents) > limit);
    };
    // The exact test of a collider that may meet particle k: the distance once per substep spares
    // the iterations the far particles inside a tilted floor's bounds. For a box, what stays
    // fixed over the iterations goes with the candidate.
    auto consider = [&](std::size_t k, std::uint32_t c, std::vector<Candidate>& out) {
        const ColliderState& s = _colliders[c];
        const Vector3 a = s.beforeFrame.ToLocal({_x[k], _y[k], _z[k]}), b = s.nowFrame.ToLocal({_px[k], _py[k], _pz[k]});
        const float limit = reach + (b - a).magnitude();
        if (std::min(s.before.DistanceLocal(a), s.now.DistanceLocal(b)) > limit) return;
        Candidate cand{c, -1, 1.0f, a};
        if (s.now.kind == ShapeKind::Box) {
            const Vector3 ex = s.reach;
            cand.axis = -2 - OutsidePlane(a, ex);
            if (std::fabs(a.x) <= ex.x && std::fabs(a.y) <= ex.y && std::fabs(a.z) <= ex.z) {
                // Already touching at the substep start: it leaves by the face nearest to where
                // it was then (see ProjectColliders).
                Vector3 an;
                (void)s.now.SignedDistanceLocal(a, &an);
                cand.axis = std::fabs(an.x) > 0.5f ? 0 : (std::fabs(an.y) > 0.5f ? 1 : 2);
                cand.side = an[cand.axis] < 0 ? -1.0f : 1.0f;
            }
        }
        out.push_back(cand);
    };
    const std::size_t nearCount = _near.size();
    // Per chunk of particles (equal cuts), in particle order; the chunks' lists are joined in order.
    std::size_t sizes[WorkerPool::kMaxThreads];
    ForPoints([&](int chunk, std::size_t begin, std::size_t end) {
        // A chunk's list grows in a local of its thread (its buffer swapped in and back out): the
        // chunks' vectors sit side by side, and pushing through them had the threads taking
        // each other's cache lines at every candidate.
        std::vector<Candidate> local;
        if (_pointChunks > 1) local.swap(_chunkCand[chunk]);
        std::vector<Candidate>& out = _pointChunks == 1 ? _cand : local;
        out.clear();
        std::size_t k = begin;
#if defined(__SSE2__)
        // Four particles at a time through the first tests, with the same operations lane by
        // lane, for up to kNearBits colliders near the body: a bit per collider and particle.
        if (nearCount <= kNearBits)
            for (; k + 4 <= end; k += 4) {
                std::uint32_t meets[4] = {0, 0, 0, 0};
                MayMeetFour(k, reach, meets);
                for (std::size_t l = 0; l < 4; ++l) {
                    for (std::uint32_t m = meets[l]; m != 0; m &= m - 1)
                        consider(k + l, _near[static_cast<std::size_t>(std::countr_zero(m))], out);
                    _candStart[k + l + 1] = static_cast<std::uint32_t>(out.size());
                }
            }
#endif
        for (; k < end; ++k) {
            if (_w[k] != 0)
                for (std::uint32_t c : _near)
                    if (mayMeet(k, _colliders[c])) consider(k, c, out);
            _candStart[k + 1] = static_cast<std::uint32_t>(out.size());
        }
        sizes[chunk] = out.size();
        if (_pointChunks > 1) local.swap(_chunkCand[chunk]);
    }, _evenBounds);
    JoinChunkLists(*_pool, _pointChunks, _evenBounds, _chunkCand, sizes, _cand, _candStart.data());
}

#if defined(__SSE2__)
void FluidSolver::MayMeetFour(std::size_t k, float reach, std::uint32_t meets[4]) const {
    // The first tests of FindCandidates for particles k … k + 3 (a pinned one meets nothing).
    const __m128 x = _mm_loadu_ps(_x.data() + k), y = _mm_loadu_ps(_y.data() + k), z = _mm_loadu_ps(_z.data() + k);
    const __m128 px = _mm_loadu_ps(_px.data() + k), py = _mm_loadu_ps(_py.data() + k),
                 pz = _mm_loadu_ps(_pz.data() + k);
    const __m128 moves = _mm_cmpneq_ps(_mm_loadu_ps(_w.data() + k), _mm_setzero_ps());
    const __m128 r = _mm_set1_ps(reach);
    const __m128 lx = _mm_sub_ps(_mm_min_ps(x, px), r), hx = _mm_add_ps(_mm_max_ps(x, px), r);
    const __m128 ly = _mm_sub_ps(_mm_min_ps(y, py), r), hy = _mm_add_ps(_mm_max_ps(y, py), r);
    const __m128 lz = _mm_sub_ps(_mm_min_ps(z, pz), r), hz = _mm_add_ps(_mm_max_ps(z, pz), r);
    auto toLocal = [](const Frame& f, __m128 qx, __m128 qy, __m128 qz, __m128 out[3]) {
        const __m128 dx = _mm_sub_ps(qx, _mm_set1_ps(f.origin.x)), dy = _mm_sub_ps(qy, _mm_set1_ps(f.origin.y)),
                     dz = _mm_sub_ps(qz, _mm_set1_ps(f.origin.z));
        const Vector3* axes[3] = {&f.x, &f.y, &f.z};
        for (int i = 0; i < 3; ++i)
            out[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_set1_ps(axes[i]->x)), _mm_mul_ps(dy, _mm_set1_ps(axes[i]->y))),
                                _mm_mul_ps(dz, _mm_set1_ps(axes[i]->z)));
    };
    auto faceGap = [](const __m128 q[3], Vector3 e) {
        __m128 g[3];
        BoxGaps(q, e, g);
        return _mm_max_ps(_mm_max_ps(g[0], g[1]), g[2]);  // compared only, so the sign of a zero is moot
    };
    for (std::size_t i = 0; i < _near.size(); ++i) {
        const ColliderState& s = _colliders[_near[i]];
        __m128 out = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(hx, _mm_set1_ps(s.lo.x)), _mm_cmpgt_ps(lx, _mm_set1_ps(s.hi.x))),
                               _mm_or_ps(_mm_cmplt_ps(hy, _mm_set1_ps(s.lo.y)), _mm_cmpgt_ps(ly, _mm_set1_ps(s.hi.y))));
        out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(hz, _mm_set1_ps(s.lo.z)), _mm_cmpgt_ps(lz, _mm_set1_ps(s.hi.z))));
        __m128 may = _mm_andnot_ps(out, moves);
        if (_mm_movemask_ps(may) == 0) continue;
        if (s.before.kind == ShapeKind::Box && s.now.kind == ShapeKind::Box) {
            __m128 a[3], b[3];
            toLocal(s.beforeFrame, x, y, z, a);
            toLocal(s.nowFrame, px, py, pz, b);
            const __m128 mx = _mm_sub_ps(b[0], a[0]), my = _mm_sub_ps(b[1], a[1]), mz = _mm_sub_ps(b[2], a[2]);
            const __m128 move = _mm_sqrt_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(mx, mx), _mm_mul_ps(my, my)), _mm_mul_ps(mz, mz)));
            const __m128 limit = _mm_add_ps(r, move);
            const __m128 clear = _mm_and_ps(_mm_cmpgt_ps(faceGap(a, s.before.halfExtents), limit),
                                            _mm_cmpgt_ps(faceGap(b, s.now.halfExtents), limit));
            may = _mm_andnot_ps(clear, may);
        }
        SetLaneBits(_mm_movemask_ps(may), i, meets);
    }
}
#endif

namespace {
// The tensile term of a pair from its kernel weight: −k (W / W(Δq))⁴.
inline float TensileTerm(float w, float negK, float invWq) {
    float q = w * invWq;
    q = q * q;
    return negK * q * q;
}

struct TensileConstants {
    float negK, invWq;  // −k and 1 / W(Δq)
};

// Kernel terms of one pair from its offset (dx, dy, dz): u = (∇W / ρ₀, W) — the constraint
// gradient and the kernel weight —, its squared gradient and its tensile term. Pairs that drifted past h (or
// sit on top of each other) get zeros: t is 0 there.
inline void PairKernel(float dx, float dy, float dz, float h, float h2, float poly6, float spikyRest,
                       const TensileConstants& tc, float* u, float* g2, float* tensile) {
    float r2 = dx * dx + dy * dy + dz * dz;
    bool inside = (r2 < h2) & (r2 > 1e-18f);
    float d = inside ? h2 - r2 : 0.0f;
    float wv = poly6 * d * d * d;
    float r = std::sqrt(inside ? r2 : h2);
    float t = h - r;
    float s = spikyRest * t * t / r;
    float gx = dx * s, gy = dy * s, gz = dz * s;
    u[0] = gx, u[1] = gy, u[2] = gz, u[3] = wv;
    *g2 = gx * gx + gy * gy + gz * gz;
    *tensile = TensileTerm(wv, tc.negK, tc.invWq);
}

// The kernel terms of all pairs (pair e joins points pi[e] and nb[e]; pos holds x, y, z, 0
// per point), straight from the positions, so the offsets never go through memory. With SSE,
// four pairs per instruction: the same operations in the same order, each correctly rounded
// (sqrt and division included), so the results are bit for bit those of the scalar form.
void PairKernels(const float* __restrict pos, const std::uint32_t* __restrict pi,
                 const std::uint32_t* __restrict nb, std::size_t pairs, float h, float poly6, float spikyRest,
                 TensileConstants tc, float* __restrict pu, float* __restrict pg2, float* __restrict pt) {
    const float h2 = h * h;
    std::size_t e = 0;
#if defined(__SSE2__)
    const __m128 vh = _mm_set1_ps(h), vh2 = _mm_set1_ps(h2), vtiny = _mm_set1_ps(1e-18f),
                 vpoly = _mm_set1_ps(poly6), vspiky = _mm_set1_ps(spikyRest), vnegK = _mm_set1_ps(tc.negK),
                 vinvWq = _mm_set1_ps(tc.invWq);
    for (; e + 4 <= pairs; e += 4) {
        // Four offsets, one per row, turned into one row per axis.
        __m128 dx = _mm_sub_ps(_mm_loadu_ps(pos + 4 * pi[e]), _mm_loadu_ps(pos + 4 * nb[e]));
        __m128 dy = _mm_sub_ps(_mm_loadu_ps(pos + 4 * pi[e + 1]), _mm_loadu_ps(pos + 4 * nb[e + 1]));
        __m128 dz = _mm_sub_ps(_mm_loadu_ps(pos + 4 * pi[e + 2]), _mm_loadu_ps(pos + 4 * nb[e + 2]));
        __m128 d3 = _mm_sub_ps(_mm_loadu_ps(pos + 4 * pi[e + 3]), _mm_loadu_ps(pos + 4 * nb[e + 3]));
        _MM_TRANSPOSE4_PS(dx, dy, dz, d3);
        __m128 r2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        __m128 inside = _mm_and_ps(_mm_cmplt_ps(r2, vh2), _mm_cmpgt_ps(r2, vtiny));
        __m128 d = _mm_and_ps(inside, _mm_sub_ps(vh2, r2));
        __m128 w = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(vpoly, d), d), d);
        __m128 r = _mm_sqrt_ps(Select(inside, r2, vh2));
        __m128 t = _mm_sub_ps(vh, r);
        __m128 s = _mm_div_ps(_mm_mul_ps(_mm_mul_ps(vspiky, t), t), r);
        __m128 gx = _mm_mul_ps(dx, s), gy = _mm_mul_ps(dy, s), gz = _mm_mul_ps(dz, s);
        _mm_storeu_ps(pg2 + e,
                      _mm_add_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)), _mm_mul_ps(gz, gz)));
        __m128 q = _mm_mul_ps(w, vinvWq);
        q = _mm_mul_ps(q, q);
        _mm_storeu_ps(pt + e, _mm_mul_ps(_mm_mul_ps(vnegK, q), q));
        _MM_TRANSPOSE4_PS(gx, gy, gz, w);  // back to one (gradient, weight) per pair
        _mm_storeu_ps(pu + 4 * e, gx);
        _mm_storeu_ps(pu + 4 * e + 4, gy);
        _mm_storeu_ps(pu + 4 * e + 8, gz);
        _mm_storeu_ps(pu + 4 * e + 12, w);
    }
#endif
    for (; e < pairs; ++e) {
        const float* a = pos + 4 * pi[e];
        const float* b = pos + 4 * nb[e];
        PairKernel(a[0] - b[0], a[1] - b[1], a[2] - b[2], h, h2, poly6, spikyRest, tc, pu + 4 * e, pg2 + e,
                   pt + e);
    }
}

#if POURPAW_FLUID_AVX2
// _MM_TRANSPOSE4_PS in each 128-bit half.
#define POURPAW_TRANSPOSE4_HALVES(r0, r1, r2, r3)                                                   \
    do {                                                                                        \
        __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3),                \
               t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);                \
        r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));                                \
        r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));                                \
        r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));                                \
        r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));                                \
    } while (false)

// PairKernels eight pairs at a time: pairs e … e + 3 in the low halves, e + 4 … e + 7 in the
// high ones, with the same operations as the four-wide form (no fused multiply-add), so the
// same bits. The rest goes to the four-wide form.
__attribute__((target("avx2"))) void PairKernelsAvx2(const float* __restrict pos, const std::uint32_t* __restrict pi,
                                                     const std::uint32_t* __restrict nb, std::size_t pairs, float h,
                                                     float poly6, float spikyRest, TensileConstants tc,
                                                     float* __restrict pu, float* __restrict pg2,
                                                     float* __restrict pt) {
    const float h2 = h * h;
    const __m256 vh = _mm256_set1_ps(h), vh2 = _mm256_set1_ps(h2), vtiny = _mm256_set1_ps(1e-18f),
                 vpoly = _mm256_set1_ps(poly6), vspiky = _mm256_set1_ps(spikyRest),
                 vnegK = _mm256_set1_ps(tc.negK), vinvWq = _mm256_set1_ps(tc.invWq);
    std::size_t e = 0;
    for (; e + 8 <= pairs; e += 8) {
        // Pair a's offset in the low half, pair b's in the high one.
#define POURPAW_OFFSET2(a, b)                                                                           \
    _mm256_sub_ps(_mm256_loadu2_m128(pos + 4 * pi[b], pos + 4 * pi[a]), _mm256_loadu2_m128(pos + 4 * nb[b], pos + 4 * nb[a]))
        __m256 dx = POURPAW_OFFSET2(e, e + 4), dy = POURPAW_OFFSET2(e + 1, e + 5), dz = POURPAW_OFFSET2(e + 2, e + 6),
               d3 = POURPAW_OFFSET2(e + 3, e + 7);
#undef POURPAW_OFFSET2
        POURPAW_TRANSPOSE4_HALVES(dx, dy, dz, d3);
        __m256 r2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
        __m256 inside = _mm256_and_ps(_mm256_cmp_ps(r2, vh2, _CMP_LT_OQ), _mm256_cmp_ps(r2, vtiny, _CMP_GT_OQ));
        __m256 d = _mm256_and_ps(inside, _mm256_sub_ps(vh2, r2));
        __m256 w = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(vpoly, d), d), d);
        __m256 r = _mm256_sqrt_ps(_mm256_or_ps(_mm256_and_ps(inside, r2), _mm256_andnot_ps(inside, vh2)));
        __m256 t = _mm256_sub_ps(vh, r);
        __m256 s = _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(vspiky, t), t), r);
        __m256 gx = _mm256_mul_ps(dx, s), gy = _mm256_mul_ps(dy, s), gz = _mm256_mul_ps(dz, s);
        _mm256_storeu_ps(pg2 + e, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gx, gx), _mm256_mul_ps(gy, gy)),
                                                _mm256_mul_ps(gz, gz)));
        __m256 q = _mm256_mul_ps(w, vinvWq);
        q = _mm256_mul_ps(q, q);
        _mm256_storeu_ps(pt + e, _mm256_mul_ps(_mm256_mul_ps(vnegK, q), q));
        POURPAW_TRANSPOSE4_HALVES(gx, gy, gz, w);  // pair e + k in gx…w's low half k, e + 4 + k in the high
        _mm256_storeu_ps(pu + 4 * e, _mm256_permute2f128_ps(gx, gy, 0x20));
        _mm256_storeu_ps(pu + 4 * e + 8, _mm256_permute2f128_ps(gz, w, 0x20));
        _mm256_storeu_ps(pu + 4 * e + 16, _mm256_permute2f128_ps(gx, gy, 0x31));
        _mm256_storeu_ps(pu + 4 * e + 24, _mm256_permute2f128_ps(gz, w, 0x31));
    }
    PairKernels(pos, pi + e, nb + e, pairs - e, h, poly6, spikyRest, tc, pu + 4 * e, pg2 + e, pt + e);
}
#undef POURPAW_TRANSPOSE4_HALVES

bool& WideKernelAllowed() {
    static bool allowed = true;
    return allowed;
}
#endif

bool WideKernel() {
#if POURPAW_FLUID_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has && WideKernelAllowed();
#else
    return false;
#endif
}
}  // namespace

bool FluidSolver::WideVectors() {
    return WideKernel();
}

void FluidSolver::AllowWideVectors(bool allowed) {
    NeighbourGrid::AllowWideVectors(allowed);
#if POURPAW_FLUID_AVX2
    WideKernelAllowed() = allowed;
#else
    (void)allowed;
#endif
}

void FluidSolver::IndexPairs() {
    // The first point of every pair, so the kernel pass can run over pairs without rows.
    const std::size_t pairs = _grid.pairCount();
    if (_pairI.size() < pairs) _pairI.resize(pairs);
    if (_pairU.size() < 4 * pairs) _pairU.resize(4 * pairs);
    if (_pairGrad2.size() < pairs) _pairGrad2.resize(pairs);
    if (_pairTensile.size() < pairs) _pairTensile.resize(pairs);
    const std::uint32_t* off = _grid.offsets();
    std::uint32_t* pi = _pairI.data();
    ForPoints([&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) std::fill(pi + off[i], pi + off[i + 1], static_cast<std::uint32_t>(i));
    });
}

namespace {
// Which of a row's pairs a pass over it takes: outgoing, those to points at or past the
// chunk's end; else the others and the row's own sum, `checked` only in a chunk's last layer
// of cells (rows before it have every partner inside the chunk).
// `finish`: whether a point's sums are complete once its own row is done (every pair into it
// comes from an earlier row, as in the layered order), so that it can be finished right then.
template <bool Out, bool Checked, bool Finish = true>
struct RowPart {
    static constexpr bool out = Out;
    static constexpr bool finish = Finish;
    // Whether the term of a pair to point j goes to j's sum in this pass.
    static constexpr bool FarEnd(std::uint32_t j, std::uint32_t end) {
        if constexpr (!Checked) return true;
        return (j >= end) == Out;
    }
};
using OwnRows = RowPart<false, false>;
using OwnLastLayerRows = RowPart<false, true>;
using OutgoingRows = RowPart<true, true>;
using UnorderedRows = RowPart<false, false, false>;

// rows(part, first, last, end) from row(part, i, end), one row at a time. The loop works on
// its own copy of the row (its captured pointers), which the compiler keeps in registers: no
// store through a pointer can change it.
template <class Row>
auto EachRow(Row row) {
    return [row](auto part, std::size_t first, std::size_t last, std::uint32_t end) {
        auto r = row;
        for (std::size_t i = first; i < last; ++i) r(part, i, end);
    };
}

#if POURPAW_FLUID_AVX2
// The density pass's sums over rows [first, last) with AVX, finish(i) after each own row
// (`acc` is not restrict: finish reads it). A point's sums are eight floats, (Σ∇, ρ) in the
// low half and Σ|∇|² in the fifth (the other three are unused), so a pair's far end is one
// load, add and store. Lane for lane the same additions in the same order
// as the four-wide form, so the same bits.
template <class Part, class Finish>
__attribute__((target("avx2"))) void DensitySumsAvx2(Part part, std::size_t first, std::size_t last,
                                                     std::uint32_t end, const std::uint32_t* __restrict off,
                                                     const std::uint32_t* __restrict nb, const float* __restrict pu,
                                                     const float* __restrict pg2, float* acc, Finish finish) {
    const __m256 flip = _mm256_castsi256_ps(_mm256_setr_epi32(
        static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), 0, 0, 0, 0, 0));
    for (std::size_t i = first; i < last; ++i) {
        __m256 ai = _mm256_setzero_ps();
        for (std::uint32_t e = off[i], stop = off[i + 1]; e < stop; ++e) {
            const std::uint32_t j = nb[e];
            const __m256 u =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pu + 4 * e)), _mm_broadcast_ss(pg2 + e), 1);
            if constexpr (!Part::out) ai = _mm256_add_ps(ai, u);
            if (part.FarEnd(j, end)) {
                float* aj = acc + 8 * j;
                _mm256_storeu_ps(aj, _mm256_add_ps(_mm256_loadu_ps(aj), _mm256_xor_ps(u, flip)));
            }
        }
        if constexpr (!Part::out) {
            _mm256_storeu_ps(acc + 8 * i, _mm256_add_ps(_mm256_loadu_ps(acc + 8 * i), ai));
            if constexpr (Part::finish) finish(i);  // the point's sums are complete
        }
    }
}
#endif
}  // namespace

template <class Rows, class Finish>
void FluidSolver::SumOverPairs(Rows&& rows, Finish&& finish) {
    // rows(part, first, last, end): rows [first, last)'s terms, as `part` says (see
    // _sumBounds and RowPart), calling finish(i) after each own row when part.finish.
    const std::size_t n = static_cast<std::size_t>(_n);
    if (!_pairsForward) {
        rows(UnorderedRows{}, 0, n, static_cast<std::uint32_t>(n));
        ForPoints([&](int, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) finish(i);
        });
        return;
    }
    rows(OwnRows{}, 0, n, static_cast<std::uint32_t>(n));  // one sum chunk: ChunkPasses runs more
}

template <class Rows>
void FluidSolver::SumChunk(Rows& rows, int c) {
    // Chunk c first adds the last layer of chunk c − 1 into its own first layer (the terms
    // from earlier rows come first), then runs its own rows; it writes to its own points only.
    // (Those terms in a run of their own first, each chunk into the next, left a thread idle in
    // it and cost more than reading a layer's pairs twice.)
    if (c > 0) rows(OutgoingRows{}, _sumLastLayer[c - 1], _sumBounds[c], _sumBounds[c]);
    const std::uint32_t end = _sumBounds[c + 1];
    // The last chunk's rows have no partner past it.
    const std::size_t last = c + 1 == _sumChunks ? end : _sumLastLayer[c];
    rows(OwnRows{}, _sumBounds[c], last, end);
    rows(OwnLastLayerRows{}, last, end, end);
}

template <class Passes>
void FluidSolver::SolveDensity(Passes& passes) {
    const std::uint32_t* __restrict off = _grid.offsets();
    const std::uint32_t* __restrict nb = _grid.indices();
    const std::uint32_t* __restrict pi = _pairI.data();
    const std::size_t pairs = _grid.pairCount();
    float* __restrict px = _px.data();
    float* __restrict py = _py.data();
    float* __restrict pz = _pz.data();
    // Positions, and below the per-point sums, as four floats per point: a pair's far end
    // is one load and one store.
    // The sums start at zero (the density at its own term).
    float* __restrict pos = _pos4.data();
    float* __restrict sums = _sums8.data();
    float* __restrict acc = _acc4.data();
    const float self = _poly6 * _h2 * _h2 * _h2;
    passes.Points([&](int, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            pos[4 * i] = px[i], pos[4 * i + 1] = py[i], pos[4 * i + 2] = pz[i], pos[4 * i + 3] = 0;
            std::fill_n(sums + 8 * i, 8, 0.0f);
            sums[8 * i + 3] = self;
            std::fill_n(acc + 4 * i, 4, 0.0f);
        }
    });
    float* __restrict pu = _pairU.data();
    float* __restrict pg2 = _pairGrad2.data();
    // 1. Kernel terms per pair (the only gathers of positions).
    float* __restrict pt = _pairTensile.data();
    const TensileConstants tc{-artificialPressure, 1.0f / _wDeltaQ};
    [[maybe_unused]] const bool wide = WideKernel();
    passes.Pairs(pairs, [&](int, std::size_t begin, std::size_t end) {
#if POURPAW_FLUID_AVX2
        if (wide) {
            PairKernelsAvx2(pos, pi + begin, nb + begin, end - begin, _h, _poly6, _spiky * _invRest, tc,
                            pu + 4 * begin, pg2 + begin, pt + begin);
            return;
        }
#endif
        PairKernels(pos, pi + begin, nb + begin, end - begin, _h, _poly6, _spiky * _invRest, tc, pu + 4 * begin,
                    pg2 + begin, pt + begin);
    });
    // 2. Per point: constraint gradient sum and density (Σ∇, ρ), and Σ|∇|², each pair adding
    // to both ends (its far end takes −∇), as eight floats per point: (Σ∇, ρ, Σ|∇|², unused).
    // A point's sums are complete once its own row is done (every pair into it comes from an
    // earlier row), so its λ is made right then.
    float* __restrict lambda = _lambda.data();
    const float invRest = _invRest, eps = relaxation * _epsilon;
    auto solveLambda = [=](std::size_t i) {
        const float* a = sums + 8 * i;
        float c = a[3] * invRest - 1.0f;
        float s2 = a[4] + a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        lambda[i] = -c / (s2 + eps);
    };
#if POURPAW_FLUID_AVX2
    if (wide) {
        passes.Sums([=](auto part, std::size_t first, std::size_t last, std::uint32_t end) {
            DensitySumsAvx2(part, first, last, end, off, nb, pu, pg2, sums, solveLambda);
        }, solveLambda, false);
    } else
#endif
    {
#if defined(__SSE2__)
        const __m128 flip = _mm_castsi128_ps(_mm_set_epi32(
            0, static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), static_cast<int>(0x80000000u)));
        passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
            constexpr bool out = decltype(part)::out;
            __m128 ai = _mm_setzero_ps();
            float s2I = 0;
            for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
                const std::uint32_t j = nb[e];
                __m128 u = _mm_loadu_ps(pu + 4 * e);
                if constexpr (!out) ai = _mm_add_ps(ai, u), s2I += pg2[e];
                if (part.FarEnd(j, end)) {
                    float* aj = sums + 8 * j;
                    _mm_storeu_ps(aj, _mm_add_ps(_mm_loadu_ps(aj), _mm_xor_ps(u, flip)));  // a + (−b) is a − b exactly
                    aj[4] += pg2[e];
                }
            }
            if constexpr (!out) {
                float* a = sums + 8 * i;
                _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), ai));
                a[4] += s2I;
                if constexpr (decltype(part)::finish) solveLambda(i);
            }
        }), solveLambda, false);
#else
        passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
            constexpr bool out = decltype(part)::out;
            float ai[4] = {0, 0, 0, 0}, s2I = 0;
            for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
                const std::uint32_t j = nb[e];
                const float* u = pu + 4 * e;
                if constexpr (!out) ai[0] += u[0], ai[1] += u[1], ai[2] += u[2], ai[3] += u[3], s2I += pg2[e];
                if (part.FarEnd(j, end)) {
                    float* aj = sums + 8 * j;
                    aj[0] -= u[0], aj[1] -= u[1], aj[2] -= u[2], aj[3] += u[3];
                    aj[4] += pg2[e];
                }
            }
            if constexpr (!out) {
                float* a = sums + 8 * i;
                a[0] += ai[0], a[1] += ai[1], a[2] += ai[2], a[3] += ai[3];
                a[4] += s2I;
                if constexpr (decltype(part)::finish) solveLambda(i);
            }
        }), solveLambda, false);
#endif
    }
    // 3. Position corrections from the stored pair terms and the tensile term, summed in acc
    // (its fourth lane unused), each applied once its point's own row is done.
    const float* __restrict w = _w.data();
    auto applyCorrection = [=](std::size_t i) {
        const float* a = acc + 4 * i;
        px[i] += a[0] * w[i], py[i] += a[1] * w[i], pz[i] += a[2] * w[i];
    };
#if defined(__SSE2__)
    passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
        constexpr bool out = decltype(part)::out;
        const float li = lambda[i];
        __m128 ai = _mm_setzero_ps();
        for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
            const std::uint32_t j = nb[e];
            float f = li + lambda[j] + pt[e];
            __m128 d = _mm_mul_ps(_mm_loadu_ps(pu + 4 * e), _mm_set1_ps(f));
            if constexpr (!out) ai = _mm_add_ps(ai, d);
            if (part.FarEnd(j, end)) {
                float* aj = acc + 4 * j;
                _mm_storeu_ps(aj, _mm_sub_ps(_mm_loadu_ps(aj), d));
            }
        }
        if constexpr (!out) {
            float* a = acc + 4 * i;
            _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), ai));
            if constexpr (decltype(part)::finish) applyCorrection(i);
        }
    }), applyCorrection, true);
#else
    passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
        constexpr bool out = decltype(part)::out;
        const float li = lambda[i];
        float ax = 0, ay = 0, az = 0;
        for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
            const std::uint32_t j = nb[e];
            const float* u = pu + 4 * e;
            float f = li + lambda[j] + pt[e];
            float dx = u[0] * f, dy = u[1] * f, dz = u[2] * f;
            if constexpr (!out) ax += dx, ay += dy, az += dz;
            if (part.FarEnd(j, end)) {
                float* aj = acc + 4 * j;
                aj[0] -= dx, aj[1] -= dy, aj[2] -= dz;
            }
        }
        if constexpr (!out) {
            float* a = acc + 4 * i;
            a[0] += ax, a[1] += ay, a[2] += az;
            if constexpr (decltype(part)::finish) applyCorrection(i);
        }
    }), applyCorrection, true);
#endif
}

namespace {
// The entry face of the segment a → b into a box of half extents e (box frame): the axis
// and side through which it enters, when a starts outside and the segment meets the box.
bool BoxEntry(Vector3 a, Vector3 b, Vector3 e, int* axis, float* side) {
    float tEnter = -1, tExit = 2;
    int best = -1;
    for (int i = 0; i < 3; ++i) {
        float d = b[i] - a[i];
        if (std::fabs(d) < 1e-12f) {
            if (a[i] < -e[i] || a[i] > e[i]) return false;
            continue;
        }
        float t0 = (-e[i] - a[i]) / d, t1 = (e[i] - a[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tEnter) tEnter = t0, best = i;
        tExit = std::min(tExit, t1);
    }
    if (best < 0 || tEnter > tExit || tEnter < 0 || tEnter > 1) return false;
    *axis = best;
    *side = a[best] < 0 ? -1.0f : 1.0f;
    return true;
}
}  // namespace

template <class Passes>
void FluidSolver::ProjectColliders(bool friction, Passes& passes) {
    const float radius = particleRadius();
    // Each particle meets its own candidates only: the chunks share nothing.
    passes.Points([&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            for (std::uint32_t e = _candStart[k]; e < _candStart[k + 1]; ++e) {
                const Candidate& cand = _cand[e];
                const ColliderState& c = _colliders[cand.collider];
                Vector3 p{_px[k], _py[k], _pz[k]};
                Vector3 nw;  // the outward normal (solver space) it is pushed along
                float pen;   // how far it must move along nw to be clear
                if (c.now.kind == ShapeKind::Box) {
                    const Vector3 ex = c.reach;
                    const Vector3 a = cand.start;
                    int axis = cand.axis;
                    float side = cand.side;
                    Vector3 local;
                    if (axis < 0) {
                        // Came in (or through) from outside: leave by the face it entered. Most
                        // candidates stay beyond one face plane all along (a body resting on a
                        // floor): those cannot have met the box. The plane the start lies beyond
                        // is tried first, on its one coordinate.
                        if (axis <= -2) {
                            const int plane = -2 - axis, o = plane >> 1;
                            const float lo = Vector3::Dot(p - c.nowFrame.origin, c.nowFrame.Axis(o));
                            if ((plane & 1) != 0 ? lo < -ex[o] : lo > ex[o]) continue;
                        }
                        local = c.nowFrame.ToLocal(p);
                        if ((a.x > ex.x && local.x > ex.x) || (a.x < -ex.x && local.x < -ex.x) ||
                            (a.y > ex.y && local.y > ex.y) || (a.y < -ex.y && local.y < -ex.y) ||
                            (a.z > ex.z && local.z > ex.z) || (a.z < -ex.z && local.z < -ex.z))
                            continue;
                        if (!BoxEntry(a, local, ex, &axis, &side)) continue;
                    } else {
                        // Already touching at the substep start: leave by the face nearest to where
                        // it was then, not the one nearest now; a hard shove deep into a thin plate
                        // must not push it out of the far side.
                        // Out of the box on another axis now: nothing to push.
                        local = c.nowFrame.ToLocal(p);
                        bool outside = false;
                        for (int o = 0; o < 3; ++o) outside |= o != axis && std::fabs(local[o]) > ex[o];
                        if (outside) continue;
                    }
                    pen = side * ex[axis] - local[axis];
                    if (pen * side <= 0) continue;
                    pen = std::fabs(pen);
                    nw = c.faceNormal[2 * axis + (side < 0 ? 1 : 0)];
                } else {
                    Vector3 ln;
                    float d = c.now.SignedDistanceLocal(c.nowFrame.ToLocal(p), &ln) - radius;
                    if (d >= 0) continue;
                    pen = -d;
                    nw = c.nowFrame.Direction(ln);
                }
                p += nw * pen;
                if (friction) {
                    // Tangential slip relative to the collider's own motion at that point this substep.
                    Vector3 slip = p - Vector3{_x[k], _y[k], _z[k]};
                    if (!c.still) {
                        Vector3 lp = c.nowFrame.ToLocal(p);
                        slip -= c.nowFrame.FromLocal(lp) - c.beforeFrame.FromLocal(lp);
                    }
                    slip -= nw * Vector3::Dot(slip, nw);
                    float sl = slip.magnitude();
                    if (sl > 0) {
                        if (sl < c.staticFriction * pen)
                            p -= slip;
                        else
                            p -= slip * std::min(c.dynamicFriction * pen / sl, 1.0f);
                    }
                }
                _px[k] = p.x, _py[k] = p.y, _pz[k] = p.z;
            }
        }
    });
}

void FluidSolver::UpdateVelocities(float invDt, std::size_t begin, std::size_t end) {
    std::size_t k = begin;
#if defined(__SSE2__)
    // Four at a time, the same operations lane by lane (t − t is 0 exactly when t is finite).
    float* const p[3] = {_px.data(), _py.data(), _pz.data()};
    const float* const x[3] = {_x.data(), _y.data(), _z.data()};
    float* const v[3] = {_vx.data(), _vy.data(), _vz.data()};
    const __m128 scale = _mm_set1_ps(invDt), zero = _mm_setzero_ps();
    for (; k + 4 <= end; k += 4) {
        __m128 xs[3], ps[3], vs[3];
        for (int a = 0; a < 3; ++a) {
            xs[a] = _mm_loadu_ps(x[a] + k), ps[a] = _mm_loadu_ps(p[a] + k);
            vs[a] = _mm_mul_ps(_mm_sub_ps(ps[a], xs[a]), scale);
        }
        const __m128 t = _mm_add_ps(_mm_add_ps(vs[0], vs[1]), vs[2]);
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(t, t), zero);
        if (_mm_movemask_ps(finite) != 0xf)
            for (int a = 0; a < 3; ++a)
                _mm_storeu_ps(p[a] + k, Select(finite, ps[a], xs[a]));
        for (int a = 0; a < 3; ++a) _mm_storeu_ps(v[a] + k, _mm_and_ps(finite, vs[a]));
    }
#endif
    for (; k < end; ++k) {
        float vx = (_px[k] - _x[k]) * invDt, vy = (_py[k] - _y[k]) * invDt, vz = (_pz[k] - _z[k]) * invDt;
        if (!std::isfinite(vx + vy + vz)) {
            // A broken particle stays where it was rather than spreading NaN to its neighbours.
            _px[k] = _x[k], _py[k] = _y[k], _pz[k] = _z[k];
            vx = vy = vz = 0;
        }
        _vx[k] = vx, _vy[k] = vy, _vz[k] = vz;
    }
}

template <class Passes>
void FluidSolver::ApplyViscosity(float invDt, Passes& passes) {
    // The kernel weights of the last density iteration serve: the collider and shape passes
    // since then moved particles by a sliver, and the blend is a smoothing anyway.
    const std::uint32_t* __restrict off = _grid.offsets();
    const std::uint32_t* __restrict nb = _grid.indices();
    const float* __restrict pu = _pairU.data();  // the weight is each pair's fourth float
    const float c = viscosity * _invRest;
    // Velocities and their blend sums as four floats per point (the density pass's scratch).
    float* __restrict vel = _pos4.data();
    float* __restrict acc = _acc4.data();
    passes.Points([&](int, std::size_t begin, std::size_t end) {
        UpdateVelocities(invDt, begin, end);
        for (std::size_t i = begin; i < end; ++i) {
            vel[4 * i] = _vx[i], vel[4 * i + 1] = _vy[i], vel[4 * i + 2] = _vz[i], vel[4 * i + 3] = 0;
            acc[4 * i] = acc[4 * i + 1] = acc[4 * i + 2] = acc[4 * i + 3] = 0;
        }
    });
    // Each point's blend is applied once its own row is done (the pass reads `vel` only).
    float* __restrict vx = _vx.data();
    float* __restrict vy = _vy.data();
    float* __restrict vz = _vz.data();
    const float* __restrict w = _w.data();
    auto applyViscosity = [=](std::size_t i) {
        if (w[i] == 0) return;
        vx[i] += acc[4 * i] * c, vy[i] += acc[4 * i + 1] * c, vz[i] += acc[4 * i + 2] * c;
    };
#if defined(__SSE2__)
    passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
        constexpr bool out = decltype(part)::out;
        const __m128 vi = _mm_loadu_ps(vel + 4 * i);
        __m128 ai = _mm_setzero_ps();
        for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
            const std::uint32_t j = nb[e];
            __m128 u = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(vel + 4 * j), vi), _mm_set1_ps(pu[4 * e + 3]));
            if constexpr (!out) ai = _mm_add_ps(ai, u);
            if (part.FarEnd(j, end)) {
                float* aj = acc + 4 * j;
                _mm_storeu_ps(aj, _mm_sub_ps(_mm_loadu_ps(aj), u));
            }
        }
        if constexpr (!out) {
            _mm_storeu_ps(acc + 4 * i, _mm_add_ps(_mm_loadu_ps(acc + 4 * i), ai));
            if constexpr (decltype(part)::finish) applyViscosity(i);
        }
    }), applyViscosity, true);
#else
    passes.Sums(EachRow([=](auto part, std::size_t i, std::uint32_t end) {
        constexpr bool out = decltype(part)::out;
        const float* vi = vel + 4 * i;
        float ax = 0, ay = 0, az = 0;
        for (std::uint32_t e = off[i], last = off[i + 1]; e < last; ++e) {
            const std::uint32_t j = nb[e];
            const float* vj = vel + 4 * j;
            float w = pu[4 * e + 3];
            float ux = (vj[0] - vi[0]) * w, uy = (vj[1] - vi[1]) * w, uz = (vj[2] - vi[2]) * w;
            if constexpr (!out) ax += ux, ay += uy, az += uz;
            if (part.FarEnd(j, end)) {
                float* aj = acc + 4 * j;
                aj[0] -= ux, aj[1] -= uy, aj[2] -= uz;
            }
        }
        if constexpr (!out) {
            float* a = acc + 4 * i;
            a[0] += ax, a[1] += ay, a[2] += az;
            if constexpr (decltype(part)::finish) applyViscosity(i);
        }
    }), applyViscosity, true);
#endif
}

namespace {
#if defined(__SSE2__)
// Four floats with the arithmetic the shape match's last pass uses, each lane rounded as one
// float would be: the pass's template below runs on one particle or on four with the same bits.
struct Float4 {
    __m128 v;
    Float4() : v(_mm_setzero_ps()) {}
    Float4(__m128 x) : v(x) {}
    Float4(float x) : v(_mm_set1_ps(x)) {}
    friend Float4 operator+(Float4 a, Float4 b) { return _mm_add_ps(a.v, b.v); }
    friend Float4 operator-(Float4 a, Float4 b) { return _mm_sub_ps(a.v, b.v); }
    friend Float4 operator*(Float4 a, Float4 b) { return _mm_mul_ps(a.v, b.v); }
};
#endif

// A quaternion (x, y, z, w) times a vector, with the engine's operations in its order
// (t = 2 u × v, then v + w t + u × t), on floats or on lanes of them.
template <class F>
inline void Rotate(const F q[4], F& x, F& y, F& z) {
    const F tx = (q[1] * z - q[2] * y) * F(2.0f), ty = (q[2] * x - q[0] * z) * F(2.0f),
            tz = (q[0] * y - q[1] * x) * F(2.0f);
    x = x + tx * q[3] + (q[1] * tz - q[2] * ty);
    y = y + ty * q[3] + (q[2] * tx - q[0] * tz);
    z = z + tz * q[3] + (q[0] * ty - q[1] * tx);
}

// What the shape match's last pass keeps fixed for one group, on floats or on lanes of them.
template <class F>
struct ShapePull {
    F rotation[4], inverse[4];  // the group's rotation R and its inverse
    F centroid[3], restCentroid[3];
    F alpha, creep;
    // p pulled toward its goal, the centroid plus R times its rest offset q; *d then the
    // pulled point's offset turned back by R, less q (what the rest shape creeps by).
    void Pull(F p[3], const F rest[3], F d[3], bool creeps) const {
        F g[3] = {rest[0] - restCentroid[0], rest[1] - restCentroid[1], rest[2] - restCentroid[2]};
        const F q[3] = {g[0], g[1], g[2]};
        Rotate(rotation, g[0], g[1], g[2]);
        for (int a = 0; a < 3; ++a) p[a] = p[a] + ((centroid[a] + g[a]) - p[a]) * alpha;
        if (!creeps) return;
        for (int a = 0; a < 3; ++a) d[a] = p[a] - centroid[a];
        Rotate(inverse, d[0], d[1], d[2]);
        for (int a = 0; a < 3; ++a) d[a] = d[a] - q[a];
    }
};

// The rotation part of A (columns a0 a1 a2), by iterating from the last step's rotation
// toward the one that best aligns the rotated rest axes with A's columns.
Quaternion ExtractRotation(const Vector3 a[3], Quaternion q) {
    for (int iter = 0; iter < 8; ++iter) {
        Vector3 r0 = q * Vector3::right(), r1 = q * Vector3::up(), r2 = q * Vector3::forward();
        Vector3 omega = Vector3::Cross(r0, a[0]) + Vector3::Cross(r1, a[1]) + Vector3::Cross(r2, a[2]);
        float denom =
            std::fabs(Vector3::Dot(r0, a[0]) + Vector3::Dot(r1, a[1]) + Vector3::Dot(r2, a[2])) + 1e-9f;
        omega = omega / denom;
        float w = omega.magnitude();
        if (w < 1e-9f) break;
        q = Quaternion::Normalize(Quaternion::AngleAxis(w * Mathf::Rad2Deg, omega / w) * q);
    }
    return q;
}
}  // namespace

template <class Passes>
void FluidSolver::ApplyShapeMatching(Passes& passes) {
    const std::size_t n = static_cast<std::size_t>(_n);
    const std::size_t groups = _groups.size();
    passes.Serial([&] {
        _groupCentroid.assign(groups, Vector3::zero());
        _groupRestCentroid.assign(groups, Vector3::zero());
        _groupCount.assign(groups, 0.0f);
        // These sums run in point order (their bits depend on it), so on one thread; a run of
        // points of one group (one body is one run) sums in registers.
        for (std::size_t k = 0; k < n;) {
            const std::size_t g = _g[k];
            Vector3 c = _groupCentroid[g], r = _groupRestCentroid[g];
            float count = _groupCount[g];
            for (; k < n && _g[k] == g; ++k) {
                c += Vector3{_px[k], _py[k], _pz[k]};
                r += Vector3{_rx[k], _ry[k], _rz[k]};
                count += 1;
            }
            _groupCentroid[g] = c, _groupRestCentroid[g] = r, _groupCount[g] = count;
        }
        // A per group: Σ (p − c) ⊗ (q − q̄), kept as three columns.
        _groupColumns.assign(3 * groups, Vector3::zero());
        Vector3* columns = _groupColumns.data();
        for (std::size_t g = 0; g < groups; ++g)
            if (_groupCount[g] > 0) {
                _groupCentroid[g] = _groupCentroid[g] / _groupCount[g];
                _groupRestCentroid[g] = _groupRestCentroid[g] / _groupCount[g];
            }
        for (std::size_t k = 0; k < n;) {
            const std::size_t g = _g[k];
            const Vector3 c = _groupCentroid[g], r = _groupRestCentroid[g];
            Vector3 a0 = columns[3 * g], a1 = columns[3 * g + 1], a2 = columns[3 * g + 2];
            for (; k < n && _g[k] == g; ++k) {
                Vector3 p = Vector3{_px[k], _py[k], _pz[k]} - c;
                Vector3 q = Vector3{_rx[k], _ry[k], _rz[k]} - r;
                a0 += p * q.x;
                a1 += p * q.y;
                a2 += p * q.z;
            }
            columns[3 * g] = a0, columns[3 * g + 1] = a1, columns[3 * g + 2] = a2;
        }
        for (std::size_t g = 0; g < groups; ++g)
            if (_groupCount[g] > 0)
                _groups[g].rotation = ExtractRotation(columns + 3 * g, _groups[g].rotation);
    });
    const float alpha = std::clamp(distanceConstraintParameters.stiffness, 0.0f, 1.0f);
    const float creep = std::clamp(distanceConstraintParameters.plasticCreep, 0.0f, 1.0f);
    const float threshold = distanceConstraintParameters.plasticThreshold * particleSpacing;
    const float limit2 = threshold * threshold;
    const bool creeps = creep > 0;
    float* __restrict px = _px.data();
    float* __restrict py = _py.data();
    float* __restrict pz = _pz.data();
    float* __restrict rx = _rx.data();
    float* __restrict ry = _ry.data();
    float* __restrict rz = _rz.data();
    const float* __restrict w = _w.data();
    passes.Points([&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end;) {
            // A run of one group's particles (one body is one run).
            const std::size_t g = _g[k];
            std::size_t last = k;
            while (last < end && _g[last] == g) ++last;
            const Quaternion& R = _groups[g].rotation;
            const Vector3 c = _groupCentroid[g], r = _groupRestCentroid[g];
            const ShapePull<float> one{{R.x, R.y, R.z, R.w}, {-R.x, -R.y, -R.z, R.w}, {c.x, c.y, c.z},
                                       {r.x, r.y, r.z}, alpha, creep};
#if defined(__SSE2__)
            // Four particles at a time; a pinned one (inverse mass 0) keeps its place and rest shape.
            ShapePull<Float4> four{{}, {}, {}, {}, alpha, creep};
            for (int a = 0; a < 4; ++a) four.rotation[a] = one.rotation[a], four.inverse[a] = one.inverse[a];
            for (int a = 0; a < 3; ++a) four.centroid[a] = one.centroid[a], four.restCentroid[a] = one.restCentroid[a];
            for (; k + 4 <= last; k += 4) {
                const __m128 moves = _mm_cmpneq_ps(_mm_loadu_ps(w + k), _mm_setzero_ps());
                const __m128 p0[3] = {_mm_loadu_ps(px + k), _mm_loadu_ps(py + k), _mm_loadu_ps(pz + k)};
                const __m128 r0[3] = {_mm_loadu_ps(rx + k), _mm_loadu_ps(ry + k), _mm_loadu_ps(rz + k)};
                Float4 p[3] = {p0[0], p0[1], p0[2]}, d[3] = {0.0f, 0.0f, 0.0f};
                const Float4 rest[3] = {r0[0], r0[1], r0[2]};
                four.Pull(p, rest, d, creeps);
                _mm_storeu_ps(px + k, Select(moves, p[0].v, p0[0]));
                _mm_storeu_ps(py + k, Select(moves, p[1].v, p0[1]));
                _mm_storeu_ps(pz + k, Select(moves, p[2].v, p0[2]));
                if (!creeps) continue;
                const Float4 d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                const __m128 grows = _mm_and_ps(moves, _mm_cmpgt_ps(d2.v, _mm_set1_ps(limit2)));
                _mm_storeu_ps(rx + k, Select(grows, (rest[0] + d[0] * four.creep).v, r0[0]));
                _mm_storeu_ps(ry + k, Select(grows, (rest[1] + d[1] * four.creep).v, r0[1]));
                _mm_storeu_ps(rz + k, Select(grows, (rest[2] + d[2] * four.creep).v, r0[2]));
            }
#endif
            for (; k < last; ++k) {
                if (w[k] == 0) continue;
                float p[3] = {px[k], py[k], pz[k]}, d[3] = {0, 0, 0};
                const float rest[3] = {rx[k], ry[k], rz[k]};
                one.Pull(p, rest, d, creeps);
                px[k] = p[0], py[k] = p[1], pz[k] = p[2];
                if (creeps && d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > limit2)
                    rx[k] = rest[0] + d[0] * creep, ry[k] = rest[1] + d[1] * creep, rz[k] = rest[2] + d[2] * creep;
            }
        }
    });
}

// --- contacts and listeners -------------------------------------------------------------------

void FluidSolver::BuildContacts(Vector3 origin, float scale) {
    const float radius = particleRadius();
    const float margin = contactMargin * particleSpacing;
    const float reach = radius + margin;
    for (ColliderState& c : _colliders) c.lo = c.nowLo, c.hi = c.nowHi;
    Vector3 lo, hi;
    BodyBox(reach, false, &lo, &hi);
    NearColliders(lo, hi, false);
    // First per slot, a bit per collider near the body (up to kNearBits) that the particle may
    // touch: the bounds, and for a box the exact distance, four particles at a time.
    const bool bits = _near.size() <= kNearBits;
    auto nearBounds = [&](Vector3 p, const ColliderState& c) {
        return !(p.x < c.lo.x - reach || p.x > c.hi.x + reach || p.y < c.lo.y - reach || p.y > c.hi.y + reach ||
                 p.z < c.lo.z - reach || p.z > c.hi.z + reach);
    };
    if (bits)
        ForPoints([&](int, std::size_t begin, std::size_t end) {
            std::size_t k = begin;
#if defined(__SSE2__)
            for (; k + 4 <= end; k += 4) TouchBitsFour(k, reach, radius, margin, &_touches[k]);
#endif
            for (; k < end; ++k) {
                std::uint32_t m = 0;
                for (std::size_t i = 0; i < _near.size(); ++i)
                    if (nearBounds({_x[k], _y[k], _z[k]}, _colliders[_near[i]])) m |= 1u << i;
                _touches[k] = m;
            }
        });
    // In particle order: per chunk of solver indices, joined in order.
    const std::size_t total = _slotOf.size();
    const int chunks = ChunkCount(*_pool, total, kPointGrain);
    ParallelRanges(*_pool, total, chunks, [&](int chunk, std::size_t begin, std::size_t end) {
        std::vector<FluidContact> local;  // as in FindCandidates: a list of this thread's own
        if (chunks > 1) local.swap(_chunkContacts[chunk]);
        std::vector<FluidContact>& out = chunks == 1 ? _contacts : local;
        if (chunks > 1) out.clear();
        auto touch = [&](std::size_t i, Vector3 p, const ColliderState& c) {
            // Shape::SignedDistance in its two halves: the normal is turned back into solver
            // space only for a particle that touches.
            const Vector3 q = c.now.ToLocal(p);
            float sd = c.now.DistanceLocal(q);
            float gap = sd - radius;
            if (gap >= margin) return;
            Vector3 ln;
            (void)c.now.SignedDistanceLocal(q, &ln);
            Vector3 nrm = c.now.pose.rotation * ln;
            FluidContact contact;
            contact.particle = static_cast<int>(i);
            contact.colliderIndex = c.index;
            contact.distance = gap * scale;
            contact.normal = nrm;
            contact.point = origin + (p - nrm * sd) * scale;
            out.push_back(contact);
        };
        for (std::size_t i = begin; i < end; ++i) {
            std::int32_t k = _slotOf[i];
            if (k < 0) continue;
            const auto slot = static_cast<std::size_t>(k);
            const Vector3 p{_x[slot], _y[slot], _z[slot]};
            if (bits) {
                for (std::uint32_t m = _touches[slot]; m != 0; m &= m - 1)
                    touch(i, p, _colliders[_near[static_cast<std::size_t>(std::countr_zero(m))]]);
            } else {
                for (std::uint32_t ci : _near)
                    if (nearBounds(p, _colliders[ci])) touch(i, p, _colliders[ci]);
            }
        }
        if (chunks > 1) local.swap(_chunkContacts[chunk]);
    });
    if (chunks > 1)
        for (int c = 0; c < chunks; ++c)
            _contacts.insert(_contacts.end(), _chunkContacts[c].begin(), _chunkContacts[c].end());
}

#if defined(__SSE2__)
void FluidSolver::TouchBitsFour(std::size_t k, float reach, float radius, float margin,
                                std::uint32_t touches[4]) const {
    // The contact report's first tests for slots k … k + 3: a box's distance as
    // Shape::DistanceLocal makes it, lane by lane (other shapes are left to the exact test).
    const __m128 x = _mm_loadu_ps(_x.data() + k), y = _mm_loadu_ps(_y.data() + k), z = _mm_loadu_ps(_z.data() + k);
    const __m128 zero = _mm_setzero_ps();
    for (int l = 0; l < 4; ++l) touches[l] = 0;
    for (std::size_t i = 0; i < _near.size(); ++i) {
        const ColliderState& c = _colliders[_near[i]];
        __m128 out = _mm_or_ps(_mm_cmplt_ps(x, _mm_set1_ps(c.lo.x - reach)), _mm_cmpgt_ps(x, _mm_set1_ps(c.hi.x + reach)));
        out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(y, _mm_set1_ps(c.lo.y - reach)),
                                       _mm_cmpgt_ps(y, _mm_set1_ps(c.hi.y + reach))));
        out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(z, _mm_set1_ps(c.lo.z - reach)),
                                       _mm_cmpgt_ps(z, _mm_set1_ps(c.hi.z + reach))));
        int lanes = ~_mm_movemask_ps(out) & 0xf;
        if (lanes != 0 && c.now.kind == ShapeKind::Box) {
            // q = R⁻¹ (p − centre), then |q| − e: outside, the length of its positive part;
            // inside, its largest component (compared only, so the sign of a zero is moot).
            const Quaternion& r = c.now.pose.rotation;
            const Float4 inverse[4] = {-r.x, -r.y, -r.z, r.w};
            Float4 q[3] = {_mm_sub_ps(x, _mm_set1_ps(c.now.pose.position.x)),
                           _mm_sub_ps(y, _mm_set1_ps(c.now.pose.position.y)),
                           _mm_sub_ps(z, _mm_set1_ps(c.now.pose.position.z))};
            Rotate(inverse, q[0], q[1], q[2]);
            const __m128 local[3] = {q[0].v, q[1].v, q[2].v};
            __m128 gaps[3];
            BoxGaps(local, c.now.halfExtents, gaps);
            const __m128 dx = gaps[0], dy = gaps[1], dz = gaps[2];
            const __m128 ox = _mm_max_ps(dx, zero), oy = _mm_max_ps(dy, zero), oz = _mm_max_ps(dz, zero);
            const __m128 len =
                _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz)));
            const __m128 outside =
                _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(dx, zero), _mm_cmpgt_ps(dy, zero)), _mm_cmpgt_ps(dz, zero));
            const __m128 inside = _mm_max_ps(_mm_max_ps(dx, dy), dz);
            const __m128 sd = Select(outside, len, inside);
            // Not touching when sd − radius ≥ margin, as in the exact test.
            const __m128 gap = _mm_sub_ps(sd, _mm_set1_ps(radius));
            lanes &= _mm_movemask_ps(_mm_cmpnge_ps(gap, _mm_set1_ps(margin)));
        }
        SetLaneBits(lanes, i, touches);
    }
}
#endif

int FluidSolver::AddCollisionListener(Component* owner, FluidCollisionListener listener) {
    int id = _nextListenerId++;
    _listeners.push_back({id, Ref<Component>(owner), owner != nullptr, std::move(listener)});
    return id;
}

void FluidSolver::RemoveCollisionListener(int id) {
    for (auto& l : _listeners)
        if (l.id == id) l.fn = nullptr;
    if (!_reporting) std::erase_if(_listeners, [](const Listener& l) { return !l.fn; });
}

void FluidSolver::Report() {
    FluidCollisionEvent e{_contacts};
    _reporting = true;
    // By index: a listener may add listeners (they hear from the next report on).
    std::size_t count = _listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!_listeners[i].fn) continue;
        Component* owner = _listeners[i].owner.get();
        if (_listeners[i].hasOwner && !owner) continue;
        FluidCollisionListener& fn = _listeners[i].fn;
        Engine::Guarded(owner ? owner : this, "collision listener", [&] { fn(this, e); });
    }
    _reporting = false;
    std::erase_if(_listeners, [](const Listener& l) { return !l.fn; });
}

std::uint64_t FluidSolver::ParticleHash() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(_positions.data(), _positions.size() * sizeof(Vector4));
    mix(_velocities.data(), _velocities.size() * sizeof(Vector4));
    return h;
}

std::size_t FluidSolver::MemoryBytes() const {
    std::size_t floats = _x.capacity() + _y.capacity() + _z.capacity() + _px.capacity() + _py.capacity() +
                         _pz.capacity() + _vx.capacity() + _vy.capacity() + _vz.capacity() + _w.capacity() +
                         _rx.capacity() + _ry.capacity() + _rz.capacity() + _lambda.capacity() +
                         _sums8.capacity() + _invMasses.capacity() +
                         _pairGrad2.capacity() + _pairTensile.capacity() + _pairU.capacity() + _pos4.capacity() + _acc4.capacity();
    return floats * sizeof(float) + (_positions.capacity() + _velocities.capacity()) * sizeof(Vector4) +
           _rest.capacity() * sizeof(Vector3) + _active.capacity() + _groupOf.capacity() * 2 +
           _g.capacity() * 2 +
           (_order.capacity() + _slotOf.capacity() + _candStart.capacity() + _pairI.capacity()) * 4 +
           _cand.capacity() * sizeof(Candidate) +
           (_perm.capacity() + _layer.capacity() + _permU32.capacity()) * 4 + _permU16.capacity() * 2 +
           [this] {
               std::size_t b = 0;
               for (const auto& v : _permF) b += v.capacity() * sizeof(float);
               return b;
           }() +
           _grid.MemoryBytes() + _contacts.capacity() * sizeof(FluidContact) + [this] {
               std::size_t b = 0;
               for (int c = 0; c < WorkerPool::kMaxThreads; ++c)
                   b += _chunkCand[c].capacity() * sizeof(Candidate) +
                        _chunkContacts[c].capacity() * sizeof(FluidContact);
               return b;
           }();
}

std::size_t FluidSolver::MemoryBytesPerParticle() const {
    return _positions.empty() ? 0 : MemoryBytes() / _positions.size();
}

}  // namespace engine
