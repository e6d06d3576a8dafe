/*
 * store_walk.cpp - walks of the element store and the walk context: traversal
 * classes with their save stack, the member walk, the cyclic walks over views,
 * details and part headers, the view/detail/part context, the axis and the current
 * part header.
 *
 * The member walk of a container (view, detail, top container, part header) follows
 * its member chain (store_chain.cpp): first to last forwards, last to first backwards,
 * each step one link. The walk of container position 0 visits every live element of
 * the model in position order, and the walk of an owner without a chain (a compound)
 * the live elements whose owner word names it in position order. Classes: 1 points,
 * 2 lines, 3 circles and arcs, 4 curves and multi-lines, 5 texts, 6 structural
 * (containers, part and placement elements), 7 annotation and dimensions, 8 temporary
 * work elements (the boundary work bit); elements of no class (sets, attributes,
 * model header elements) are seen only while all classes are in force (the start, and
 * after C_mgoper_rstrvs).
 */
#include <vector>

#include "kq/kqvmi_views.h"
#include "platform/store/store_internal.h"
#include "platform/store/view_records.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

constexpr size_t kClassStack = 64;
std::vector<int32_t>& class_stack() {
  static std::vector<int32_t> s;
  return s;
}

bool passes(int32_t model, int32_t p) {
  if (!walked(model, p)) return false;
  int32_t mask = ctx().classes;
  if (mask == -1) return true;
  int32_t c = class_of_record(model, p);
  return c != 0 && (mask & (1 << c)) != 0;
}

bool member_of_walk(int32_t model, int32_t p) {
  int32_t owner = ctx().walk_container[1];
  if (!live_at(model, p)) return false;
  if (owner != 0 && H(model, p + kHView) != owner) return false;
  return passes(model, p);
}

// The next live element of type gt after position `after`, wrapping once; 0 none. The
// store's index lists the elements of the type, so a step costs a lookup.
int32_t cyclic(int32_t model, int32_t gt, int32_t after) {
  if (!model_loaded(model)) return 0;
  int32_t p = index_next_of_type(model, gt, after > 0 ? after : 0);
  if (p == 0 && after > 0) p = index_next_of_type(model, gt, 0);
  return p;
}

int32_t cyclic_walk(int32_t gt, const int32_t* prev, int32_t* cur) {
  int32_t model = (prev && prev[0]) ? prev[0] : kq::bw(MD, 2);
  int32_t p = cyclic(model, gt, prev ? prev[1] : 0);
  put_ep(cur, {model, p});
  return p ? 0 : 1;
}

}  // namespace

KQ_EXPORT void C_mgoper_sttrvs(int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5,
                               int32_t c6, int32_t c7, int32_t c8, int32_t /*flag*/) {
  const int32_t list[8] = {c1, c2, c3, c4, c5, c6, c7, c8};
  int32_t mask = 0;
  for (int32_t c : list) {
    if (c == 0) break;
    if (c >= 1 && c <= 8) mask |= 1 << c;
  }
  ctx().classes = mask;
}

// 1 saves the classes in force, 2 restores the last saved; 1 when the stack is full
// or empty.
KQ_EXPORT int32_t C_mgoper_rsttrv(int32_t op) {
  auto& s = class_stack();
  if (op == 1) {
    if (s.size() >= kClassStack) return 1;
    s.push_back(ctx().classes);
    return 0;
  }
  if (op == 2) {
    if (s.empty()) return 1;
    ctx().classes = s.back();
    s.pop_back();
    return 0;
  }
  return kBadArgument;
}

KQ_EXPORT void C_mgoper_rstrvs(void) { ctx().classes = -1; }

KQ_EXPORT int32_t C_meqry_stnexte(const int32_t* container) {
  if (container == nullptr) {
    ctx().walk_container[0] = ctx().walk_container[1] = 0;
    return 0;
  }
  ctx().walk_container[0] = container[0];
  ctx().walk_container[1] = container[1];
  if (container[1] != 0 && !live_at(container[0], container[1])) return kBadPointer;
  return 0;
}

namespace {

// The position walk (top level of a model, or an owner without a chain): the next
// member after position `after` in the direction `step` (+12 or -12).
int32_t position_walk(int32_t model, int32_t after, int32_t step) {
  int32_t end = mword(model, kMHeaderEnd);
  int32_t from = after > 0 ? after + step : (step > 0 ? 1 : end - kRecordWords + 1);
  if (from < 1 || (from - 1) % kRecordWords != 0) return 0;
  for (int32_t p = from; p >= 1 && p + kRecordWords - 1 <= end; p += step)
    if (member_of_walk(model, p)) return p;
  return 0;
}

// The chain walk of container c: from `after` (0 = start) along DOWN (forward) or UP
// (backward). An element handed out and then erased continues at the neighbour it had
// then; a link that leads outside c's members has the chain rebuilt first. h and d are
// the areas (1-based) and end the used header end, taken once per step by the caller
// (nothing here moves the areas).
int32_t chain_walk(int32_t m, int32_t c, int32_t after, bool forward, const int32_t* h,
                   const int32_t* d, int32_t end) {
  const int link = forward ? kHDown : kHUp;
  Context& k = ctx();
  const int32_t mask = k.classes;
  int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(end) / kRecordWords) + 2;
  for (bool repaired = false;;) {
    auto member = [&](int32_t x) {
      return x >= 1 && static_cast<uint32_t>(x - 1) % kRecordWords == 0 && x + kRecordWords - 1 <= end &&
             (h[x + kHStat] & kStLive) && h[x + kHView] == c;
    };
    int32_t x;
    if (after == 0) {
      x = d[h[c + kHData] + 2 + (forward ? kChainFirst : kChainLast)];
    } else if (member(after)) {
      x = h[after + link];
    } else if (after == k.walk_hint[0]) {
      x = k.walk_hint[1];
    } else {
      return position_walk(m, after, forward ? kRecordWords : -kRecordWords);
    }
    while (x != c && member(x) && limit-- > 0) {
      if (mask == -1) {
        k.walk_hint[0] = x;
        k.walk_hint[1] = h[x + link];
        return x;
      }
      int32_t cls = (h[x + kHStat] & kStBndWork) ? 8 : class_of(h[x + kHType] >> 16);
      if (cls != 0 && (mask & (1 << cls)) != 0) {
        k.walk_hint[0] = x;
        k.walk_hint[1] = h[x + link];
        return x;
      }
      x = h[x + link];
    }
    if (x == c || limit <= 0 || repaired) return 0;
    chain_repair(m, c);  // a link that is not c's member
    repaired = true;
    h = harea(m) - 1;
    d = darea(m) - 1;
  }
}

int32_t member_step(const int32_t* previous, int32_t* next, bool forward) {
  const Context& k = ctx();
  int32_t model = k.walk_container[0] != 0 ? k.walk_container[0] : kq::bw(MD, 2);
  int32_t after = (previous && previous[1] > 0) ? previous[1] : 0;  // next may be previous
  put_ep(next, {});
  int32_t* ha = nullptr;
  int32_t* da = nullptr;
  if (!areas(model, &ha, &da)) return 1;
  int32_t c = k.walk_container[1];
  const int32_t end = model == kq::bw(MD, 2) ? kq::bw(MODEL, kMHeaderEnd) : mword(model, kMHeaderEnd);
  const int32_t* h = ha - 1;
  const int32_t* d = da - 1;
  bool chained = false;
  if (c >= 1 && static_cast<uint32_t>(c - 1) % kRecordWords == 0 && c + kRecordWords - 1 <= end) {
    int32_t cd = h[c + kHData];
    chained = (h[c + kHStat] & kStLive) && is_container(h[c + kHType] >> 16) && cd > 0 &&
              d[cd] - 2 >= kContainerWords;
  }
  int32_t p = chained
                  ? chain_walk(model, c, after, forward, h, d, end)
                  : position_walk(model, after, forward ? kRecordWords : -kRecordWords);
  if (p == 0) return 1;
  put_ep(next, {model, p});
  return 0;
}

}  // namespace

// next = the member after previous ((0, 0) starts); (0, 0) and 1 at the end. A
// container's members come in chain order, the top level of a model (container
// position 0) and an owner without a chain in position order.
KQ_EXPORT int32_t C_mgqry_nexte(const int32_t* previous, int32_t* next) {
  return member_step(previous, next, true);
}

// The same walk backwards: previous (0, 0) starts from the last element.
KQ_EXPORT int32_t C_mgqry_bnexte(const int32_t* previous, int32_t* next) {
  return member_step(previous, next, false);
}

KQ_EXPORT int32_t C_meqry_nextv(const int32_t* previous, int32_t* current) {
  return cyclic_walk(kGtView, previous, current);
}
KQ_EXPORT int32_t C_meqry_nextd(const int32_t* previous, int32_t* current) {
  return cyclic_walk(kGtDetail, previous, current);
}
// Part headers, with the 1-based ordinal of the one returned.
KQ_EXPORT int32_t C_meqry_nextp(const int32_t* previous, int32_t* current, int32_t* ordinal) {
  int32_t st = cyclic_walk(kGtPartHeader, previous, current);
  if (ordinal) {
    *ordinal = 0;
    if (st == 0) {
      *ordinal = index_rank_of_type(current[0], kGtPartHeader, current[1]);
    }
  }
  return st;
}

// Context: the current view, detail or part container and two context words; kind is
// the container's type (0 none).
KQ_EXPORT int32_t C_meqry_getvdp(int32_t* kind, int32_t* container, int32_t* a, int32_t* b) {
  const Context& c = ctx();
  if (kind) *kind = live_at(c.container[0], c.container[1]) ? gt_of(c.container[0], c.container[1]) : 0;
  if (container) {
    container[0] = c.container[0];
    container[1] = c.container[1];
  }
  if (a) *a = c.ctx_a;
  if (b) *b = c.ctx_b;
  return 0;
}

KQ_EXPORT int32_t C_meoper_setvdp(const int32_t* container, int32_t a, int32_t b) {
  Context& c = ctx();
  c.container[0] = container ? container[0] : 0;
  c.container[1] = container ? container[1] : 0;
  c.ctx_a = a;
  c.ctx_b = b;
  return 0;
}

// Axis save buffer: words 0-1 the axis element, words 2-11 the axis (five doubles).
// Ops 11 (and 1) save the axis into the buffer, 13 (and 3) restore it from the buffer,
// 14 gives the context container element in words 0-1, 4 the context view's own axis
// element (its first axis member, else the view; (0, 0) without a context) in words 0-1.
KQ_EXPORT int32_t C_meoper_ptrax(int32_t op, int32_t* buf) {
  if (buf == nullptr) return kBadArgument;
  Context& c = ctx();
  switch (op) {
    case 1: case 11:
      buf[0] = c.axis_element[0];
      buf[1] = c.axis_element[1];
      std::memcpy(buf + 2, c.axis, sizeof c.axis);
      return 0;
    case 3: case 13:
      c.axis_element[0] = buf[0];
      c.axis_element[1] = buf[1];
      std::memcpy(c.axis, buf + 2, sizeof c.axis);
      return 0;
    case 14:
      buf[0] = c.container[0];
      buf[1] = c.container[1];
      return 0;
    case 4: {
      const int32_t view[2] = {c.container[0], c.container[1]};
      C_meqry_getaxs(view, buf);
      return 0;
    }
    default:
      return kBadArgument;
  }
}

KQ_EXPORT int32_t C_meqry_getax(int32_t* status, double* axis5) {
  if (axis5) std::memcpy(axis5, ctx().axis, sizeof ctx().axis);
  if (status) *status = 0;
  return 0;
}

// Makes a view (or any container) the context and the walk container; a view with an
// analysis axis record makes it the context axis (another keeps the axis there is).
KQ_EXPORT int32_t C_mgoper_activv(const int32_t* view) {
  Ep v = live(view);
  if (!v) return kBadPointer;
  views::make_axis_current(view, ctx().axis);
  ctx().container[0] = ctx().walk_container[0] = v.model;
  ctx().container[1] = ctx().walk_container[1] = v.pos;
  return 0;
}

KQ_EXPORT int32_t C_mgoper_setmcurp(const int32_t* header, int32_t model) {
  if (model < 1 || model > 1000) return kBadArgument;
  ctx().current_part[model] = header ? header[1] : 0;
  return 0;
}

// Copy mode (op 1 on, 2 off) of the transfer reader.
KQ_EXPORT int32_t C_mgoper_modset(int32_t op, int32_t /*mode*/) {
  if (op == 1) ctx().copy_mode = 1;
  else if (op == 2) ctx().copy_mode = 0;
  else return kBadArgument;
  return 0;
}
