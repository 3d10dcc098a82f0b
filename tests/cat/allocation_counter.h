// Counts heap allocations made through operator new on the calling thread, so a test can show
// that a hot path allocates nothing:
//   AllocationCounter count;  ...code...;  EXPECT_EQ(count.Allocations(), 0);
#pragma once

#include <cstdint>

namespace pourpaw::testing {

std::uint64_t AllocationsSoFar();          // on this thread, since start
std::uint64_t AllocationsOnAnyThreadSoFar();  // on every thread (worker pools), since start

class AllocationCounter {
public:
    AllocationCounter() : _start(AllocationsSoFar()), _startAny(AllocationsOnAnyThreadSoFar()) {}
    std::uint64_t Allocations() const { return AllocationsSoFar() - _start; }
    std::uint64_t AllocationsOnAnyThread() const { return AllocationsOnAnyThreadSoFar() - _startAny; }

private:
    std::uint64_t _start, _startAny;
};

}  // namespace pourpaw::testing
