// Neighbour search for the fluid: a hashed uniform grid with cells the size of the kernel
// radius, rebuilt from scratch for every substep. Particles are counting-sorted by cell, so
// the scan of a cell and its 13 forward neighbours reads contiguous ranges; each pair is
// found once (listed under one of its two points) and goes into one flat list (CSR: offsets + indices) that
// the solver's passes read, adding to both ends of a pair. Nothing is allocated once the buffers have grown
// to the particle and pair counts seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fluid/worker_pool.h"

namespace engine {

class NeighbourGrid {
  public:
    // Finds every pair of the n points (structure of arrays) closer than `radius`. Points
    // are referred to by their position in the arrays. With a pool the rows are found in
    // parallel; the lists are the same for any pool size.
    void Build(const float* x, const float* y, const float* z, int n, float radius,
               WorkerPool* pool = nullptr);

    // The order that sorts points by cell, cells in (z, y, x) order and the points of a cell in
    // their given order (order[k] = the point at slot k), with each slot's layer (its z cell
    // counted from the lowest). For points in this order every pair Build finds goes from a
    // point to a later one, in the same layer or the next. False, and no order, when the
    // points span more than kMaxLayeredCells cells on an axis. With a pool a compact body is
    // sorted in parallel; the order is the same for any pool size.
    // `before`, when set, runs on each chunk of points [begin, end) on the thread that bins
    // them, just before it reads their positions: a caller that makes the positions there
    // spares a run over the points of its own.
    static constexpr std::int32_t kMaxLayeredCells = 2048;
    struct ChunkPass {  // {} for none
        void (*run)(void* context, std::size_t begin, std::size_t end);
        void* context;
    };
    bool LayeredOrder(const float* x, const float* y, const float* z, int n, float radius,
                      std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& layer,
                      WorkerPool* pool = nullptr, ChunkPass before = {});
    // Build for points put in the order the last LayeredOrder returned (same positions, same
    // radius): the same pairs in the same order, found without hashing when the body's cells
    // fit a dense table (a compact body: at most kDenseCellsPerPoint per point), as Build
    // otherwise. Cells are contiguous in that order, and so are the three cells of a row a
    // point looks into, so each point scans five runs of slots.
    static constexpr std::size_t kDenseCellsPerPoint = 8;
    void BuildLayered(const float* x, const float* y, const float* z, int n, float radius,
                      WorkerPool* pool = nullptr);

    // Whether the dense search scans eight candidates at a time (AVX2, where the processor has
    // it; the same pairs as four at a time). AllowWideVectors(false) forces four (tests).
    [[nodiscard]] static bool WideVectors();
    static void AllowWideVectors(bool allowed);

    [[nodiscard]] int count() const { return _n; }
    // The partners j of point i (each pair appears under one of its points only): indices()[offsets()[i]] …
    // indices()[offsets()[i + 1] − 1], in a fixed order that depends only on the input.
    [[nodiscard]] const std::uint32_t* offsets() const { return _offsets.data(); }
    [[nodiscard]] const std::uint32_t* indices() const { return _pairs.data(); }
    [[nodiscard]] std::size_t pairCount() const {
        return _n > 0 ? _offsets[static_cast<std::size_t>(_n)] : 0;
    }
    // Bytes held by the search's buffers.
    [[nodiscard]] std::size_t MemoryBytes() const;

  private:
    void Bin(const float* x, const float* y, const float* z, int n, float radius);
    // The rows of points [begin, end) into out from its start; row ends relative to it go to
    // _offsets[i + 1]. Returns the number of pairs written (out grows as needed).
    std::size_t BuildRows(const float* x, const float* y, const float* z, std::size_t begin, std::size_t end,
                          float radius, std::vector<std::uint32_t>& out);
    // The same from the dense cell table, for points in layered order.
    std::size_t BuildDenseRows(std::size_t begin, std::size_t end, float radius, std::vector<std::uint32_t>& out);
    // Runs rows(begin, end, out) over the points, in chunks on the pool, and joins the lists.
    template <class Rows>
    void BuildChunked(std::size_t n, WorkerPool* pool, Rows&& rows);

    int _n = 0;
    std::uint32_t _mask = 0;
    std::vector<std::uint32_t> _cellOfPoint;  // hashed cell per point
    std::vector<std::uint32_t> _cellStart;    // per hash bucket: first slot in _sorted (size buckets + 1)
    std::vector<std::uint32_t> _sorted;       // point indices ordered by bucket
    std::vector<std::int32_t> _cx, _cy, _cz;  // integer cell coordinates per point
    std::vector<float> _sx, _sy, _sz;         // positions in bucket order
    std::vector<std::uint32_t> _skey;         // cell key per bucket slot
    std::vector<std::uint32_t> _slot;         // bucket slot of each point
    std::vector<std::uint32_t> _offsets;
    std::vector<std::uint32_t> _pairs;
    std::vector<std::uint32_t> _chunkPairs[WorkerPool::kMaxThreads];  // per chunk, with a pool
    std::vector<std::uint32_t> _radixCount, _radixTemp;               // LayeredOrder (counts per chunk and cell)
    // The dense cell table of the last LayeredOrder: cells (x, y, z) of the body's box with one
    // empty cell more on each side in x and y and above in z, numbered x fastest; _denseEnd[c]
    // is one past the last slot of cell c (cell c starts at _denseEnd[c − 1]).
    bool _dense = false;
    int _denseN = 0;
    float _denseRadius = 0;
    std::uint32_t _denseRow = 0, _denseLayer = 0;  // cells per row, per layer
    std::vector<std::uint32_t> _denseEnd;
    std::vector<std::uint32_t> _slotCell;  // dense cell of each slot
};

}  // namespace engine
