/*
 * Fills a blob shape with lattice points at a given spacing, centred on the origin. The input is
 * checked first, then the lattice is sized in double against the particle cap, and only then
 * counted in int and walked. Boxes keep every lattice point, while spheres and ellipsoids drop
 * those outside their surface.
 */
#include "platform/fluid/fluid_blueprint.h"

#include <cmath>
#include <stdexcept>

#include "platform/log.h"

namespace engine {

FluidBlueprint FluidBlueprint::Sample(const std::string& shape, Vector3 size, float spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing))
        throw std::invalid_argument("particle spacing must be a positive number, got " + ToString(spacing));
    // All three axes must be positive even for a sphere, which then uses x alone. The negated
    // comparison also refuses NaN.
    if (!(size.x > 0 && size.y > 0 && size.z > 0) || !std::isfinite(size.x + size.y + size.z))
        throw std::invalid_argument("blob size must be positive on every axis");
    bool box = shape == "box", sphere = shape == "sphere", ellipsoid = shape == "ellipsoid";
    if (!box && !sphere && !ellipsoid)
        throw std::invalid_argument("unknown blob shape '" + shape + "' (sphere, ellipsoid or box)");
    Vector3 radii = sphere ? Vector3{size.x, size.x, size.x} : (box ? size * 0.5f : size);
    // Counted in double first, so that a huge size or a tiny spacing is refused before the
    // float count below could overflow an int.
    double cells[3];
    for (int a = 0; a < 3; ++a) {
        const double perRadius = static_cast<double>(radii[a]) / static_cast<double>(spacing);
        // The 1e-4 keeps a ratio that rounded to just under a whole number from losing a layer. A
        // sphere of radius 0.6 at spacing 0.1 gives 2 · 6 + 1 = 13 per axis, so 2197 points count
        // toward the cap, corners included.
        cells[a] = box ? std::max(1.0, std::floor(2 * perRadius + 1e-4)) : 2 * std::floor(perRadius + 1e-4) + 1;
    }
    if (!(cells[0] * cells[1] * cells[2] <= static_cast<double>(kMaxParticles)))
        throw std::invalid_argument("a blob of size (" + ToString(size.x) + ", " + ToString(size.y) + ", " +
                                    ToString(size.z) + ") at particle spacing " + ToString(spacing) +
                                    " would sample more than " + std::to_string(kMaxParticles) + " lattice points (the cap on particles per blob)");
    // A lattice centred on the origin; a box takes whole cells inside its extent.
    int n[3];
    float start[3];
    for (int a = 0; a < 3; ++a) {
        if (box) {
            n[a] = std::max(1, static_cast<int>(std::floor(radii[a] * 2 / spacing + 1e-4f)));
            // Points sit at cell centres: an edge of 1 at spacing 0.25 gives 4 points from −0.375
            // to 0.375. An edge shorter than the spacing still gets one, at 0.
            start[a] = -0.5f * spacing * static_cast<float>(n[a] - 1);
        } else {
            int half = static_cast<int>(std::floor(radii[a] / spacing + 1e-4f));
            n[a] = 2 * half + 1;
            start[a] = -spacing * static_cast<float>(half);
        }
    }
    FluidBlueprint bp;
    // x runs fastest, then y, then z; the actor's solver indices follow this order.
    for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
            for (int i = 0; i < n[0]; ++i) {
                Vector3 p{start[0] + spacing * static_cast<float>(i),
                          start[1] + spacing * static_cast<float>(j),
                          start[2] + spacing * static_cast<float>(k)};
                if (!box) {
                    float e = (p.x / radii.x) * (p.x / radii.x) + (p.y / radii.y) * (p.y / radii.y) +
                              (p.z / radii.z) * (p.z / radii.z);
                    // The tolerance keeps points lying on the surface when rounding puts them
                    // slightly past 1.
                    if (e > 1.0f + 1e-5f) continue;
                }
                bp.positions.push_back(p);
            }
    return bp;
}

}  // namespace engine
