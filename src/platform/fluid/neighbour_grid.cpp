#include "platform/fluid/neighbour_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace engine {

namespace {
inline std::uint32_t HashCell(std::int32_t x, std::int32_t y, std::int32_t z) {
    return (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
           (static_cast<std::uint32_t>(z) * 83492791u);
}
// The cell, 10 bits per axis. Cells that share a key are at least 1024 cells apart, so the
// distance check always tells them apart; the key only has to separate neighbours.
inline std::uint32_t CellKey(std::int32_t x, std::int32_t y, std::int32_t z) {
    return ((static_cast<std::uint32_t>(x) & 0x3ffu) << 20) |
           ((static_cast<std::uint32_t>(y) & 0x3ffu) << 10) | (static_cast<std::uint32_t>(z) & 0x3ffu);
}
constexpr std::uint32_t kNoCell = 0xffffffffu;  // never a key: keys use 30 bits
constexpr std::size_t kPad = 4;                 // slack after the copies for four-wide reads
constexpr std::size_t kGrain = 128;             // the fewest points a chunk of the search takes
#if defined(__SSE2__)
// For each four-lane keep mask: the kept lanes in order, then how many there are.
struct LaneCompaction {
    std::uint8_t lane[4];
    std::uint32_t count;
};
constexpr auto kCompaction = [] {
    std::array<LaneCompaction, 16> table{};
    for (unsigned m = 0; m < 16; ++m) {
        unsigned k = 0;
        for (std::uint8_t l = 0; l < 4; ++l)
            if (m & (1u << l)) table[m].lane[k++] = l;
        table[m].count = k;
    }
    return table;
}();
#endif
// Appends the slots s in [from, end) closer than √r2 to (xi, yi, zi) to dst from `used` on, in
// slot order, and returns the new count. Keyed: a bucket may hold other cells too (hash
// collisions), so only slots whose key is `key` count, and each goes out as ids[s]; else as s.
// The copies have kPad slots of slack after them for the four-wide reads, and dst room for
// kPad more than it keeps.
template <bool Keyed>
inline std::size_t ScanRun(const float* sx, const float* sy, const float* sz, const std::uint32_t* skey,
                           std::uint32_t key, const std::uint32_t* ids, std::uint32_t from, std::uint32_t end,
                           float xi, float yi, float zi, float r2, std::uint32_t* dst, std::size_t used) {
#if defined(__SSE2__)
    // Four candidates at a time; the lanes past the range's end are masked off.
    const __m128 vx = _mm_set1_ps(xi), vy = _mm_set1_ps(yi), vz = _mm_set1_ps(zi), vr2 = _mm_set1_ps(r2);
    const __m128i vkey = _mm_set1_epi32(static_cast<int>(key)), vend = _mm_set1_epi32(static_cast<int>(end));
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    for (std::uint32_t s = from; s < end; s += 4) {
        __m128 dx = _mm_sub_ps(vx, _mm_loadu_ps(sx + s));
        __m128 dy = _mm_sub_ps(vy, _mm_loadu_ps(sy + s));
        __m128 dz = _mm_sub_ps(vz, _mm_loadu_ps(sz + s));
        __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        __m128i valid = _mm_cmplt_epi32(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(s)), lanes), vend);
        if constexpr (Keyed)
            valid = _mm_and_si128(
                valid, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(skey + s)), vkey));
        __m128 keep = _mm_and_ps(_mm_cmplt_ps(d2, vr2), _mm_castsi128_ps(valid));
        // Branch-free compaction: the kept lanes go to the next free places in one go (the
        // unused writes land in the slack), so no store waits on another.
        const LaneCompaction& c = kCompaction[_mm_movemask_ps(keep)];
        for (int l = 0; l < 4; ++l) {
            std::uint32_t slot = s + c.lane[l];
            dst[used + static_cast<std::size_t>(l)] = Keyed ? ids[slot] : slot;
        }
        used += c.count;
    }
#else
    // Branch-free: every candidate is written and kept only when it counts.
    for (std::uint32_t s = from; s < end; ++s) {
        float ddx = xi - sx[s], ddy = yi - sy[s], ddz = zi - sz[s];
        bool keep = ddx * ddx + ddy * ddy + ddz * ddz < r2;
        if constexpr (Keyed) keep &= skey[s] == key;
        dst[used] = Keyed ? ids[s] : s;
        used += keep ? 1 : 0;
    }
#endif
    return used;
}

struct SlotRun {
    std::uint32_t begin, end;
};

#if defined(__SSE2__)
// The same compaction as four lane numbers to add to a vector of slots.
struct LaneVector {
    alignas(16) std::uint32_t lane[4];
    std::uint32_t count;
};
constexpr auto kLaneVectors = [] {
    std::array<LaneVector, 16> table{};
    for (unsigned m = 0; m < 16; ++m) {
        for (int l = 0; l < 4; ++l) table[m].lane[l] = kCompaction[m].lane[l];
        table[m].count = kCompaction[m].count;
    }
    return table;
}();
#endif

// Eight-wide scans of a cell's candidates on x86 processors with AVX2, chosen at run time (the
// build targets processors without it; the web build keeps the four-wide scan).
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POURPAW_SEARCH_AVX2 1
#else
#define POURPAW_SEARCH_AVX2 0
#endif
#if POURPAW_SEARCH_AVX2
bool& WideScanAllowed() {
    static bool allowed = true;
    return allowed;
}
bool WideScan() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && WideScanAllowed();
}
// The lanes kept by an eight-lane mask, in order, one byte each, and how many there are.
constexpr auto kWideCompaction = [] {
    std::array<std::uint64_t, 256> lanes{};
    std::array<std::uint8_t, 256> counts{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned k = 0;
        for (unsigned l = 0; l < 8; ++l)
            if (m & (1u << l)) lanes[m] |= static_cast<std::uint64_t>(l) << (8 * k++);
        counts[m] = static_cast<std::uint8_t>(k);
    }
    return std::pair{lanes, counts};
}();

// CellCandidates::Scan eight at a time (from its arrays): the same distance test lane by lane,
// so the same pairs. The slots of the two groups of four come from their shifts; one
// permutation packs the kept ones.
__attribute__((target("avx2"))) std::size_t ScanWide(const float* x, const float* y, const float* z,
                                                      const std::uint32_t* shift, std::uint32_t count,
                                                      std::uint32_t from, float xi, float yi, float zi, float r2,
                                                      std::uint32_t* dst, std::size_t used) {
    const __m256 vx = _mm256_set1_ps(xi), vy = _mm256_set1_ps(yi), vz = _mm256_set1_ps(zi),
                 vr2 = _mm256_set1_ps(r2);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    unsigned lanes = (0xffu << (from & 7u)) & 0xffu;
    for (std::uint32_t s = from & ~7u; s < count; s += 8) {
        __m256 dx = _mm256_sub_ps(vx, _mm256_load_ps(x + s));
        __m256 dy = _mm256_sub_ps(vy, _mm256_load_ps(y + s));
        __m256 dz = _mm256_sub_ps(vz, _mm256_load_ps(z + s));
        __m256 d2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
        const unsigned m =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(d2, vr2, _CMP_LT_OQ))) & lanes;
        lanes = 0xffu;
        const __m256i shifts = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(shift[s / 4 + 1])),
                                                _mm_set1_epi32(static_cast<int>(shift[s / 4])));
        const __m256i slots = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s)), iota), shifts);
        const __m256i pick = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kWideCompaction.first[m])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + used), _mm256_permutevar8x32_epi32(slots, pick));
        used += kWideCompaction.second[m];
    }
    return used;
}
#endif

// The candidates of the points of one cell in the dense search: the slots of its runs one
// after another (the own cell whole, so each point starts at its own place), with their
// positions. Each run starts on a multiple of four, after places that are never close, so a
// group of four holds slots of one run, which are contiguous: slot = place + shift[group].
struct CellCandidates {
    static constexpr std::uint32_t kCapacity = 512;
    static constexpr std::uint32_t kListPad = 8;  // for the eight-wide reads
    alignas(32) float x[kCapacity + kListPad], y[kCapacity + kListPad], z[kCapacity + kListPad];
    std::uint32_t shift[(kCapacity + kListPad) / 4];
    std::uint32_t count = 0;

    // The runs: runs[0] from the cell's first slot ownBegin, then runs[1 … 4]; false when
    // their `total` slots do not fit.
    bool Fill(const float* sx, const float* sy, const float* sz, std::uint32_t ownBegin, const SlotRun* runs,
              std::uint32_t total) {
        if (total + 5 * 3 > kCapacity) return false;
        constexpr float kFar = std::numeric_limits<float>::infinity();
        std::uint32_t k = 0;
        for (int r = 0; r < 5; ++r) {
            const std::uint32_t from = r == 0 ? ownBegin : runs[r].begin, len = runs[r].end - from;
            if (len == 0) continue;
            for (; k % 4 != 0; ++k) x[k] = y[k] = z[k] = kFar;
            std::copy_n(sx + from, len, x + k);
            std::copy_n(sy + from, len, y + k);
            std::copy_n(sz + from, len, z + k);
            for (std::uint32_t g = k / 4; g * 4 < k + len; ++g) shift[g] = from - k;  // modulo 2^32
            k += len;
        }
        count = k;
        for (std::uint32_t s = k; s < k + kListPad; ++s) x[s] = y[s] = z[s] = kFar;
        for (std::uint32_t g = (k + 3) / 4; g < (k + kListPad) / 4; ++g) shift[g] = 0;
        return true;
    }

    // Appends the slots of candidates [from, count) closer than √r2 to (xi, yi, zi) to dst from
    // `used` on, in order, and returns the new count (dst has room for kListPad more than it
    // keeps).
    std::size_t Scan(std::uint32_t from, float xi, float yi, float zi, float r2, std::uint32_t* dst,
                     std::size_t used) const {
#if POURPAW_SEARCH_AVX2
        if (WideScan()) return ScanWide(x, y, z, shift, count, from, xi, yi, zi, r2, dst, used);
#endif
#if defined(__SSE2__)
        // Four at a time from the group `from` is in; its lanes before `from` are masked off.
        const __m128 vx = _mm_set1_ps(xi), vy = _mm_set1_ps(yi), vz = _mm_set1_ps(zi), vr2 = _mm_set1_ps(r2);
        unsigned lanes = (0xfu << (from & 3u)) & 0xfu;
        for (std::uint32_t s = from & ~3u; s < count; s += 4) {
            __m128 dx = _mm_sub_ps(vx, _mm_load_ps(x + s));
            __m128 dy = _mm_sub_ps(vy, _mm_load_ps(y + s));
            __m128 dz = _mm_sub_ps(vz, _mm_load_ps(z + s));
            __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            const LaneVector& c = kLaneVectors[static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(d2, vr2))) & lanes];
            lanes = 0xfu;
            __m128i slots = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(s + shift[s / 4])),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(c.lane)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + used), slots);
            used += c.count;
        }
#else
        for (std::uint32_t s = from; s < count; ++s) {
            float ddx = xi - x[s], ddy = yi - y[s], ddz = zi - z[s];
            dst[used] = s + shift[s / 4];
            used += ddx * ddx + ddy * ddy + ddz * ddz < r2 ? 1 : 0;
        }
#endif
        return used;
    }
};

inline std::int32_t CellCoord(float v, float inv) {
    // Clamp so far-away or broken coordinates cannot overflow the integer conversion.
    float c = std::floor(v * inv);
    c = std::isnan(c) ? 0.0f : std::clamp(c, -1.0e9f, 1.0e9f);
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
    _sorted.assign(un + kPad, 0);  // slack: the four-wide scan reads up to three past a range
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

bool NeighbourGrid::LayeredOrder(const float* x, const float* y, const float* z, int n, float radius,
                                 std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& layer,
                                 WorkerPool* pool, ChunkPass before) {
    const std::size_t un = static_cast<std::size_t>(n);
    _cx.resize(un);
    _cy.resize(un);
    _cz.resize(un);
    int chunks = pool ? ChunkCount(*pool, un, kGrain, 1) : 1;
    float inv = 1.0f / radius;  // the same cells as Bin
    // Each chunk's cells and their bounds, then the bounds of all.
    std::int32_t chunkLo[WorkerPool::kMaxThreads][3], chunkHi[WorkerPool::kMaxThreads][3];
    auto cellsOf = [&](int chunk, std::size_t begin, std::size_t end) {
        // The bounds stay local until the end: the chunks' slots share a cache line, and a
        // store per point to it would bounce that line between the cores.
        std::int32_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        if (before.run) before.run(before.context, begin, end);
        for (std::size_t i = begin; i < end; ++i) {
            std::int32_t c[3] = {CellCoord(x[i], inv), CellCoord(y[i], inv), CellCoord(z[i], inv)};
            _cx[i] = c[0], _cy[i] = c[1], _cz[i] = c[2];
            for (int a = 0; a < 3; ++a)
                if (i == begin)
                    lo[a] = hi[a] = c[a];
                else
                    lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
        }
        std::copy_n(lo, 3, chunkLo[chunk]);
        std::copy_n(hi, 3, chunkHi[chunk]);
    };
    auto inChunks = [&](auto& fn) {
        if (chunks > 1)
            ParallelRanges(*pool, un, chunks, fn);
        else
            fn(0, std::size_t{0}, un);
    };
    inChunks(cellsOf);
    std::int32_t lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int c = 0; c < (un > 0 ? chunks : 0); ++c)
        for (int a = 0; a < 3; ++a)
            if (c == 0)
                lo[a] = chunkLo[c][a], hi[a] = chunkHi[c][a];
            else
                lo[a] = std::min(lo[a], chunkLo[c][a]), hi[a] = std::max(hi[a], chunkHi[c][a]);
    _dense = false;
    for (int a = 0; a < 3; ++a)
        if (static_cast<std::int64_t>(hi[a]) - lo[a] >= kMaxLayeredCells) return false;
    order.resize(un);
    layer.resize(un);
    const std::size_t nx = static_cast<std::size_t>(hi[0] - lo[0]) + 3, ny = static_cast<std::size_t>(hi[1] - lo[1]) + 3,
                      nz = static_cast<std::size_t>(hi[2] - lo[2]) + 2;
    if (nx * ny * nz <= std::max<std::size_t>(4096, kDenseCellsPerPoint * un)) {
        // One stable counting sort by dense cell number (which runs in (z, y, x) order): each
        // chunk counts its points per cell; a cell's slots go to the chunks in chunk order, so
        // each chunk places its points in input order from its own cursors, and the order is
        // the same for any number of chunks. Spread only while the chunks' counts cost less
        // than the points.
        const std::size_t cells = nx * ny * nz;
        if (chunks > 1 && static_cast<std::size_t>(chunks) * cells > 2 * un) chunks = 1;
        _dense = true;
        _denseN = n;
        _denseRadius = radius;
        _denseRow = static_cast<std::uint32_t>(nx);
        _denseLayer = static_cast<std::uint32_t>(nx * ny);
        _denseEnd.resize(cells + 1);
        _cellOfPoint.resize(un);
        _slotCell.resize(un + kPad);
        _radixCount.assign(static_cast<std::size_t>(chunks) * cells, 0u);
        auto count = [&](int chunk, std::size_t begin, std::size_t end) {
            std::uint32_t* counts = _radixCount.data() + static_cast<std::size_t>(chunk) * cells;
            for (std::size_t i = begin; i < end; ++i) {
                auto c = static_cast<std::uint32_t>(
                    (static_cast<std::size_t>(_cz[i] - lo[2]) * ny + static_cast<std::size_t>(_cy[i] - lo[1]) + 1) * nx +
                    static_cast<std::size_t>(_cx[i] - lo[0]) + 1);
                _cellOfPoint[i] = c;
                ++counts[c];
            }
        };
        // The counts become each chunk's first slot per cell; the cells' ends are kept.
        std::uint32_t* cellEnd = _denseEnd.data();
        std::uint32_t* cursor = _radixCount.data();
        std::uint32_t placed = 0;
        auto place = [&](int chunk, std::size_t begin, std::size_t end) {
            std::uint32_t* next = cursor + static_cast<std::size_t>(chunk) * cells;
            for (std::size_t i = begin; i < end; ++i) {
                std::uint32_t c = _cellOfPoint[i], k = next[c]++;
                order[k] = static_cast<std::uint32_t>(i);
                _slotCell[k] = c;
                layer[k] = static_cast<std::uint32_t>(_cz[i] - lo[2]);
            }
        };
        inChunks(count);
        for (std::size_t c = 0; c < cells; ++c) {
            for (int ch = 0; ch < chunks; ++ch) {
                std::uint32_t& k = cursor[static_cast<std::size_t>(ch) * cells + c];
                std::uint32_t here = k;
                k = placed;
                placed += here;
            }
            cellEnd[c] = placed;
        }
        cellEnd[cells] = placed;
        inChunks(place);
        return true;
    }
    // Stable counting sorts by x, then y, then z cell: (z, y, x) order, ties in input order.
    _radixTemp.resize(un);
    _radixCount.resize(kMaxLayeredCells + 1);
    for (std::size_t i = 0; i < un; ++i) _radixTemp[i] = static_cast<std::uint32_t>(i);
    const std::int32_t* cells[3] = {_cx.data(), _cy.data(), _cz.data()};
    std::vector<std::uint32_t>* from = &_radixTemp;
    std::vector<std::uint32_t>* to = &order;
    for (int a = 0; a < 3; ++a) {
        std::fill(_radixCount.begin(), _radixCount.end(), 0u);
        const std::int32_t* c = cells[a];
        for (std::size_t i = 0; i < un; ++i) ++_radixCount[static_cast<std::size_t>(c[i] - lo[a]) + 1];
        for (std::size_t b = 0; b < static_cast<std::size_t>(kMaxLayeredCells); ++b)
            _radixCount[b + 1] += _radixCount[b];
        for (std::size_t k = 0; k < un; ++k) {
            std::uint32_t p = (*from)[k];
            (*to)[_radixCount[static_cast<std::size_t>(c[p] - lo[a])]++] = p;
        }
        std::swap(from, to);
    }
    if (from != &order) order.swap(*from);  // three passes leave the result in the other buffer
    for (std::size_t k = 0; k < un; ++k) layer[k] = static_cast<std::uint32_t>(_cz[order[k]] - lo[2]);
    return true;
}

void NeighbourGrid::Build(const float* x, const float* y, const float* z, int n, float radius,
                          WorkerPool* pool) {
    Bin(x, y, z, n, radius);
    std::size_t un = static_cast<std::size_t>(n);
    // Copies in bucket order, so the scans below read contiguous memory without indirection.
    _sx.resize(un + kPad);
    _sy.resize(un + kPad);
    _sz.resize(un + kPad);
    _skey.resize(un + kPad);
    for (std::size_t s = 0; s < un; ++s) {
        std::uint32_t p = _sorted[s];
        _sx[s] = x[p], _sy[s] = y[p], _sz[s] = z[p];
        _skey[s] = CellKey(_cx[p], _cy[p], _cz[p]);
    }
    for (std::size_t s = un; s < un + kPad; ++s) _sx[s] = _sy[s] = _sz[s] = 0, _skey[s] = kNoCell;
    // Point i's own slot, to tell partners after it within its own cell.
    _slot.resize(un);
    for (std::size_t s = 0; s < un; ++s) _slot[_sorted[s]] = static_cast<std::uint32_t>(s);
    BuildChunked(un, pool, [&](std::size_t begin, std::size_t end, std::vector<std::uint32_t>& out) {
        return BuildRows(x, y, z, begin, end, radius, out);
    });
}

template <class Rows>
void NeighbourGrid::BuildChunked(std::size_t n, WorkerPool* pool, Rows&& rows) {
    _offsets.resize(n + 1);
    _offsets[0] = 0;
    int chunks = pool ? ChunkCount(*pool, n, kGrain) : 1;
    if (chunks == 1) {
        rows(0, n, _pairs);
        return;
    }
    std::size_t sizes[WorkerPool::kMaxThreads];
    std::size_t bounds[WorkerPool::kMaxThreads + 1];
    for (int c = 0; c <= chunks; ++c) bounds[c] = ChunkBegin(n, chunks, c);
    ParallelRanges(*pool, n, chunks, [&](int c, std::size_t begin, std::size_t end) {
        sizes[c] = rows(begin, end, _chunkPairs[c]);
    });
    JoinChunkLists(*pool, chunks, bounds, _chunkPairs, sizes, _pairs, _offsets.data());
}

void NeighbourGrid::BuildLayered(const float* x, const float* y, const float* z, int n, float radius,
                                 WorkerPool* pool) {
    if (!_dense || n != _denseN || radius != _denseRadius) {
        Build(x, y, z, n, radius, pool);
        return;
    }
    _n = n;
    const std::size_t un = static_cast<std::size_t>(n);
    // Padded copies, for the four-wide reads past a run's end.
    _sx.resize(un + kPad);
    _sy.resize(un + kPad);
    _sz.resize(un + kPad);
    std::copy_n(x, un, _sx.begin());
    std::copy_n(y, un, _sy.begin());
    std::copy_n(z, un, _sz.begin());
    for (std::size_t s = un; s < un + kPad; ++s) _sx[s] = _sy[s] = _sz[s] = 0;
    BuildChunked(un, pool, [&](std::size_t begin, std::size_t end, std::vector<std::uint32_t>& out) {
        return BuildDenseRows(begin, end, radius, out);
    });
}

std::size_t NeighbourGrid::BuildDenseRows(std::size_t begin, std::size_t end, float radius,
                                          std::vector<std::uint32_t>& out) {
    std::size_t rows = end - begin;
    if (out.size() < rows * 8 + kPad) out.resize(rows * 8 + kPad);
    const float r2 = radius * radius;
    std::size_t used = 0;
    // The runs of slots a point scans, in the order Build scans the cells: its own cell after
    // it and the next cell in x; then x − 1 … x + 1 in the row above in y; then the three rows
    // y − 1 … y + 1 in the next layer. The points of a cell share all but the first run's
    // start, so the runs are copied once per cell into one list that each point scans from its
    // own place on: one loop per point, the same length for the points of a cell, rather than
    // five short ones that end at places the branch predictor cannot know. A cell with more
    // candidates than the list holds is scanned run by run.
    SlotRun runs[5];
    CellCandidates list;
    bool listed = false;
    std::uint32_t ownBegin = 0;
    std::uint32_t lastCell = ~0u;
    const std::uint32_t* cellEnd = _denseEnd.data();
    const std::uint32_t row = _denseRow, layer = _denseLayer;
    const float* sx = _sx.data();
    const float* sy = _sy.data();
    const float* sz = _sz.data();
    for (std::size_t i = begin; i < end; ++i) {
        const std::uint32_t cell = _slotCell[i];
        if (cell != lastCell) {
            // Cell c starts at cellEnd[c − 1]; the table's margins keep every index in range.
            const std::uint32_t centre[4] = {cell + row, cell + layer - row, cell + layer, cell + layer + row};
            ownBegin = cellEnd[cell - 1];
            runs[0].end = cellEnd[cell + 1];
            std::uint32_t total = runs[0].end - ownBegin;
            for (int r = 0; r < 4; ++r) {
                runs[r + 1] = {cellEnd[centre[r] - 2], cellEnd[centre[r] + 1]};
                total += runs[r + 1].end - runs[r + 1].begin;
            }
            listed = list.Fill(sx, sy, sz, ownBegin, runs, total);
            lastCell = cell;
        }
        const float xi = sx[i], yi = sy[i], zi = sz[i];
        if (listed) {
            const std::uint32_t from = static_cast<std::uint32_t>(i) + 1 - ownBegin;
            if (used + (list.count - from) + CellCandidates::kListPad > out.size())
                out.resize(2 * out.size() + list.count + CellCandidates::kListPad);
            used = list.Scan(from, xi, yi, zi, r2, out.data(), used);
        } else {
            runs[0].begin = static_cast<std::uint32_t>(i) + 1;
            for (const SlotRun& rg : runs) {
                if (used + (rg.end - rg.begin) + kPad > out.size())
                    out.resize(2 * out.size() + (rg.end - rg.begin) + kPad);
                used = ScanRun<false>(sx, sy, sz, nullptr, 0, nullptr, rg.begin, rg.end, xi, yi, zi, r2, out.data(),
                                      used);
            }
        }
        _offsets[i + 1] = static_cast<std::uint32_t>(used);
    }
    return used;
}

std::size_t NeighbourGrid::BuildRows(const float* x, const float* y, const float* z, std::size_t begin,
                                     std::size_t end, float radius, std::vector<std::uint32_t>& out) {
    std::size_t rows = end - begin;
    if (out.size() < rows * 8 + kPad) out.resize(rows * 8 + kPad);
    const float r2 = radius * radius;
    std::size_t used = 0;
    // The own cell and the 13 cells "after" it: every pair of cells is scanned from one side
    // only, so each pair of points is found once.
    struct Range {
        std::uint32_t begin, end;
        std::uint32_t key;
        bool own;
    };
    Range ranges[14];
    int rangeCount = 0;
    std::uint32_t lastKey = 0;
    bool haveLast = false;
    const std::uint32_t* sorted = _sorted.data();
    const float* sx = _sx.data();
    const float* sy = _sy.data();
    const float* sz = _sz.data();
    const std::uint32_t* skey = _skey.data();
    for (std::size_t i = begin; i < end; ++i) {
        const float xi = x[i], yi = y[i], zi = z[i];
        const std::int32_t cx = _cx[i], cy = _cy[i], cz = _cz[i];
        const std::uint32_t key = CellKey(cx, cy, cz);
        if (!haveLast || key != lastKey) {
            // Callers that keep points sorted by cell get this once per cell.
            rangeCount = 0;
            for (int dz = 0; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dz == 0 && (dy < 0 || (dy == 0 && dx < 0))) continue;
                        const std::int32_t tx = cx + dx, ty = cy + dy, tz = cz + dz;
                        std::uint32_t b = HashCell(tx, ty, tz) & _mask;
                        if (_cellStart[b] == _cellStart[b + 1]) continue;
                        ranges[rangeCount++] = {_cellStart[b], _cellStart[b + 1], CellKey(tx, ty, tz),
                                                dx == 0 && dy == 0 && dz == 0};
                    }
            lastKey = key;
            haveLast = true;
        }
        const std::uint32_t own = _slot[i];
        for (int r = 0; r < rangeCount; ++r) {
            const Range& rg = ranges[r];
            if (used + (rg.end - rg.begin) + kPad > out.size())
                out.resize(2 * out.size() + (rg.end - rg.begin) + kPad);
            // Within the own cell only the slots after i's own count.
            std::uint32_t from = rg.own ? own + 1 : rg.begin;
            used = ScanRun<true>(sx, sy, sz, skey, rg.key, sorted, from, rg.end, xi, yi, zi, r2, out.data(), used);
        }
        _offsets[i + 1] = static_cast<std::uint32_t>(used);
    }
    return used;
}

bool NeighbourGrid::WideVectors() {
#if POURPAW_SEARCH_AVX2
    return WideScan();
#else
    return false;
#endif
}

void NeighbourGrid::AllowWideVectors(bool allowed) {
#if POURPAW_SEARCH_AVX2
    WideScanAllowed() = allowed;
#else
    (void)allowed;
#endif
}

std::size_t NeighbourGrid::MemoryBytes() const {
    return (_cellOfPoint.capacity() + _cellStart.capacity() + _sorted.capacity() + _offsets.capacity() +
            _pairs.capacity()) *
               sizeof(std::uint32_t) +
           (_cx.capacity() + _cy.capacity() + _cz.capacity()) * sizeof(std::int32_t) +
           (_sx.capacity() + _sy.capacity() + _sz.capacity()) * sizeof(float) +
           (_skey.capacity() + _slot.capacity() + _radixCount.capacity() + _radixTemp.capacity() +
            _denseEnd.capacity() + _slotCell.capacity()) *
               sizeof(std::uint32_t) +
           [this] {
               std::size_t b = 0;
               for (const auto& part : _chunkPairs) b += part.capacity() * sizeof(std::uint32_t);
               return b;
           }();
}

}  // namespace engine
