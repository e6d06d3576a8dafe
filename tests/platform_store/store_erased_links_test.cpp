// Records erased in place and taken again: what the store keeps at the erase (the lists,
// owners and chains that still name the record) gives the same model as a pass over the
// whole header area. Random programs of the parts' kind (containers, compounds, named
// and model sets, shared attribute elements; erasures by the store and in place, with
// and without the direct writer's unlink and attribute release first; owner changes and
// relinks; contents erased in place and made again in the same container) run once with
// the scan and once with the kept links, and both areas are compared word by word after
// every step.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kq/kqvmi_erased.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

constexpr int32_t kLive = static_cast<int32_t>(0x80000000u);

// Both areas and the per-model words of the current model.
std::vector<int32_t> areas_now() {
  std::vector<int32_t> out{MODEL.w[3], MODEL.w[4], MODEL.w[5]};
  for (int32_t i = 1; i <= MODEL.w[4]; ++i) out.push_back(kq_md4h(i));
  for (int32_t i = 1; i <= MODEL.w[5]; ++i) out.push_back(kq_md4d(i));
  return out;
}

class Program {
 public:
  explicit Program(int32_t m, uint32_t seed) : m_(m), rng_(seed) {}

  // One random step of the program.
  void step() {
    const uint32_t r = rng_() % 18;
    if (r <= 2) make_in(pick_owner(), r == 0 ? 1 : 2);
    else if (r == 3) make_container();
    else if (r == 4) make_in(pick_owner(), 4);
    else if (r == 5) make_set();
    else if (r == 6) add_member();
    else if (r == 7) attach();
    else if (r == 8) let_attribute_go();
    else if (r == 9) store_erase();
    else if (r <= 12) erase_in_place(pick(live_where([](int32_t) { return true; })), rng_() % 4);
    else if (r == 13) change_owner();
    else if (r == 14) relink();
    else if (r == 15) leave_set();
    else refresh();
  }

 private:
  int32_t gt(int32_t p) const { return kq_md4h(p) >> 16; }
  bool live(int32_t p) const {
    return p >= 1 && (p - 1) % 12 == 0 && p + 11 <= MODEL.w[4] && (kq_md4h(p + 4) & kLive) != 0;
  }
  static bool container_type(int32_t t) { return t == 3005 || t == 3007; }
  template <class F>
  std::vector<int32_t> live_where(F f) const {
    std::vector<int32_t> out;
    for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12)
      if (live(p) && f(p)) out.push_back(p);
    return out;
  }
  int32_t pick(const std::vector<int32_t>& v) { return v.empty() ? 0 : v[rng_() % v.size()]; }
  std::vector<int32_t> containers() const {
    return live_where([&](int32_t p) { return container_type(gt(p)); });
  }
  std::vector<int32_t> carriers() const {
    return live_where([&](int32_t p) { return gt(p) != 3008 && gt(p) != 3011 && gt(p) != 3012 && gt(p) != 3013; });
  }
  // The top level, a container or a compound.
  int32_t pick_owner() {
    const uint32_t r = rng_() % 3;
    if (r == 0) return 0;
    if (r == 1) return pick(containers());
    return pick(live_where([&](int32_t p) { return gt(p) == 4; }));
  }
  void target(int32_t owner) {
    const int32_t t[2] = {m_, owner};
    C_mecrt_ststoelm(t);
  }
  El el(int32_t p) const { return El{m_, p}; }

  void make_in(int32_t owner, int32_t type) {
    target(owner);
    const double x = static_cast<double>(rng_() % 50);
    if (type == 1) make_point(x, 1);
    else if (type == 2) make_line(x, 0, x + 1, 2);
    else make_doubles(4, {x, 3});
    target(0);
  }
  void make_container() {
    target(rng_() % 2 ? 0 : pick(containers()));
    make_doubles(rng_() % 3 ? 3005 : 3007, {0, 0, 1, 0, 1});
    target(0);
  }
  void make_set() {
    El s;
    int32_t st = -1, scratch = 0;
    C_mecrt_makset(rng_() % 2 ? 3012 : 3011, 3, 2, &scratch, s.ep(), &st);
    if (st != 0) return;
    for (uint32_t k = rng_() % 4; k-- > 0;) {
      El e = el(pick(carriers()));
      if (e.p) C_merpl_addmem(s.ep(), 1, 0, e.ep(), &st);
    }
  }
  void add_member() {
    El s = el(pick(live_where([&](int32_t p) { return gt(p) == 3011 || gt(p) == 3012; })));
    if (!s.p) return;
    int32_t st = -1;
    // A plain element, or a named set nested in a named set.
    El e = el(rng_() % 3 ? pick(carriers()) : pick(live_where([&](int32_t p) { return gt(p) == 3012; })));
    if (e.p && e.p != s.p) C_merpl_addmem(s.ep(), 1, 0, e.ep(), &st);
  }
  void attach() {
    El e = el(pick(carriers()));
    if (!e.p) return;
    El a;
    int32_t st = -1;
    const char text[2] = {static_cast<char>('A' + rng_() % 3), 0};
    C_mecrt_makatt(e.ep(), 1 + static_cast<int32_t>(rng_() % 2), text, 1, 0, a.ep(), &st);
    if (st != 0) return;
    for (uint32_t k = rng_() % 4; k-- > 0;) {
      El c = el(pick(carriers()));
      if (c.p) C_merpl_addatt(a.ep(), 1, 0, c.ep(), &st);
    }
  }
  // The attribute elements e carries, in order.
  std::vector<int32_t> atts_of(int32_t p) const {
    const El e = el(p);
    const int32_t i = C_mgqry_getatptr(e.ep());
    std::vector<int32_t> out;
    if (i > 0)
      for (int32_t k = 0; k < kq_md4d(i + 2); ++k) out.push_back(kq_md4d(i + 3 + k));
    return out;
  }
  void let_attribute_go() {
    El e = el(pick(carriers()));
    const std::vector<int32_t> atts = e.p ? atts_of(e.p) : std::vector<int32_t>{};
    if (atts.empty()) return;
    El a = el(atts[rng_() % atts.size()]);
    int32_t st = -1;
    C_mgers_delatt(a.ep(), e.ep(), &st);
  }
  void store_erase() {
    El e = el(pick(live_where([&](int32_t p) { return gt(p) != 3013; })));
    int32_t st = -1;
    if (e.p) C_mgers_erasee(e.ep(), &st);
  }
  void leave_set() {
    El s = el(pick(live_where([&](int32_t p) { return gt(p) == 3011 || gt(p) == 3012; })));
    if (!s.p) return;
    const int32_t sp = C_mgqry_getstptr(s.ep());
    if (sp <= 0 || kq_md4d(sp + 2) == 0) return;
    El e = el(kq_md4d(sp + 3 + static_cast<int32_t>(rng_() % static_cast<uint32_t>(kq_md4d(sp + 2)))));
    int32_t st = -1;
    if (live(e.p) && gt(e.p) != 3013) C_meers_delmem(s.ep(), e.ep(), &st);
  }

  // The chain words of container c (first, last, copy) and the member links.
  int32_t& chain(int32_t c, int w) { return kq_md4d(C_mgqry_getdtptr(el(c).ep()) + 2 + w); }
  int32_t& up(int32_t p) { return kq_md4h(p + 10); }
  int32_t& down(int32_t p) { return kq_md4h(p + 11); }
  // The parts code's unlink of e from its owner's chain, where both its neighbours are
  // live members or the container; false when e is not so linked.
  bool unlink(int32_t e) {
    const int32_t c = kq_md4h(e + 5);
    if (c == 0 || !live(c) || !container_type(gt(c))) return false;
    const int32_t pv = up(e), nx = down(e);
    const bool by_p = pv == c ? chain(c, 17) == e : live(pv) && pv != e && down(pv) == e;
    const bool by_n = nx == c ? chain(c, 18) == e : live(nx) && nx != e && up(nx) == e;
    if (!by_p || !by_n) return false;
    if (chain(c, 17) == e) chain(c, 17) = nx;
    if (chain(c, 18) == e) chain(c, 18) = chain(c, 19) = pv;
    if (pv != c) down(pv) = nx;
    if (nx != c) up(nx) = pv;
    return true;
  }
  // The parts code's link at the end of container t (e's owner word names it); false
  // when t's last member is not live.
  bool link_at_end(int32_t e, int32_t t) {
    if (chain(t, 17) == t) {
      chain(t, 17) = chain(t, 18) = chain(t, 19) = e;
      up(e) = down(e) = t;
      return true;
    }
    const int32_t l = chain(t, 18);
    if (!live(l) || down(l) != t) return false;
    down(l) = e;
    up(e) = l;
    down(e) = t;
    chain(t, 18) = chain(t, 19) = e;
    return true;
  }
  // Erasure in place as the parts do it: 0 as it stands (still linked); 1 unlinked from
  // its owner's chain first; 2 also its attribute elements let go from the last to the
  // first and the list's control word cleared; 3 the same with its data block's control
  // word cleared by hand first.
  void erase_in_place(int32_t p, uint32_t how) {
    if (!p) return;
    if (how >= 2) {
      const int32_t i = C_mgqry_getatptr(el(p).ep());
      if (i > 0) {
        std::vector<int32_t> atts = atts_of(p);
        for (size_t k = atts.size(); k-- > 0;) {
          El a = el(atts[k]);
          int32_t st = -1;
          if (a.p) C_mgers_delatt(a.ep(), el(p).ep(), &st);
        }
        kq_md4d(i + 1) = 0;
      }
    }
    if (how == 3) {
      const int32_t d = C_mgqry_getdtptr(el(p).ep());
      if (d > 0) kq_md4d(d + 1) = 0;
    }
    if (how >= 1) unlink(p);
    ASSERT_EQ(kq_md_erase(p), 0);
  }
  void change_owner() {
    El e = el(pick(live_where([&](int32_t p) { return gt(p) == 1 || gt(p) == 2 || gt(p) == 4; })));
    if (e.p) C_mgrpl_chgvwptr(e.ep(), pick_owner());
  }
  // The parts code's relink: unlink, owner change, link at the end of the target.
  void relink() {
    const std::vector<int32_t> cs = containers();
    El e = el(pick(live_where([&](int32_t p) {
      const int32_t o = kq_md4h(p + 5);
      return (gt(p) == 1 || gt(p) == 2) && o != 0 && container_type(gt(o));
    })));
    const int32_t t = pick(cs);
    if (!e.p || !t || t == kq_md4h(e.p + 5)) return;
    const int32_t tl = chain(t, 18);
    if (chain(t, 17) != t && (!live(tl) || down(tl) != t)) return;
    if (!unlink(e.p)) return;
    ASSERT_EQ(C_mgrpl_chgvwptr(e.ep(), t), 0);
    ASSERT_TRUE(link_at_end(e.p, t));
  }
  // A refresh of a container's content: its members erased in place (unlinked first, as
  // the parts do, or not), then new content made in it, taking the records again.
  void refresh() {
    const int32_t c = pick(containers());
    if (!c) return;
    const uint32_t how = rng_() % 4;
    for (int32_t p : live_where([&](int32_t q) { return kq_md4h(q + 5) == c; })) {
      erase_in_place(p, how);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (uint32_t k = 1 + rng_() % 5; k-- > 0;) make_in(c, 1 + static_cast<int32_t>(rng_() % 2));
  }

  int32_t m_;
  std::mt19937 rng_;
};

class StoreErasedLinks : public ModelTest {};

TEST_F(StoreErasedLinks, TakingRecordsErasedInPlaceAgainFromTheKeptLinksGivesWhatTheScanGives) {
  constexpr int kSteps = 400;
  int32_t from_links = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<std::vector<int32_t>> scanned;
    std::vector<int32_t> scanned_check;
    for (int mode = 0; mode < 2; ++mode) {
      reset_model_state();
      const int32_t m = open_model();
      kq_store_reuse_scan(mode == 0 ? 1 : 0);
      Program program(m, seed);
      for (int step = 0; step < kSteps; ++step) {
        program.step();
        ASSERT_FALSE(HasFatalFailure()) << "step " << step;
        const int32_t check = kq_store_check(m);
        const std::vector<int32_t> now = areas_now();
        if (mode == 0) {
          ASSERT_EQ(check, 0) << kq_store_check_reason() << " at step " << step;
          scanned.push_back(now);
          scanned_check.push_back(check);
          continue;
        }
        ASSERT_EQ(check, scanned_check[static_cast<size_t>(step)]) << kq_store_check_reason() << " step " << step;
        const std::vector<int32_t>& want = scanned[static_cast<size_t>(step)];
        ASSERT_EQ(now.size(), want.size()) << "area ends at step " << step;
        const auto diff = std::mismatch(now.begin(), now.end(), want.begin());
        ASSERT_TRUE(diff.first == now.end())
            << "word " << (diff.first - now.begin()) << " (after the three model words, header then data): "
            << *diff.first << " with the kept links, " << *diff.second << " with the scan, at step " << step;
      }
      const int32_t used = kq_store_reuse_scan(0);
      if (mode == 0) EXPECT_EQ(used, 0) << "the scan was asked for";
      else from_links += used;
    }
  }
  // The programs take records erased in place again from the kept links (not all of them
  // through the scan a broken chain or a linked member leaves).
  EXPECT_GT(from_links, 200);
}

}  // namespace
