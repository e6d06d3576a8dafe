/*
 * store_parts.cpp - store calls of the part display and the part edits: the
 * all-elements walk naming the part element that holds each element
 * (C_mgqry_nextall3), set unlinking (C_mgers_erasxx), hidden-line elements
 * (C_mgers_delhide) and named symbols (C_meers_delusm).
 *
 * The walk is gathered when it starts (previous (0, 0)): depth first, each
 * container's members in chain order, each nested part's content right after its part
 * element, every header once (a header placed twice is walked at its first placement).
 * Each later call hands out the next entry, so a walk costs what it walks once; the
 * part-show changes the callers make on the way move nothing. One such walk runs at a
 * time: a previous element that is not the one handed out last ends the walk.
 */
#include <cstring>
#include <unordered_set>
#include <vector>

#include "kq/kqvmi.h"
#include "kq/kqvmi_parts.h"
#include "platform/store/store_internal.h"

using namespace kqs;

namespace {

constexpr int32_t kPartElement = 2003, kPartHeader = 3410, kSymbol = 2002, kAttribute = 3008;

struct Step {
  int32_t pos, holder;
};
struct PartWalk {
  int32_t model = 0;
  std::vector<Step> steps;
  size_t next = 0;
};
PartWalk& part_walk() {
  static PartWalk w;
  return w;
}

bool in_classes(int32_t model, int32_t p) {
  if (!walked(model, p)) return false;
  const int32_t mask = ctx().classes;
  if (mask == -1) return true;
  const int32_t c = class_of_record(model, p);
  return c != 0 && (mask & (1 << c)) != 0;
}

// The header a part element places, 0 when it names no live header of its model.
int32_t placed_header(int32_t model, int32_t pe) {
  const int32_t d = H(model, pe + kHData);
  if (d == 0 || block_words(model, d) < 12) return 0;
  const int32_t h = D(model, d + 2 + 11);
  return live_at(model, h) && gt_of(model, h) == kPartHeader ? h : 0;
}

// Depth first from the first frame: a container's members follow it with its holder,
// a part element's content follows it with the part element as holder.
void gather(int32_t model, std::vector<int32_t> first, int32_t holder, std::vector<Step>& out) {
  struct Frame {
    std::vector<int32_t> members;
    size_t at;
    int32_t holder;
  };
  std::unordered_set<int32_t> seen;  // containers opened
  std::vector<Frame> stack;
  stack.push_back(Frame{std::move(first), 0, holder});
  auto open = [&](int32_t c, int32_t h) {
    if (!seen.insert(c).second) return;
    Frame f{{}, 0, h};
    if (!has_chain(model, c) || !chain_members(model, c, &f.members)) f.members.clear();
    stack.push_back(std::move(f));
  };
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.at >= f.members.size()) {
      stack.pop_back();
      continue;
    }
    const int32_t q = f.members[f.at++];
    const int32_t h = f.holder;
    if (!live_at(model, q)) continue;
    out.push_back({q, h});
    const int32_t t = gt_of(model, q);
    if (t == kPartElement) {
      if (const int32_t nested = placed_header(model, q); nested != 0) open(nested, q);
    } else if (t != kPartHeader && is_container(t)) {
      open(q, h);
    }
  }
}

std::vector<int32_t> members_of(int32_t model, int32_t c) {
  std::vector<int32_t> m;
  if (!has_chain(model, c) || !chain_members(model, c, &m)) m.clear();
  return m;
}

}  // namespace

KQ_EXPORT int32_t C_mgqry_nextall3(int32_t mode, const int32_t* previous, int32_t* current, int32_t* holder,
                                   const int32_t* root) {
  put_ep(current, {});
  put_ep(holder, {});
  PartWalk& w = part_walk();
  if (mode != 4) return 1;
  if (previous == nullptr || previous[1] == 0) {
    w = PartWalk{};
    Ep r = live(root);
    if (root != nullptr && root[1] == 0 && model_loaded(root[0])) {
      // The whole model: its top-level elements in position order (part headers are
      // reached through the part elements placing them).
      const int32_t m = root[0], end = mword(m, kMHeaderEnd);
      std::vector<int32_t> top;
      for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords)
        if (live_at(m, p) && H(m, p + kHView) == 0 && gt_of(m, p) != kPartHeader) top.push_back(p);
      w.model = m;
      gather(m, std::move(top), 0, w.steps);
    } else if (!r) {
      return 1;
    } else if (gt_of(r.model, r.pos) == kPartElement) {
      w.model = r.model;
      const int32_t h = placed_header(r.model, r.pos);
      if (h != 0) gather(r.model, members_of(r.model, h), r.pos, w.steps);
    } else if (is_container(gt_of(r.model, r.pos))) {
      w.model = r.model;
      gather(r.model, members_of(r.model, r.pos), 0, w.steps);
    } else {
      return 1;
    }
  } else if (w.next == 0 || w.next > w.steps.size() || previous[0] != w.model ||
             w.steps[w.next - 1].pos != previous[1]) {
    w = PartWalk{};
    return 1;
  }
  while (w.next < w.steps.size()) {
    const Step s = w.steps[w.next++];
    if (!live_at(w.model, s.pos) || !in_classes(w.model, s.pos)) continue;
    put_ep(current, {w.model, s.pos});
    put_ep(holder, {w.model, s.holder});
    return 0;
  }
  w = PartWalk{};
  return 1;
}

KQ_EXPORT int32_t C_mgers_erasxx(const int32_t* e, int32_t* status) {
  int32_t st = kOk;
  if (!live(e)) {
    st = kBadPointer;
  } else {
    std::vector<Ep> sets;
    int32_t set[2] = {0, 0};
    for (int32_t k = 1; C_mgqry_getpar(e, 1, k, set) == 0 && set[1] != 0; ++k) sets.push_back({set[0], set[1]});
    for (auto it = sets.rbegin(); it != sets.rend() && st == kOk; ++it) {
      const int32_t s[2] = {it->model, it->pos};
      C_meers_delmem(s, e, &st);
    }
  }
  if (status) *status = st;
  return st;
}

KQ_EXPORT int32_t C_mgers_delhide(const int32_t* e, int32_t* status) {
  Ep x = live(e);
  int32_t st = x ? kOk : kBadPointer;
  if (x && !is_container(gt_of(x.model, x.pos))) {
    for (int32_t q : index_children(x.model, x.pos))
      if (live_at(x.model, q) && (H(x.model, q + kHStat) & kStHidden)) erase_record(x.model, q);
  }
  if (status) *status = st;
  return st;
}

KQ_EXPORT int32_t C_meers_delusm(const int32_t* container, const char* name20, int32_t* status) {
  Ep c = live(container);
  int32_t st = 1;
  if (!c || name20 == nullptr || !is_container(gt_of(c.model, c.pos))) {
    st = kBadPointer;
  } else {
    std::vector<int32_t> doomed;
    for (int32_t a : index_attributes(c.model, KQ_SYMBOL_NAME_NUMBER, 0, name20, 20)) {
      const int32_t att[2] = {c.model, a};
      if (!live(att) || gt_of(c.model, a) != kAttribute) continue;
      char text[KQ_ATTRIBUTE_TEXT_MAX + 1] = {};
      int32_t number = 0, kind = -1, length = 0;
      if (C_meqry_attqry(att, &number, &kind, text, &length, nullptr) != 0) continue;
      if (number != KQ_SYMBOL_NAME_NUMBER || kind != 0 || length != 20 || std::memcmp(text, name20, 20) != 0)
        continue;
      int32_t owner[2] = {0, 0};
      for (int32_t k = 1; C_meqry_atelst(att, 1, k, owner) == 0 && owner[1] != 0; ++k)
        if (gt_of(c.model, owner[1]) == kSymbol && H(c.model, owner[1] + kHView) == c.pos)
          doomed.push_back(owner[1]);
    }
    for (int32_t q : doomed)
      if (live_at(c.model, q)) {
        erase_record(c.model, q);
        st = kOk;
      }
  }
  if (status) *status = st;
  return st;
}
