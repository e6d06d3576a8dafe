// The ratio tables of the bench programs: every line they were given is printed, with
// its figures or as missing, and a missing line fails the run unless it was narrowed.
#include "bench/ratios.h"

#include <gtest/gtest.h>

namespace {

using benchmark::BenchmarkReporter;

// One repetition of a benchmark that took `ms` milliseconds of CPU time per iteration.
BenchmarkReporter::Run run_of(const std::string& name, double ms) {
  BenchmarkReporter::Run r;
  r.run_name.function_name = name;
  r.run_type = BenchmarkReporter::Run::RT_Iteration;
  r.iterations = 1;
  r.time_unit = benchmark::kMillisecond;
  r.cpu_accumulated_time = ms / 1e3;
  r.real_accumulated_time = ms / 1e3;
  return r;
}

struct Printed {
  std::string text;
  bool missing;
};

template <class TableReporter = benchratios::Reporter>
Printed table(std::vector<benchratios::Pair> pairs, std::vector<benchratios::Growth> growths, bool filtered,
              const std::vector<BenchmarkReporter::Run>& runs) {
  TableReporter reporter(std::move(pairs), std::move(growths), filtered);
  std::ostringstream out, err;
  reporter.SetOutputStream(&out);
  reporter.SetErrorStream(&err);
  testing::internal::CaptureStdout();
  reporter.ReportRuns(runs);
  reporter.Finalize();
  return {testing::internal::GetCapturedStdout(), reporter.missing()};
}

TEST(RatioTables, EveryLineIsPrintedWithItsFiguresOrAsMissing) {
  const std::vector<BenchmarkReporter::Run> runs = {run_of("BM_Peer", 30), run_of("BM_Ours", 10),
                                                    run_of("BM_Walk/1000", 2), run_of("BM_Walk/10000", 21)};
  const Printed p = table({{"decode", "BM_Peer", "BM_Ours"}, {"encode", "BM_PeerEncode", "BM_Ours"}},
                          {{"walk", "BM_Walk/1000", "BM_Walk/10000"}, {"slices", "BM_Slices/10", "BM_Slices/100"}},
                          false, runs);
  // peer / ours above 1: ours is faster; growth is the large size over the small one.
  EXPECT_NE(p.text.find("decode"), std::string::npos);
  EXPECT_NE(p.text.find("=   3.00"), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("=  10.50"), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("encode                                   missing: BM_PeerEncode\n"), std::string::npos)
      << p.text;
  EXPECT_NE(p.text.find("slices                                   missing: BM_Slices/100, BM_Slices/10\n"),
            std::string::npos)
      << p.text;
  EXPECT_TRUE(p.missing);
}

TEST(RatioTables, AWholeTableKeepsTheRunGreenAndANarrowedRunSaysWhatItLeftOut) {
  const std::vector<BenchmarkReporter::Run> runs = {run_of("BM_Peer", 30), run_of("BM_Ours", 10)};
  const Printed whole = table({{"decode", "BM_Peer", "BM_Ours"}}, {}, false, runs);
  EXPECT_FALSE(whole.missing);
  EXPECT_EQ(whole.text.find("missing"), std::string::npos) << whole.text;

  const Printed narrowed = table({{"decode", "BM_Peer", "BM_Ours"}, {"encode", "BM_PeerEncode", "BM_OursEncode"}},
                                 {}, true, runs);
  EXPECT_FALSE(narrowed.missing);
  EXPECT_NE(narrowed.text.find("missing: BM_PeerEncode, BM_OursEncode (filtered out)"), std::string::npos)
      << narrowed.text;
}

TEST(RatioTables, AFailedBenchmarkCountsAsMissing) {
  BenchmarkReporter::Run failed = run_of("BM_Ours", 10);
  failed.error_occurred = true;
  const Printed p = table({{"decode", "BM_Peer", "BM_Ours"}}, {}, false, {run_of("BM_Peer", 30), failed});
  EXPECT_TRUE(p.missing);
  EXPECT_NE(p.text.find("missing: BM_Ours"), std::string::npos) << p.text;
}

TEST(RatioTables, OnlyARealFilterNarrowsTheRun) {
  const struct {
    std::vector<std::string> args;
    bool narrowed;
  } cases[] = {
      {{"bench"}, false},
      {{"bench", "--benchmark_repetitions=3"}, false},
      {{"bench", "--benchmark_filter=BM_Peer"}, true},
      {{"bench", "--benchmark_filter=all"}, false},
      {{"bench", "--benchmark_filter=."}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> copy = c.args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    EXPECT_EQ(benchratios::filtered(static_cast<int>(argv.size()), argv.data()), c.narrowed) << c.args.back();
  }
}

}  // namespace

// Figures of microseconds keep their digits, a ratio far below 1 its first figures, and
// a label longer than the column widens it for every line.
namespace {
TEST(RatioTables, SmallFiguresAndLongLabelsStayReadable) {
  const std::vector<BenchmarkReporter::Run> runs = {run_of("BM_Plain", 0.0004), run_of("BM_Step", 0.0052)};
  const std::string label(52, 'x');
  const Printed p = table({{label, "BM_Plain", "BM_Step"}, {"short", "BM_Plain", "BM_Step"}}, {}, false, runs);
  EXPECT_NE(p.text.find("  " + label + " "), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("0.0004 ms /     0.0052 ms = 0.0769"), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("  short" + std::string(52 - 5, ' ') + " "), std::string::npos) << p.text;
  EXPECT_FALSE(p.missing);
}
}  // namespace

// The wall table of the store programs: a run reported as aggregates alone gives its
// figures from the median aggregate, and a line without its benchmark is printed as
// missing and fails the run, as in the CPU table.
namespace {
BenchmarkReporter::Run median_of(const std::string& name, double cpu_ms, double real_ms) {
  BenchmarkReporter::Run r = run_of(name, cpu_ms);
  r.run_type = BenchmarkReporter::Run::RT_Aggregate;
  r.aggregate_name = "median";
  r.real_accumulated_time = real_ms / 1e3;
  return r;
}

TEST(RatioTables, TheWallTableReadsRepetitionsOrTheMedianAggregate) {
  const struct {
    const char* what;
    std::vector<BenchmarkReporter::Run> runs;
  } cases[] = {
      {"repetitions", {[] { auto r = run_of("BM_Plain", 3); r.real_accumulated_time = 0.040; return r; }(),
                       [] { auto r = run_of("BM_Server", 1); r.real_accumulated_time = 0.010; return r; }()}},
      {"aggregates only", {median_of("BM_Plain", 3, 40), median_of("BM_Server", 1, 10)}},
  };
  for (const auto& c : cases) {
    const Printed p = table<benchratios::WallReporter>({{"register", "BM_Plain", "BM_Server"}}, {}, false, c.runs);
    const std::string wall = p.text.substr(p.text.find("Wall time"));
    EXPECT_NE(wall.find("40.000 ms /     10.000 ms =   4.00"), std::string::npos) << c.what << "\n" << p.text;
    EXPECT_FALSE(p.missing) << c.what;
  }
  const Printed lacking = table<benchratios::WallReporter>({{"register", "BM_Plain", "BM_Server"}}, {}, false,
                                                                   {median_of("BM_Plain", 3, 40)});
  const std::string wall = lacking.text.substr(lacking.text.find("Wall time"));
  EXPECT_NE(wall.find("missing: BM_Server"), std::string::npos) << lacking.text;
  EXPECT_TRUE(lacking.missing);
}
}  // namespace
