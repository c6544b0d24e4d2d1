// Spans of one kind of operation as the benchmarks time them: each on the steady clock and on
// this thread's CPU clock (a span whose wall time is well above its CPU time waited for the
// processor, or for the kernel, rather than worked), reported in microseconds as counters.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace pk_bench {

struct Stamp {
  std::chrono::steady_clock::time_point wall;
  double cpu_us;
};

inline Stamp now() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return {std::chrono::steady_clock::now(),
          static_cast<double>(cpu.tv_sec) * 1e6 + static_cast<double>(cpu.tv_nsec) / 1e3};
}

class Spans {
 public:
  void add(const Stamp& from, const Stamp& to) {
    wall_.push_back(std::chrono::duration<double, std::micro>(to.wall - from.wall).count());
    cpu_.push_back(to.cpu_us - from.cpu_us);
  }
  size_t count() const { return wall_.size(); }
  // How many; the median, the 99th percentile, the slowest and the mean of the wall times; the
  // median, the slowest and the mean of the CPU times.
  void report(benchmark::State& state, const std::string& what) const {
    state.counters[what + "_count"] = static_cast<double>(count());
    state.counters[what + "_median_us"] = share(wall_, 0.5);
    state.counters[what + "_p99_us"] = share(wall_, 0.99);
    state.counters[what + "_max_us"] = share(wall_, 1);
    state.counters[what + "_mean_us"] = mean(wall_);
    state.counters[what + "_cpu_median_us"] = share(cpu_, 0.5);
    state.counters[what + "_cpu_max_us"] = share(cpu_, 1);
    state.counters[what + "_cpu_mean_us"] = mean(cpu_);
  }

 private:
  static double share(std::vector<double> us, double part) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[static_cast<size_t>(part * static_cast<double>(us.size() - 1))];
  }
  static double mean(const std::vector<double>& us) {
    double sum = 0;
    for (double u : us) sum += u;
    return us.empty() ? 0 : sum / static_cast<double>(us.size());
  }
  std::vector<double> wall_, cpu_;
};

}  // namespace pk_bench
