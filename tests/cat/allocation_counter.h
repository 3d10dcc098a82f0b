// Counts heap allocations made through operator new on the calling thread, so a test can show
// that a hot path allocates nothing:
//   AllocationCounter count;  ...code...;  EXPECT_EQ(count.Allocations(), 0);
#pragma once

#include <cstdint>

namespace pourpaw::testing {

std::uint64_t AllocationsSoFar();  // on this thread, since start

class AllocationCounter {
public:
    AllocationCounter() : _start(AllocationsSoFar()) {}
    std::uint64_t Allocations() const { return AllocationsSoFar() - _start; }

private:
    std::uint64_t _start;
};

}  // namespace pourpaw::testing
