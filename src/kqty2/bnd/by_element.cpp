// The boundary dialogue's element-by-element method: each indicated element is checked
// (C_bnd_chkelm), copied and joined to the previous one in its walking direction
// (C_bnd_mnrelmt, C_bnd_mngetelm, C_bnd_mnselect), points are indicated between
// elements (C_bnd_mnind, C_bnd_chkptbnd), the last entry can be taken back (C_bnd_mnynbk)
// and C_bnd_mnclose closes the boundary. The dialogue itself is in dialogue.cpp.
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
// ---- element by element ----

extern "C" int32_t C_bnd_chkelm(const int32_t* element, int32_t* type, int32_t mode) {
  // Sorts an element by how C_bnd_mngetelm has to treat it: 0 a curve to copy and join, 1 a point,
  // 2 or 3 a boundary complete in itself, -1 refused. Mode 3 accepts lines only. The type is
  // reported even for a refused element, and is 0 for a pointer that names none.
  const int32_t gt = type_of(element);
  if (type != nullptr) *type = gt;
  int32_t kind = -1;
  switch (gt) {
    case 2: kind = 0; break;
    case 3:
    case 15:
    case 21: kind = mode == 3 ? -1 : 0; break;
    case 1: kind = mode == 3 ? -1 : 1; break;
    case 1000: kind = (mode == 1 || mode == 3) ? -1 : 2; break;
    case 2002: {
      const int32_t sgt = C_mgqry_getsgt(element);
      kind = (mode != 3 && sgt >= 4 && sgt <= 6) ? 3 : -1;
      break;
    }
    default: break;
  }
  return kind;
}

// Finds the junction of two neighbours and trims both to it. Returns 1 when there is no junction,
// otherwise the trimming status. prev is trimmed first, so a failure on next returns with prev
// already changed.
extern "C" int32_t C_bnd_mnrelmt(int32_t* prev, double* prevpick, int32_t* prevdir,
                                 int32_t* next, double* nextpick, int32_t* nextdir) {
  double j[2] = {0, 0};
  // A previous piece with a known direction has only one end open, so that direction guides the
  // search; with -1 both pick points have to decide.
  int32_t r = *prevdir != -1 ? C_bnd_getrelpt(prev, next, *prevdir, nextpick, j)
                             : C_bnd_getpoint(prev, next, prevpick, nextpick, j);
  if (r != 0) return 1;
  if (is_point(prev)) {
    *prevdir = 1;
  } else {
    r = C_bnd_relbnd(prev, prevpick, j, prevdir);
    if (r != 0) return r;
  }
  if (!is_point(next)) {
    r = C_bnd_relbnd(next, nextpick, j, nextdir);
    if (r != 0) return r;
  }
  return 0;
}

// Takes one indicated element into the lists. On 0 the new entry stands at index ctx[kCount] and
// the caller must count it; on 2 a complete boundary is already counted. -1 means not usable, -2
// does not fit here, 4 list full, 100 no room.
extern "C" int32_t C_bnd_mngetelm(int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* directions, double* points) {
  int32_t e[2] = {0, 0}, tp[2] = {0, 0}, ta = 0, tb = 0;
  double pick[2] = {0, 0};
  if (DLM_attn_select(e, tp, &ta, &tb, pick) != 0) return -1;
  const int32_t c = ctx[kCount];
  // Refuses an element that is itself a copy in the list, and the source of the last entry picked
  // twice running.
  if (C_bnd_chkbnd(c, e, copies) != 0 || (c > 0 && same(e, at(sources, c - 1)))) return -2;
  int32_t type = 0;
  const int32_t kind = C_bnd_chkelm(e, &type, ctx[kMode]);
  if (kind < 0) return -1;
  const int32_t number = ctx[kClosed] + 1;
  if (kind == 2 || kind == 3) {
    // These kinds form a whole boundary alone, so they are accepted only into an empty list.
    if (c > 0) return -2;
    int32_t copy[2] = {0, 0}, st = 1;
    C_mecrt_bndmak(e, copy, &st);
    if (st != 0) return kModelFull;
    std::memcpy(at(sources, 0), e, 8);
    std::memcpy(at(copies, 0), copy, 8);
    directions[0] = 0;
    points[0] = pick[0], points[1] = pick[1];
    if (enlist(e, copy, number) != 0) {
      discard_made(copy);
      directions[0] = -1;
      return kModelFull;
    }
    ctx[kCount] = 1;
    return 2;
  }
  // A point stands as its own copy, so the pair starts out equal to the source. unmake below
  // relies on this: equal pairs are left alone, and the drawing's point is not erased.
  int32_t copy[2] = {e[0], e[1]};
  if (kind == 0) {
    if (copy_of(e, copy) != 0) return kModelFull;
    if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
    C_group_sbaddtmp(copy);
    C_mgrpl_chgwork(copy, number);
  } else if (c == 0) {
    // A boundary that begins at a point remembers it here; C_bnd_mnclose later closes back to this
    // point.
    ctx[kElm] = e[0], ctx[kElm + 1] = e[1];
  }
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  // Fills a slot without touching the count, so a slot written before a failure stays outside the
  // list.
  auto put = [&](int32_t i, const int32_t* s, const int32_t* k, int32_t d, const double* p) {
    std::memcpy(at(sources, i), s, 8);
    std::memcpy(at(copies, i), k, 8);
    directions[i] = d;
    points[2 * i] = p[0], points[2 * i + 1] = p[1];
  };
  auto unmake = [&]() {
    if (!same(e, copy)) discard_made(copy);
  };
  // The first entry keeps direction -1 until a second element gives it a junction.
  if (c == 0) {
    put(0, e, copy, -1, pick);
    if (enlist(e, copy, number) != 0) {
      unmake();
      directions[0] = -1;
      return kModelFull;
    }
    return 0;
  }
  int32_t* ps = at(sources, c - 1);
  int32_t* pc = at(copies, c - 1);
  const bool prev_point = is_point(ps) && same(ps, pc);
  if (prev_point) C_mgrpl_setbrtb2(0, pc);
  else C_bnd_bndbrte(1, pc);
  if (prev_point && kind == 1) {
    // Point after point: a line copy between the two points joins them.
    double p1[2], p2[2];
    C_bnd_getendp(ps, 0, p1);
    C_bnd_getendp(e, 0, p2);
    int32_t line[2] = {0, 0};
    int32_t base = c;
    // The line and the new point can need slots c and c + 1, so both must lie below the maximum.
    if (c + 1 >= maximum) return 4;
    const int32_t st = C_bnd_makeline(p1, p2, line);
    if (st != 0) {
      C_mgrpl_setbrtb2(1, pc);
      return st == 1 ? -2 : kModelFull;
    }
    // With only the starting point in the list, the line takes its slot: line at 0, new point at
    // 1, count 1, raised to 2 by the caller. Otherwise the old point stays: with c = 3 the line
    // goes to 3, the new point to 4, and the count ends at 5.
    if (c == 1 && same(ctx + kElm, ps)) base = 0;  // the first point stays in the context
    else C_mgrpl_setbrtb2(1, pc);
    // The joining line has no element of the drawing behind it, so its source is the zero pair.
    const int32_t zero[2] = {0, 0};
    if (base == 0) {
      C_bnd_bndcnt(0, ps, pc);
      C_mgrpl_setbrtb2(0, ps);
    }
    put(base, zero, line, 0, p1);
    if (enlist(zero, line, number) != 0) {
      discard_made(line);
      return kModelFull;
    }
    put(base + 1, e, copy, -1, pick);
    C_bnd_bndcnt(1, e, copy);
    C_mgrpl_setbrtb2(1, copy);
    ctx[kCount] = base + 1;  // the caller counts the last entry
    return 0;
  }
  if (prev_point) {
    // Element after a point: the point ends the previous piece and begins this one.
    if (c + 1 >= maximum) {
      unmake();
      --ctx[kCount];
      return 4;
    }
    double pp[2];
    C_bnd_getendp(ps, 0, pp);
    int32_t base = c;
    // Beyond the first entry the point is entered a second time, as the start of the new piece.
    // With c = 3 the point is repeated at 3, the element goes to 4 and the caller brings the count
    // to 5; with c = 1 the element simply goes to 1.
    if (c > 1) {
      put(c, ps, pc, 1, pp);
      ++base;
    }
    put(base, e, copy, -1, pick);
    int32_t d = -1;
    if (!is_point(copy)) {
      C_bnd_relbnd(copy, pick, pp, &d);
      directions[base] = d;
    }
    C_mgrpl_setbrtb2(1, pc);
    if (enlist(e, copy, number) != 0) {
      unmake();
      return kModelFull;
    }
    ctx[kCount] = base;
    return 0;
  }
  // Element after element: both trimmed to their junction.
  double npick[2] = {pick[0], pick[1]};
  int32_t pdir = directions[c - 1], ndir = -1;
  // Kept because C_bnd_mnrelmt overwrites pdir, and the test after it needs to know whether the
  // direction was still open.
  const int32_t before = pdir;
  const int32_t r = C_bnd_mnrelmt(pc, points + 2 * (c - 1), &pdir, copy, npick, &ndir);
  // The new copy goes, while the previous entry stays in the list, so the user can indicate
  // another element.
  if (r != 0) {
    unmake();
    C_bnd_bndbrte(0, pc);
    return r == 1 ? -2 : (r == kModelFull ? kModelFull : -2);
  }
  // In mode 1, after two closed boundaries, a direction decided only now is reversed; one settled
  // earlier is kept.
  if (ctx[kMode] == 1 && ctx[kClosed] == 2 && before == -1) pdir = pdir == 0 ? 1 : 0;
  directions[c - 1] = pdir;
  put(c, e, copy, ndir, npick);
  C_bnd_bndbrte(0, pc);
  C_bnd_bndcnt(1, ps, pc);
  if (enlist(e, copy, number) != 0) {
    unmake();
    directions[c] = -1;
    return kModelFull;
  }
  return 0;
}

// Only a complete boundary gives 1. Results 4 and 100 bring neither a message nor a new count, so
// a caller that must know whether an element was added has to look at ctx[kCount], as
// C_bnd_mnchain does.
extern "C" int32_t C_bnd_mnselect(int32_t* ctx, int32_t* sources, int32_t* copies,
                                  int32_t* directions, double* points) {
  const int32_t r = C_bnd_mngetelm(ctx, sources, copies, directions, points);
  if (r == -2) message(13);
  else if (r == -1) message(14);
  else if (r == 0) ++ctx[kCount];
  return r == 2 ? 1 : 0;
}

// Moves the junction of the last two entries to suit a newly indicated point: the trimming is
// undone from the sources, then C_bnd_mnrelmt joins the pieces again. A single entry has no
// junction yet and just takes the new pick point.
extern "C" void C_bnd_mnind(int32_t count, int32_t* sources, int32_t* copies,
                            int32_t* directions, double* points) {
  double p[2] = {0, 0};
  DLM_attn_ind(p);
  if (count < 1) return;
  if (count == 1) {
    points[0] = p[0], points[1] = p[1];
    return;
  }
  int32_t* ls = at(sources, count - 1);
  int32_t* lc = at(copies, count - 1);
  int32_t* ps = at(sources, count - 2);
  int32_t* pc = at(copies, count - 2);
  if (is_point(ls) || is_point(ps)) return;  // points keep their junctions
  C_bnd_bndbrte(1, lc);
  C_bnd_bndbrte(1, pc);
  // Gives a copy back the full extent of its source. A multi-line of n = 5 points gets the range
  // from bay 1, parameter 0 to bay 4, parameter 1; other types take the source's five doubles, and
  // the copy is left alone if these cannot be read.
  auto reset = [](const int32_t* s, const int32_t* k) {
    if (type_of(s) == 21) {
      double n = 0;
      doubles(s, 1, 0, &n);
      const double r[4] = {1, 0, n - 1, 1};
      C_mgrpl_replce(k, 4, 0, r);
    } else {
      double g[5];
      if (doubles(s, 5, 0, g)) C_mgrpl_replce(k, 5, 0, g);
    }
  };
  const int32_t old_last = directions[count - 1], old_prev = directions[count - 2];
  reset(ls, lc);
  directions[count - 1] = -1;
  // Only with two entries is the previous piece free at its other end. In a longer list it is also
  // trimmed to the entry before it, and a reset would lose that junction.
  if (count == 2) {
    reset(ps, pc);
    directions[count - 2] = -1;
  }
  // The joining works on a copy of the point, so the pick stored afterwards is exactly what was
  // indicated.
  double q[2] = {p[0], p[1]};
  int32_t pd = directions[count - 2], nd = -1;
  if (C_bnd_mnrelmt(pc, points + 2 * (count - 2), &pd, lc, q, &nd) != 0) {
    directions[count - 1] = old_last;
    directions[count - 2] = old_prev;
  } else {
    directions[count - 2] = pd;
    directions[count - 1] = nd;
    points[2 * (count - 1)] = p[0], points[2 * (count - 1) + 1] = p[1];
  }
  C_bnd_bndbrte(0, lc);
  C_bnd_bndbrte(0, pc);
}

// Takes back the last step, which may be two entries: an element following a point goes together
// with that point. From line, point, point, arc the arc and the repeated point go, leaving line,
// point.
extern "C" void C_bnd_mnynbk(int32_t* count, int32_t* sources, int32_t* copies,
                             int32_t* directions) {
  if (count == nullptr || *count < 1) return;
  auto remove_last = [&]() {
    const int32_t i = *count - 1;
    remove_copy(at(sources, i), at(copies, i));
    directions[i] = -1;
    sources[2 * i] = sources[2 * i + 1] = copies[2 * i] = copies[2 * i + 1] = 0;
    --*count;
    // A lone entry has lost its junction, so its direction is open again for the next element to
    // settle.
    if (*count == 1) directions[0] = -1;
  };
  const int32_t i = *count - 1;
  if (i >= 1 && !is_point(at(sources, i)) && is_point(at(sources, i - 1))) remove_last();
  remove_last();
}

extern "C" void C_bnd_chkptbnd(int32_t* count, int32_t* sources, int32_t* copies,
                               int32_t* directions, double* /*points*/) {
  // The index stays put after a removal, because the next entry has moved into the slot; stepping
  // on would miss the second of two neighbouring points.
  for (int32_t i = 0; i < *count;) {
    if (is_point(at(copies, i))) {
      C_mgrpl_setbrtb2(0, at(copies, i));
      drop_entry(*count, sources, copies, directions, i);
    } else {
      ++i;
    }
  }
}

extern "C" int32_t C_bnd_mnclose(int32_t* ctx, int32_t* sources, int32_t* copies,
                                 int32_t* directions, double* points) {
  // A reference into the context, so entries dropped or added below change the dialogue's own
  // count. Results: 0 closed, 1 cannot be closed, 2 no slot for the closing line, otherwise the
  // status of the step that failed.
  int32_t& n = ctx[kCount];
  if (n < 1) return 1;
  // 1. A point ending the list is dropped.
  if (n > 1 && is_point(at(copies, n - 1))) {
    C_mgrpl_setbrtb2(0, at(copies, n - 1));
    drop_entry(n, sources, copies, directions, n - 1);
  }
  // 2. Collinear end lines merge into one.
  double lf[5], ll[5];
  // Merging removes an entry, so at least three are needed to leave two.
  if (n >= 3 && line_form(at(copies, 0), lf) && line_form(at(copies, n - 1), ll)) {
    const double t1 = tol(1);
    const double dot = lf[0] * ll[0] + lf[1] * ll[1];
    const bool parallel = std::fabs(std::fabs(dot) - 1.0) < t1 &&
                          std::fabs(lf[0] * ll[1] - lf[1] * ll[0]) < t1;
    // The same line can be written with opposite signs. (0, 1, -5) and (0, -1, 5) give dot = -1,
    // so the constants are added: -5 + 5 = 0, and the lines coincide.
    const bool same_c = dot > 0 ? std::fabs(lf[2] - ll[2]) < t1 : std::fabs(lf[2] + ll[2]) < t1;
    if (parallel && same_c) {
      double lb[2], le[2], fb[2], fe[2];
      walk_ends(at(copies, n - 1), directions[n - 1], lb, le);
      // The first piece seen from its junction: direction 0 runs from there to its end.
      C_bnd_getendp(at(copies, 0), directions[0] == 0 ? 0 : 1, fe);
      (void)le, (void)fb;
      double line[5];
      int32_t st = 1;
      C_geom_ptlpt(lb, fe, line, &st);
      if (st == 0) {
        C_bnd_bndbrte(1, at(copies, 0));
        C_mgrpl_replce(at(copies, 0), 5, 0, line);
        // The merged line ends at the junction with the second piece, and seen from there that is
        // direction 1. The first copy is rewritten before the last entry is removed, as it takes
        // over that entry's stretch.
        directions[0] = 1;
        C_bnd_mnynbk(&n, sources, copies, directions);
        C_bnd_bndbrte(0, at(copies, 0));
      }
    }
  }
  // 3. One entry.
  if (n == 1) {
    double s[2], e[2];
    C_bnd_getendp(at(copies, 0), 0, s);
    C_bnd_getendp(at(copies, 0), 1, e);
    // A single piece closes only when its own two ends meet, as a full circle's do.
    if (C_bnd_chktoler(1, s, e) != 0) return 1;
    directions[0] = 0;
    C_bnd_chkptbnd(&n, sources, copies, directions, points);
    return 0;
  }
  const int32_t maximum = C_bnd_getbndmx(ctx[kMode]);
  const int32_t number = ctx[kClosed] + 1;
  // Appends a straight piece at the end of the list, walked from its first point to its second,
  // hence direction 0. The count rises only once the line is registered.
  auto closing_line = [&](const double* from, const double* to) -> int32_t {
    if (n >= maximum) return 2;
    int32_t line[2] = {0, 0};
    const int32_t st = C_bnd_makeline(from, to, line);
    if (st != 0) return st == 1 ? 1 : st;
    const int32_t zero[2] = {0, 0};
    if (enlist(zero, line, number) != 0) {
      discard_made(line);
      return kModelFull;
    }
    std::memcpy(at(sources, n), zero, 8);
    std::memcpy(at(copies, n), line, 8);
    directions[n] = 0;
    points[2 * n] = from[0], points[2 * n + 1] = from[1];
    ++n;
    SCTON.w[190] = 1;
    return 0;
  };
  // Taken before any closing line is appended, so it keeps naming the last real piece.
  int32_t* last = at(copies, n - 1);
  int32_t* first = at(copies, 0);
  if (none(ctx + kElm)) {
    // 4. The junction of the last and the first piece.
    double j[2] = {0, 0}, lb[2], le[2];
    walk_ends(last, directions[n - 1], lb, le);
    int32_t r = C_bnd_reldir(last, points + 2 * (n - 1), directions[n - 1], first, points,
                             directions[0], j);
    // A junction at the last piece's own beginning would trim that piece to nothing, so it counts
    // as none found.
    if (r == 0 && C_bnd_chktoler(1, j, lb) == 0) r = 1;
    double fc[5], lc[5];
    // Two arcs of one circle have no single crossing point. When the first arc's free end meets
    // the last arc's end, that point is taken as the junction.
    if (n >= 3 && type_of(first) == 3 && type_of(last) == 3 && doubles(first, 5, 0, fc) &&
        doubles(last, 5, 0, lc) && std::hypot(fc[0] - lc[0], fc[1] - lc[1]) < tol(3) &&
        std::fabs(fc[2] - lc[2]) < tol(3)) {
      double ff[2];
      C_bnd_getendp(first, directions[0] == 0 ? 1 : 0, ff);
      if (C_bnd_chktoler(3, ff, le) == 0) j[0] = ff[0], j[1] = ff[1], r = 0;
    }
    if (r == 0) {
      // Directions and picks go in as copies, so the lists keep their values if either trimming
      // fails.
      int32_t dl = directions[n - 1], df = directions[0];
      double pl[2] = {points[2 * (n - 1)], points[2 * (n - 1) + 1]}, pf[2] = {points[0], points[1]};
      if (C_bnd_relbnd(last, pl, j, &dl) != 0) return 1;
      if (C_bnd_relbnd(first, pf, j, &df) != 0) return 1;
      directions[n - 1] = dl;
      // Until now the first direction was seen from the junction with the second piece, against
      // the walk. Reversing it makes the whole list run one way: 1 becomes 0, from end 0 to the
      // junction at end 1.
      directions[0] = df == 0 ? 1 : 0;
    } else {
      double fb[2], fe[2];
      // The first piece's free end, seen from its junction with the second.
      C_bnd_getendp(first, directions[0] == 0 ? 1 : 0, fb);
      (void)fe;
      if (C_bnd_chktoler(1, le, fb) != 0) {
        const int32_t st = closing_line(le, fb);
        if (st != 0) return st;
      }
      directions[0] = directions[0] == 0 ? 1 : 0;
    }
  } else {
    // 5. The boundary began at a point element.
    double p[2];
    // No reversal of the first direction is needed here: the first piece was joined to the
    // starting point, so its direction already follows the walk.
    C_bnd_getendp(ctx + kElm, 0, p);
    double lb[2], le[2];
    walk_ends(last, directions[n - 1], lb, le);
    if (C_bnd_chktoler(1, le, p) != 0) {
      if (is_point(last)) {
        const int32_t st = closing_line(le, p);
        if (st != 0) return st;
      } else if (C_bnd_chkelonp(last, ctx + kElm) == 0) {
        int32_t d = directions[n - 1];
        C_bnd_relbnd(last, points + 2 * (n - 1), p, &d);
      } else {
        // The last piece ends where it comes nearest the point; a line closes the gap.
        double j[2] = {le[0], le[1]};
        int32_t st = 1;
        C_intsc_point(last, ctx + kElm, p, p, j, &st);
        if (st == 0) {
          int32_t d = directions[n - 1];
          if (C_bnd_relbnd(last, points + 2 * (n - 1), j, &d) != 0) return 1;
          directions[n - 1] = d;
        } else {
          // The failed search may have written to j, so the piece's own end is put back before the
          // gap is measured.
          j[0] = le[0], j[1] = le[1];
        }
        if (C_bnd_chktoler(1, j, p) != 0) {
          st = closing_line(j, p);
          if (st != 0) return st;
        }
      }
    }
  }
  // Points go last, since the steps above still use them as ends; the finished boundary holds only
  // curves.
  C_bnd_chkptbnd(&n, sources, copies, directions, points);
  return 0;
}

