/*
 * store_index_search.cpp - the questions the store's index answers (index built and
 * kept in store_index.cpp): the live elements whose filed boxes meet a box or a segment
 * or lie nearest a point, each in walk order; an element's filed box; the elements of
 * a type, the elements an element owns, the parent sets of a set, the attribute
 * elements by number, kind and text, and the next element of a traversal class.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/store/store_internal.h"
#include "platform/store/store_index.h"

namespace kqs {
namespace {

// A found element with its walk key (class rank 1 to 8, then no class; creation
// sequence) and, for the nearest question, its box's distance from the point.
struct Found {
  int32_t rank;
  uint64_t seq;
  int32_t p;
  double dist = 0;
};

// Collects the live elements of `classes` whose filed values `meets` accepts: the
// tree's values inside the question's box q, the pending values, and every element
// filed as "everywhere" (meets is not asked for those).
template <typename Meets>
std::vector<Found> collect(Index& x, int32_t m, const XBox& q, int32_t classes, Meets&& meets) {
  std::vector<Found> found;
  auto keep = [&](int32_t p, double dist) {
    if (!live_at(m, p)) return;
    const int32_t c = class_of_record(m, p);
    if (classes != -1 && (c == 0 || (classes & (1 << c)) == 0)) return;
    const size_t r = rec(p);
    found.push_back({c == 0 ? 9 : c, r < x.rseq.size() ? x.rseq[r] : 0, p, dist});
  };
  settle_extents(x);
  auto take = [&](const XValue& v) {
    if (extent_value_current(x, v) && meets(v.first)) keep(v.second, 0);
  };
  x.boxes.query(q, take);
  for (const XValue& v : x.pending)
    if (bg::intersects(v.first, q)) take(v);
  for (int32_t p = x.everywhere.next(0); p != 0; p = x.everywhere.next(p)) keep(p, 0);
  return found;
}

// The class walk's order: classes 1 to 8, then no class; each in creation sequence.
bool walk_before(const Found& a, const Found& b) {
  return a.rank != b.rank ? a.rank < b.rank : a.seq != b.seq ? a.seq < b.seq : a.p < b.p;
}

std::vector<int32_t> positions_of(const std::vector<Found>& found) {
  std::vector<int32_t> out;
  out.reserve(found.size());
  for (const Found& f : found)
    if (out.empty() || out.back() != f.p) out.push_back(f.p);  // a box filed again as it was
  return out;
}

// A little room round a question, so that a point the caller finds inside by its own
// arithmetic is never lost to rounding at the edge.
double rounding_room(const double* v, int n) {
  double big = 0;
  for (int i = 0; i < n; ++i) big = std::max(big, std::fabs(v[i]));
  return 1e-9 * (1 + big);
}

// Whether the segment a-b meets the box (x1, y1, x2, y2): the segment clipped
// against the box's slabs keeps a part.
bool segment_meets(const double* s, const double* b) {
  double t0 = 0, t1 = 1;
  const double d[2] = {s[2] - s[0], s[3] - s[1]};
  for (int k = 0; k < 2; ++k) {
    const double lo = b[k], hi = b[k + 2], o = s[k];
    if (d[k] == 0) {
      if (o < lo || o > hi) return false;
      continue;
    }
    double ta = (lo - o) / d[k], tb = (hi - o) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance from the point to the segment s.
double point_segment_distance(double x, double y, const double* s) {
  const double dx = s[2] - s[0], dy = s[3] - s[1], len = dx * dx + dy * dy;
  double t = len > 0 ? ((x - s[0]) * dx + (y - s[1]) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = s[0] + t * dx - x, ey = s[1] + t * dy - y;
  return ex * ex + ey * ey;
}

// Squared distance between the segment and the box (x1, y1, x2, y2): 0 when they meet,
// else the nearest of the segment's ends to the box and the box's corners to the
// segment (two convex shapes apart come nearest at a vertex of one of them).
double segment_box_distance(const double* s, const double* b) {
  if (segment_meets(s, b)) return 0;
  auto to_box = [&](double x, double y) {
    const double dx = std::max({b[0] - x, 0.0, x - b[2]}), dy = std::max({b[1] - y, 0.0, y - b[3]});
    return dx * dx + dy * dy;
  };
  return std::min({to_box(s[0], s[1]), to_box(s[2], s[3]), point_segment_distance(b[0], b[1], s),
                   point_segment_distance(b[2], b[1], s), point_segment_distance(b[0], b[3], s),
                   point_segment_distance(b[2], b[3], s)});
}

}  // namespace

const std::vector<int32_t>& index_boxes_kept(int32_t m, const double* b, int32_t classes) {
  static const std::vector<int32_t> none;
  Index* x = index_of(m);
  if (!x) return none;
  // The last answer is kept while nothing was filed or forgotten since: a caller that
  // asks for the count and then for the elements pays one question.
  if (x->answer_valid && x->answer_classes == classes && std::memcmp(x->answer_box, b, sizeof x->answer_box) == 0)
    return x->answer;
  const double pad = rounding_room(b, 4);
  const XBox q(XPoint(b[0] - pad, b[1] - pad), XPoint(b[2] + pad, b[3] + pad));
  std::vector<Found> found = collect(*x, m, q, classes, [](const XBox&) { return true; });
  std::sort(found.begin(), found.end(), walk_before);
  x->answer_valid = false;
  x->answer = positions_of(found);
  std::memcpy(x->answer_box, b, sizeof x->answer_box);
  x->answer_classes = classes;
  x->answer_valid = true;
  return x->answer;
}

std::vector<int32_t> index_boxes(int32_t m, const double* b, int32_t classes) {
  std::vector<int32_t> out;
  for (int32_t p : index_boxes_kept(m, b, classes))
    if (live_at(m, p)) out.push_back(p);  // a direct writer may have erased one in place
  return out;
}

std::vector<int32_t> index_segment(int32_t m, const double* s, double pad, int32_t classes) {
  Index* x = index_of(m);
  if (!x) return {};
  pad = std::max(pad, 0.0) + rounding_room(s, 4);
  const XBox q(XPoint(std::min(s[0], s[2]) - pad, std::min(s[1], s[3]) - pad),
               XPoint(std::max(s[0], s[2]) + pad, std::max(s[1], s[3]) + pad));
  std::vector<Found> found = collect(*x, m, q, classes, [&](const XBox& v) {
    const double b[4] = {v.min_corner().get<0>(), v.min_corner().get<1>(), v.max_corner().get<0>(),
                         v.max_corner().get<1>()};
    return segment_box_distance(s, b) <= pad * pad;
  });
  std::sort(found.begin(), found.end(), walk_before);
  return positions_of(found);
}

std::vector<int32_t> index_nearest(int32_t m, const double* pt, int32_t k, int32_t classes) {
  Index* x = index_of(m);
  if (!x || k <= 0) return {};
  settle_extents(*x);
  std::vector<Found> found;
  auto keep = [&](int32_t p, double dist) {
    if (!live_at(m, p)) return false;
    const int32_t c = class_of_record(m, p);
    if (classes != -1 && (c == 0 || (classes & (1 << c)) == 0)) return false;
    const size_t r = rec(p);
    found.push_back({c == 0 ? 9 : c, r < x->rseq.size() ? x->rseq[r] : 0, p, dist});
    return true;
  };
  for (int32_t p = x->everywhere.next(0); p != 0; p = x->everywhere.next(p)) keep(p, 0);
  for (const XValue& v : x->pending)
    if (extent_value_current(*x, v)) keep(v.second, box_distance(pt, v.first));
  // Each part of the tree nearest first, until k elements not taken before are taken
  // from it and the next value lies farther than its k-th (values at the k-th distance
  // are all taken: the walk order decides between them). An element some part held
  // nearer than the k nearest of the other is in neither's k nearest overall. A value
  // left behind that equals its record's filed box again counts once. The packed part
  // is walked best first and stops by itself; the added part is asked for a bounded
  // number of its nearest values and, when those run out before its answer is complete
  // (values skipped as stale, erased, taken or of another class, or a run at the k-th
  // distance), again for four times as many.
  const size_t before = found.size();
  for (int part = 0; part < 2; ++part) {
    const size_t before_part = found.size();
    const size_t total = part == 0 ? 0 : x->boxes.added_size();
    size_t want = part == 0 ? 0 : std::min(total, std::max<size_t>(16, 2 * static_cast<size_t>(k)));
    for (;;) {
      found.resize(before_part);
      int32_t taken = 0;
      double kth = 0;
      size_t seen = 0;
      bool complete = false;
      x->boxes.nearest(
          pt, part,
          [&](const XValue& v, double d) {
            ++seen;
            if (taken >= k && d > kth) {
              complete = true;
              return false;
            }
            const bool again = std::any_of(found.begin() + static_cast<long>(before), found.end(),
                                           [&](const Found& f) { return f.p == v.second; });
            if (again || !extent_value_current(*x, v) || !keep(v.second, d)) return true;
            if (++taken == k) kth = d;
            return true;
          },
          want);
      if (part == 0 || complete || seen < want || want >= total) break;
      want = std::min(total, want * 4);
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.dist != b.dist ? a.dist < b.dist : walk_before(a, b);
  });
  std::vector<int32_t> out;
  for (const Found& f : found) {
    if (static_cast<int32_t>(out.size()) == k) break;
    if (std::find(out.begin(), out.end(), f.p) == out.end()) out.push_back(f.p);
  }
  return out;
}

int index_filed_box(int32_t m, int32_t p, double* box) {
  Index* x = index_of(m);
  if (!x || !live_at(m, p)) return kBoxNone;
  settle_extents(*x);
  const size_t r = rec(p);
  if (r >= x->extent.size()) return kBoxNone;
  std::memcpy(box, x->extent[r].b, sizeof x->extent[r].b);
  return x->extent[r].kind;
}

void index_owner(int32_t m, int32_t p, int32_t old_owner, int32_t new_owner) {
  Index* x = fresh(m);
  if (!x) return;
  auto c = x->children.find(old_owner);
  if (c != x->children.end()) c->second.erase(p);
  if (new_owner != 0 && live_at(m, new_owner) && !is_container(gt_of(m, new_owner)))
    x->children[new_owner].insert(p);
}

void index_nested(int32_t m, int32_t set, int32_t member, bool linked) {
  Index* x = fresh(m);
  if (!x) return;
  if (linked) {
    x->set_parents[member].insert(set);
  } else {
    auto it = x->set_parents.find(member);
    if (it != x->set_parents.end()) {
      it->second.erase(set);
      if (it->second.empty()) x->set_parents.erase(it);
    }
  }
}

std::vector<int32_t> index_of_type(int32_t m, int32_t gt) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return out;
  for (int32_t p = it->second.next(0); p != 0; p = it->second.next(p))
    if (live_at(m, p) && gt_of(m, p) == gt) out.push_back(p);
  return out;
}

int32_t index_next_of_type(int32_t m, int32_t gt, int32_t after) {
  Index* x = index_of(m);
  if (!x) return 0;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return 0;
  for (int32_t q = it->second.next(after); q != 0; q = it->second.next(q))
    if (live_at(m, q) && gt_of(m, q) == gt) return q;
  return 0;
}

int32_t index_rank_of_type(int32_t m, int32_t gt, int32_t p) {
  Index* x = index_of(m);
  if (!x) return 0;
  auto it = x->by_type.find(gt);
  if (it == x->by_type.end()) return 0;
  int32_t n = 0, from = 0;
  if (x->rank_pos != 0 && x->rank_gt == gt && x->rank_pos <= p && live_at(m, x->rank_pos) &&
      gt_of(m, x->rank_pos) == gt) {
    from = x->rank_pos;
    n = x->rank - 1;
  }
  for (int32_t q = it->second.next(from == 0 ? 0 : from - 1); q != 0 && q <= p; q = it->second.next(q))
    if (live_at(m, q) && gt_of(m, q) == gt) ++n;
  if (live_at(m, p) && gt_of(m, p) == gt) {
    x->rank_gt = gt;
    x->rank_pos = p;
    x->rank = n;
  }
  return n;
}

std::vector<int32_t> index_children(int32_t m, int32_t owner) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->children.find(owner);
  if (it == x->children.end()) return out;
  for (int32_t q : it->second)
    if (live_at(m, q) && H(m, q + kHView) == owner) out.push_back(q);
  return out;
}

std::vector<int32_t> index_set_parents(int32_t m, int32_t set) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  auto it = x->set_parents.find(set);
  if (it == x->set_parents.end()) return out;
  for (int32_t q : it->second)
    if (live_at(m, q) && gt_of(m, q) == kGtNamedSet) out.push_back(q);
  return out;
}

std::vector<int32_t> index_attributes(int32_t m, int32_t number, int32_t kind, const char* text,
                                      int32_t length) {
  std::vector<int32_t> out;
  Index* x = index_of(m);
  if (!x) return out;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  int16_t v[3] = {static_cast<int16_t>(number), static_cast<int16_t>(kind),
                  static_cast<int16_t>(length)};
  for (size_t k = 0; k < sizeof v; ++k) mix(reinterpret_cast<const unsigned char*>(v)[k]);
  for (int32_t k = 0; k < length; ++k) mix(static_cast<unsigned char>(text[k]));
  auto range = x->attributes.equal_range(h | 1);
  for (auto a = range.first; a != range.second; ++a) out.push_back(a->second);
  std::sort(out.begin(), out.end());
  return out;
}

int32_t index_class_next(int32_t m, int32_t c, int32_t after) {
  Index* x = index_of(m);
  if (!x || c < 0 || c > 8) return 0;
  ClassSeq& o = x->order[c];
  size_t i = 0;
  if (after > 0) {
    size_t r = rec(after);
    uint64_t s = r < x->rseq.size() ? x->rseq[r] : 0;
    if (s == 0) {
      // Never filed here (the index was built again since it was handed out): the
      // build filed in position order, so go on after its position.
      while (i < o.pos.size() && !(seq_valid(*x, c, i) && o.pos[i] > after)) ++i;
    } else if (o.hint < o.seq.size() && o.seq[o.hint] == s) {
      i = o.hint + 1;
    } else {
      i = static_cast<size_t>(std::upper_bound(o.seq.begin(), o.seq.end(), s) - o.seq.begin());
    }
  }
  for (; i < o.pos.size(); ++i) {
    int32_t q = o.pos[i];
    if (seq_valid(*x, c, i) && live_at(m, q) && class_of_record(m, q) == c) {
      o.hint = i;
      return q;
    }
  }
  return 0;
}

// Compares the built index with a fresh build from the areas (entries for records that
// are no longer live, or whose type or owner changed, are tolerated: they are passed
// over when used). 0 when they agree, else a short reason.
}  // namespace kqs
