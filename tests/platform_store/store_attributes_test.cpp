// Attribute elements shared by many carriers: the ordered lists both ways, the list
// layout the parts code reads and empties directly, erasure with the last carrier,
// copies, and random programs against a plain model of ordered lists.
#include <map>
#include <random>
#include <string>

#include "kq/md_slot.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class StoreAttributes : public ModelTest {
 protected:
  El make_att(int32_t number, const char* text, const El* carrier = nullptr) {
    El a;
    int32_t st = -1, none[2] = {0, 0};
    C_mecrt_makatt(carrier ? carrier->ep() : none, number, text,
                   static_cast<int32_t>(std::strlen(text)), 1, a.ep(), &st);
    EXPECT_EQ(st, 0);
    return a;
  }
  static std::vector<int32_t> atts(const El& e) {
    std::vector<int32_t> out;
    int32_t a[2] = {0, 0};
    for (int32_t k = 1; C_meqry_getatt(e.ep(), 1, k, a) == 0; ++k) out.push_back(a[1]);
    EXPECT_EQ(a[1], 0) << "(0, 0) past the end";
    EXPECT_EQ(static_cast<int32_t>(out.size()), C_meqry_attcnt(e.ep()));
    return out;
  }
  static std::vector<int32_t> carriers(const El& a) {
    std::vector<int32_t> out;
    int32_t c[2] = {0, 0};
    for (int32_t k = 1; C_meqry_atelst(a.ep(), 1, k, c) == 0; ++k) out.push_back(c[1]);
    int32_t owners = -1;
    EXPECT_EQ(C_meqry_attqry(a.ep(), nullptr, nullptr, nullptr, nullptr, &owners), 0);
    EXPECT_EQ(static_cast<int32_t>(out.size()), owners);
    return out;
  }
  static bool live(const El& e) {
    int32_t st = -1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
  using V = std::vector<int32_t>;
};

TEST_F(StoreAttributes, OneAttributeServesManyCarriersInOrder) {
  int32_t m = open_model();
  El e1 = make_line(0, 0, 1, 0), e2 = make_point(1, 1), e3 = make_circle(0, 0, 2);
  El a = make_att(7, "DOOR", &e1);
  int32_t st = -1, found[2] = {0, 0};
  ASSERT_EQ(C_meqry_fndatt(7, 1, "DOOR", 4, found), 0);
  EXPECT_EQ(found[1], a.p);
  ASSERT_EQ(C_merpl_addatt(a.ep(), 1, 256, e2.ep(), &st), 0);
  ASSERT_EQ(C_merpl_addatt(a.ep(), 1, 256, e3.ep(), &st), 0);
  EXPECT_EQ(carriers(a), (V{e1.p, e2.p, e3.p})) << "carriers in the order they took it";
  // A second attribute before the first on e2 (position counted from 1), a third after.
  El b = make_att(8, "WALL"), c = make_att(9, "ROOF");
  ASSERT_EQ(C_merpl_addatt(c.ep(), 1, 256, e2.ep(), &st), 0);
  ASSERT_EQ(C_merpl_addatt(b.ep(), 1, 1, e2.ep(), &st), 0);
  EXPECT_EQ(atts(e2), (V{b.p, a.p, c.p}));
  EXPECT_EQ(C_merpl_addatt(a.ep(), 1, 256, e2.ep(), &st), 0) << "carried already";
  EXPECT_EQ(atts(e2), (V{b.p, a.p, c.p})) << "nothing changed";
  EXPECT_EQ(C_merpl_addatt(a.ep(), 1, 256, b.ep(), &st), 150) << "attributes carry none";
  int32_t number = 0, kind = 0, length = 0, owners = 0;
  char text[8] = {};
  ASSERT_EQ(C_meqry_attqry(a.ep(), &number, &kind, text, &length, &owners), 0);
  EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "DOOR");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(owners, 3);
  expect_store_ok(m);
  // Erasing a carrier keeps an attribute others carry; the last carrier takes it along.
  C_mgers_erasee(e1.ep(), &st);
  EXPECT_TRUE(live(a));
  EXPECT_EQ(carriers(a), (V{e2.p, e3.p}));
  ASSERT_EQ(C_mgers_delatt(a.ep(), e2.ep(), &st), 0);
  EXPECT_EQ(C_mgers_delatt(a.ep(), e2.ep(), &st), 1) << "no longer carried";
  EXPECT_EQ(atts(e2), (V{b.p, c.p}));
  expect_store_ok(m);
  C_mgers_erasee(e3.ep(), &st);
  EXPECT_FALSE(live(a)) << "an attribute lives as long as something carries it";
  ASSERT_EQ(C_mgers_delatt(b.ep(), e2.ep(), &st), 0);
  EXPECT_FALSE(live(b));
  EXPECT_EQ(atts(e2), V{c.p});
  expect_store_ok(m);
}

TEST_F(StoreAttributes, ListLayoutReadAndEmptiedDirectly) {
  int32_t m = open_model();
  El e = make_line(0, 0, 1, 0);
  El a = make_att(1, "A", &e), b = make_att(2, "B", &e), c = make_att(3, "C", &e);
  int32_t i = C_mgqry_getatptr(e.ep());
  ASSERT_GT(i, 0);
  int32_t len = kq_md4d(i) - 3;  // word i holds the list length plus 3
  ASSERT_GE(len, 3);
  EXPECT_EQ(kq_md4d(i + 1), e.p) << "the control word names the carrier";
  V entries;
  for (int32_t k = i + 3; k <= i + len + 2; ++k)
    if (kq_md4d(k) != 0) entries.push_back(kq_md4d(k));
  EXPECT_EQ(entries, (V{a.p, b.p, c.p})) << "non-zero entries in order";
  // The parts code lets each go from the last to the first, then clears word i + 1.
  for (int32_t k = i + len + 2; k >= i + 3; --k) {
    El x{m, kq_md4d(k)};
    int32_t st = -1;
    if (x.p != 0) {
      EXPECT_EQ(C_mgers_delatt(x.ep(), e.ep(), &st), 0);
    }
  }
  kq_md4d(i + 1) = 0;
  EXPECT_EQ(C_meqry_attcnt(e.ep()), 0);
  EXPECT_EQ(C_mgqry_getatptr(e.ep()), 0);
  expect_store_ok(m);
  // Attaching again makes a new list, in order.
  El g = make_att(6, "G"), h = make_att(7, "H");
  int32_t st = -1;
  ASSERT_EQ(C_merpl_addatt(g.ep(), 1, 256, e.ep(), &st), 0);
  ASSERT_EQ(C_merpl_addatt(h.ep(), 1, 1, e.ep(), &st), 0);
  EXPECT_EQ(atts(e), (V{h.p, g.p}));
  EXPECT_NE(C_mgqry_getatptr(e.ep()), i) << "the emptied block is not taken again";
  expect_store_ok(m);
}

// The list the parts code holds by its index stays where it is while attributes go,
// wherever in the list they stand: when one stays (an attribute a direct writer erased
// in place cannot be let go), the control word the parts code clears is still the
// list's, not the length word of a list that moved up a word behind its back. The
// program the store fuzz target found (seed list-held-while-attributes-go), and the
// same with the held list's first, middle and last attributes let go alone.
TEST_F(StoreAttributes, AListHeldByItsIndexStaysPutWhileAttributesGo) {
  int32_t m = open_model();
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(which);
    El e = make_line(0, 0, 1, which);
    El a = make_att(1, "A", &e), b = make_att(2, "B", &e), c = make_att(3, "C", &e);
    const int32_t i = C_mgqry_getatptr(e.ep());
    ASSERT_GT(i, 0);
    int32_t st = -1;
    if (which < 3) {
      // One attribute let go on its own: the list keeps its index and its order.
      const El& gone = which == 0 ? a : which == 1 ? b : c;
      ASSERT_EQ(C_mgers_delatt(gone.ep(), e.ep(), &st), 0);
      EXPECT_EQ(C_mgqry_getatptr(e.ep()), i);
      V want{a.p, b.p, c.p};
      want.erase(want.begin() + which);
      EXPECT_EQ(atts(e), want);
      expect_store_ok(m);
      continue;
    }
    // The last attribute erased in place; the parts code's loop lets the others go from
    // the last to the first (the first then stands before the one that stays) and
    // clears the control word.
    ASSERT_EQ(kq_md_erase(c.p), 0);
    const int32_t len = kq_md4d(i) - 3;
    for (int32_t k = i + len + 2; k >= i + 3; --k) {
      El x{m, kq_md4d(k)};
      if (x.p != 0) C_mgers_delatt(x.ep(), e.ep(), &st);
    }
    EXPECT_EQ(kq_md4d(i + 1), e.p) << "still the list's control word";
    kq_md4d(i + 1) = 0;
    EXPECT_EQ(C_meqry_attcnt(e.ep()), 0);
    expect_store_ok(m);
  }
}

// A list the parts code emptied by clearing its control word while an entry stays in it
// (an attribute erased in place cannot be let go) is still named by its carrier's DATA2
// word. A block growing right before it must not take it in, whichever block grows: the
// carrier would then name a word inside the grown block. The program the store fuzz
// target found (seed grown-block-beside-an-emptied-list) grew an attribute-record block.
TEST_F(StoreAttributes, ABlockGrowingBesideAListEmptiedDirectlyLeavesItAlone) {
  const int32_t seven[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  const struct {
    const char* what;
    El (*last)();  // an element whose block is made last in the data area
    void (*grow)(const El&, const int32_t* words);
    int32_t grown;  // what the element holds afterwards
    int32_t (*holds)(const El&);
  } cases[] = {
      {"attribute records",
       [] {
         El f = make_line(0, 0, 1, 1);
         const int32_t two[2] = {1, 2};
         EXPECT_EQ(C_mgrpl_repadta(f.ep(), 1, 5040, 2, two), 0);
         return f;
       },
       [](const El& f, const int32_t* w) { EXPECT_EQ(C_mgrpl_repadta(f.ep(), 1, 5041, 5, w), 0); }, 5,
       [](const El& f) {
         int32_t length = -1, out[8];
         EXPECT_EQ(C_mgqry_retadta(f.ep(), 8, 1, 5041, &length, out), 0);
         return length;
       }},
      {"element data", [] { return make_point(1, 2); },
       [](const El& f, const int32_t* w) { EXPECT_EQ(C_mgrpl_insdat(f.ep(), 6, 4, w, nullptr), 0); }, 10,
       [](const El& f) { return C_mgqry_getdleng(f.ep()); }},
      {"a member list",
       [] {
         El s;
         int32_t scratch = 0, st = -1;
         C_mecrt_makset(3011, 3, 2, &scratch, s.ep(), &st);
         EXPECT_EQ(st, 0);
         return s;
       },
       [](const El& s, const int32_t*) {
         for (int k = 0; k < 5; ++k) {
           El x = make_point(k, k);
           int32_t st = -1;
           C_merpl_addmem(s.ep(), 1, 0, x.ep(), &st);
           EXPECT_EQ(st, 0);
         }
       },
       5,
       [](const El& s) {
         int32_t type = 0, sub = 0, count = -1, parents = 0;
         C_meqry_qryset(s.ep(), &type, &sub, &count, &parents);
         return count;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t m = open_model();
    El e = make_line(0, 0, 2, 0);
    El a = make_att(1, "A");
    El f = c.last();
    int32_t st = -1;
    ASSERT_EQ(C_merpl_addatt(a.ep(), 1, 256, e.ep(), &st), 0);  // e's list comes right after f's block
    const int32_t i = C_mgqry_getatptr(e.ep());
    ASSERT_GT(i, 0);
    // The parts code's unlink with its one attribute erased in place.
    ASSERT_EQ(kq_md_erase(a.p), 0);
    const int32_t len = kq_md4d(i) - 3;
    for (int32_t k = i + len + 2; k >= i + 3; --k) {
      El x{m, kq_md4d(k)};
      if (x.p != 0) C_mgers_delatt(x.ep(), e.ep(), &st);
    }
    kq_md4d(i + 1) = 0;
    ASSERT_EQ(C_mgqry_getd2ptr(e.ep()), i) << "the carrier still names the emptied list";
    expect_store_ok(m);
    c.grow(f, seven);
    EXPECT_EQ(c.holds(f), c.grown);
    EXPECT_EQ(C_meqry_attcnt(e.ep()), 0);
    expect_store_ok(m);
    El b = make_att(2, "B", &e);
    EXPECT_EQ(atts(e), V{b.p});
    expect_store_ok(m);
    C_mltmi_miclos(m);
  }
}

// The room a block moved to the end leaves behind it is the store's own: a block growing
// a word at a time takes it in and moves only now and then, so the data area grows with
// the block, not with the square of its length.
TEST_F(StoreAttributes, ABlockGrowingWordByWordTakesInTheRoomItsMoveLeft) {
  int32_t m = open_model();
  El f = make_point(0, 0);
  make_point(1, 1);  // f's block is not the last
  const int32_t start = MODEL.w[5];
  const int32_t one = 9;
  for (int32_t k = 0; k < 400; ++k) ASSERT_EQ(C_mgrpl_insdat(f.ep(), 1, 4 + k, &one, nullptr), 0);
  EXPECT_EQ(C_mgqry_getdleng(f.ep()), 404);
  EXPECT_LT(MODEL.w[5] - start, 8 * 404) << "moved at every step";
  expect_store_ok(m);
  // So again once the index is built anew (the model's areas replaced wholesale).
  kq_md_touch(m);
  const int32_t again = MODEL.w[5];
  for (int32_t k = 0; k < 400; ++k) ASSERT_EQ(C_mgrpl_insdat(f.ep(), 1, 4, &one, nullptr), 0);
  EXPECT_EQ(C_mgqry_getdleng(f.ep()), 804);
  EXPECT_LT(MODEL.w[5] - again, 8 * 804) << "moved at every step after a rebuild";
  expect_store_ok(m);
}

TEST_F(StoreAttributes, CopiesCarryTheSameAttributeAndTheCheckerSeesOneSidedLinks) {
  int32_t m = open_model();
  static const double kIdentity[5] = {0, 0, 1, 0, 1};
  El line = make_line(0, 0, 1, 0);
  El a = make_att(5, "ABC", &line);
  int32_t out[2], st = -1;
  ASSERT_EQ(C_mgrpl_trelem(131, kIdentity, kIdentity, line.ep(), out, &st), 0);
  El copy{out[0], out[1]};
  EXPECT_EQ(atts(copy), V{a.p}) << "one attribute element, shared";
  EXPECT_EQ(carriers(a), (V{line.p, copy.p}));
  expect_store_ok(m);
  // Into another model the copy gets an equal attribute element of that model.
  int32_t m2 = open_model();
  C_mltmi_micrnt(m);
  int32_t target[2] = {m2, 0};
  ASSERT_EQ(C_mecrt_ststoelm(target), 0);
  ASSERT_EQ(C_mgrpl_trelem(131, kIdentity, kIdentity, line.ep(), out, &st), 0);
  El far{out[0], out[1]};
  ASSERT_EQ(far.m, m2);
  V fa = atts(far);
  ASSERT_EQ(fa.size(), 1u);
  El fatt{m2, fa[0]};
  int32_t number = 0, length = 0;
  char text[4] = {};
  ASSERT_EQ(C_meqry_attqry(fatt.ep(), &number, nullptr, text, &length, nullptr), 0);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(std::string(text, 3), "ABC");
  EXPECT_EQ(carriers(fatt), V{far.p});
  EXPECT_EQ(carriers(a), (V{line.p, copy.p})) << "the source attribute is untouched";
  expect_store_ok(m2);
  expect_store_ok(m);
  // A carrier list that drops a carrier behind the store's back is reported.
  int32_t cl = kq_md_area(m, 0)[a.p - 1 + 6];  // DATA2 of the attribute: its carriers
  ASSERT_GT(cl, 0);
  int32_t* dat = kq_md_area(m, 1);
  dat[cl + 2 - 1] = 1;  // count 1: the copy is gone from the list
  EXPECT_EQ(kq_store_check(m), 1);
  EXPECT_NE(std::string(kq_store_check_reason()).find("one-sided"), std::string::npos)
      << kq_store_check_reason();
  dat[cl + 2 - 1] = 2;
  expect_store_ok(m);
}

// Random attach, detach, insertion at a position and erasure against plain ordered
// lists; the store's lists both ways must equal the plain ones after every step.
TEST_F(StoreAttributes, ListsAgreeWithAPlainModelUnderRandomPrograms) {
  int32_t m = open_model();
  std::mt19937 rng(1717);
  std::vector<El> els, as;
  std::map<int32_t, V> of_carrier, of_att;  // the plain model
  for (int k = 0; k < 8; ++k) els.push_back(make_point(k, 0));
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  auto plain_drop = [&](int32_t e, int32_t a) {
    auto& ce = of_carrier[e];
    ce.erase(std::find(ce.begin(), ce.end(), a));
    auto& ca = of_att[a];
    ca.erase(std::find(ca.begin(), ca.end(), e));
  };
  for (int step = 0; step < 1200; ++step) {
    int op = static_cast<int>(rng() % 10);
    int32_t st = -1;
    std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
    if (op < 2 || as.empty()) {
      El& e = els[pick(els.size())];
      El a = make_att(step, "T", &e);
      as.push_back(a);
      of_att[a.p] = V{e.p};
      of_carrier[e.p].push_back(a.p);
    } else if (op < 6) {
      El& e = els[pick(els.size())];
      El& a = as[pick(as.size())];
      auto& ce = of_carrier[e.p];
      bool had = std::find(ce.begin(), ce.end(), a.p) != ce.end();
      int32_t at = static_cast<int32_t>(rng() % 4);  // 0 and past the end append
      ASSERT_EQ(C_merpl_addatt(a.ep(), 1, at, e.ep(), &st), 0) << what;
      if (!had) {
        if (at >= 1 && at <= static_cast<int32_t>(ce.size())) ce.insert(ce.begin() + (at - 1), a.p);
        else ce.push_back(a.p);
        of_att[a.p].push_back(e.p);
      }
    } else if (op < 9) {
      El& e = els[pick(els.size())];
      auto& ce = of_carrier[e.p];
      if (ce.empty()) continue;
      int32_t a = ce[pick(ce.size())];
      El ae{m, a};
      ASSERT_EQ(C_mgers_delatt(ae.ep(), e.ep(), &st), 0) << what;
      plain_drop(e.p, a);
      if (of_att[a].empty()) {
        of_att.erase(a);
        as.erase(std::find_if(as.begin(), as.end(), [&](const El& x) { return x.p == a; }));
      }
    } else {
      size_t k = pick(els.size());
      int32_t e = els[k].p;
      C_mgers_erasee(els[k].ep(), &st);
      for (int32_t a : V(of_carrier[e])) {
        plain_drop(e, a);
        if (of_att[a].empty()) {
          of_att.erase(a);
          as.erase(std::find_if(as.begin(), as.end(), [&](const El& x) { return x.p == a; }));
        }
      }
      of_carrier.erase(e);
      els[k] = make_point(step, 1);  // may reuse the erased record
      of_carrier[els[k].p].clear();
    }
    ASSERT_EQ(kq_store_check(m), 0) << what << ": " << kq_store_check_reason();
    for (const El& e : els) ASSERT_EQ(atts(e), of_carrier[e.p]) << what << " carrier " << e.p;
    for (const El& a : as) {
      ASSERT_TRUE(live(a)) << what;
      ASSERT_EQ(carriers(a), of_att[a.p]) << what << " attribute " << a.p;
    }
  }
}

}  // namespace

// An attribute text holds at most 512 bytes. A longer one is refused where it is made,
// with the element, its carrier and the rest of the model as they were; a query never
// gives more than 512 bytes, even for an element that holds more (a model from an older
// store, or a block damaged behind the store's back).
TEST_F(StoreAttributes, TextsPastTheirLengthAreRefusedAndQueriesStayInTheirBuffer) {
  int32_t m = open_model();
  El carrier = make_line(0, 0, 1, 0);
  auto attribute_count = [] {
    int32_t prev[2] = {0, 0}, next[2] = {0, 0}, n = 0;
    C_mgoper_rsttrv(1);
    C_mgoper_rstrvs();
    while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == 3008) ++n;
      prev[0] = next[0];
      prev[1] = next[1];
    }
    C_mgoper_rsttrv(2);
    return n;
  };
  const struct {
    int32_t length;
    bool carried;
    int32_t status;
  } cases[] = {{0, true, 0},      {1, false, 0},      {256, true, 0},     {512, true, 0},     {512, false, 0},
               {513, true, 300},  {513, false, 300},  {1600, true, 300},  {4096, false, 300}, {4097, true, 300},
               {-1, true, 300}};
  for (const auto& c : cases) {
    const std::string text(static_cast<size_t>(c.length > 0 ? c.length : 0), 'T');
    const int32_t before = attribute_count(), carried = C_meqry_attcnt(carrier.ep());
    El a;
    int32_t st = -1, none[2] = {0, 0};
    C_mecrt_makatt(c.carried ? carrier.ep() : none, 3, text.data(), c.length, 1, a.ep(), &st);
    EXPECT_EQ(st, c.status) << c.length;
    if (c.status != 0) {
      EXPECT_EQ(a.p, 0) << c.length;
      EXPECT_EQ(attribute_count(), before) << c.length << ": nothing stored";
      EXPECT_EQ(C_meqry_attcnt(carrier.ep()), carried) << c.length;
    }
    expect_store_ok(m);
  }
  // A 512-byte text, then its stored length forged to 1600 in a block grown to hold it.
  const std::string text(512, 'Q');
  El a;
  int32_t st = -1;
  C_mecrt_makatt(carrier.ep(), 4, text.data(), 512, 1, a.ep(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(C_mgcrt_expdata(1, a.ep(), 300, 130, &st), 0);
  int32_t d = kq_md_area(m, 0)[a.p - 1 + 7];
  ASSERT_GT(d, 0);
  int16_t forged = 1600;
  std::memcpy(reinterpret_cast<unsigned char*>(kq_md_area(m, 1) + d - 1) + 12, &forged, sizeof forged);
  std::vector<char> buffer(512 + 64, 'G');
  int32_t length = -1;
  ASSERT_EQ(C_meqry_attqry(a.ep(), nullptr, nullptr, buffer.data(), &length, nullptr), 0);
  EXPECT_EQ(length, 512);
  EXPECT_EQ(std::string(buffer.data() + 512, 64), std::string(64, 'G')) << "nothing past 512 bytes";
}
