// The median of a run's timing samples, for the frame stats (0 for none).
#pragma once

#include <algorithm>
#include <vector>

namespace pourpaw {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace pourpaw
