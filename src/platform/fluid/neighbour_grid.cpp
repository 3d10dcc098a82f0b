#include "platform/fluid/neighbour_grid.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
inline std::uint32_t HashCell(std::int32_t x, std::int32_t y, std::int32_t z) {
    return (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
           (static_cast<std::uint32_t>(z) * 83492791u);
}
inline std::int32_t CellCoord(float v, float inv) {
    // Clamp so far-away or broken coordinates cannot overflow the integer conversion.
    float c = std::floor(v * inv);
    c = std::clamp(c, -1.0e9f, 1.0e9f);
    return static_cast<std::int32_t>(c);
}
}  // namespace

void NeighbourGrid::Bin(const float* x, const float* y, const float* z, int n, float radius) {
    _n = n;
    std::size_t un = static_cast<std::size_t>(n);
    std::uint32_t buckets = 64;
    while (buckets < 2 * un) buckets <<= 1;
    _mask = buckets - 1;
    _cellOfPoint.resize(un);
    _cx.resize(un);
    _cy.resize(un);
    _cz.resize(un);
    _sorted.resize(un);
    _cellStart.assign(buckets + 1, 0);
    float inv = 1.0f / radius;
    for (std::size_t i = 0; i < un; ++i) {
        _cx[i] = CellCoord(x[i], inv);
        _cy[i] = CellCoord(y[i], inv);
        _cz[i] = CellCoord(z[i], inv);
        std::uint32_t b = HashCell(_cx[i], _cy[i], _cz[i]) & _mask;
        _cellOfPoint[i] = b;
        ++_cellStart[b + 1];
    }
    for (std::uint32_t b = 0; b < buckets; ++b) _cellStart[b + 1] += _cellStart[b];
    // Stable counting sort; _offsets doubles as the per-bucket write cursor.
    _offsets.resize(std::max<std::size_t>(un + 1, buckets));
    std::copy(_cellStart.begin(), _cellStart.begin() + buckets, _offsets.begin());
    for (std::size_t i = 0; i < un; ++i) _sorted[_offsets[_cellOfPoint[i]]++] = static_cast<std::uint32_t>(i);
}

void NeighbourGrid::CellOrder(const float* x, const float* y, const float* z, int n, float radius,
                              std::vector<std::uint32_t>& order) {
    Bin(x, y, z, n, radius);
    order.assign(_sorted.begin(), _sorted.end());
    _n = 0;  // the neighbour lists are not valid after this
}

void NeighbourGrid::Build(const float* x, const float* y, const float* z, int n, float radius) {
    Bin(x, y, z, n, radius);
    std::size_t un = static_cast<std::size_t>(n);
    _offsets.resize(un + 1);
    _offsets[0] = 0;
    if (_pairs.size() < un * 16) _pairs.resize(un * 16);
    float r2 = radius * radius;
    std::size_t used = 0;
    std::uint32_t seen[27];
    for (std::size_t i = 0; i < un; ++i) {
        const float xi = x[i], yi = y[i], zi = z[i];
        int nb = 0;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    std::uint32_t b = HashCell(_cx[i] + dx, _cy[i] + dy, _cz[i] + dz) & _mask;
                    // Two neighbouring cells can share a bucket; scan each bucket once.
                    bool dup = false;
                    for (int k = 0; k < nb; ++k) dup |= seen[k] == b;
                    if (dup) continue;
                    seen[nb++] = b;
                    std::uint32_t end = _cellStart[b + 1];
                    for (std::uint32_t s = _cellStart[b]; s < end; ++s) {
                        std::uint32_t j = _sorted[s];
                        float ddx = xi - x[j], ddy = yi - y[j], ddz = zi - z[j];
                        float d2 = ddx * ddx + ddy * ddy + ddz * ddz;
                        if (d2 < r2 && j != i) {
                            if (used == _pairs.size()) _pairs.resize(_pairs.size() * 2);
                            _pairs[used++] = j;
                        }
                    }
                }
        _offsets[i + 1] = static_cast<std::uint32_t>(used);
    }
}

std::size_t NeighbourGrid::MemoryBytes() const {
    return (_cellOfPoint.capacity() + _cellStart.capacity() + _sorted.capacity() + _offsets.capacity() +
            _pairs.capacity()) *
               sizeof(std::uint32_t) +
           (_cx.capacity() + _cy.capacity() + _cz.capacity()) * sizeof(std::int32_t);
}

}  // namespace engine
