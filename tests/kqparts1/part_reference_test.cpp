// Reference parts: creation from a drawing open as a model, emptying, the rebuild from
// the source drawings (one call per drawing, the cycle and self-nesting rule, the
// six-pass limit, refused and missing sources), the full-show limit and the
// open-drawing table's freed entries.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_switches.h"
#include "platform/dm/drawing_calls.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "tests/kqparts1/part_transfer_fixture.h"

namespace kqtest {
namespace {

// The stored drawings: each id names the ids of the drawings its reference parts show.
std::map<std::string, std::vector<std::string>> g_drawings;
// Calls per drawing id, counted only once a model has been opened for it; a call for an unknown id
// leaves no entry.
std::map<std::string, int> g_calls;
// Drawings opened and closed through the two callbacks below. Equal totals after a rebuild mean
// that it left none open.
int g_opened = 0, g_closed = 0;

// The drawing name is padded with blanks to its full width, which is why ids read back are trimmed
// before they are compared. The id must fit in the field, as its whole length is copied.
PartsRefIndex ref_to(const std::string& id) {
  PartsRefIndex r{};
  std::memcpy(r.group, "GRP1", 4);
  std::memcpy(r.user, "USER01", 6);
  std::memset(r.drawing, ' ', sizeof r.drawing);
  std::memcpy(r.drawing, id.data(), id.size());
  r.group_length = 4;
  r.user_length = 6;
  return r;
}

// The drawing a call is for: the id of the last traced drawing call.
std::string called_id() {
  // Searched from the newest line back, because older calls may still be in the trace.
  for (int32_t i = kq_trace_count(); i-- > 0;) {
    const std::string line = kq_trace_line(i);
    if (line.find("C_dwgut_dwgcall(") == std::string::npos) continue;
    size_t q = 0;
    // The first four quotes enclose the first two quoted arguments and the fifth opens the third,
    // the drawing id. A change in the traced arguments would break this count.
    for (int k = 0; k < 5; ++k) q = line.find('"', q) + 1;
    const size_t e = line.find('"', q);
    std::string id = line.substr(q, e - q);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
  }
  // No test stores a drawing under the empty id, so make_drawing then answers 0 as for an unknown
  // drawing.
  return "";
}

// A reference part naming drawing id; inside the drawing maker (quiet) an armed failure
// may leave it unmade.
Part make_ref(const El& owner, const std::string& id, double x, bool quiet = false) {
  Part p;
  const double placement[5] = {x, 0, 1, 0, 1};
  const int32_t made = C_parts_ctsbpart(30, owner.ep(), placement, p.e.ep());
  if (!quiet) {
    EXPECT_EQ(made, 0);
  }
  if (made != 0) return p;
  // The creation call gives back only the part element; its header is looked up so that tests can
  // reach the part's contents.
  p.h = El{p.e.m, C_meqry_getpahdr(p.e.ep())};
  const int32_t written = C_parts_strefidx(p.e.ep(), ref_to(id));
  if (!quiet) {
    EXPECT_EQ(written, 0);
  }
  return p;
}

// The maker is handed no arguments, so it learns from the trace which drawing is wanted. It
// returns the number of a new model holding one view with a line and the reference parts listed
// for that id, or 0 when there is none to give.
int32_t make_drawing() {
  const std::string id = called_id();
  auto it = g_drawings.find(id);
  if (it == g_drawings.end()) return 0;
  const int32_t active = MD.active, current = MD.current;
  const int32_t n = C_mltmi_miopen(kLimit, kLimit);
  if (n == 0) return 0;  // no model to be had (an armed memory failure)
  ++g_calls[id];
  ++g_opened;
  // The new model must be active before make_ref runs, since the reference index can only be
  // written to a part of the active model.
  C_mltmi_miactv(n);
  C_mltmi_micrnt(n);
  El top{n, 0};
  C_mecrt_ststoelm(top.ep());
  El v;
  auto t = typerec(3005);
  C_mgcrt_stodata(t.data(), 24, v.ep());
  // New elements go into the current target, so the line below lands inside the view and not at
  // the top of the model.
  C_mecrt_ststoelm(v.ep());
  make_line(0, 0, static_cast<double>(id.size()), 1);
  double x = 0;
  for (const std::string& r : it->second) make_ref(v, r, x += 10, true);
  // The caller is in the middle of a rebuild of its own model, so both settings go back to what
  // they were. The early returns above come before any switch and need no such step.
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  return n;
}
void close_drawing(int32_t n) {
  ++g_closed;
  C_mltmi_miclos(n);
}

class PartReference : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    kq_drm_reset();
    kq_drm_set_model_maker(make_drawing, close_drawing);
    kq_drm_set_volume(1, 3, 0);
    const int32_t granted[2] = {0, 1};
    kq_drm_logon(granted, 2);
    // These are file-wide and outlive a test, so what an earlier one stored or counted must go.
    g_drawings.clear();
    g_calls.clear();
    g_opened = g_closed = 0;
    C_parts_stinitrp(1);
    kq_trace_clear();
  }
  void TearDown() override {
    kq_drm_reset();
    // A test may have turned the rebuild switch off; it is set on again so that the next test does
    // not inherit that.
    C_parts_stinitrp(1);
    TransferTest::TearDown();
  }
  void drawing() {
    m1_ = model();
    v_ = container(3005);
  }
  // Every kind-30 part element of the model with its reference id ("" for none).
  std::vector<std::pair<El, std::string>> refs() {
    std::vector<std::pair<El, std::string>> out;
    // Parts without a reference index are listed too, with an empty id, and callers skip them.
    // Pieces carried over from a source view are kind 30 as well but need not name a drawing.
    for (const El& pe : find(m1_, 2003)) {
      if (C_mgqry_getsgt(pe.ep()) != 30) continue;
      PartsRefIndex r{};
      std::string id;
      if (C_parts_gtrefidx(pe.ep(), &r) == 0) {
        id.assign(r.drawing, 20);
        while (!id.empty() && id.back() == ' ') id.pop_back();
      }
      out.emplace_back(pe, id);
    }
    return out;
  }
  El v_;
};

TEST_F(PartReference, CreationCarriesEveryViewAsKindThirty) {
  g_drawings["SRC-A"] = {};
  drawing();
  const int32_t src = open_model();
  C_mltmi_micrnt(src);
  El sv = container(3005);
  C_mecrt_ststoelm(sv.ep());
  make_line(0, 0, 1, 0);
  // The source is made active while it is being filled, and m1_ is made active and current again
  // before the creation, which writes into m1_.
  C_mltmi_miactv(src);
  Part inner = part(10, sv);
  C_mecrt_ststoelm(inner.h.ep());
  make_circle(0, 0, 2);
  C_mltmi_miactv(m1_);
  C_mltmi_micrnt(m1_);
  const double placement[5] = {100, 50, 1, 0, 2};
  El out;
  ASSERT_EQ(C_parts_ctrfpart(1, src, placement, v_.ep(), out.ep(), ref_to("SRC-A")), 0);
  EXPECT_EQ(C_mgqry_getsgt(out.ep()), 30);
  EXPECT_DOUBLE_EQ(dbl(out, 0), 100);
  EXPECT_DOUBLE_EQ(dbl(out, 4), 2);
  int nested = 0;
  for (const El& pe : find(m1_, 2003)) {
    EXPECT_EQ(C_mgqry_getsgt(pe.ep()), 30) << "every nested part is kind 30";
    ++nested;
  }
  EXPECT_EQ(nested, 3) << "the reference part, the view's piece, the inner part";
  PartsRefIndex r{};
  ASSERT_EQ(C_parts_gtrefidx(out.ep(), &r), 0);
  EXPECT_EQ(std::string(r.drawing, 5), "SRC-A");
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_EQ(V2V3MD.b[24068], 0);
  expect_store_ok(m1_);
  // Here the source is m1_ itself, the model that holds the owner view, and a part cannot take its
  // contents from there.
  EXPECT_EQ(C_parts_ctrfpart(2, m1_, placement, v_.ep(), out.ep(), ref_to("X")), 10) << "owner in the source";
}

TEST_F(PartReference, SwitchOffOrNoReferencePartGivesZeroAtOnce) {
  g_drawings["SRC-A"] = {};
  drawing();
  EXPECT_EQ(C_parts_rebuldrp(2, m1_, 1), 0) << "no reference part";
  make_ref(v_, "SRC-A", 0);
  C_parts_stinitrp(0);
  EXPECT_EQ(C_parts_rebuldrp(2, m1_, 1), 0);
  EXPECT_EQ(g_opened, 0) << "nothing called";
  // Volume 99 gives 0 while the switch is off and 2001 once it is on, with the same reference part
  // present. The pair of calls fixes the order of the two checks.
  EXPECT_EQ(C_parts_rebuldrp(2, m1_, 99), 0) << "the switch is looked at first";
  C_parts_stinitrp(1);
  EXPECT_EQ(C_parts_rebuldrp(2, m1_, 99), 2001) << "an unknown volume";
}

TEST_F(PartReference, EachDrawingIsCalledOnceAndRefillsItsParts) {
  g_drawings["SRC-A"] = {};
  g_drawings["SRC-B"] = {};
  drawing();
  std::vector<Part> parts;
  for (int k = 0; k < 3; ++k) parts.push_back(make_ref(v_, "SRC-A", 10.0 * k));
  parts.push_back(make_ref(v_, "SRC-B", 50));
  // Emptying marks the parts hollow, so the zeros found after the rebuild prove a refill and not
  // just an untouched part.
  ASSERT_EQ(C_parts_destryrp(m1_), 0);
  for (const Part& p : parts) EXPECT_EQ(C_mgqry_gethlw(p.e.ep()), 1);
  ASSERT_EQ(C_parts_rebuldrp(2, m1_, 1), 0);
  EXPECT_EQ(g_calls["SRC-A"], 1) << "called once for three parts";
  EXPECT_EQ(g_calls["SRC-B"], 1);
  EXPECT_EQ(g_opened, g_closed) << "every drawing called is closed";
  for (const Part& p : parts) {
    EXPECT_EQ(C_mgqry_gethlw(p.e.ep()), 0);
    EXPECT_FALSE(members(El{m1_, C_meqry_getpahdr(p.e.ep())}).empty()) << "refilled";
  }
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  expect_store_ok(m1_);
}

TEST_F(PartReference, ACycleEndsHollowAndTheRebuildSucceeds) {
  g_drawings["SRC-A"] = {"SRC-B"};
  g_drawings["SRC-B"] = {"SRC-A"};
  drawing();
  make_ref(v_, "SRC-A", 0);
  ASSERT_EQ(C_parts_rebuldrp(2, m1_, 1), 0);
  int hollow = 0, filled = 0;
  for (const auto& [pe, id] : refs()) {
    // Pieces of the called views are kind 30 without a drawing name; counting them would spoil the
    // totals below.
    if (id.empty()) continue;
    if (C_mgqry_gethlw(pe.ep()) != 0) ++hollow;
    else ++filled;
  }
  EXPECT_EQ(filled, 2) << "A, then B inside it";
  EXPECT_EQ(hollow, 1) << "A inside B inside A would contain itself";
  EXPECT_EQ(g_calls["SRC-A"], 1);
  EXPECT_EQ(g_calls["SRC-B"], 1);
  expect_store_ok(m1_);
}

TEST_F(PartReference, SixLevelsAreRebuiltAndTheSeventhStaysHollow) {
  // A chain in which D1 shows D2 and so on up to D9, which names the unstored D10. It is longer
  // than the limit, so the rebuild ends at its six passes and not for want of drawings.
  for (int k = 1; k <= 9; ++k) g_drawings["D" + std::to_string(k)] = {"D" + std::to_string(k + 1)};
  drawing();
  make_ref(v_, "D1", 0);
  ASSERT_EQ(C_parts_rebuldrp(2, m1_, 1), 0);
  std::map<std::string, int> hollow;
  for (const auto& [pe, id] : refs())
    if (!id.empty()) hollow[id] = C_mgqry_gethlw(pe.ep());
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(hollow["D" + std::to_string(k)], 0) << k;
  EXPECT_EQ(hollow["D7"], 1) << "the seventh level is not rebuilt";
  // Drawing D7 is never called, so the part naming D8 that it would bring in does not exist at
  // all.
  EXPECT_EQ(hollow.count("D8"), 0u);
  EXPECT_EQ(g_calls.count("D7"), 0u);
  expect_store_ok(m1_);
}

TEST_F(PartReference, RefusedOrMissingSourcesStayHollow) {
  g_drawings["SRC-A"] = {};
  drawing();
  Part a = make_ref(v_, "SRC-A", 0), gone = make_ref(v_, "NOT-STORED", 10);
  // A logon with 5 alone replaces the fixture's 0 and 1. The rebuild then skips the source and
  // still returns 0, so only the hollow mark tells the user that the part is empty.
  const int32_t none[1] = {5};
  kq_drm_logon(none, 1);
  ASSERT_EQ(C_parts_rebuldrp(2, m1_, 1), 0) << "the account may not read";
  EXPECT_EQ(C_mgqry_gethlw(a.e.ep()), 1);
  EXPECT_EQ(g_opened, 0);
  const int32_t granted[2] = {0, 1};
  kq_drm_logon(granted, 2);
  ASSERT_EQ(C_parts_rebuldrp(2, m1_, 1), 0);
  EXPECT_EQ(C_mgqry_gethlw(a.e.ep()), 0);
  EXPECT_EQ(C_mgqry_gethlw(gone.e.ep()), 1) << "a drawing that does not load";
  expect_store_ok(m1_);
}

TEST_F(PartReference, FullShowLimit) {
  drawing();
  // The loop below makes exactly as many full parts as the limit allows, so a different limit
  // would make the later results meaningless.
  ASSERT_EQ(PARTSCOM.w[2], 100);
  for (int k = 0; k < 100; ++k) make_ref(v_, "X", k);
  Part p = make_ref(v_, "X", 200);
  C_mgrpl_setnbxb(1, p.e.ep());
  EXPECT_EQ(C_parts_chgsmsho(2, 1, p.e.ep()), 11) << "100 others in full";
  EXPECT_EQ(C_meqry_getnbxb(p.e.ep()), 1) << "nothing changed";
  EXPECT_EQ(C_parts_chgsmsho(2, 3, p.e.ep()), 11) << "a toggle to full is refused too";
  // Set directly, which goes round the limit: p is now the 101st part in full, and going to
  // simplified must still work.
  C_mgrpl_setnbxb(0, p.e.ep());
  EXPECT_EQ(C_parts_chgsmsho(2, 4, p.e.ep()), 0);
  EXPECT_EQ(C_meqry_getnbxb(p.e.ep()), 1) << "mode 4 sets simplified";
  EXPECT_EQ(C_parts_chgsmsho(2, 2, p.e.ep()), 0);
  EXPECT_EQ(C_meqry_getnbxb(p.e.ep()), 1);
  C_mgrpl_setnbxb(0, p.e.ep());
  EXPECT_EQ(C_parts_chgsmsho(2, 3, p.e.ep()), 0) << "full to simplified needs no room";
  EXPECT_EQ(C_meqry_getnbxb(p.e.ep()), 1);
  C_mgrpl_chghlw(p.e.ep(), 1);
  // The 100 others are still in full, yet the answer is 2022 and not 11: a hollow part is refused
  // before the count matters.
  EXPECT_EQ(C_parts_chgsmsho(2, 1, p.e.ep()), 2022);
  EXPECT_EQ(C_parts_chgsmsho(2, 1, v_.ep()), 1);
}

TEST_F(PartReference, AClosedEntryOfTheOpenDrawingTableIsFreed) {
  g_drawings["SRC-A"] = {};
  g_drawings["SRC-B"] = {};
  drawing();
  const PartsRefIndex a = ref_to("SRC-A"), b = ref_to("SRC-B");
  // The first argument picks the operation: 1 starts an empty table, 2 finds or calls a drawing, 3
  // closes what the table still holds.
  C_parts_rebuldrp_check_dwgopen(1, 1, nullptr, nullptr);
  int32_t ma = 0, mb = 0, again = 0;
  ASSERT_EQ(C_parts_rebuldrp_check_dwgopen(2, 1, &a, &ma), 0);
  ASSERT_NE(ma, 0);
  // No memory for B: A's drawing is closed to make room, and its entry freed.
  kq_fail_next("C_dwgut_dwgcall", 200);
  ASSERT_EQ(C_parts_rebuldrp_check_dwgopen(2, 1, &b, &mb), 0);
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(g_calls["SRC-A"], 1);
  // Had the entry for A stayed in the table, this would return the number of a closed model
  // without a new call.
  ASSERT_EQ(C_parts_rebuldrp_check_dwgopen(2, 1, &a, &again), 0);
  EXPECT_EQ(g_calls["SRC-A"], 2) << "called again, not the closed model";
  C_parts_rebuldrp_check_dwgopen(3, 1, nullptr, nullptr);
  EXPECT_EQ(g_closed, g_opened) << "each drawing closed once, free entries skipped";
}


TEST_F(PartReference, AFailedRebuildPutsTheModelBackAndClosesEverything) {
  g_drawings["SRC-A"] = {};
  drawing();
  Part a = make_ref(v_, "SRC-A", 0);
  ASSERT_EQ(C_parts_destryrp(m1_), 0);
  // Taken after the emptying, because the backup is expected to hold the emptied model; a copy
  // taken before it could not match after the failure.
  const std::vector<uint32_t> emptied = areas(m1_);
  kq_inject_fail("C_parts_transfer:get", 0);
  EXPECT_EQ(C_parts_rebuldrp(2, m1_, 1), 100);
  // Disarmed at once, so that the checks below cannot run into a failure still waiting.
  kq_inject_clear();
  EXPECT_EQ(areas(m1_), emptied) << "as the backup took it: emptied and hollow";
  EXPECT_EQ(C_mgqry_gethlw(a.e.ep()), 1);
  EXPECT_EQ(C_mltmi_mifind(7001), 0);
  EXPECT_EQ(g_opened, g_closed);
  EXPECT_EQ(MD.active, m1_);
  expect_store_ok(m1_);
}


// A part marked as the target before the rebuild (the import of a part from a called
// drawing) is found again afterwards, whether the rebuild refilled it or failed and put
// the model back from its copy; finding it clears the mark.
TEST_F(PartReference, TheTargetMarkSurvivesTheRebuild) {
  struct Case {
    const char* name;
    const char* failure;  // armed for the rebuild, nullptr for none
    int32_t result, hollow;
  };
  const Case cases[] = {{"refilled", nullptr, 0, 0}, {"put back", "C_parts_transfer:get", 100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_drawings["SRC-A"] = {"SRC-B"};
    g_drawings["SRC-B"] = {};
    drawing();
    Part a = make_ref(v_, "SRC-A", 0), b = make_ref(v_, "SRC-B", 20);
    C_parts_settarpa(b.e.ep());
    // Two parts are marked in turn; only the later one, a, may be found, so b's mark must not
    // outlast this call.
    C_parts_settarpa(a.e.ep());
    if (c.failure != nullptr) kq_inject_fail(c.failure, 0);
    EXPECT_EQ(C_parts_rebuldrp(2, m1_, 1), c.result);
    kq_inject_clear();
    EXPECT_EQ(C_mgqry_gethlw(a.e.ep()), c.hollow);
    // The position starts at 0, so a call that returns 0 without filling it in would fail the
    // comparison with a.
    int32_t found[2] = {m1_, 0};
    EXPECT_EQ(C_parts_gettarpa(m1_, found), 0);
    EXPECT_EQ(found[0], m1_);
    EXPECT_EQ(found[1], a.e.p) << "the last part marked, not the one marked before";
    int32_t again[2] = {m1_, 0};
    EXPECT_EQ(C_parts_gettarpa(m1_, again), 28) << "the mark is taken off when found";
    expect_store_ok(m1_);
  }
}

TEST_F(PartReference, MessageModeOneShowsTheDrawingBeingRead) {
  g_drawings["1.2.3"] = {};
  drawing();
  make_ref(v_, "1.2.3", 0);
  // Cleared so that the message numbers searched for below can only come from this rebuild.
  kq_trace_clear();
  ASSERT_EQ(C_parts_rebuldrp(1, m1_, 1), 0);
  std::string all;
  for (int32_t i = 0; i < kq_trace_count(); ++i) all += std::string(kq_trace_line(i)) + "\n";
  EXPECT_NE(all.find("7/336"), std::string::npos) << all;
  EXPECT_NE(all.find("25/469"), std::string::npos) << all;
  EXPECT_NE(all.find("25/425"), std::string::npos) << all;
  expect_store_ok(m1_);
}


// Random drawings referring to one another, rebuilt again and again with failures armed:
// the checker, no backup left open, every drawing called closed, and after a success no
// reference part that names a drawing outside a cycle left hollow at the top.
TEST_F(PartReference, RandomReferenceGraphsRebuildWhole) {
  // A fixed seed gives the same graphs and failures on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(120);
  const char* failures[] = {"C_parts_transfer:get", "C_parts_transfer:create", "C_cel_adpaidx", "C_subcore_malloc"};
  for (int round = 0; round < 12; ++round) {
    g_drawings.clear();
    g_calls.clear();
    for (int k = 0; k < 5; ++k) {
      std::vector<std::string> refs;
      for (int r = 0; r < 2; ++r)
        if (rng() % 2) refs.push_back("R" + std::to_string(rng() % 6));  // R5 is never stored
      g_drawings["R" + std::to_string(k)] = refs;
    }
    close_all_models();
    drawing();
    // Kept across the four rebuilds of a round: a rebuild refills parts in place or puts the model
    // back, so these element pointers stay good.
    std::vector<Part> tops;
    for (int k = 0; k < 3; ++k) tops.push_back(make_ref(v_, "R" + std::to_string(rng() % 6), 10.0 * k));
    for (int op = 0; op < 4; ++op) {
      const bool fail = rng() % 2 == 0;
      if (fail) kq_inject_fail(failures[rng() % 4], static_cast<int32_t>(rng() % 5));
      const int32_t rc = C_parts_rebuldrp(2, m1_, 1);
      kq_inject_clear();
      expect_store_ok(m1_);
      EXPECT_EQ(C_mltmi_mifind(7001), 0) << round << " " << op;
      EXPECT_EQ(g_opened, g_closed) << round << " " << op;
      EXPECT_EQ(MD.active, m1_);
      // After a failure the parts may be hollow or filled, depending on the state put back, so
      // only a success is judged.
      if (rc == 0) {
        for (const Part& t : tops) {
          PartsRefIndex r{};
          ASSERT_EQ(C_parts_gtrefidx(t.e.ep(), &r), 0);
          // Character 1 is the digit of the id, and R5 is the one drawing never stored. A top part
          // has no part above it to repeat, so a cycle cannot leave it hollow.
          const bool stored = r.drawing[1] != '5';
          EXPECT_EQ(C_mgqry_gethlw(t.e.ep()), stored ? 0 : 1) << round << " " << op;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kqtest
