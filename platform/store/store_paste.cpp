/*
 * store_paste.cpp - the copy services of cut and paste: a plain copy of an element
 * (with what it owns) into the store target, the move of a copy from one placement to
 * another, the circle fix after a move and clearing every work word of the current
 * model.
 *
 *   C_mgcrt_cpcpels  copy without attributes and with work words 0
 *   C_merpl_telems   similarity map from placement `from` to placement `to`
 *   C_mgrpl_fixelm   arc angles back into [0, 2 pi)
 *   C_mgrpl_clrwork  work word 0 on every record of the current model
 *   C_meqry_splchk   the components of an annotation or compound, in position order
 *   C_mgers_erschk   the erase check (erase protection)
 */
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

std::vector<int32_t> words_of(int32_t m, int32_t d) {
  if (d == 0) return {};
  return std::vector<int32_t>(&D(m, d + 2), &D(m, d + 2) + block_words(m, d));
}

// One record of sm copied under owner of tm, without its attribute list; 0 on failure.
int32_t copy_bare(int32_t sm, int32_t sp, int32_t tm, int32_t owner) {
  std::vector<int32_t> head(&H(sm, sp), &H(sm, sp) + kRecordWords);
  std::vector<int32_t> data = words_of(sm, head[kHData]);
  std::vector<int32_t> attr = words_of(sm, head[kHAttr]);
  const int32_t t[8] = {gt_of(sm, sp), 0, 0, 0, 0, 0, 0, 0};
  int32_t p = 0;
  if (create_in(tm, owner, t, static_cast<int32_t>(data.size()), data.data(), head[kHData] != 0, &p) != kOk)
    return 0;
  for (int w : {kHType, kHEnds, kHStyle, kHStat}) H(tm, p + w) = head[w];
  H(tm, p + kHWork) = 0;
  H(tm, p + kHStat) &= ~(kStModelHdr | kStBright);
  if (head[kHAttr] && grow_block(tm, p, kHAttr, static_cast<int32_t>(attr.size())) == kOk && !attr.empty())
    std::memcpy(&D(tm, H(tm, p + kHAttr) + 2), attr.data(), attr.size() * 4);
  index_record(tm, p);
  return p;
}

int32_t bare_words(int32_t m, int32_t p) {
  int32_t w = 0;
  for (int which : {kHData, kHAttr}) {
    int32_t d = H(m, p + which);
    if (d) w += D(m, d);
  }
  return w;
}

}  // namespace

// Copies e with what it owns into the store target (the current model's unless set
// otherwise). The copy carries no attribute element (the caller attaches the ones it
// wants) and has work word 0 and no highlight; its header words, data and attribute
// records are the source's. 0, 100 (no room, nothing made), 150 bad pointer, 212.
KQ_EXPORT int32_t C_mgcrt_cpcpels(const int32_t* e, int32_t* /*scratch*/, int32_t* out,
                                  int32_t* status) {
  Ep x = live(e);
  int32_t st = x ? kOk : kBadPointer;
  int32_t tm = 0, owner = 0;
  if (st == kOk) st = target(&tm, &owner);
  if (st == kOk && !model_loaded(tm)) st = kBadPointer;
  std::vector<int32_t> all;
  if (st == kOk) all = owned_tree(x.model, x.pos);
  int32_t words = 0;
  for (int32_t q : all) words += bare_words(x.model, q);
  int32_t records = static_cast<int32_t>(all.size());
  if (st == kOk && (room(tm, records, words) != kOk || kq_inject_hit("C_mgcrt_cpcpels"))) st = kFull;
  if (st == kOk) {
    int32_t hneed = mword(tm, kMHeaderEnd) + records * kRecordWords;
    if (ensure_area(tm, 0, hneed) != kOk || ensure_area(tm, 1, mword(tm, kMDataEnd) + words) != kOk)
      st = kNoMemory;
    else if (tm == kq::bw(MD, 2) && C_group_extend(hneed / kRecordWords) != 0)
      st = kNoMemory;
  }
  Ep result{};
  if (st == kOk) {
    // owned_tree gives parents before children: each copy goes under its parent's copy.
    std::unordered_map<int32_t, int32_t> made;
    for (int32_t q : all) {
      int32_t src_owner = H(x.model, q + kHView);
      auto it = q == x.pos ? made.end() : made.find(src_owner);
      int32_t under = it == made.end() ? owner : it->second;
      int32_t p = copy_bare(x.model, q, tm, under);
      if (p == 0) {
        st = kNoMemory;
        break;
      }
      made[q] = p;
    }
    if (st == kOk) result = {tm, made[x.pos]};
    else if (!made.empty()) {
      int32_t root[2] = {tm, made[x.pos]};
      int32_t ignored = 0;
      if (made.count(x.pos)) C_mgers_erasee(root, &ignored);
    }
  }
  put_ep(out, result);
  if (status) *status = st;
  return st;
}

KQ_EXPORT int32_t C_merpl_telems(const double* from, const double* to, const int32_t* e) {
  int32_t out[2] = {0, 0}, st = 0;
  return C_mgrpl_trelem(1, from, to, e, out, &st);
}

// Arcs keep their angles in [0, 2 pi) after a move; other elements are left as they are.
KQ_EXPORT int32_t C_mgrpl_fixelm(const int32_t* e, int32_t* word) {
  if (word) *word = 0;
  Ep x = live(e);
  if (!x) return kBadPointer;
  if (gt_of(x.model, x.pos) != 3) return kOk;
  int32_t d = H(x.model, x.pos + kHData);
  if (block_words(x.model, d) < 10) return kOk;
  const double two_pi = 2 * std::acos(-1.0);
  // A full circle (its arc spans a whole turn, wherever a turn moved its start) stays
  // whole: (0, 2 pi). Normalising both ends alone would give it an empty arc.
  double ends[2];
  std::memcpy(ends, &D(x.model, d + 2 + 6), sizeof ends);
  if (std::isfinite(ends[0]) && std::isfinite(ends[1]) && ends[1] - ends[0] >= two_pi * (1 - 1e-12)) {
    const double whole[2] = {0, two_pi};
    std::memcpy(&D(x.model, d + 2 + 6), whole, sizeof whole);
    return kOk;
  }
  for (int k = 3; k <= 4; ++k) {
    double a;
    std::memcpy(&a, &D(x.model, d + 2 + 2 * k), sizeof a);
    if (!std::isfinite(a)) continue;
    double n = std::fmod(a, two_pi);
    if (n < 0) n += two_pi;
    if (k == 4 && n == 0 && a != 0) n = two_pi;  // a full circle keeps its end
    std::memcpy(&D(x.model, d + 2 + 2 * k), &n, sizeof n);
  }
  return kOk;
}

KQ_EXPORT int32_t C_mgrpl_clrwork(void) {
  int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m)) return kBadPointer;
  int32_t end = mword(m, kMHeaderEnd);
  // An erased record's work word is 0 already (its words 1 to 11 are 0 but the status
  // word), so no record is asked whether it is live: one strided pass over the header
  // area, writing only the words that are not 0 (most are), so that clean lines stay clean.
  int32_t* w = &H(m, 1 + kHWork);  // the work word of the record at position 1
  for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords, w += kRecordWords)
    if (*w != 0) *w = 0;
  return kOk;
}

// The i-th component (from 0) of an element that owns components without being a
// container (an annotation, a compound), in position order: 0, or 1 and (0, 0) past the
// end or for an element that has none.
KQ_EXPORT int32_t C_meqry_splchk(const int32_t* e, int32_t index, int32_t* member) {
  Ep x = live(e);
  put_ep(member, {});
  if (!x || index < 0 || is_container(gt_of(x.model, x.pos))) return 1;
  std::vector<int32_t> parts = index_children(x.model, x.pos);
  if (static_cast<size_t>(index) >= parts.size()) return 1;
  put_ep(member, {x.model, parts[static_cast<size_t>(index)]});
  return 0;
}

// The erase check: 0 erasable, 1 erase-protected (refused), 150 not a live element;
// 2 (it stays, for now) when a test injects a failure of the call.
KQ_EXPORT void C_mgers_erschk(const int32_t* e, int32_t* status) {
  Ep x = live(e);
  int32_t st = !x ? kBadPointer : (H(x.model, x.pos + kHStat) & kStEraseProt) ? 1 : kOk;
  if (st == kOk && kq_inject_hit("C_mgers_erschk")) st = 2;
  if (status) *status = st;
}

// Detail names: eight characters in attribute record 3070 of the detail (two words), so
// that they travel with the detail through saves, copies and the cut model.
namespace {
constexpr int32_t kDetailNameRecord = 3070;
bool is_detail(const int32_t* e) {
  Ep x = live(e);
  return x && gt_of(x.model, x.pos) == kGtDetail;
}
}  // namespace

KQ_EXPORT void C_merpl_ptdlnm(const int32_t* detail, const char* name8, int32_t* status) {
  int32_t st = kOk;
  if (!is_detail(detail) || name8 == nullptr) st = kBadPointer;
  if (st == kOk) {
    int32_t w[2] = {0, 0};
    std::memcpy(w, name8, 8);
    st = C_mgrpl_repadta(detail, 1, kDetailNameRecord, 2, w);
  }
  if (status) *status = st;
}

KQ_EXPORT void C_meqry_gtdlnm(int32_t /*one*/, const int32_t* detail, char* name8, int32_t* status) {
  int32_t st = 1;
  if (name8) std::memset(name8, ' ', 8);
  if (is_detail(detail)) {
    int32_t w[2] = {0, 0}, length = 0;
    if (C_mgqry_retadta(detail, 2, 1, kDetailNameRecord, &length, w) == 0 && length >= 2) {
      if (name8) std::memcpy(name8, w, 8);
      st = 0;
    }
  }
  if (status) *status = st;
}
