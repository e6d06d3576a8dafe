/*
 * store_more.cpp - store calls that the part, boundary and analysis functions use
 * beside the core interface: the walk over the current model and the saved walk
 * positions, the detail context, ditto and placement links and counts, compound
 * components, the header number fields, end points of the curve types, the stored form
 * of arc angles and boundary copies.
 *
 * Links here are derived, not stored: a ditto (2001) and a part element (2003) name
 * the detail or part header they place in data word 11, so the counts read that word
 * of every ditto or part element (the store's index lists them). A compound component
 * is an element whose owner is not a container (view, detail, part header, top
 * container).
 */
#include <cmath>
#include <vector>

#include "kq/kqvmi_show.h"
#include "platform/store/store_boundary.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

std::vector<int32_t>& walk_stack() {
  static std::vector<int32_t> s;
  return s;
}

int32_t word11(int32_t m, int32_t p) {
  int32_t d = H(m, p + kHData);
  return block_words(m, d) > 11 ? D(m, d + 2 + 11) : 0;
}

// The elements of type gt (part elements, dittos) whose data word 11 names target;
// costs the elements of that type in the model (the store's index lists them).
int32_t count_refs(const int32_t* target, int32_t gt) {
  Ep x = live(target);
  if (!x) return 0;
  int32_t n = 0;
  for (int32_t p : index_of_type(x.model, gt))
    if (word11(x.model, p) == x.pos) ++n;
  return n;
}

double dword(int32_t m, int32_t d, int32_t i) {
  double v;
  std::memcpy(&v, &D(m, d + 2 + 2 * i), sizeof v);
  return v;
}

}  // namespace

// The whole current model under the classes in force, class by class (1 to 8, then the
// elements of no class when all classes are in force), each class in the order its
// elements were made in (the index's creation sequence, whatever records they took).
// (0, 0) starts, next (0, 0) and 1 at the end; an erased previous element goes on after
// it in the class of the element handed out last. A step costs a lookup in the index's
// class lists.
KQ_EXPORT int32_t C_mgqry_nexte3(const int32_t* previous, int32_t* next) {
  int32_t after = (previous && previous[1] > 0) ? previous[1] : 0;  // next may be previous
  put_ep(next, {});
  int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return 1;
  int32_t mask = ctx().classes;
  // Walk order of the classes: 1..8, then 0 (no class) under all classes.
  auto in_force = [&](int32_t c) { return mask == -1 || (c != 0 && (mask & (1 << c)) != 0); };
  auto rank = [](int32_t c) { return c == 0 ? 9 : c; };
  int32_t cls;
  if (after == 0) {
    cls = 1;
  } else if (live_at(m, after)) {
    cls = rank(class_of_record(m, after));
  } else {
    cls = rank(ctx().walk_class);  // the element handed out last was erased since
  }
  for (; cls <= 9; ++cls, after = 0) {
    int32_t c = cls == 9 ? 0 : cls;
    if (!in_force(c)) continue;
    int32_t p = index_class_next(m, c, after);
    while (p > 0 && !walked(m, p)) p = index_class_next(m, c, p);
    if (p > 0) {
      ctx().walk_class = c;
      put_ep(next, {m, p});
      return 0;
    }
  }
  return 1;
}

// 1 saves the walk container, 2 restores the last saved (nested walks); 1 when the
// stack is empty on a restore.
KQ_EXPORT int32_t C_mgoper_rstnexte(int32_t op) {
  auto& s = walk_stack();
  Context& c = ctx();
  if (op == 1) {
    for (int32_t w : {c.walk_container[0], c.walk_container[1], c.walk_hint[0], c.walk_hint[1],
                      c.walk_class})
      s.push_back(w);
    return 0;
  }
  if (op == 2) {
    if (s.size() < 5) return 1;
    int32_t* words[5] = {&c.walk_container[0], &c.walk_container[1], &c.walk_hint[0],
                         &c.walk_hint[1], &c.walk_class};
    for (int k = 4; k >= 0; --k) {
      *words[k] = s.back();
      s.pop_back();
    }
    return 0;
  }
  return kBadArgument;
}

// on 1: the container becomes the context and the walk container; 0: back to the
// whole current model.
KQ_EXPORT int32_t C_mgoper_activd(int32_t on, const int32_t* container) {
  if (on == 0) {
    ctx().container[0] = ctx().walk_container[0] = kq::bw(MD, 2);
    ctx().container[1] = ctx().walk_container[1] = 0;
    return 0;
  }
  return C_mgoper_activv(container);
}

// The pointer-address forms the preview windows call: the same activation.
KQ_EXPORT int32_t C_mgoper_activdp(int32_t on, const int32_t* container) { return C_mgoper_activd(on, container); }
KQ_EXPORT int32_t C_mgoper_activvp(const int32_t* view) { return C_mgoper_activv(view); }

KQ_EXPORT int32_t C_meqry_getdthdr(const int32_t* ditto) {
  Ep x = live(ditto);
  return x && gt_of(x.model, x.pos) == 2001 ? word11(x.model, x.pos) : 0;
}
KQ_EXPORT int32_t C_meqry_getpacnt(const int32_t* header) { return count_refs(header, kGtPartElement); }
KQ_EXPORT int32_t C_meqry_getdtcnt(const int32_t* detail) { return count_refs(detail, 2001); }

// Component check: 0, with *flag 1 and the owner's type when e is a component of a
// compound (its owner is an element that is not a container); 150 for a bad pointer.
KQ_EXPORT int32_t C_meqry_cmpchk(const int32_t* e, int32_t* owner_type, int32_t* flag) {
  Ep x = live(e);
  if (owner_type) *owner_type = 0;
  if (flag) *flag = 0;
  if (!x) return kBadPointer;
  int32_t owner = H(x.model, x.pos + kHView);
  if (owner == 0 || !live_at(x.model, owner)) return kOk;
  int32_t gt = gt_of(x.model, owner);
  if (owner_type) *owner_type = gt;
  if (flag) *flag = is_container(gt) ? 0 : 1;
  return kOk;
}

// The element a pick of e takes: its owner when that is a composite (not a view,
// detail or part container), else e itself; type_pair the owner's type and sub type
// (0, 0 when it has none).
KQ_EXPORT int32_t C_meqry_cmpown(const int32_t* e, int32_t* owner, int32_t* type_pair) {
  Ep x = live(e);
  if (owner) owner[0] = owner[1] = 0;
  if (type_pair) type_pair[0] = type_pair[1] = 0;
  if (!x) return kBadPointer;
  const int32_t o = H(x.model, x.pos + kHView);
  const bool composite = o != 0 && live_at(x.model, o) && !is_container(gt_of(x.model, o));
  if (owner) owner[0] = x.model, owner[1] = composite ? o : x.pos;
  if (type_pair && o != 0 && live_at(x.model, o)) type_pair[0] = gt_of(x.model, o), type_pair[1] = sgt_of(x.model, o);
  return kOk;
}

KQ_EXPORT int32_t C_mgqry_gethend1(const int32_t* e) {
  Ep x = live(e);
  return x ? (H(x.model, x.pos + kHEnds) >> 24) : 0;
}
KQ_EXPORT int32_t C_mgqry_gethend2(const int32_t* e) {
  Ep x = live(e);
  return x ? static_cast<int8_t>((H(x.model, x.pos + kHEnds) >> 16) & 0xff) : 0;
}
KQ_EXPORT int32_t C_mgrpl_chghend1(const int32_t* e, int32_t v) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t& w = H(x.model, x.pos + kHEnds);
  w = static_cast<int32_t>((static_cast<uint32_t>(w) & 0x00ffffffu) | (static_cast<uint32_t>(v & 0xff) << 24));
  return kOk;
}
KQ_EXPORT int32_t C_mgrpl_chghend2(const int32_t* e, int32_t v) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t& w = H(x.model, x.pos + kHEnds);
  w = static_cast<int32_t>((static_cast<uint32_t>(w) & 0xff00ffffu) | (static_cast<uint32_t>(v & 0xff) << 16));
  return kOk;
}

KQ_EXPORT void C_mgqry_mdlchkgd(int32_t /*on*/) {}
KQ_EXPORT int32_t C_meoper_dcptbl(void) { return 0; }

KQ_EXPORT void C_mgqry_endpts(const int32_t* e, double* start, double* end, double* /*a*/,
                              double* /*b*/, int32_t* status) {
  Ep x = live(e);
  int32_t st = kOk;
  double s[2] = {0, 0}, t[2] = {0, 0};
  if (!x) {
    st = kBadPointer;
  } else {
    int32_t m = x.model, d = H(m, x.pos + kHData), n = block_words(m, d);
    int32_t gt = gt_of(m, x.pos), sgt = sgt_of(m, x.pos);
    if (gt == 1 && n >= 4) {
      s[0] = t[0] = dword(m, d, 0);
      s[1] = t[1] = dword(m, d, 1);
    } else if (gt == 2 && n >= 10) {
      double a = dword(m, d, 0), b = dword(m, d, 1), c = dword(m, d, 2);
      double u1 = dword(m, d, 3), u2 = dword(m, d, 4);
      s[0] = c * a + u1 * b;
      s[1] = c * b - u1 * a;
      t[0] = c * a + u2 * b;
      t[1] = c * b - u2 * a;
    } else if (gt == 3 && n >= 10) {
      double cx = dword(m, d, 0), cy = dword(m, d, 1), r = dword(m, d, 2);
      double a1 = dword(m, d, 3), a2 = dword(m, d, 4);
      s[0] = cx + r * std::cos(a1);
      s[1] = cy + r * std::sin(a1);
      t[0] = cx + r * std::cos(a2);
      t[1] = cy + r * std::sin(a2);
    } else if (gt == 15) {
      st = curve_range_ends(m, d, sgt, s, t);
    } else if (gt == 21 && n >= 6) {
      double count = dword(m, d, 0);  // a count the data cannot hold is refused
      int32_t pts = count >= 1 && 2 + 4 * count <= n ? static_cast<int32_t>(count) : 0;
      if (pts >= 1) {
        s[0] = dword(m, d, 1);
        s[1] = dword(m, d, 2);
        t[0] = dword(m, d, 2 * pts - 1);
        t[1] = dword(m, d, 2 * pts);
      } else {
        st = kBadArgument;
      }
    } else {
      st = kBadArgument;
    }
  }
  if (start) start[0] = s[0], start[1] = s[1];
  if (end) end[0] = t[0], end[1] = t[1];
  if (status) *status = st;
}

KQ_EXPORT void C_merpl_fixcirc(double /*radius*/, double* a1, double* a2) {
  if (a1 == nullptr || a2 == nullptr || !std::isfinite(*a1) || !std::isfinite(*a2)) return;
  double s = std::fmod(*a1, kTwoPi);
  if (s < 0) s += kTwoPi;
  double sweep = std::fmod(*a2 - *a1, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  *a1 = s;
  *a2 = s + sweep;
}

KQ_EXPORT void C_mecrt_bndmak(const int32_t* source, int32_t* copy, int32_t* status) {
  static const double kIdentity[5] = {0, 0, 1, 0, 1};
  int32_t st = kOk;
  C_mgrpl_trelem(131, kIdentity, kIdentity, source, copy, &st);
  if (st == kOk) C_mgrpl_setwrkb(1, copy);
  if (status) *status = st;
}

KQ_EXPORT int32_t C_meers_setutl(const int32_t* e, int32_t operation) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  // While the show and erase command collects, 17 shows e as collected and 16 ends
  // that (the collected view, store_show_erase.cpp). 4 and 5 erase e with what it owns.
  int32_t st = kOk;
  if ((operation == 16 || operation == 17) && kqs_collected_view(operation - 5, e, &st)) return st;
  if (operation == 4 || operation == 5) {
    C_mgers_erasee(e, &st);
    return st;
  }
  // 3 highlights, 8 takes the highlight off; 1 and 6 show, 2 and 7 blank (redrawn), 17 marks a dimension not shown (no redraw:
  // the next display leaves it out); the reversal of the display: 9 shown and not
  // highlighted (redrawn), 10 shown and 11 blanked without a redraw (the window is
  // redrawn once afterwards). Each applies to e and everything it owns.
  int32_t mode = 0;
  if (operation == 1 || operation == 6) mode = 1;
  else if (operation == 2 || operation == 7) mode = 2;
  else if (operation != 17 && operation != 9 && operation != 10 && operation != 11 && operation != 3 &&
           operation != 8)
    return kBadArgument;
  for (int32_t p : owned_tree(x.model, x.pos)) {
    int32_t el[2] = {x.model, p};
    if (mode != 0) C_mgrpl_sho(mode, el);
    else if (operation == 3 || operation == 8) C_mgrpl_setbrtb(operation == 3 ? 1 : 0, el);
    else if (operation == 9) C_mgrpl_setbrtb(0, el), C_mgrpl_setshob2(1, el);
    else C_mgrpl_setshob(operation == 10 ? 1 : 0, el);
  }
  return kOk;
}
