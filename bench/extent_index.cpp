// The choice of the store's index of element extents: Boost.Geometry's R-tree (quadratic
// split, 16 a node) against a plain uniform grid of the model's extent, on the boxes of a
// plan of n short lines (every 50th a long one across the plan): filing them one by one,
// loading them at once (the tree packed), and 1000 box questions of a room's size. Each
// question's answer is the same set for both.
//
// Then the store's own index on a model of the same lines: its build from the model's
// areas (after the areas were written wholesale, as reading a drawing's image does; the
// build files every element and packs the box tree), 1000 room questions right after the
// build against the same questions later, and the first 1000 after the lines were filed
// one by one into an empty model (the first question loads the tree from the boxes
// filed). The growths are for ten times the lines; first / later near 1 says the first
// questions pay nothing the later ones do not.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/ratios.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"
#include "platform/store/store_extent_tree.h"

// The tree's failure handlers (boost::throw_exception) come with the store's core, which
// this program links for its store lines.

namespace {

// Boost's R-tree as the store kept it before (and keeps it for the boxes put in since its
// own tree was loaded): quadratic split, 16 a node.
namespace bgi = kqs::bgi;
using Pt = kqs::XPoint;
using Bx = kqs::XBox;
using Val = kqs::XValue;
using Tree = kqs::XAddedTree;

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
    all.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) all.push_back(val(v[i], static_cast<int32_t>(i)));
    Tree t(all.begin(), all.end());
    benchmark::DoNotOptimize(t.size());
  }
}
// The store's own tree: the boxes ordered along a Hilbert curve by a radix sort and
// packed bottom up.
void BM_StoreTreeLoad(benchmark::State& state) {
  const auto& v = boxes(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<kqs::XValue> all;
    all.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      all.push_back({kqs::XBox(kqs::XPoint(v[i].x1, v[i].y1), kqs::XPoint(v[i].x2, v[i].y2)), static_cast<int32_t>(i)});
    kqs::XTree t(std::move(all));
    benchmark::DoNotOptimize(t.size());
  }
}
void BM_StoreTreeQuestions(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto& v = boxes(n);
  std::vector<kqs::XValue> all;
  for (size_t i = 0; i < v.size(); ++i)
    all.push_back({kqs::XBox(kqs::XPoint(v[i].x1, v[i].y1), kqs::XPoint(v[i].x2, v[i].y2)), static_cast<int32_t>(i)});
  const kqs::XTree t(all.begin(), all.end());
  const auto q = questions(n);
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const B& b : q) t.query(kqs::XBox(kqs::XPoint(b.x1, b.y1), kqs::XPoint(b.x2, b.y2)), [&](const kqs::XValue&) { ++found; });
  }
  state.counters["found"] = static_cast<double>(found);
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

// A model of the plan's lines made through the store, kept open for its size.
int32_t store_model(int32_t n, bool fresh = false) {
  static int32_t model = 0, made = 0;
  if (made == n && !fresh) return model;
  MD.w[0] = 1000;
  for (int32_t k = 1; k <= 1000; ++k)
    if (kq_md_valid(k)) C_mltmi_miclos(k);
  kq_store_reset_context();
  model = C_mltmi_miopen(1 << 27, 1 << 28);
  MODEL.w[18] = MODEL.w[19] = 1 << 28;
  C_mltmi_micrnt(model);
  for (const B& b : boxes(n)) {
    const double dx = b.x2 - b.x1, dy = b.y2 - b.y1, len = std::max(std::hypot(dx, dy), 1e-9);
    const double e = dx / len, a = -dy / len;
    const double d[5] = {a, e, a * b.x1 + e * b.y1, e * b.x1 - a * b.y1, e * b.x2 - a * b.y2};
    const int32_t t[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    int32_t out[2] = {0, 0}, st = -1, scratch = 0;
    C_mgcrt_stoelm(t, 5, d, &scratch, out, &st);
  }
  made = n;
  return model;
}

// One question far off the plan: it finds nothing, so it costs the build it sets off.
void build_index(int32_t m) {
  const double far[4] = {-1e6, -1e6, -1e6 + 1, -1e6 + 1};
  int32_t count = 0;
  kq_store_mboxelm(m, far, nullptr, 0, &count);
}

size_t ask(int32_t m, const std::vector<B>& q) {
  std::vector<int32_t> out(4096);
  size_t found = 0;
  for (const B& b : q) {
    const double box[4] = {b.x1, b.y1, b.x2, b.y2};
    int32_t count = 0;
    kq_store_mboxelm(m, box, out.data(), static_cast<int32_t>(out.size()), &count);
    found += static_cast<size_t>(count);
  }
  return found;
}

void BM_StoreIndexBuild(benchmark::State& state) {
  const int32_t m = store_model(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    kq_md_touch(m);  // the areas written wholesale: the index is built again from them
    build_index(m);
  }
}
void BM_StoreQuestionsAfterBuild(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t m = store_model(n);
  const auto q = questions(n);
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kq_md_touch(m);
    build_index(m);
    state.ResumeTiming();
    found = ask(m, q);
  }
  state.counters["found"] = static_cast<double>(found);
}
void BM_StoreQuestionsLater(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t m = store_model(n);
  const auto q = questions(n);
  size_t found = ask(m, q);
  for (auto _ : state) found = ask(m, q);
  state.counters["found"] = static_cast<double>(found);
}
void BM_StoreQuestionsAfterFiling(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto q = questions(n);
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int32_t m = store_model(n, true);  // every line filed since the (empty) index was built
    state.ResumeTiming();
    found = ask(m, q);
  }
  state.counters["found"] = static_cast<double>(found);
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_TreeFileOneByOne)->Apply(sizes);
BENCHMARK(BM_TreeLoadPacked)->Apply(sizes);
BENCHMARK(BM_StoreTreeLoad)->Apply(sizes);
BENCHMARK(BM_GridFile)->Apply(sizes);
BENCHMARK(BM_TreeQuestions)->Apply(sizes);
BENCHMARK(BM_GridQuestions)->Apply(sizes);
BENCHMARK(BM_StoreTreeQuestions)->Apply(sizes);
BENCHMARK(BM_StoreIndexBuild)->Apply(sizes);
BENCHMARK(BM_StoreQuestionsAfterBuild)->Apply(sizes);
BENCHMARK(BM_StoreQuestionsLater)->Apply(sizes);
BENCHMARK(BM_StoreQuestionsAfterFiling)->Apply(sizes)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the allocator at every size. By default glibc gives blocks
  // above 32 MB (the 1,000,000 boxes' vectors) back to the system at once, so each
  // iteration at 1,000,000 pays clearing fresh pages that the iterations at 100,000
  // (whose blocks are kept) never pay: the growths would measure the allocator's
  // threshold, not the work.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return benchratios::run(argc, argv,
                          {{"100k: file one by one, grid / tree", "BM_GridFile/100000", "BM_TreeFileOneByOne/100000"},
                           {"100k: load at once, grid / packed tree", "BM_GridFile/100000", "BM_TreeLoadPacked/100000"},
                           {"100k: 1000 questions, grid / tree", "BM_GridQuestions/100000", "BM_TreeQuestions/100000"},
                           {"1M: 1000 questions, grid / tree", "BM_GridQuestions/1000000", "BM_TreeQuestions/1000000"},
                           {"1M: load at once, grid / packed tree", "BM_GridFile/1000000", "BM_TreeLoadPacked/1000000"},
                           {"100k: load at once, Boost packed / store's tree", "BM_TreeLoadPacked/100000",
                            "BM_StoreTreeLoad/100000"},
                           {"1M: load at once, Boost packed / store's tree", "BM_TreeLoadPacked/1000000",
                            "BM_StoreTreeLoad/1000000"},
                           {"100k: 1000 questions, Boost tree / store's tree", "BM_TreeQuestions/100000",
                            "BM_StoreTreeQuestions/100000"},
                           {"1M: 1000 questions, Boost tree / store's tree", "BM_TreeQuestions/1000000",
                            "BM_StoreTreeQuestions/1000000"},
                           {"100k: store, later / first questions after the build", "BM_StoreQuestionsLater/100000",
                            "BM_StoreQuestionsAfterBuild/100000"},
                           {"1M: store, later / first questions after the build", "BM_StoreQuestionsLater/1000000",
                            "BM_StoreQuestionsAfterBuild/1000000"},
                           {"100k: store, later / first questions after filing", "BM_StoreQuestionsLater/100000",
                            "BM_StoreQuestionsAfterFiling/100000/iterations:3"},
                           {"1M: store, later / first questions after filing", "BM_StoreQuestionsLater/1000000",
                            "BM_StoreQuestionsAfterFiling/1000000/iterations:3"}},
                          {{"Boost packed load", "BM_TreeLoadPacked/100000", "BM_TreeLoadPacked/1000000"},
                           {"store's tree load", "BM_StoreTreeLoad/100000", "BM_StoreTreeLoad/1000000"},
                           {"store index build", "BM_StoreIndexBuild/100000", "BM_StoreIndexBuild/1000000"},
                           {"store, 1000 questions after the build", "BM_StoreQuestionsAfterBuild/100000",
                            "BM_StoreQuestionsAfterBuild/1000000"},
                           {"store, 1000 later questions", "BM_StoreQuestionsLater/100000", "BM_StoreQuestionsLater/1000000"}});
}
