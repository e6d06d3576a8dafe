// The finder marks only what it looks at, and nothing a caller sees changes: on random
// plans of rooms (walls, partitions with door arcs, columns, loose lines and a detail
// whose content is no place in the drawing), the pick-point boundary with the finder's
// own marks and the extent index gives, element by element, what the whole marking walk
// of every element gives (the index off): the result code, the copies with their
// sources, directions and geometry, BOUND's control words and the trace. Far elements
// keep their work words.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/kqty2/abf/nearby.h"
#include "src/kqty2/bnd/boundary_internal.h"
#include "tests/kqty2/finder_fixture.h"

using namespace kqtest;

namespace {

class FinderMarks : public FinderTest {
 protected:
  void TearDown() override {
    kq::abf::use_extent_index(true);
    FinderTest::TearDown();
  }
};

struct Seen {
  int32_t rc = 0, count = 0;
  std::vector<int32_t> sources, directions;
  std::vector<double> geometry;  // each copy's data doubles
  std::vector<int32_t> bound;    // BOUND words 11070 .. 11075
  std::vector<std::string> trace;
  bool operator==(const Seen&) const = default;
};

// A plan of g x g rooms of 10 units from (0, 0): walls as separate lines, a partition in
// some rooms with a door arc, a column in others, a few loose lines; a detail holding a
// circle that would split the first room.
void plan(std::mt19937& rng, int g) {
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i <= g; ++i)
    for (int j = 0; j < g; ++j) {
      make_line(10.0 * j, 10.0 * i, 10.0 * (j + 1), 10.0 * i);
      make_line(10.0 * i, 10.0 * j, 10.0 * i, 10.0 * (j + 1));
    }
  for (int i = 0; i < g; ++i)
    for (int j = 0; j < g; ++j) {
      const double x0 = 10.0 * j, y0 = 10.0 * i, r = u(rng);
      if (r < 0.4) {
        const double x = x0 + 3 + 4 * u(rng);
        make_line(x, y0, x, y0 + 4);
        make_line(x, y0 + 6, x, y0 + 10);
        make_circle(x, y0 + 5, 1, -kPi / 2, kPi / 2);
      } else if (r < 0.6) {
        make_circle(x0 + 2 + 6 * u(rng), y0 + 2 + 6 * u(rng), 0.5 + u(rng));
      } else if (r < 0.7) {
        make_line(x0 + 10 * u(rng), y0 + 10 * u(rng), x0 + 10 * u(rng), y0 + 10 * u(rng));
      }
    }
  El detail = make_doubles(3007, std::vector<double>(10, 0.0));
  const int32_t into[2] = {detail.ep()[0], detail.p}, top[2] = {detail.ep()[0], 0};
  C_mecrt_ststoelm(into);
  make_circle(5, 5, 3);
  C_mecrt_ststoelm(top);
}

TEST_F(FinderMarks, PickPointBoundariesAreTheSameElementByElement) {
  std::mt19937 rng(5124);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<int32_t> copies(2 * 600), directions(600), sources(2 * 600);
  int loops = 0, compared = 0, far_kept = 0;
  for (int round = 0; round < 24; ++round) {
    reset_model_state();
    model_ = open_model();
    walk_models({model_});
    const int g = 3 + round % 5;
    plan(rng, g);
    El far = make_line(1000, 1000, 1010, 1000);  // far from every pick
    C_mgrpl_chgwork(far.ep(), 77);
    for (int k = 0; k < 6; ++k) {
      const double p[2] = {10 * g * u(rng), 10 * g * u(rng)};
      BOUND.w[11072] = 1;
      BOUND.w[11073] = k % 3 == 0 ? 1 : 0;
      IUEKQ.w[0] = k % 2;
      Seen seen[2];
      for (int indexed = 0; indexed < 2; ++indexed) {
        kq::abf::use_extent_index(indexed == 1);
        kq_trace_clear();
        Seen& s = seen[indexed];
        s.count = 0;
        s.rc = C_bnd_bndauto(0x1F07, p, 500, &s.count, copies.data(), directions.data(), sources.data());
        for (int32_t i = 0; i < s.count; ++i) {
          s.sources.push_back(sources[2 * i]), s.sources.push_back(sources[2 * i + 1]);
          s.directions.push_back(directions[i]);
          const int32_t* c = &copies[2 * i];
          const int32_t words = C_mgqry_getdleng(c);
          std::vector<double> d(static_cast<size_t>(words / 2));
          if (!d.empty()) C_mgqry_retrve(c, static_cast<int32_t>(d.size()), 0, d.data());
          s.geometry.insert(s.geometry.end(), d.begin(), d.end());
        }
        for (int w = 11070; w <= 11075; ++w) s.bound.push_back(BOUND.w[w]);
        // The copies are new elements in each run: the trace names them by their place.
        for (int32_t i = 0; i < kq_trace_count(); ++i) {
          std::string line = kq_trace_line(i);
          for (int32_t c = 0; c < s.count; ++c) {
            const std::string pos = std::to_string(copies[2 * c + 1]);
            for (const std::string& form : {"/" + pos, ", " + pos + ")"}) {
              const size_t at = line.find(form);
              const size_t end = at + form.size();
              if (at != std::string::npos && (end == line.size() || !std::isdigit(static_cast<unsigned char>(line[end]))))
                line.replace(at, form.size(), " copy " + std::to_string(c));
            }
          }
          s.trace.push_back(line);
        }
        C_bnd_bndbrtgp(1, 0);
      }
      SCOPED_TRACE(testing::Message() << "round " << round << " point " << p[0] << " " << p[1]);
      EXPECT_EQ(seen[1].rc, seen[0].rc);
      EXPECT_EQ(seen[1].count, seen[0].count);
      EXPECT_EQ(seen[1].sources, seen[0].sources);
      EXPECT_EQ(seen[1].directions, seen[0].directions);
      EXPECT_EQ(seen[1].geometry, seen[0].geometry);
      EXPECT_EQ(seen[1].bound, seen[0].bound);
      EXPECT_EQ(seen[1].trace, seen[0].trace);
      ++compared;
      loops += seen[1].rc == 0 && seen[1].count > 0;
    }
    // The marking walk of the whole drawing (index off) cleared it; the indexed search
    // never looks at it.
    C_mgrpl_chgwork(far.ep(), 77);
    const double p[2] = {5, 5};
    std::vector<char> buffer(100 * 88);
    C_abf_AutBndry(p, static_cast<uint32_t>(buffer.size()), buffer.data(), 0x1F07);
    far_kept += C_mgqry_getwork(far.ep()) == 77;
  }
  EXPECT_EQ(compared, 144);
  EXPECT_GT(loops, 100);
  EXPECT_EQ(far_kept, 24);
}

}  // namespace
