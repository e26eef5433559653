// The throughput counter of benchmarks that pass over pixels.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace plotmeter::bench {

// Reports `pixels` handled per iteration as the counter "Mpix/s", millions of pixels a second.
inline void SetPixelRate(benchmark::State& state, std::size_t pixels) {
  state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace plotmeter::bench
