// The automatic boundary finder (C_abf_AutBndry, exported; kq/kqty2.h) with its
// comparison line and result saving (finder.h).
//
// Candidates come from the ray search, nearest first. Each is tried as a loop by
// itself, else walked from junction to junction (stepping.h, turn_checks.h) until the
// walk is back at its first junction on its first element; the loop is compacted into
// result records and returned when the inside test and the accept flags allow.
// The traversal setting is saved after the size check and restored on every return.
// The model-mode switch of the parts library is 1 while the ray search runs (it must see
// every element of the models it walks) and back at its saved value before anything
// else. A walk that ends without a loop at a dead end still has its pieces saved, so
// that a piece with no line form gives -4 as every other saving does.
#include "src/kqty2/abf/finder.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqparts_switches.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqty2/abf/alone_tests.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/abf/loop_tests.h"
#include "src/kqty2/abf/start_candidates.h"
#include "src/kqty2/abf/stepping.h"
#include "src/kqty2/abf/turn_checks.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;
using kq::abf::work;

namespace {

constexpr int32_t kBreak = 0x100000;

// The angle sits at a byte offset in a shared raw block, so it is copied out bytewise rather than
// read through a double pointer. C_abf_DefCmpLn adds it to an atan2 result, so it is in radians.
double cmpang() {
  double a;
  std::memcpy(&a, KQPF3.b + 360, sizeof a);
  return a;
}

// Both forms are joined straight pieces. Callers use this to keep them away from steps meant for
// smooth curves, such as walking a distance along the curve or looking for self-crossings.
bool chain(const int32_t* e) {
  const int32_t gt = type_of(e);
  return gt == 21 || (gt == 15 && C_mgqry_getsgt(e) == 3);
}

bool attended() { return IUEKQ.w[0] == 0; }

// The walk turns back on the element of `prev` at a dead end.
void turn_back(const abf_elm& prev, const double* far_b, abf_elm& n) {
  std::memcpy(n.elm, prev.elm, sizeof n.elm);
  n.type = prev.type;
  n.dir = prev.dir == 0 ? 1 : 0;
  if (prev.type == 2) {
    // The ends swap along with the direction, and the new junction is the far end of the
    // comparison line. That makes far_b a precondition for lines; the other types work out their
    // own point.
    n.geom[0] = prev.geom[2], n.geom[1] = prev.geom[3];
    n.geom[2] = prev.geom[0], n.geom[3] = prev.geom[1];
    n.pt[0] = far_b[0], n.pt[1] = far_b[1];
    return;
  }
  if (prev.type == 3) {
    std::memcpy(n.geom, prev.geom, 5 * sizeof(double));
    // The angles stay in their stored order and only the direction changes. Direction 1 runs from
    // the end angle back to the start angle, so it sets out from geom[4].
    const double a = n.dir == 1 ? prev.geom[4] : prev.geom[3];
    n.pt[0] = prev.geom[0] + prev.geom[2] * std::cos(a);
    n.pt[1] = prev.geom[1] + prev.geom[2] * std::sin(a);
    return;
  }
  double r[4] = {1.0, 0.0, 1.0, 0.0};
  if (type_of(prev.elm) == 21) {
    double count = 0;
    doubles(prev.elm, 1, 0, &count);
    // A polyline has one bay fewer than it has points: with 5 points the range runs from (1, 0) to
    // (4, 1).
    r[2] = to_int(count) - 1, r[3] = 1.0;
  } else {
    doubles(prev.elm, 4, 0, r);
  }
  const double* at = n.dir == 1 ? r + 2 : r;
  n.geom[0] = at[0], n.geom[1] = at[1];
  // The dead end is also written into the previous record as its exit position. C_abf_SvRslt reads
  // geom[2] and geom[3] as the exit, so without this the piece would not reach to the end of the
  // curve.
  abf_elm& p = const_cast<abf_elm&>(prev);
  p.geom[2] = at[0], p.geom[3] = at[1];
  C_abf_baytopt(prev.elm, to_int(at[0]), at[1], n.pt);
  if (type_of(prev.elm) == 15 && !chain(prev.elm)) {
    double s[2], e[2];
    C_abf_baytopt(prev.elm, to_int(r[0]), r[1], s);
    C_abf_baytopt(prev.elm, to_int(r[2]), r[3], e);
    if (C_abf_ptsame(s, e, 5.0)) {  // closed: on over the closing point
      // For example, a closed curve walked in direction 0 arrives at its end. The new record then
      // enters at the stored start and keeps direction 0, instead of going back over the same
      // stretch.
      const double* other = n.dir == 1 ? r : r + 2;
      n.geom[0] = other[0], n.geom[1] = other[1];
      n.dir = prev.dir;
    }
  }
}

}  // namespace

// Takes the last of c work records, which must be a line, and gives the stretch from its junction
// to the end the walk heads for. P, a point on the element the walk came from, settles the heading
// when the junction lies between the ends. L->dir is updated in the work buffer: 0 heads for the
// second end, 1 for the first.
void C_abf_DefCmpLn(int32_t c, void* buffer, void* out) {
  abf_elm* L = work(buffer, c - 1);
  double P[2] = {L->pt[0], L->pt[1]};
  if (c == 1) {
    std::memcpy(P, work(buffer, 0)->pt, sizeof P);
  } else {
    const abf_elm* b = work(buffer, c - 2);
    if (b->type == 2) {
      std::memcpy(P, b->pt, sizeof P);
    } else if (b->type == 3) {
      const double* k = b->geom;
      double th = std::atan2(L->pt[1] - k[1], L->pt[0] - k[0]);
      if (th < 0) th += kTwoPi;
      // P must lie behind the junction. Direction 1 runs through falling angles, so behind means a
      // larger angle there and a smaller one for direction 0.
      const double phi = b->dir == 1 ? th + cmpang() : th - cmpang();
      P[0] = k[0] + k[2] * std::cos(phi), P[1] = k[1] + k[2] * std::sin(phi);
    } else if (!chain(b->elm)) {
      // No point that far along (the curve ends first): the curve's entry junction
      // stands behind instead.
      if (C_abf_spalong(b->dir == 1 ? 1 : -1, b->elm, 10 * ltol(), b->geom + 2, P) != 0)
        std::memcpy(P, b->pt, sizeof P);
    } else {
      double ends[4];
      if (C_abf_bayends(b->elm, to_int(b->geom[2]), ends) == 0) {
        // Direction 1 travels from the later end of a bay to the earlier one, so the later end is
        // the point behind.
        const double* q = b->dir == 1 ? ends + 2 : ends;
        P[0] = q[0], P[1] = q[1];
      }
    }
  }
  const double *first = L->geom, *second = L->geom + 2;
  abf_cmpln cl{};
  if (c > 1) {
    std::memcpy(cl.a, L->pt, sizeof cl.a);
    // A junction on one end leaves only the other end to go to. The angle is needed only for a
    // junction in between.
    if (C_abf_ptsame(cl.a, first, 5.0)) L->dir = 0;
    else if (C_abf_ptsame(cl.a, second, 5.0)) L->dir = 1;
    else L->dir = C_abf_ptang(0, cl.a, P, first) > kPi ? 0 : 1;
  } else {
    std::memcpy(cl.a, P, sizeof cl.a);
    // The first line has nothing behind it, so the walk heads for the end with the smaller x; when
    // both x are equal it takes the second end.
    L->dir = second[0] <= first[0] ? 0 : 1;
  }
  const double* b = L->dir == 0 ? second : first;
  cl.b[0] = b[0], cl.b[1] = b[1];
  std::memcpy(out, &cl, sizeof cl);
}

// Turns work records 1 to c-1 into pieces, each ending at the junction of the record after it, so
// record c gives only an end point and record 0 is not saved. Returns the number of result
// records, which may be 0, or -1 when a line has no form. The results may overwrite the work
// records, because all reading is done before the first write.
int32_t C_abf_SvRslt(int32_t c, void* results, const void* work_v) {
  struct Piece {
    abf_rslt r;
    double from[2], to[2];
  };
  std::vector<Piece> pieces;
  const char* w = static_cast<const char*>(work_v);
  auto rec = [&](int32_t k) {
    abf_elm e;
    std::memcpy(&e, w + sizeof(abf_elm) * k, sizeof e);
    return e;
  };
  for (int32_t k = 1; k <= c - 1; ++k) {
    const abf_elm a = rec(k), b = rec(k + 1);
    Piece p{};
    std::memcpy(p.r.elm, a.elm, sizeof p.r.elm);
    p.r.type = a.type;
    std::memcpy(p.from, a.pt, sizeof p.from);
    std::memcpy(p.to, b.pt, sizeof p.to);
    if (a.type == 2) {
      p.r.dir = 0;
    } else if (a.type == 3) {
      p.r.dir = a.dir;
      p.r.geom[0] = a.geom[0], p.r.geom[1] = a.geom[1], p.r.geom[2] = a.geom[2];
      const double al = std::atan2(a.pt[1] - a.geom[1], a.pt[0] - a.geom[0]);
      const double be = std::atan2(b.pt[1] - a.geom[1], b.pt[0] - a.geom[0]);
      // The stored arc runs from s to e in direction 0. An arc walked in direction 1 from 90 to 0
      // degrees is therefore stored as 0 to 90, with dir keeping the way it was walked.
      double s = a.dir == 0 ? al : be, e = a.dir == 0 ? be : al;
      C_merpl_fixcirc(a.geom[2], &s, &e);
      p.r.geom[3] = s, p.r.geom[4] = e;
    } else {
      p.r.dir = a.dir;
      int32_t n = 0;
      if (type_of(a.elm) == 21) {
        double count = 0;
        doubles(a.elm, 1, 0, &count);
        n = to_int(count) - 1;
      } else {
        C_splin_spinfo(a.elm, &n, nullptr, nullptr, nullptr, nullptr, nullptr);
      }
      double en[2] = {a.geom[0], a.geom[1]}, ex[2] = {a.geom[2], a.geom[3]};
      for (double* q : {en, ex}) {
        // A point between two bays can be written in two ways, so one form is chosen. With n = 4,
        // a position just short of the end of bay 2 becomes (3, 0), while one just short of the
        // end of bay 4 becomes (4, 1), as no bay follows.
        if (q[1] < ltol()) q[1] = 0.0;
        else if (std::fabs(q[1] - 1.0) < ltol()) {
          if (to_int(q[0]) < n) q[0] = to_int(q[0]) + 1, q[1] = 0.0;
          else q[1] = 1.0;
        }
      }
      const bool ellipse = type_of(a.elm) == 15 && C_mgqry_getsgt(a.elm) == 1;
      const double *lo = en, *hi = ex;
      if (ellipse) {
        // An ellipse part may pass over the closing point, so its order comes from the direction
        // and not from the bay numbers: (4, 0.5) to (1, 0.5) in direction 0 stays as it is.
        if (a.dir == 1) lo = ex, hi = en;
      } else if (en[0] == ex[0]) {
        if (en[1] > ex[1]) lo = ex, hi = en;
      } else if (ex[0] < en[0]) {
        lo = ex, hi = en;
      }
      p.r.geom[0] = lo[0], p.r.geom[1] = lo[1], p.r.geom[2] = hi[0], p.r.geom[3] = hi[1];
    }
    pieces.push_back(p);
  }
  // Compaction: a piece repeated backwards later drops both and all between.
  auto repeats = [](const Piece& i, const Piece& t) {
    if (!C_abf_elmsame(i.r.elm, t.r.elm) || i.r.type != t.r.type) return false;
    // Lines keep their walked ends here, so a backward repeat shows as swapped ends. Arcs and
    // curves were stored in an order that does not depend on the direction, so equal ranges are
    // enough for them.
    if (i.r.type == 2) return C_abf_ptsame(t.to, i.from, 5.0) && C_abf_ptsame(t.from, i.to, 5.0);
    if (i.r.type == 3)
      return C_abf_angsame(i.r.geom[3], t.r.geom[3]) && C_abf_angsame(i.r.geom[4], t.r.geom[4]);
    return C_abf_baycmp2(i.r.geom, t.r.geom) == 0 && C_abf_baycmp2(i.r.geom + 2, t.r.geom + 2) == 0;
  };
  std::vector<Piece> kept;
  for (size_t i = 0; i < pieces.size();) {
    size_t t = i + 1;
    while (t < pieces.size() && !repeats(pieces[i], pieces[t])) ++t;
    if (t < pieces.size()) {
      // Going on after t drops the whole detour. For pieces a b c c b d, with the second c and b
      // walked backwards, b finds its repeat and only a and d are kept.
      i = t + 1;
      continue;
    }
    kept.push_back(pieces[i]);
    ++i;
  }
  // Line forms are made only for the pieces that remain, so a line without length inside a dropped
  // detour does not fail the saving.
  for (size_t j = 0; j < kept.size(); ++j) {
    Piece& p = kept[j];
    if (p.r.type == 2) {
      int32_t st = 1;
      C_geom_ptlpt(p.from, p.to, p.r.geom, &st);
      if (st != 0) return -1;
    }
  }
  for (size_t j = 0; j < kept.size(); ++j) kq::abf::put_result(results, static_cast<int32_t>(j), kept[j].r);
  return static_cast<int32_t>(kept.size());
}

// Returns the number of result records at the front of buffer, or a negative code: -1 for bad
// arguments or an intersection error, -2 when no loop was accepted and some walk ran out of room,
// -3 for no loop, -4 for a failed search, saving or inside test, -5 for a break, -100 for the
// other intersection error.
KQ_EXPORT int32_t C_abf_AutBndry(const double* point, uint32_t bytes, void* buffer, int32_t mask) {
  const int64_t cap = bytes / kq::abf::kWorkBytes;
  if (cap < 10 || point == nullptr || buffer == nullptr) return -1;
  C_mgoper_rsttrv(1);
  struct Restore {
    ~Restore() {
      kq::abf::use_marked_lists(false);
      C_mgoper_rsttrv(2);
    }
  } restore;
  C_abf_sttrvs(mask & 7);
  abf_st* st = kq::abf::start_table();
  // The finder's own marks from the ray search on: only what it looks at is marked.
  kq::abf::use_marked_lists(true);
  const int32_t model_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  const int32_t n = C_abf_Srch1st(point, st, mask);
  C_parts_stmodelm(model_mode);
  if (n == 0) return -3;
  if (n < 0) return -4;
  if (attended()) DLM_msg_pcmsg(33);
  const int32_t step_mask = mask;
  bool overflow = false;
  const int32_t accin = BOUND.w[11072], accout = BOUND.w[11073];
  for (int32_t i = 0; i < n; ++i) {
    int32_t c = 1, s = 0;
    bool turned = false, selfx = false, closed = false, overran = false;
    if (C_abf_SetStElm(i, point, buffer, st) != 0) continue;
    const int32_t r = C_abf_OneBndry(point, buffer, buffer);
    if (r == -2) return -1;
    if (r == -100) return -100;
    if (r < 0) continue;
    // A result of 0 leaves c at 1, matching the single record written; a result of 1 means no loop
    // was written and the walk must run.
    if (r == 2) c = 2;
    if (r == 1) {
      for (;;) {
        abf_elm* prev = work(buffer, c - 1);
        abf_elm* nw = work(buffer, c);
        double far_b[2] = {0, 0};
        // Each search below takes the count so far and the same new record, so the count has to
        // start at 0 even when the mask leaves out the first kind.
        s = 0;
        if (prev->type == 2) {
          abf_cmpln cl;
          C_abf_DefCmpLn(c, buffer, &cl);
          far_b[0] = cl.b[0], far_b[1] = cl.b[1];
          double form[5];
          int32_t fs = 1;
          C_geom_ptlpt(cl.a, cl.b, form, &fs);
          if (fs == 0) {
            if (step_mask & 1) s = C_abf_LNtoLN(form, nw);
            if (step_mask & 2) s = C_abf_LNtoCR(s, form, nw);
            if (step_mask & 4) s = C_abf_LNtoSP(s, form, nw);
          }
          if (s > 0) {
            // A nonzero answer keeps the walk on the line it is on: the new record takes over the
            // old element, from the junction to the far end.
            if (C_abf_ChkLnAng(&cl, nw)) {
              std::memcpy(nw->elm, prev->elm, sizeof nw->elm);
              nw->type = 2;
              nw->geom[0] = nw->pt[0], nw->geom[1] = nw->pt[1];
              nw->geom[2] = cl.b[0], nw->geom[3] = cl.b[1];
            }
            // Finding a junction allows a later turn back again. Two dead ends in a row without
            // one end the walk.
            turned = false;
          }
        } else if (prev->type == 3) {
          double k[5];
          // Every search gets a fresh copy of the circle, so nothing a call does to k reaches the
          // next call or the work record.
          if (step_mask & 1) std::memcpy(k, prev->geom, sizeof k), s = C_abf_CRtoLN(k, nw);
          if (step_mask & 2) std::memcpy(k, prev->geom, sizeof k), s = C_abf_CRtoCR(s, k, nw);
          if (step_mask & 4) {
            std::memcpy(k, prev->geom, sizeof k);
            s = C_abf_CRtoSP(s, k, nw);
            if (s < 0) return s == -2 ? -1 : -100;
          }
          if (s > 0) {
            if (C_abf_ChkCrAng(nw)) {
              std::memcpy(nw->elm, prev->elm, sizeof nw->elm);
              nw->type = 3;
              std::memcpy(nw->geom, prev->geom, 5 * sizeof(double));
              nw->dir = prev->dir;
            }
            turned = false;
          }
        } else {
          if (step_mask & 1) s = C_abf_SPtoLN(prev, nw);
          if (step_mask & 2) {
            s = C_abf_SPtoCR(s, prev, nw);
            if (s < 0) return s == -2 ? -1 : -100;
          }
          if (step_mask & 4) s = C_abf_SPtoSP(s, prev, nw);
          if (s > 0) {
            if (C_abf_ChkSpAng(nw)) {
              std::memcpy(nw->elm, prev->elm, sizeof nw->elm);
              nw->type = prev->type;
              nw->dir = prev->dir;
              // Staying on the curve, the new record enters where the previous one left.
              nw->geom[0] = prev->geom[2], nw->geom[1] = prev->geom[3];
            }
            turned = false;
          }
        }
        if (s == 0) {
          bool back = !turned;
          if (c == 1) {
            back = false;
            if (prev->type == 15 && !chain(prev->elm)) {
              double pts[200], a[200], b[200];
              // At the first element there is normally no turning back; only a curve that crosses
              // itself may still form a loop from its own parts.
              if (C_abf_rpxrp2(prev->elm, nullptr, pts, a, b) > 0) selfx = back = true;
            }
          }
          if (!back) break;  // no loop from this candidate
          if (prev->type == 2 && c == 1) {
            abf_cmpln cl;
            C_abf_DefCmpLn(c, buffer, &cl);
            far_b[0] = cl.b[0], far_b[1] = cl.b[1];
          }
          turn_back(*prev, far_b, *nw);
          turned = true;
        }
        if (attended() && DLM_attn_peek(kBreak) != 0) return -5;  // a break asked for
        if (C_abf_ClseLoop(c, buffer)) {
          // The step that turned back found no junction, so s is 0 here. Counting the
          // self-crossing lets such a loop pass the s < 1 test after saving.
          if (selfx) ++s;
          closed = true;
          break;
        }
        if (attended()) DLM_msg_pcmsgi(32, 1, &c);
        ++c;
        // Stops while the record to be filled still fits: with room for 10 records the walk ends
        // when c reaches 9, so record 8 is the last one written.
        if (c >= cap - 1) {
          overflow = overran = true;
          break;
        }
      }
      if (overran) {  // no saving, no inside test
        C_abf_sttrvs(mask & 7);
        continue;
      }
      c = C_abf_SvRslt(c, buffer, buffer);
      if (c < 0) return -4;
      if (!closed || s < 1) {  // a dead end, or closed by the step that turned back
        C_abf_sttrvs(mask & 7);
        continue;
      }
    }
    const int32_t k = C_abf_ptincyn(c, buffer, point);
    if (k < 0) return -4;
    if (k == 0 && accin == 1) return c;
    // Compaction can drop every piece, and an empty result is not returned as an outside loop.
    if (k == 1 && accout == 1 && c != 0) return c;
    C_abf_sttrvs(mask & 7);
  }
  return overflow ? -2 : -3;
}
