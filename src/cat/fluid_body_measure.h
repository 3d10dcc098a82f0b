// The measurements of a fluid body that place the cat's parts every frame: the centre of
// mass and the particles nearest to a point, highest and lowest. Plain functions over the
// solver's arrays, shared by the cat's two part followers; one pass each, no allocation.
#pragma once

#include <cstdint>
#include <span>

#include "platform/math.h"

namespace pourpaw::FluidBodyMeasure {

// Mass-weighted mean (weight 1 ÷ inverse mass) of the positions of the particles with a
// positive inverse mass. When there is none the plain mean of all positions is returned
// (zero for no particles): a body whose particles are all fixed still has a finite place.
engine::Vector4 CenterOfMass(std::span<const int> indices, const engine::Vector4* positions,
                             const float* invMasses);

struct ParticleIndices {
    int nearest = 0;  // solver index nearest to the point (four-component distance)
    int top = 0;      // highest y above -1000
    int bottom = 0;   // lowest y below 1000
};
// Strict comparisons, so that among equal candidates the first in list order wins.
ParticleIndices FindParticles(std::span<const int> indices, const engine::Vector4* positions, engine::Vector4 cpos);

// Heading in degrees, 0 … 360, from the negative x direction turning toward positive y.
float Velocity2ToAngle(engine::Vector2 velv2);

}  // namespace pourpaw::FluidBodyMeasure
