// The boundary dialogue's island search: C_bnd_ExeIsavd finds the closed boundaries
// lying inside a closed one through a fence of its division points (C_bnd_GetDivPt).
// C_bnd_SetIsavd turns the search on when the island option is set, keeping the user's
// temporary group aside, C_bnd_RstIsavd gives the group back, C_bnd_QryIsavd says
// whether it is on and C_bnd_RsltIsavd keeps the search's result word.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

namespace {
// Set by C_bnd_SetIsavd and cleared by C_bnd_RstIsavd; C_bnd_bndgroup reads it through
// C_bnd_QryIsavd to decide whether its loop counter starts at zero.
int32_t isavd_flag = 0;
int32_t isavd_rc_flag = 0;
}  // namespace

// ---- island search ----

KQ_EXPORT int32_t C_bnd_RsltIsavd(int32_t op, int32_t value) {
  // Only op 1 stores the value; with any other op the call just reads the word.
  if (op == 1) isavd_rc_flag = value;
  return isavd_rc_flag;
}

extern "C" int32_t C_bnd_QryIsavd(void) { return isavd_flag; }

namespace {

int32_t* tmp_ptr = nullptr;  // the user's temporary group while the search runs
// One model number serves the whole saved group, since tmp_ptr keeps only the second word of each
// element.
int32_t tmp_mdlno = 0;
int32_t tmpgp_count = 0;

constexpr int32_t kDivRoom = 200;    // division points of one copy
constexpr int32_t kFenceRoom = 198;  // fence points (data doubles 4 to 399)
constexpr int32_t kFenceDoubles = 408;
constexpr int32_t kStrdsp = 140, kFncact = 296, kFncopt = 300, kFncnpt = 308, kFncelm = 312,
                  kFncdat = 320, kFncact2 = 3864;

// Takes a byte offset, not an index: kStrdsp, 140, is word 35.
int32_t& gp_word(int32_t byte) { return GPCOM.w[byte / 4]; }

void island_message(int32_t n) {
  const int32_t no_inserts[1] = {0};
  DLM_msg_pcmsgxb(5, n, no_inserts, 0);
}

// The points of one bay of a curve from t0 to t1 in `steps` equal steps; false when
// the bay cannot be read.
bool bay_points(const int32_t* e, int32_t bay, double t0, double t1, int32_t steps, double form,
                double* out, int32_t& n, int32_t room) {
  double rec[KQ_SPAN_RECORD], f[KQ_SPAN_FORM], d[2];
  if (C_splin_getbay(e, bay, rec) != 0) return false;
  C_splin_blnbay(rec, f);
  for (int32_t k = 0; k < steps && n < room; ++k) {
    // Both ends are included: five steps from 0 to 1 give 0, 0.25, 0.5, 0.75 and 1. The last point
    // takes t1 itself, which avoids rounding and, for a single step, a division by zero.
    const double t = k + 1 == steps ? t1 : t0 + (t1 - t0) * k / (steps - 1);
    C_splin_baypt(std::min(t, t1), f, form, out + 2 * n, d);
    ++n;
  }
  return true;
}

}  // namespace

// Division points of one boundary copy (at most 200).
extern "C" int32_t C_bnd_GetDivPt(const int32_t* copy, double* points) {
  if (points == nullptr) return 0;
  int32_t n = 0;
  const int32_t gt = type_of(copy);
  if (gt == 2) {
    C_bnd_getendp(copy, 0, points);
    C_bnd_getendp(copy, 1, points + 2);
    return 2;
  }
  if (gt == 3) {
    double c[5];
    if (!doubles(copy, 5, 0, c)) return 0;
    C_merpl_fixcirc(c[2], &c[3], &c[4]);
    // Points every 30 degrees, then the exact end: an arc from 0 to 90 degrees gives 0, 30, 60 and
    // 90. The 1e-12 margin keeps a rounded last step from doubling the end, and the loop bound
    // leaves room for it.
    const double step = kPi / 6;
    for (int32_t k = 0; n < kDivRoom - 1; ++k) {
      const double a = c[3] + k * step;
      if (!(a < c[4] - 1e-12)) break;
      points[2 * n] = c[0] + c[2] * std::cos(a);
      points[2 * n + 1] = c[1] + c[2] * std::sin(a);
      ++n;
    }
    points[2 * n] = c[0] + c[2] * std::cos(c[4]);
    points[2 * n + 1] = c[1] + c[2] * std::sin(c[4]);
    return n + 1;
  }
  if (gt != 15) return 0;
  const int32_t sgt = C_mgqry_getsgt(copy);
  int32_t spans = 0, sb = 0, eb = 0;
  double st = 0, et = 0, form = 0;
  if (C_splin_spinfo(copy, &spans, &sb, &st, &eb, &et, &form) != 0) return 0;
  // Subtype 3 is the multi-line, whose bays are straight, so the two ends of a bay are enough.
  const int32_t steps = sgt == 3 ? 2 : 5;
  // Only the first and last bay are cut: from 2 at 0.5 to 4 at 0.25 it takes the second half of
  // bay 2, all of bay 3 and the first quarter of bay 4.
  auto run = [&](int32_t b0, double t0, int32_t b1, double t1) {
    for (int32_t b = b0; b <= b1 && n < kDivRoom; ++b) {
      const double from = b == b0 ? t0 : 0.0, to = b == b1 ? t1 : 1.0;
      if (!(to > from)) continue;  // a bay with no length gives none
      bay_points(copy, b, from, to, steps, form, points, n, kDivRoom);
    }
  };
  if (sgt == 0 || sgt == 2 || sgt == 4 || sgt == 3) {
    run(sb, st, eb, et);
  } else if (sgt == 1) {
    // A range that wraps past the last bay is walked in two parts: with 6 bays, from 5 to 2, the
    // order is 5, 6, 1, 2.
    if (sb > eb) {
      run(sb, st, spans, 1.0);
      run(1, 0.0, eb, et);
    } else {
      run(sb, st, eb, et);
    }
  }
  return n;
}

// The return value is 0 whether or not the search is on, so callers must look at the flag. Each
// call that turns it on needs a C_bnd_RstIsavd to free the saved list and restore the group.
extern "C" int32_t C_bnd_SetIsavd(int32_t mode) {
  int32_t isavd = 0;
  std::memcpy(&isavd, KQPF3.b + 340, 4);
  isavd_flag = (mode == 0 && isavd == 1) ? 1 : 0;
  if (isavd_flag == 0) return 0;
  int32_t state = 0;
  C_group_chktmp(&state);
  const int32_t count = GPCOM2.w[16];
  if (state == 1 && count > 0) {
    tmp_ptr = static_cast<int32_t*>(C_subcore_malloc(static_cast<size_t>(count) * 4));
    if (tmp_ptr == nullptr) {
      // No room to keep the user's selection: leave it as it is and search no islands.
      isavd_flag = 0;
      return 0;
    }
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    tmpgp_count = 0;
    while (tmpgp_count < count && C_group_nxttmp(prev, e) == 0 && !none(e)) {
      tmp_mdlno = e[0];
      tmp_ptr[tmpgp_count++] = e[1];
      prev[0] = e[0], prev[1] = e[1];
    }
  }
  // The group is emptied even when there was nothing to save, so that it later holds only what the
  // fence finds.
  C_group_cltmplst();
  return 0;
}

extern "C" void C_bnd_RstIsavd(void) {
  // With the flag off nothing was set aside, and clearing the group here would lose the user's
  // selection.
  if (isavd_flag == 1) {
    C_group_cltmplst();
    for (int32_t i = 0; i < tmpgp_count && tmp_ptr != nullptr; ++i) {
      const int32_t e[2] = {tmp_mdlno, tmp_ptr[i]};
      C_group_addtmp(e);
    }
    std::free(tmp_ptr);
    tmp_ptr = nullptr;
    tmpgp_count = 0;
  }
  isavd_flag = 0;
}

// Builds a fence from the boundary copies, filters the elements it finds by mask, closes the
// islands among them and then closes the boundary itself as a further loop. Returns 0 when the
// search is off or finds no island, otherwise the result of the step that ended it.
extern "C" int32_t C_bnd_ExeIsavd(int32_t mask, int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* element) {
  if (element == nullptr) return 0;
  C_bnd_SetIsavd(ctx[kMode]);
  if (isavd_flag == 0) return 0;
  const int32_t view = C_group_grpvumod();
  C_group_setgrpmd(1, 0);
  const int32_t strdsp = gp_word(kStrdsp);
  gp_word(kStrdsp) = 0;
  isavd_rc_flag = 0;
  // This points into GPCOM itself, so creating or erasing the fence updates the shared handle; a
  // zero second word means there is no fence.
  int32_t* fence = &gp_word(kFncelm);
  // Every way out erases the fence and gives the user's settings and group back.
  auto finish = [&](int32_t r) {
    if (fence[1] != 0) {
      int32_t st = 1;
      if (live(fence)) C_mgers_erasee(fence, &st);
      fence[0] = fence[1] = 0;
    }
    gp_word(kStrdsp) = strdsp;
    C_group_setgrpmd(view, 0);
    C_bnd_RstIsavd();
    return r;
  };
  double data[kFenceDoubles];
  std::memcpy(data, GPCOM.b + kFncdat, sizeof data);
  if (fence[1] == 0) {
    const int32_t rec[10] = {15, 3, 1, 0, 0, 0, 0, 0, 0, 0};
    int32_t scratch = 0, st = 1;
    C_mgcrt_stoelt(rec, kFenceDoubles, data, &scratch, fence, &st);
    if (st != 0) {
      fence[0] = fence[1] = 0;
      return finish(kModelFull);
    }
  } else {
    C_mgqry_update(1);
  }
  C_fkgp2_initrp();
  // The fence: the division points of the copies, each piece joined where it touches.
  std::vector<double> f;
  double div[2 * kDivRoom];
  const int32_t count = ctx[kCount];
  auto near = [](const double* p, const double* q) { return dist(p, q) < ltol(); };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = C_bnd_GetDivPt(at(copies, i), div);
    if (k <= 0) continue;
    // Checked before anything is added, so the fence never outgrows data doubles 4 to 399.
    if (static_cast<int32_t>(f.size() / 2) + k > kFenceRoom) break;
    if (f.empty()) {
      f.assign(div, div + 2 * k);
      continue;
    }
    const double* first = div;
    const double* last = div + 2 * (k - 1);
    // This pointer is valid only until append grows the vector; the tests below therefore choose
    // one case and do not use it afterwards.
    double* fl = &f[f.size() - 2];
    // The point shared with the fence is left out: for four points the forward order adds 1, 2, 3
    // and the reverse order 2, 1, 0.
    auto append = [&](bool reverse) {
      for (int32_t j = 1; j < k; ++j) {
        const int32_t m = reverse ? k - 1 - j : j;
        f.insert(f.end(), {div[2 * m], div[2 * m + 1]});
      }
    };
    // Points can only be added at the back, so a piece touching the front needs the fence turned
    // round first.
    auto reverse_fence = [&]() {
      for (size_t a = 0, b = f.size() / 2 - 1; a < b; ++a, --b) {
        std::swap(f[2 * a], f[2 * b]);
        std::swap(f[2 * a + 1], f[2 * b + 1]);
      }
    };
    if (near(first, fl)) {
      append(false);
    } else if (near(last, fl)) {
      append(true);
    } else if (near(first, f.data())) {
      reverse_fence();
      append(false);
    } else if (near(last, f.data())) {
      reverse_fence();
      append(true);
    }
  }
  const int32_t npt = static_cast<int32_t>(f.size() / 2);
  gp_word(kFncnpt) = npt;
  data[2] = npt;
  // Clears the tail, so a shorter fence keeps no points of an earlier one; the same data then goes
  // to both GPCOM and the fence element.
  std::fill(data + 4, data + kFenceDoubles, 0.0);
  std::copy(f.begin(), f.end(), data + 4);
  std::memcpy(GPCOM.b + kFncdat, data, sizeof data);
  C_mgrpl_replce(fence, kFenceDoubles, 0, data);
  gp_word(kFncact) = 1;
  gp_word(kFncact2) = 1;
  gp_word(kFncopt) = 0;
  C_fkgp2_closbx();
  // Keep only what the search mask admits and what is not part of the boundary.
  std::vector<std::array<int32_t, 2>> drop;
  {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_nxttmp(prev, e) == 0 && !none(e)) {
      prev[0] = e[0], prev[1] = e[1];
      const int32_t gt = type_of(e);
      bool out = C_bnd_chkbnd(count, e, copies) != 0 || C_bnd_chkbnd(count, e, sources) != 0 ||
                 e[1] == fence[1];
      if (gt == 2) out = out || (mask & 0x1) == 0;
      else if (gt == 3) out = out || (mask & 0x2) == 0;
      else out = out || (mask & 0x4) == 0;
      if (!out && (gt == 2 || gt == 3 || gt == 15 || gt == 21)) {
        const int32_t ls = C_mgqry_gethls(e);
        // Values 0 to 8 map to mask bits 0x100 to 0x10000, so 3 tests 0x800; anything else shares
        // 0x20000.
        const int32_t bit = ls >= 0 && ls < 9 ? (0x100 << ls) : 0x20000;
        out = (mask & bit) == 0;
      }
      if (out) drop.push_back({e[0], e[1]});
    }
  }
  for (const auto& d : drop) {
    C_group_deltmp(d.data());
    if (C_mgqry_getbrtb(d.data()) == 1) {
      C_mgrpl_setbrtb(0, d.data());
      int32_t o = 0;
      SSR_ssr_ssr(5, 0, d.data(), &o);
    }
  }
  C_disp_ssrtmp(1);
  if (GPCOM2.w[16] < 1) {
    C_bnd_bndbrtgp(0, 0);
    return finish(0);
  }
  // The boundary's own copies are taken out for the island pass and put back after it.
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) {
      C_group_sbdeltmp(at(copies, i));
      C_bnd_bndbrte(1, at(copies, i));
    }
  const int32_t before = ctx[kClosed];
  int32_t r = C_bnd_bndgroup(ctx + kClosed, element);
  if (r != 0) {
    island_message(r == -1 ? 73 : 66);
    ctx[kCount] = 0;
    C_bnd_bndbrtgp(0, 0);
    return finish(r);
  }
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) {
      C_group_sbaddtmp(at(copies, i));
      C_bnd_bndbrte(0, at(copies, i));
    }
  C_bnd_bndbrtgp(0, 0);
  // An unchanged counter means that nothing inside closed, so the boundary is left to the caller
  // as it was.
  if (ctx[kClosed] == before) return finish(0);
  // The second pass sees only the boundary copies. Its counter runs on: if two islands raised it
  // from 0 to 2, the boundary becomes loop 3.
  C_group_cltmplst();
  for (int32_t i = 0; i < count; ++i)
    if (live(at(copies, i))) C_group_addtmp(at(copies, i));
  r = C_bnd_bndgroup(ctx + kClosed, element);
  // These two results discard the count of the islands as well, while the loop limit, -1, keeps
  // the loops closed so far.
  if (r == kModelFull || r == 1) {
    C_bnd_bndbrtgp(5, 0);
    ctx[kClosed] = 0;
    island_message(66);
  } else if (ctx[kClosed] == 0) {
    island_message(66);
  } else {
    island_message(r != 0 ? 73 : 65);
    ctx[kCount] = 0;
  }
  // The word is 1 only when the second pass returned 0; the earlier exits leave the 0 set at the
  // start.
  isavd_rc_flag = r == 0 ? 1 : 0;
  return finish(r);
}

