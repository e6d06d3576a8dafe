// The choice of the store's index of element extents: Boost.Geometry's R-tree (quadratic
// split, 16 a node, as the store keeps it) against a plain uniform grid of the model's
// extent, on the boxes of a plan of n short lines (every 50th a long one across the plan):
// filing them one by one, loading them at once (the tree packed), and 1000 box questions
// of a room's size. Each question's answer is the same set for both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#define BOOST_NO_EXCEPTIONS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/throw_exception.hpp>

#include "bench/ratios.h"

namespace boost {
void throw_exception(const std::exception&) { std::abort(); }
void throw_exception(const std::exception&, const boost::source_location&) { std::abort(); }
}  // namespace boost

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Pt = bg::model::point<double, 2, bg::cs::cartesian>;
using Bx = bg::model::box<Pt>;
using Val = std::pair<Bx, int32_t>;
using Tree = bgi::rtree<Val, bgi::quadratic<16>>;

struct B {
  double x1, y1, x2, y2;
};

const std::vector<B>& boxes(int32_t n) {
  static std::vector<B> v;
  static int32_t made = 0;
  if (made == n) return v;
  v.clear();
  std::mt19937 rng(5);
  const double side = std::sqrt(static_cast<double>(n)) * 10;
  std::uniform_real_distribution<double> u(0, side), l(-5, 5);
  for (int32_t i = 0; i < n; ++i) {
    double x = u(rng), y = u(rng), dx = i % 50 == 0 ? side / 2 : l(rng), dy = i % 50 == 0 ? 0 : l(rng);
    v.push_back({std::min(x, x + dx), std::min(y, y + dy), std::max(x, x + dx), std::max(y, y + dy)});
  }
  made = n;
  return v;
}

std::vector<B> questions(int32_t n) {
  std::mt19937 rng(9);
  const double side = std::sqrt(static_cast<double>(n)) * 10;
  std::uniform_real_distribution<double> u(0, side);
  std::vector<B> q;
  for (int k = 0; k < 1000; ++k) {
    double x = u(rng), y = u(rng);
    q.push_back({x, y, x + 40, y + 40});
  }
  return q;
}

// A uniform grid over the extent, about one element a cell; a box is filed in every
// cell it meets, a question gathers the cells it meets and drops repeats.
class Grid {
 public:
  Grid(double side, int32_t n) : side_(side) {
    cells_ = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
    cell_ = side / cells_;
    grid_.resize(static_cast<size_t>(cells_) * cells_);
  }
  void insert(const B& b, int32_t id) {
    for (int j = at(b.y1); j <= at(b.y2); ++j)
      for (int i = at(b.x1); i <= at(b.x2); ++i) grid_[static_cast<size_t>(j) * cells_ + i].push_back(id);
  }
  void query(const B& q, const std::vector<B>& all, std::vector<int32_t>* out) const {
    out->clear();
    for (int j = at(q.y1); j <= at(q.y2); ++j)
      for (int i = at(q.x1); i <= at(q.x2); ++i)
        for (int32_t id : grid_[static_cast<size_t>(j) * cells_ + i]) {
          const B& b = all[static_cast<size_t>(id)];
          if (b.x1 <= q.x2 && q.x1 <= b.x2 && b.y1 <= q.y2 && q.y1 <= b.y2) out->push_back(id);
        }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }

 private:
  int at(double v) const { return std::clamp(static_cast<int>(v / cell_), 0, cells_ - 1); }
  double side_, cell_;
  int cells_;
  std::vector<std::vector<int32_t>> grid_;
};

Val val(const B& b, int32_t id) { return {Bx(Pt(b.x1, b.y1), Pt(b.x2, b.y2)), id}; }

void BM_TreeFileOneByOne(benchmark::State& state) {
  const auto& v = boxes(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    Tree t;
    for (size_t i = 0; i < v.size(); ++i) t.insert(val(v[i], static_cast<int32_t>(i)));
    benchmark::DoNotOptimize(t.size());
  }
}
void BM_TreeLoadPacked(benchmark::State& state) {
  const auto& v = boxes(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<Val> all;
    for (size_t i = 0; i < v.size(); ++i) all.push_back(val(v[i], static_cast<int32_t>(i)));
    Tree t(all.begin(), all.end());
    benchmark::DoNotOptimize(t.size());
  }
}
void BM_GridFile(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto& v = boxes(n);
  for (auto _ : state) {
    Grid g(std::sqrt(static_cast<double>(n)) * 10, n);
    for (size_t i = 0; i < v.size(); ++i) g.insert(v[i], static_cast<int32_t>(i));
    benchmark::DoNotOptimize(&g);
  }
}
void BM_TreeQuestions(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto& v = boxes(n);
  std::vector<Val> all;
  for (size_t i = 0; i < v.size(); ++i) all.push_back(val(v[i], static_cast<int32_t>(i)));
  Tree t(all.begin(), all.end());
  const auto q = questions(n);
  size_t found = 0;
  std::vector<Val> out;
  for (auto _ : state) {
    found = 0;
    for (const B& b : q) {
      out.clear();
      t.query(bgi::intersects(Bx(Pt(b.x1, b.y1), Pt(b.x2, b.y2))), std::back_inserter(out));
      found += out.size();
    }
  }
  state.counters["found"] = static_cast<double>(found);
}
void BM_GridQuestions(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto& v = boxes(n);
  Grid g(std::sqrt(static_cast<double>(n)) * 10, n);
  for (size_t i = 0; i < v.size(); ++i) g.insert(v[i], static_cast<int32_t>(i));
  const auto q = questions(n);
  size_t found = 0;
  std::vector<int32_t> out;
  for (auto _ : state) {
    found = 0;
    for (const B& b : q) {
      g.query(b, v, &out);
      found += out.size();
    }
  }
  state.counters["found"] = static_cast<double>(found);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_TreeFileOneByOne)->Apply(sizes);
BENCHMARK(BM_TreeLoadPacked)->Apply(sizes);
BENCHMARK(BM_GridFile)->Apply(sizes);
BENCHMARK(BM_TreeQuestions)->Apply(sizes);
BENCHMARK(BM_GridQuestions)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  return benchratios::run(argc, argv,
                          {{"100k: file one by one, grid / tree", "BM_GridFile/100000", "BM_TreeFileOneByOne/100000"},
                           {"100k: load at once, grid / packed tree", "BM_GridFile/100000", "BM_TreeLoadPacked/100000"},
                           {"100k: 1000 questions, grid / tree", "BM_GridQuestions/100000", "BM_TreeQuestions/100000"},
                           {"1M: 1000 questions, grid / tree", "BM_GridQuestions/1000000", "BM_TreeQuestions/1000000"},
                           {"1M: load at once, grid / packed tree", "BM_GridFile/1000000", "BM_TreeLoadPacked/1000000"}});
}
