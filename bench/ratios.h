// Console reporting for the bench programs that adds, at the end of a run, the machine
// (processor as /proc/cpuinfo names it, load average) and a table of ratios between
// pairs of benchmarks measured in the same run: peer time / our time from the medians
// of CPU time per iteration, with the spread (lowest to highest repetition) of both.
//
//   int main(int argc, char** argv) {
//     return benchratios::run(argc, argv, {{"decode, sparse", "BM_Peer/0", "BM_Ours/0"}});
//   }
//
// Programs with no public peer give growths instead: the time of a benchmark at ten
// times the size over its time at the size itself (10 is linear):
//
//     return benchratios::run(argc, argv, {}, {{"walk", "BM_Walk/10000", "BM_Walk/100000"}});
//
// A run with --benchmark_repetitions=N gives N figures per benchmark; medians and
// spreads come from them, or from the median aggregate alone when only aggregates are
// reported (the spread is then the coefficient of variation).
//
// A table line whose benchmark did not run (a name that no benchmark has, or one that
// failed) is printed as missing, and the program then exits with status 1, so that no
// figure drops out of a table unseen. A run narrowed with --benchmark_filter says which
// lines it left out and keeps status 0.
#ifndef BENCH_RATIOS_H
#define BENCH_RATIOS_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace benchratios {

struct Pair {
  std::string label;
  std::string peer;  // benchmark name (without aggregate suffix)
  std::string ours;
};

struct Growth {
  std::string label;
  std::string small;  // benchmark name at the size
  std::string large;  // the same at ten times the size
};

struct Figures {
  std::vector<double> seconds;  // one per repetition
  double median = -1;           // from the median aggregate
  double cv = -1;               // from the cv aggregate
};

inline std::string processorName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  return "unknown processor";
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(std::vector<Pair> pairs, std::vector<Growth> growths = {}, bool filtered = false)
      : pairs_(std::move(pairs)), growths_(std::move(growths)), filtered_(filtered) {}

  // Whether a table line lacked one of its benchmarks in a run that was not narrowed.
  bool missing() const { return missing_ && !filtered_; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double s = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      Figures& f = figures_[r.run_name.str()];
      if (r.run_type == Run::RT_Iteration) f.seconds.push_back(s);
      else if (r.aggregate_name == "median") f.median = s;
      else if (r.aggregate_name == "cv") f.cv = r.cpu_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    std::printf("\nMachine: %s; load average at the end %.2f %.2f %.2f\n", processorName().c_str(), load[0],
                load[1], load[2]);
    if (!pairs_.empty()) {
      std::printf("Ratios (peer / ours, medians of CPU time; above 1: ours is faster):\n");
      for (const Pair& p : pairs_) line(p.label, p.peer, p.ours);
    }
    if (!growths_.empty()) {
      std::printf("Growth for ten times the size (time at 10x / time at 1x, medians of CPU time; 10: linear):\n");
      for (const Growth& g : growths_) line(g.label, g.large, g.small);
    }
    std::fflush(stdout);
  }

 private:
  // One line of a table: the median of a over the median of b, with both spreads.
  void line(const std::string& label, const std::string& a, const std::string& b) {
    const auto fa = figures_.find(a);
    const auto fb = figures_.find(b);
    const double x = fa == figures_.end() ? -1 : median(fa->second);
    const double y = fb == figures_.end() ? -1 : median(fb->second);
    if (x <= 0 || y <= 0) {
      printMissing(width(), label, a, x, b, y);
      return;
    }
    const double r = x / y;
    std::printf("  %-*s %10s ms / %10s ms = %*.*f   (spread %s / %s)\n", width(), label.c_str(), ms(x).c_str(),
                ms(y).c_str(), 6, r < 0.1 ? 4 : 2, r, spread(fa->second).c_str(), spread(fb->second).c_str());
  }

  // The labels' column: as wide as the longest label of both tables.
  int width() const {
    size_t w = 40;
    for (const Pair& p : pairs_) w = std::max(w, p.label.size());
    for (const Growth& g : growths_) w = std::max(w, g.label.size());
    return static_cast<int>(w);
  }
  // Milliseconds with three decimals, or four significant digits below a millisecond
  // so that a figure of microseconds does not print as 0.000.
  static std::string ms(double seconds) {
    char buf[32];
    const double v = seconds * 1e3;
    if (v >= 1) std::snprintf(buf, sizeof buf, "%.3f", v);
    else std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
  }

  static double median(const Figures& f) {
    if (f.median >= 0) return f.median;
    if (f.seconds.empty()) return -1;
    std::vector<double> v = f.seconds;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  static std::string spread(const Figures& f) {
    char buf[64];
    if (f.seconds.size() > 1) {
      const auto [lo, hi] = std::minmax_element(f.seconds.begin(), f.seconds.end());
      std::snprintf(buf, sizeof buf, "%s-%s", ms(*lo).c_str(), ms(*hi).c_str());
    } else if (f.cv >= 0) {
      std::snprintf(buf, sizeof buf, "cv %.1f%%", f.cv * 100);
    } else {
      std::snprintf(buf, sizeof buf, "one run");
    }
    return buf;
  }

  std::vector<Pair> pairs_;
  std::vector<Growth> growths_;
  std::map<std::string, Figures> figures_;
  bool filtered_ = false;
  bool missing_ = false;

 protected:
  // A table line lacking the benchmark of a or b (figure x or y not above 0): names
  // what is missing, says whether the filter left it out, and marks the run.
  void printMissing(int width, const std::string& label, const std::string& a, double x, const std::string& b,
                    double y) {
    std::string names;
    for (const auto& [name, t] : {std::pair{&a, x}, std::pair{&b, y}})
      if (t <= 0) names += (names.empty() ? "" : ", ") + *name;
    std::printf("  %-*s missing: %s%s\n", width, label.c_str(), names.c_str(), filtered_ ? " (filtered out)" : "");
    missing_ = true;
  }
};

// Whether the command line narrows the run to some benchmarks.
inline bool filtered(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter", 0) == 0 && arg != "--benchmark_filter=" && arg != "--benchmark_filter=all" &&
        arg != "--benchmark_filter=.")
      return true;
  }
  return false;
}

inline int run(int argc, char** argv, std::vector<Pair> pairs, std::vector<Growth> growths = {}) {
  const bool narrowed = filtered(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter(std::move(pairs), std::move(growths), narrowed);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.missing() ? 1 : 0;
}

// The ratio table of CPU time (bench/ratios.h) and, beside it, the same pairs by wall
// time: the store's syncs and writes are wall time that CPU time does not show.
class WallReporter : public Reporter {
 public:
  WallReporter(std::vector<benchratios::Pair> pairs, std::vector<benchratios::Growth> growths, bool filtered = false)
      : Reporter(pairs, growths, filtered), pairs_(std::move(pairs)), growths_(std::move(growths)) {}
  // Each repetition's real time, or the median aggregate's alone when only aggregates
  // are reported.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const double s = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      Wall& w = wall_[r.run_name.str()];
      if (r.run_type == Run::RT_Iteration) w.seconds.push_back(s);
      else if (r.aggregate_name == "median") w.median = s;
    }
    Reporter::ReportRuns(runs);
  }
  void Finalize() override {
    Reporter::Finalize();
    std::printf("Wall time (the same pairs, medians of real time):\n");
    for (const auto& p : pairs_) line(p.label, p.peer, p.ours);
    for (const auto& g : growths_) line(g.label + " (growth)", g.large, g.small);
    std::fflush(stdout);
  }

 private:
  struct Wall {
    std::vector<double> seconds;  // one per repetition
    double median = -1;           // from the median aggregate
  };
  static double median(const Wall& w) {
    if (w.median >= 0) return w.median;
    std::vector<double> v = w.seconds;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  // Like the CPU table, a line whose benchmark has no figure is printed as missing.
  void line(const std::string& label, const std::string& a, const std::string& b) {
    const auto fa = wall_.find(a), fb = wall_.find(b);
    const double x = fa == wall_.end() ? -1 : median(fa->second);
    const double y = fb == wall_.end() ? -1 : median(fb->second);
    if (x <= 0 || y <= 0) {
      printMissing(48, label, a, x, b, y);
      return;
    }
    std::printf("  %-48s %10.3f ms / %10.3f ms = %6.2f\n", label.c_str(), x * 1e3, y * 1e3, x / y);
  }
  std::vector<benchratios::Pair> pairs_;
  std::vector<benchratios::Growth> growths_;
  std::map<std::string, Wall> wall_;
};

}  // namespace benchratios

#endif
