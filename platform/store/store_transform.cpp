/*
 * store_transform.cpp - transformation and copy of elements between placements.
 *
 * A placement is five doubles (x, y, cos, sin, scale) that put a local frame into the
 * model: p = (x, y) + scale R p_local; identity (0, 0, 1, 0, 1). Transforming from
 * placement A to placement B maps a point through A's inverse, then B: a similarity
 * with scale sB / sA and rotation B - A. The geometry of the common types is rewritten
 * by type (point, line in normal form, circle and arc, polyline, multi-line, text
 * position, symbol, ditto and part placements, curves in the curve library's layout, a
 * view's analysis and projection axis records); other types keep their data. A copy
 * (operation 131) re-creates the element with everything it owns in the store target
 * and then transforms the copy; the room for the whole copy is made sure of first, so
 * a copy is made whole or not at all.
 */
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "platform/store/store_internal.h"
#include "platform/store/view_records.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

// p' = k R F p + t, F the reflection in the x axis when flip is set (a reflection about
// a line is R(2 theta) F), else the identity.
struct Similarity {
  double c = 1, s = 0, k = 1, tx = 0, ty = 0;
  bool flip = false;
  void apply(double& x, double& y) const {
    rotate(x, y);
    x = k * x + tx;
    y = k * y + ty;
  }
  void rotate(double& x, double& y) const {
    const double fy = flip ? -y : y;
    double nx = c * x - s * fy, ny = s * x + c * fy;
    x = nx;
    y = ny;
  }
  double angle() const { return std::atan2(s, c); }
  // An angle of the local frame as it is seen after the map.
  double map_angle(double a) const { return angle() + (flip ? -a : a); }
};

bool make_similarity(const double* from, const double* to, Similarity* out) {
  double ha = std::hypot(from[2], from[3]), hb = std::hypot(to[2], to[3]);
  if (!(ha > 0) || !(hb > 0) || !(from[4] != 0) || !(to[4] != 0)) return false;
  double ca = from[2] / ha, sa = from[3] / ha, cb = to[2] / hb, sb = to[3] / hb;
  Similarity t;
  t.c = cb * ca + sb * sa;  // rotation B - A
  t.s = sb * ca - cb * sa;
  t.k = to[4] / from[4];
  // t = B.origin - k R A.origin
  t.tx = to[0] - t.k * (t.c * from[0] - t.s * from[1]);
  t.ty = to[1] - t.k * (t.s * from[0] + t.c * from[1]);
  *out = t;
  return true;
}

double get_d(int32_t m, int32_t d, int32_t word) {
  double v;
  std::memcpy(&v, &D(m, d + 2 + word), sizeof v);
  return v;
}
void set_d(int32_t m, int32_t d, int32_t word, double v) { std::memcpy(&D(m, d + 2 + word), &v, sizeof v); }

void point_at(int32_t m, int32_t d, int32_t word, const Similarity& t) {
  double x = get_d(m, d, word), y = get_d(m, d, word + 2);
  t.apply(x, y);
  set_d(m, d, word, x);
  set_d(m, d, word + 2, y);
}

// A frame of five doubles from `word`: its origin moves, its direction turns and its
// scale grows with the similarity, so what it measures keeps its frame coordinates.
void frame_at(int32_t m, int32_t d, int32_t word, const Similarity& t) {
  point_at(m, d, word, t);
  double dx = get_d(m, d, word + 4), dy = get_d(m, d, word + 6);
  t.rotate(dx, dy);
  set_d(m, d, word + 4, dx);
  set_d(m, d, word + 6, dy);
  set_d(m, d, word + 8, get_d(m, d, word + 8) * t.k);
}

// A view's analysis and projection axes (view_records.h) move with what the view holds;
// its projection view maps projection-axis coordinates, which the move keeps, and stays.
void view_records_at(int32_t m, int32_t d, int32_t n, const Similarity& t) {
  namespace v = kqs::views;
  if (n < v::kRecordWordsEnd || D(m, d + 2 + v::kTagWord) != v::kRecordTag) return;
  const int32_t bits = D(m, d + 2 + v::kBitsWord);
  if (bits & v::kHasAxis) frame_at(m, d, v::kAxisWord, t);
  if (bits & v::kHasProjectionAxis) frame_at(m, d, v::kProjectionAxisWord, t);
}

void transform_data(int32_t m, int32_t p, const Similarity& t) {
  int32_t d = H(m, p + kHData);
  int32_t n = block_words(m, d);
  int32_t gt = gt_of(m, p), sgt = sgt_of(m, p);
  switch (gt) {
    case 1:
      if (n >= 4) point_at(m, d, 0, t);
      break;
    case 2:
      if (n >= 10) {
        double a = get_d(m, d, 0), b = get_d(m, d, 2), c = get_d(m, d, 4);
        double u1 = get_d(m, d, 6), u2 = get_d(m, d, 8);
        double x1 = c * a + u1 * b, y1 = c * b - u1 * a;
        double x2 = c * a + u2 * b, y2 = c * b - u2 * a;
        t.apply(x1, y1);
        t.apply(x2, y2);
        t.rotate(a, b);
        set_d(m, d, 0, a);
        set_d(m, d, 2, b);
        set_d(m, d, 4, a * x1 + b * y1);
        set_d(m, d, 6, b * x1 - a * y1);
        set_d(m, d, 8, b * x2 - a * y2);
      }
      break;
    case 3:
      if (n >= 10) {
        point_at(m, d, 0, t);
        set_d(m, d, 4, get_d(m, d, 4) * t.k);
        // a reflection turns the sweep round: the arc keeps running from its start
        // angle to its end angle counter-clockwise by exchanging its ends
        const double a1 = t.map_angle(get_d(m, d, 6)), a2 = t.map_angle(get_d(m, d, 8));
        set_d(m, d, 6, t.flip ? a2 : a1);
        set_d(m, d, 8, t.flip ? a1 : a2);
      }
      break;
    case 15:
      if (sgt == 3) {
        for (int32_t w = 8; w + 4 <= n; w += 4) point_at(m, d, w, t);
      } else if (sgt == 2) {
        // Offset curve: its distance scales with the curve (the base moves by itself).
        if (kq_curve_spans(2, n) == 0) set_d(m, d, 8, get_d(m, d, 8) * t.k);
      } else if (int32_t spans = kq_curve_spans(sgt, n); spans >= 1) {
        // Spanned curve: the four control points of every span record and the end
        // point; weights and the stored range stay.
        for (int32_t k = 1; k <= spans; ++k)
          for (int32_t q = 0; q < 4; ++q) point_at(m, d, 2 * (10 * k - 6) + 4 * q, t);
        point_at(m, d, 2 * (4 + 10 * spans), t);
      }
      break;
    case 21:
      if (n >= 2) {
        // The point count as stored; a count the data cannot hold is cut to the data.
        double count = get_d(m, d, 0);
        int32_t room = (n - 2) / 4;
        int32_t pts = count >= 0 && count <= room ? static_cast<int32_t>(count) : (count > room ? room : 0);
        for (int32_t j = 0; j < pts && 2 + 4 * j + 4 <= n; ++j) point_at(m, d, 2 + 4 * j, t);
      }
      break;
    case 1000:
      if (n >= 7) point_at(m, d, 3, t);
      break;
    case 2001: case 2002: case 2003:
      if (n >= 10) {
        frame_at(m, d, 0, t);
        // a reflected ditto or symbol shows its content mirrored: its mirror word (data
        // word 12, after the count or symbol index and the detail or symbol number)
        // turns; data that ends before it has no room to say so
        if (t.flip && gt != 2003 && n >= 13) D(m, d + 2 + 12) = D(m, d + 2 + 12) != 0 ? 0 : 1;
      }
      break;
    case kGtView:
      view_records_at(m, d, n, t);
      break;
    default:
      break;
  }
}

// Moves one element's data and files it under its new box.
void transform_one(int32_t m, int32_t p, const Similarity& t) {
  transform_data(m, p, t);
  index_extent(m, p);
}

// What p owns (not p itself), each once.
void owned(int32_t m, int32_t p, std::vector<int32_t>* out) {
  std::vector<int32_t> tree = owned_tree(m, p);
  out->insert(out->end(), tree.begin() + 1, tree.end());
}

void transform_tree(int32_t m, int32_t p, const Similarity& t) {
  std::vector<int32_t> all{p};
  owned(m, p, &all);
  for (int32_t q : all) transform_one(m, q, t);
}

// Words an element's copy needs in the data area.
int32_t copy_words(int32_t m, int32_t p) {
  int32_t w = 0;
  for (int which : {kHData, kHData2, kHAttr}) {
    int32_t d = H(m, p + which);
    if (d) w += D(m, d);
  }
  // The copy carries the same attribute elements (or, in another model, new equal
  // ones): room for each attribute's carrier list to grow, and for a new element.
  if (gt_of(m, p) != kGtAttribute) {
    int32_t d = att_list(m, p);
    for (int32_t k = 1; k <= list_count(m, d); ++k) {
      int32_t a = D(m, d + 2 + k);
      if (!live_at(m, a)) continue;
      int32_t ad = att_list(m, a), data = H(m, a + kHData);
      w += 2 * (ad ? D(m, ad) : 0) + 16 + (data ? D(m, data) : 0);
    }
  }
  return w;
}

// Attribute elements carried by source sp of sm that its copy p in tm carries too.
int32_t copy_attributes(int32_t m, int32_t sp) {
  int32_t d = gt_of(m, sp) == kGtAttribute ? 0 : att_list(m, sp);
  return list_count(m, d);
}

void carry_attributes(int32_t sm, int32_t sp, int32_t tm, int32_t p) {
  if (gt_of(sm, sp) == kGtAttribute) return;
  int32_t d = att_list(sm, sp);
  for (int32_t k = 1; k <= list_count(sm, d); ++k) {
    int32_t a = D(sm, d + 2 + k);
    if (!live_at(sm, a)) continue;
    int32_t target = a;
    if (tm != sm) {  // another model: an equal attribute element of its own
      int32_t ad = H(sm, a + kHData);
      std::vector<int32_t> data(ad ? &D(sm, ad + 2) : nullptr, ad ? &D(sm, ad + 2) + block_words(sm, ad) : nullptr);
      const int32_t t[8] = {kGtAttribute, 0, 0, 0, 0, 0, 0, 0};
      if (create_in(tm, 0, t, static_cast<int32_t>(data.size()), data.data(), ad != 0, &target) != kOk)
        continue;
      for (int w : {kHType, kHEnds, kHStyle, kHStat}) H(tm, target + w) = H(sm, a + w);
      H(tm, target + kHStat) &= ~(kStModelHdr | kStOwns);
    }
    att_attach(tm, target, p, 0);
  }
}

std::vector<int32_t> block_copy(int32_t m, int32_t d) {
  if (d == 0) return {};
  return std::vector<int32_t>(&D(m, d + 2), &D(m, d + 2) + block_words(m, d));
}

// Copies one source record sp of model sm under owner `owner` of model tm (without
// what it owns); returns the new position, 0 when the record could not be made.
int32_t copy_one(int32_t sm, int32_t sp, int32_t tm, int32_t owner) {
  std::vector<int32_t> head(&H(sm, sp), &H(sm, sp) + kRecordWords);
  std::vector<int32_t> data = block_copy(sm, head[kHData]);
  std::vector<int32_t> attr = block_copy(sm, head[kHAttr]);
  // The type goes in with the record, so that a container gets its chain words and an
  // attribute may go onto any element; the other header words are copied after.
  const int32_t t[8] = {gt_of(sm, sp), 0, 0, 0, 0, 0, 0, 0};
  int32_t p = 0;
  if (create_in(tm, owner, t, static_cast<int32_t>(data.size()), data.data(), head[kHData] != 0, &p) != kOk)
    return 0;
  for (int w : {kHType, kHEnds, kHStyle, kHWork, kHStat}) H(tm, p + w) = head[w];
  H(tm, p + kHStat) &= ~kStModelHdr;
  // Filed again now that its kind is written: a curve's kind decides how its data give
  // its box, and the copies of a part's nest are not moved (and so not refiled) after.
  index_record(tm, p);
  if (head[kHAttr] && grow_block(tm, p, kHAttr, static_cast<int32_t>(attr.size())) == kOk && !attr.empty())
    std::memcpy(&D(tm, H(tm, p + kHAttr) + 2), attr.data(), attr.size() * 4);
  carry_attributes(sm, sp, tm, p);  // DATA2: the attribute list, never copied as words
  return p;
}

// The source tree of sp (sp first, then what it owns, parents before children),
// gathered before anything is copied, so that copies made inside the tree itself are
// never copied again.
struct TreeNode {
  int32_t pos;
  int32_t parent;  // index in the tree, -1 for the root
};
std::vector<TreeNode> source_tree(int32_t sm, int32_t sp) {
  std::vector<int32_t> order = owned_tree(sm, sp);
  std::unordered_map<int32_t, int32_t> index;
  std::vector<TreeNode> tree;
  for (int32_t q : order) {
    auto it = q == sp ? index.end() : index.find(H(sm, q + kHView));
    tree.push_back({q, it == index.end() ? -1 : it->second});
    index[q] = static_cast<int32_t>(tree.size() - 1);
  }
  return tree;
}

// Copies the tree under `owner` of model tm; returns the new root, 0 on failure.
int32_t copy_record(int32_t sm, int32_t sp, int32_t tm, int32_t owner) {
  std::vector<TreeNode> tree = source_tree(sm, sp);
  std::vector<int32_t> made(tree.size(), 0);
  for (size_t k = 0; k < tree.size(); ++k) {
    int32_t under = tree[k].parent < 0 ? owner : made[static_cast<size_t>(tree[k].parent)];
    made[k] = copy_one(sm, tree[k].pos, tm, under);
    if (made[k] == 0) return 0;
  }
  return made[0];
}

// Operation 31: a deep copy of a part element inside its model. Every part header of
// its nest is copied once at the top level (with its members), the copied part elements
// name the copied headers (data word 11, and header data word 30 the part element), the
// header's own words (link area 0-23, placement element 24 and 29, model header 27,
// contour 28) name the copies, and the new part element goes into the store target
// with its placement moved by t. Dittos keep the details they place. All room is made
// sure of first: whole or nothing.
constexpr int32_t kGtPart = 2003;
int32_t word_at(int32_t m, int32_t p, int32_t i) {
  const int32_t d = H(m, p + kHData);
  return d > 0 && i >= 0 && i < block_words(m, d) ? D(m, d + 2 + i) : 0;
}
void set_word_at(int32_t m, int32_t p, int32_t i, int32_t v) {
  const int32_t d = H(m, p + kHData);
  if (d > 0 && i >= 0 && i < block_words(m, d)) D(m, d + 2 + i) = v;
}
int32_t deep_copy_part(int32_t m, int32_t pe, const Similarity& t, Ep* result) {
  int32_t tm = 0, owner = 0;
  int32_t st = target(&tm, &owner);
  if (st != kOk) return st;
  if (tm != m || gt_of(m, pe) != kGtPart) return kBadArgument;
  const int32_t top = word_at(m, pe, 11);
  if (!live_at(m, top) || gt_of(m, top) != kGtPartHeader) return kBadArgument;
  // The nest: each header once, in discovery order.
  std::vector<int32_t> headers{top};
  std::unordered_map<int32_t, int32_t> index{{top, 0}};
  std::vector<std::vector<int32_t>> trees;
  int32_t words = copy_words(m, pe), records = 1;
  for (size_t k = 0; k < headers.size(); ++k) {
    std::vector<int32_t> all{headers[k]};
    owned(m, headers[k], &all);
    for (int32_t q : all) {
      words += copy_words(m, q);
      ++records;
      if (gt_of(m, q) != kGtPart) continue;
      const int32_t h = word_at(m, q, 11);
      if (h == top && q != pe) return kBadArgument;  // a part inside itself
      if (!live_at(m, h) || gt_of(m, h) != kGtPartHeader || index.count(h)) continue;
      index[h] = static_cast<int32_t>(headers.size());
      headers.push_back(h);
    }
    trees.push_back(std::move(all));
  }
  if (room(m, records, words) != kOk) return kFull;
  const int32_t hneed = mword(m, kMHeaderEnd) + records * kRecordWords;
  if (ensure_area(m, 0, hneed) != kOk || ensure_area(m, 1, mword(m, kMDataEnd) + words) != kOk) return kNoMemory;
  if (m == kq::bw(MD, 2) && C_group_extend(hneed / kRecordWords) != 0) return kNoMemory;
  // Copy every header tree, keeping old -> new for each record of the tree.
  std::vector<int32_t> new_header(headers.size(), 0);
  std::vector<std::unordered_map<int32_t, int32_t>> maps(headers.size());
  for (size_t k = 0; k < headers.size(); ++k) {
    std::vector<TreeNode> tree = source_tree(m, headers[k]);
    std::vector<int32_t> made(tree.size(), 0);
    for (size_t j = 0; j < tree.size(); ++j) {
      const int32_t under = tree[j].parent < 0 ? 0 : made[static_cast<size_t>(tree[j].parent)];
      made[j] = copy_one(m, tree[j].pos, m, under);
      if (made[j] == 0) return kNoMemory;
      maps[k][tree[j].pos] = made[j];
    }
    new_header[k] = made[0];
  }
  for (size_t k = 0; k < headers.size(); ++k) {
    const int32_t oh = headers[k], nh = new_header[k];
    for (int32_t i = 0; i <= 23; ++i)
      if (word_at(m, nh, i) == oh) set_word_at(m, nh, i, nh);
    for (int32_t i : {24, 27, 28, 29}) {
      auto it = maps[k].find(word_at(m, nh, i));
      if (it != maps[k].end()) set_word_at(m, nh, i, it->second);
    }
    for (const auto& [old_pos, now] : maps[k]) {
      if (gt_of(m, now) != kGtPart) continue;
      auto h = index.find(word_at(m, now, 11));
      if (h == index.end()) continue;
      const int32_t inner = new_header[static_cast<size_t>(h->second)];
      set_word_at(m, now, 11, inner);
      set_word_at(m, inner, 30, now);
    }
  }
  const int32_t np = copy_one(m, pe, m, owner);
  if (np == 0) return kNoMemory;
  transform_one(m, np, t);
  set_word_at(m, np, 11, new_header[0]);
  set_word_at(m, new_header[0], 30, np);
  *result = {m, np};
  return kOk;
}

// Operation 1010, the placement of a part element: the element and what it owns move
// from `from` to `to` as with operation 10, and the placement's direction is made a unit
// vector again, so that placements applied one after the other do not drift. Only a
// part element (2003) is placed: 300 for any other element.
// The placement direction of a part element made a unit vector again.
void unit_direction(int32_t m, int32_t p) {
  int32_t d = H(m, p + kHData);
  if (block_words(m, d) >= 10) {
    double dx = get_d(m, d, 4), dy = get_d(m, d, 6), h = std::hypot(dx, dy);
    if (h > 0) {
      set_d(m, d, 4, dx / h);
      set_d(m, d, 6, dy / h);
    }
  }
}

int32_t place_part(int32_t m, int32_t p, const Similarity& t) {
  if (gt_of(m, p) != 2003) return kBadArgument;
  transform_tree(m, p, t);
  unit_direction(m, p);
  return kOk;
}

// Operations 1021 and 1121, the copies of a part in the drawing: operation 31's deep
// copy (the whole nest, the new part element in the store target at `to`), its
// placement direction made a unit vector as operation 1010 does. 1121, the shared copy,
// takes only a local part (sub type 10 or 20 of the part element): 300 for another;
// the copy joins no shared set here (the caller links it with its source).
int32_t copy_part(int32_t op, int32_t m, int32_t pe, const Similarity& t, Ep* result) {
  if (gt_of(m, pe) != kGtPart) return kBadArgument;
  const int32_t kind = sgt_of(m, pe);
  if (op == 1121 && kind != 10 && kind != 20) return kBadArgument;
  if (kq_inject_hit("C_mgrpl_trelem")) return kFull;
  const int32_t st = deep_copy_part(m, pe, t, result);
  if (st == kOk) unit_direction(result->model, result->pos);
  return st;
}

}  // namespace

// Operation 131: copy e (with what it owns) into the store target and transform the
// copy from `from` to `to`; operation 31: the deep copy of a part element (its whole
// nest of headers, see deep_copy_part) into the store target of its model; operation
// 1010 places a part element (place_part); 1021 and 1121 copy a part in the drawing
// (copy_part); any other operation transforms e and what it
// owns in place. out names the result.
KQ_EXPORT int32_t C_mgrpl_trelem(int32_t op, const double* from, const double* to,
                                 const int32_t* e, int32_t* out, int32_t* status) {
  Ep x = live(e);
  Similarity t;
  int32_t st = kOk;
  if (!x) st = kBadPointer;
  else if (from == nullptr || to == nullptr || !make_similarity(from, to, &t)) st = kBadArgument;
  Ep result{};
  if (st == kOk && op == 31) {
    st = kq_inject_hit("C_mgrpl_trelem") ? kFull : deep_copy_part(x.model, x.pos, t, &result);
  } else if (st == kOk && op == 131) {
    int32_t tm, owner;
    st = target(&tm, &owner);
    if (st == kOk && !model_loaded(tm)) st = kBadPointer;
    std::vector<int32_t> all{x.pos};
    if (st == kOk) owned(x.model, x.pos, &all);
    int32_t words = 0;
    for (int32_t q : all) words += copy_words(x.model, q);
    int32_t records = static_cast<int32_t>(all.size());
    if (st == kOk && tm != x.model)
      for (int32_t q : all) records += copy_attributes(x.model, q);
    if (st == kOk && room(tm, records, words) != kOk) st = kFull;
    if (st == kOk && kq_inject_hit("C_mgrpl_trelem")) st = kFull;  // a full model (tests)
    if (st == kOk) {
      int32_t hneed = mword(tm, kMHeaderEnd) + records * kRecordWords;
      if (ensure_area(tm, 0, hneed) != kOk || ensure_area(tm, 1, mword(tm, kMDataEnd) + words) != kOk)
        st = kNoMemory;
      else if (tm == kq::bw(MD, 2) && C_group_extend(hneed / kRecordWords) != 0)
        st = kNoMemory;
    }
    if (st == kOk) {
      int32_t p = copy_record(x.model, x.pos, tm, owner);
      if (p == 0) {
        st = kNoMemory;
      } else {
        transform_tree(tm, p, t);
        result = {tm, p};
      }
    }
  } else if (st == kOk && (op == 1021 || op == 1121)) {
    st = copy_part(op, x.model, x.pos, t, &result);
  } else if (st == kOk && op == 1010) {
    st = place_part(x.model, x.pos, t);
    if (st == kOk) result = x;
  } else if (st == kOk && kq_inject_hit("C_mgrpl_trelem:in-place")) {
    st = kFull;  // a placement that cannot be written (tests): nothing moved
  } else if (st == kOk) {
    transform_tree(x.model, x.pos, t);
    result = x;
  }
  put_ep(out, result);
  if (status) *status = st;
  return st;
}

// Transforms every element a container owns: transform10 is the two placements.
KQ_EXPORT int32_t C_merpl_telemcnt(const double* transform10, const int32_t* container,
                                   int32_t* status) {
  Ep c = live(container);
  Similarity t;
  int32_t st = kOk;
  if (!c) st = kBadPointer;
  else if (transform10 == nullptr || !make_similarity(transform10, transform10 + 5, &t))
    st = kBadArgument;
  if (st == kOk) {
    std::vector<int32_t> all;
    owned(c.model, c.pos, &all);
    for (int32_t q : all) transform_one(c.model, q, t);
  }
  if (status) *status = st;
  return st;
}

KQ_EXPORT int32_t C_geom_telem(const double* from, const double* to, const int32_t* e) {
  Ep x = live(e);
  Similarity t;
  if (!x) return kBadPointer;
  if (from == nullptr || to == nullptr || !make_similarity(from, to, &t)) return kBadArgument;
  transform_one(x.model, x.pos, t);
  return kOk;
}

// Reflects an element and everything it owns about the line through point with the
// direction given (any length but 0): p' = 2 (P + ((p - P) . d) d) - p.
KQ_EXPORT int32_t kq_store_reflect(const int32_t* e, const double* point, const double* direction) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  if (point == nullptr || direction == nullptr) return kBadArgument;
  const double h = std::hypot(direction[0], direction[1]);
  if (!(h > 0) || !std::isfinite(h) || !std::isfinite(point[0]) || !std::isfinite(point[1])) return kBadArgument;
  const double dx = direction[0] / h, dy = direction[1] / h;
  Similarity t;
  t.flip = true;
  t.c = dx * dx - dy * dy;  // R(2 theta)
  t.s = 2 * dx * dy;
  double px = point[0], py = point[1];
  t.rotate(px, py);
  t.tx = point[0] - px;
  t.ty = point[1] - py;
  transform_tree(x.model, x.pos, t);
  return kOk;
}
