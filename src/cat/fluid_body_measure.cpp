/*
 * Measures a fluid body whose particles are picked by an index list from the solver's arrays, and
 * turns a flat velocity into a heading.
 */
#include "cat/fluid_body_measure.h"

#include <cmath>

namespace pourpaw::FluidBodyMeasure {

using engine::Vector2;
using engine::Vector4;

Vector4 CenterOfMass(std::span<const int> indices, const Vector4* positions, const float* invMasses) {
    Vector4 sum;
    float total = 0.0f;
    // Kept beside the weighted sum so that the fallback needs no second pass.
    Vector4 plainSum;
    for (const int i : indices) {
        const Vector4 p = positions[i];
        plainSum = plainSum + p;
        const float w = invMasses[i];
        // Dividing by a zero inverse mass would spoil the sum, so such particles count in the
        // plain mean alone. Inverse masses 0.5 and 1 at x 0 and 3 give weights 2 and 1, hence x =
        // 3 / 3 = 1.
        if (!(w > 0.0f)) continue;
        // The weight is the mass 1 ÷ w; divided per particle rather than multiplied by a mass.
        sum = sum + Vector4(p.x / w, p.y / w, p.z / w, p.w / w);
        total += 1.0f / w;
    }
    if (total > 0.0f) return Vector4(sum.x / total, sum.y / total, sum.z / total, sum.w / total);
    if (indices.empty()) return Vector4::zero();
    const float n = static_cast<float>(indices.size());
    return Vector4(plainSum.x / n, plainSum.y / n, plainSum.z / n, plainSum.w / n);
}

ParticleIndices FindParticles(std::span<const int> indices, const Vector4* positions, Vector4 cpos) {
    ParticleIndices out;
    // A negative value means no candidate yet, so the first particle is taken at whatever
    // distance.
    float best = -1.0f;
    float highest = -1000.0f;
    float lowest = 1000.0f;
    for (const int i : indices) {
        const Vector4 p = positions[i];
        const float d = Vector4::Distance(cpos, p);
        if (best < 0.0f || best > d) {
            out.nearest = i;
            best = d;
        }
        if (highest < p.y) {
            out.top = i;
            highest = p.y;
        }
        if (lowest > p.y) {
            out.bottom = i;
            lowest = p.y;
        }
    }
    return out;
}

float Velocity2ToAngle(Vector2 velv2) {
    // Velocity (-1, 0) gives 0, (0, 1) gives 90, and (0, -1) gives -90, which the next line lifts
    // to 270.
    float a = -57.29578f * engine::Mathf::Atan2(0.0f - velv2.y, 0.0f - velv2.x);
    if (a < 0.0f) a += 360.0f;
    return a;
}

}  // namespace pourpaw::FluidBodyMeasure
