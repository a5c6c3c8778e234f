#pragma once
// The benches' percentile: the nearest rank (the smallest value with at least p of them at or
// below it); 0 for no values.

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

}  // namespace bench
