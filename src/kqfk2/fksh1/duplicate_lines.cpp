/*
 * duplicate_lines.cpp - duplicated lines among the collected elements: lines on one
 * infinite line that overlap. A line covered by another is removed (erased at the end
 * in erase mode, blanked otherwise), overlapping lines of equal rank are merged into
 * one, and a line of lower rank is trimmed to the part the other does not cover. Lines
 * of dimension annotations take part through the annotations' members.
 *
 * Line values (u, v, w, t1, t2): (u, v) the unit normal, w the offset, [t1, t2] the
 * interval along the direction (v, -u); reversing (u, v) negates and swaps the
 * interval. Rank by line style: 0 -> 2, 1 -> 1, 2 -> 3, 3 to 10 -> 0; a line with an
 * owner has rank 1.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "kq/kqmlt.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

constexpr int32_t kMaxCollected = 500, kMaxMembers = 100, kMaxList = 1000;
constexpr double kParallel = 1e-05;

using Ep = std::array<int32_t, 2>;

struct Run {
  int32_t erasemode;
  int32_t done = 0, remove = 0;  // the two work-bit tables
  int32_t change = 0;
  double tol = 0, tiny = 0;

  bool is_done(const Ep& e) const { return C_mgqry_getworkb(done, e.data()) == 1; }
  // A line marked for removal is gone for the rest of the search.
  bool removed(const Ep& e) const { return C_mgqry_getworkb(remove, e.data()) == 1; }
  void mark_done(const Ep& e) const { C_mgrpl_chgworkb(done, 1, e.data()); }
  void changed() { change = erasemode == 1 ? 1 : 2; }

  // The members of e: a set's member list, or the components of an element that owns
  // some (annotations keep their members as components).
  static std::vector<Ep> members(const Ep& e) {
    std::vector<Ep> out;
    int32_t type = 0, sub = 0, count = 0, sets = 0;
    C_meqry_qryset(e.data(), &type, &sub, &count, &sets);
    int32_t m[2] = {0, 0};
    if (count > 0) {
      for (int32_t i = 1; i <= count && C_meqry_getmem(e.data(), 1, i, m) == 0 && m[1] != 0; ++i)
        out.push_back({m[0], m[1]});
      return out;
    }
    for (int32_t i = 0; i < 100000 && C_meqry_splchk(e.data(), i, m) == 0; ++i) out.push_back({m[0], m[1]});
    return out;
  }

  // The line members of a dimension annotation (up to 100 looked at); other members
  // are marked done. Nothing for another element with members.
  std::vector<Ep> line_members(int32_t gt, const std::vector<Ep>& all) const {
    std::vector<Ep> out;
    if (!is_dimension(gt)) return out;
    for (size_t i = 0; i < all.size() && i < static_cast<size_t>(kMaxMembers); ++i) {
      const Ep& me = all[i];
      if (is_done(me)) continue;
      if (type_of(me.data()) == 2) out.push_back(me);
      else mark_done(me);
    }
    return out;
  }

  static int32_t sets_of(const Ep& e) {
    int32_t type = 0, sub = 0, count = 0, sets = 0;
    C_meqry_qryset(e.data(), &type, &sub, &count, &sets);
    return sets;
  }
  static bool values(const Ep& e, double* d) { return C_mgqry_retrve(e.data(), 5, 0, d) == 0; }
  static Ep owner(const Ep& e) {
    int32_t o[2] = {0, 0};
    C_mgqry_getpar(e.data(), 1, 1, o);
    if (o[1] != 0) return {o[0], o[1]};
    // components of an annotation are owned through their owner word
    int32_t h[20], len = 0;
    if (C_mgqry_rtrvhd(e.data(), h, &len) == 0 && h[8] != 0) {
      int32_t owner_type = 0, flag = 0;
      C_meqry_cmpchk(e.data(), &owner_type, &flag);
      if (flag != 0) return {e[0], h[8]};
    }
    return {0, 0};
  }
  static int32_t rank(const Ep& e) {
    if (owner(e)[1] != 0) return 1;
    int32_t h[20], len = 0;
    if (C_mgqry_rtrvhd(e.data(), h, &len) != 0) return 0;
    switch (h[3]) {
      case 0: return 2;
      case 1: return 1;
      case 2: return 3;
      default: return 0;
    }
  }
  bool usable(const Ep& e) const {
    return C_mgrpl_elmsho(e.data()) != 0 && C_mgqry_gethidb(e.data()) != 1 && !removed(e);
  }

  // Removal of a covered line (containment, R) or of an overlapped one of equal rank
  // (R'); false when the pair must be left (R' with an owner that is not a
  // dimension).
  bool take_out(Ep& lj, bool overlap) {
    if (erasemode == 1 && sets_of(lj) <= 0) {
      int32_t out = 0;
      if (overlap) SSR_ssr_ssr(5, 1, lj.data(), &out);
      C_mgrpl_sho(12, lj.data());
      C_mgrpl_chgworkb(remove, 1, lj.data());
      lj = {0, 0};
      changed();
      return true;
    }
    const Ep o = owner(lj);
    if (o[1] == 0) {
      C_mgrpl_sho(2, lj.data());
      C_group_deltmp(lj.data());
      changed();
      return true;
    }
    int32_t sgt = 0;
    const int32_t ot = type_of(o.data());
    type_of(lj.data(), &sgt);
    if (is_dimension(ot) && (sgt == 2 || sgt == 3)) {
      int32_t out = 0, rec[10], len = 0;
      SSR_ssr_ssr(5, 1, lj.data(), &out);
      C_mgrpl_sethidb(1, lj.data());
      if (C_mgqry_retrvh(lj.data(), rec, &len) == 0) C_mgrpl_replch(lj.data(), rec);
      changed();
      return true;
    }
    if (is_dimension(ot)) return !overlap ? true : false;
    if (overlap) return false;
    C_mgrpl_sho(2, lj.data());
    changed();
    return true;
  }

  void write(const Ep& e, double* d) { C_mgrpl_replce(e.data(), 5, 0, d); }

  void resolve(std::vector<Ep>& list) {
    if (list.size() < 2) return;
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t j = 0; j < list.size(); ++j) {
        if (i == j || list[i][1] == 0 || list[j][1] == 0) continue;
        Ep& li = list[i];
        Ep& lj = list[j];
        if (!usable(li) || !usable(lj)) continue;
        double di[5], dj[5];
        if (!values(li, di) || !values(lj, dj)) continue;
        const int32_t ri = rank(li), rj = rank(lj);
        const double dot = di[0] * dj[0] + di[1] * dj[1];
        double s1 = dot >= 0 ? dj[3] : -dj[4], s2 = dot >= 0 ? dj[4] : -dj[3];
        double a1 = di[3], a2 = di[4];
        if (std::fabs(a1 - s1) < tol) s1 = a1;
        if (std::fabs(a2 - s2) < tol) s2 = a2;
        if (a2 < s1 || s2 < a1) continue;
        if ((std::fabs(s1 - a2) < tol && s2 - a2 > tol) || (std::fabs(s2 - a1) < tol && a2 - s2 > tol)) continue;
        if ((s1 <= a1 && s2 - a2 > tol) || (s2 >= a2 && a1 - s1 > tol) || (s1 < a1 && s2 > a2)) continue;
        bool overlap = false;
        if (ri < rj) {
          if ((a1 < s1 && a2 > s2) || (a1 == s1 && a2 == s2)) continue;
          if (a1 == s1 || a2 == s2) overlap = true;
        }
        if (!overlap) {
          if ((a1 <= s1 && a2 >= s2) || (std::fabs(s1 - a1) <= tol && std::fabs(s2 - a2) <= tol)) {
            take_out(lj, false);
            continue;
          }
        }
        if (ri == rj) {
          if (!take_out(lj, true)) continue;
          if (s1 < a1) a1 = s1;
          else if (s2 > a2) a2 = s2;
          if (a2 < a1) a2 = a1 + tiny;
          di[3] = a1, di[4] = a2;
          write(li, di);
          changed();
        } else if (ri < rj) {
          if (s1 - a1 <= tol || a2 - s2 <= tol) {
            if (a1 < s1) a2 = s1;
            else if (a1 < s2) a1 = s2;
            if (a2 < a1) a2 = a1 + tiny;
            di[3] = a1, di[4] = a2;
            write(li, di);
            changed();
          }
        } else {
          if (a1 > s1) s2 = a1;
          else if (a2 < s2) s1 = a2;
          if (s2 < s1) s2 = s1 + tiny;
          if (dot >= 0) dj[3] = s1, dj[4] = s2;
          else dj[3] = -s2, dj[4] = -s1;
          int32_t out = 0;
          SSR_ssr_ssr(5, 1, lj.data(), &out);
          write(lj, dj);
          changed();
        }
      }
    }
  }
};

void off_bright() {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    C_disp_bright(5, e);
  }
}

}  // namespace

void ersdup(int32_t erasemode) {
  if (GPCOM2.w[16] > kMaxCollected) {
    off_bright();
    DLM_msg_pcmsg(56);
    return;
  }
  Run run{erasemode};
  if (C_mgqry_qrywrktb(&run.done) != 0) return;
  if (C_mgqry_qrywrktb(&run.remove) != 0) {
    C_mgrpl_rplwrktb(&run.done);
    return;
  }
  std::memcpy(&run.tol, UNITS.b + 8, sizeof(double));
  if (!(run.tol > 0)) run.tol = 1e-6;
  run.tiny = 0.01 * run.tol;
  std::vector<Ep> group;
  {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    while (C_group_nxttmp2(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0], prev[1] = e[1];
      group.push_back({e[0], e[1]});
    }
  }
  for (const Ep& e : group) {
    if (run.is_done(e) || !live(e.data())) continue;
    const int32_t gt = type_of(e.data());
    const std::vector<Ep> all = Run::members(e);
    std::vector<Ep> candidates;
    if (!all.empty()) candidates = run.line_members(gt, all);
    else candidates.push_back(e);
    for (const Ep& a : candidates) {
      if (!live(a.data()) || run.removed(a)) continue;
      int32_t h[20], len = 0;
      if (C_mgqry_rtrvhd(a.data(), h, &len) != 0) continue;
      if (h[2] == 0 || h[0] != 2 || h[3] < 0 || h[3] > 6 || h[4] != 0) {
        run.mark_done(a);
        continue;
      }
      if (h[3] >= 3) continue;
      double da[5];
      if (!Run::values(a, da)) continue;
      std::vector<Ep> list{a};
      for (const Ep& f : group) {
        if (f == e || f == a || run.is_done(f) || !live(f.data())) continue;
        const std::vector<Ep> fall = Run::members(f);
        std::vector<Ep> lines;
        if (!fall.empty()) {
          lines = run.line_members(type_of(f.data()), fall);
          if (lines.empty()) run.mark_done(f);
        } else {
          lines.push_back(f);
        }
        for (const Ep& b : lines) {
          if (b == a || list.size() >= kMaxList || run.removed(b)) continue;
          if (C_mgrpl_elmsho(b.data()) == 0 || C_mgqry_gethidb(b.data()) == 1) continue;
          int32_t hb[20], lb = 0;
          if (C_mgqry_rtrvhd(b.data(), hb, &lb) != 0) continue;
          if (hb[0] != 2 || hb[3] < 0 || hb[3] >= 8 || hb[4] != 0) {
            run.mark_done(b);
            continue;
          }
          double db[5];
          if (!Run::values(b, db)) continue;
          if (std::fabs(da[0] * db[1] - da[1] * db[0]) <= kParallel &&
              std::fabs(da[2] * da[0] - db[2] * db[0]) <= run.tol && std::fabs(da[1] * da[2] - db[1] * db[2]) <= run.tol)
            list.push_back(b);
        }
      }
      run.resolve(list);
    }
  }
  // Erase the lines marked for removal.
  const int32_t m = kq::bw(MD, 3);
  C_mltmi_micrnt(m);
  const int32_t end = MODEL.w[4];
  for (int32_t p = 1; p <= end; p += 12) {
    const int32_t e[2] = {m, p};
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0 || C_mgqry_getworkb(run.remove, e) != 1) continue;
    C_mgers_erasee(e, &st);
    if (st == 0) run.change = 1;
  }
  off_bright();
  C_group_cltmplst();
  if (run.change == 1) DLM_msg_pcmsg(58);
  else if (run.change == 2) DLM_msg_pcmsg(59);
  C_mgrpl_rplwrktb(&run.done);
  C_mgrpl_rplwrktb(&run.remove);
}

}  // namespace kq::fksh1
