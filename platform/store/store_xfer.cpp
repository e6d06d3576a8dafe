/*
 * store_xfer.cpp - store calls of the model transfer: the extra-records check, set
 * queries, the symbol table of the current model (entries by sheet pair, an element's
 * symbol index and the entries' use counts, erasure of unused entries), offset spans of
 * curves, placement counts, details by number and hatch pattern registration.
 *
 * Data layouts these calls own (see DESIGN.md, "Transfer support"):
 *   2001, 2002, 2003  data word 10: the ditto or part count (2001, 2003), the symbol
 *                     index (2002, an entry of the symbol table counted from 1)
 *   15 SUBGT 0, 1, 4  data word length - 4: the number of offset curves that take a
 *                     span of it (the curve layout's offset-count word)
 *   15 SUBGT 2        data word 10: the header position of its parent curve
 *                     (the curve layout is described in platform/util/CURVES.md)
 *   3007              data word 0: the detail number
 *   3004              the symbol table: 4 words per entry (reference, sheet pair, use
 *                     count), block length 2 + 4 n
 */
#include "kq/kqvmi_paste.h"
#include "platform/store/store_internal.h"
#include "kq/kqcurve.h"
#include "platform/util/block_words.h"

using namespace kqs;

namespace {

constexpr int32_t kGtSymbolTable = 3004;
constexpr int32_t kPlacementCount = 10;
constexpr int32_t kSymbolIndex = 10;

int32_t data_word(const Ep& x, int32_t i) {
  int32_t d = H(x.model, x.pos + kHData);
  return (d > 0 && i < block_words(x.model, d)) ? D(x.model, d + 2 + i) : 0;
}

bool set_data_word(const Ep& x, int32_t i, int32_t v) {
  int32_t d = H(x.model, x.pos + kHData);
  if (d <= 0 || i < 0 || i >= block_words(x.model, d)) return false;
  D(x.model, d + 2 + i) = v;
  return true;
}

bool spanned_curve(const Ep& x) {
  int32_t s = sgt_of(x.model, x.pos);
  return gt_of(x.model, x.pos) == 15 && (s == 0 || s == 1 || s == 4);
}
bool offset_curve(const Ep& x) {
  return gt_of(x.model, x.pos) == 15 && sgt_of(x.model, x.pos) == 2;
}

// The offset-count word of a spanned curve and the parent word of an offset curve, in
// the curve layout; -1 when the data length belies the layout (nothing is read or
// written then, so the range words stay the range).
int32_t offset_count_word(const Ep& x) {
  int32_t n = block_words(x.model, H(x.model, x.pos + kHData));
  return kq_curve_spans(sgt_of(x.model, x.pos), n) >= 1 ? n - 4 : -1;
}
int32_t parent_word(const Ep& x) {
  return kq_curve_spans(2, block_words(x.model, H(x.model, x.pos + kHData))) == 0 ? 10 : -1;
}

// Entries of the current model's symbol table.
int32_t table_entries() {
  int32_t t[2];
  if (C_meqry_getmdlh(kGtSymbolTable, t) != 0) return 0;
  int32_t d = H(t[0], t[1] + kHData);
  return d > 0 ? block_words(t[0], d) / 4 : 0;
}

}  // namespace

// 0: the element may carry extra records (the writer asks the style, width and
// hidden-line queries); 1: not a live element.
KQ_EXPORT int32_t C_mgqry_ptrck2(const int32_t* e, int32_t* /*index*/, int32_t* /*length*/) {
  return live(e) ? 0 : 1;
}

// The set record of any element: type the set's GT (0 when e is not a set), sub its
// SUBGT (0 likewise), count its members (a named set's member 0 included; for an element
// that owns components without being a container, its components; else 0), parents the number of sets e belongs to (for a named set, the sets it is
// nested in). 0, or 150 with all four 0 for a pointer that is not a live element.
KQ_EXPORT int32_t C_meqry_qryset(const int32_t* set, int32_t* type, int32_t* sub, int32_t* count,
                                 int32_t* parents) {
  int32_t t = 0, s = 0, n = 0, p = 0;
  Ep x = live(set);
  if (x) {
    int32_t gt = gt_of(x.model, x.pos);
    if (is_set_type(gt)) {
      t = gt;
      s = sgt_of(x.model, x.pos);
      n = C_meqry_memcnt(set);
    } else if (!is_container(gt) && can_own(gt)) {
      n = static_cast<int32_t>(index_children(x.model, x.pos).size());  // its components
    }
    if (gt == kGtNamedSet) p = static_cast<int32_t>(index_set_parents(x.model, x.pos).size());
    else if (!is_set_type(gt)) p = list_count(x.model, H(x.model, x.pos + kHSet));
  }
  if (type) *type = t;
  if (sub) *sub = s;
  if (count) *count = n;
  if (parents) *parents = p;
  return x ? kOk : kBadPointer;
}

// op 3 (by page and number) and op 4 (by sheet pair): the entry (from 1) whose fields
// 2 and 3 are page and number; status 0 found, 1 not.
KQ_EXPORT void C_meqry_qrysym(int32_t op, int32_t* index, int32_t* x, const int32_t* page,
                              const int32_t* number, int32_t* y, int32_t* status) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (index) *index = 0;
  int32_t st = 1;
  if ((op == 3 || op == 4) && page != nullptr && number != nullptr) {
    int32_t n = table_entries();
    for (int32_t i = 0; i < n; ++i) {
      if (C_meqry_gtssydat(i, 2) == *page && C_meqry_gtssydat(i, 3) == *number) {
        if (index) *index = i + 1;
        st = 0;
        break;
      }
    }
  }
  if (status) *status = st;
}

KQ_EXPORT int32_t C_meqry_gtsymidx(const int32_t* e) {
  Ep x = live(e);
  return x && gt_of(x.model, x.pos) == 2002 ? data_word(x, kSymbolIndex) : 0;
}

KQ_EXPORT int32_t C_merpl_chsymidx(const int32_t* e, int32_t index) {
  Ep x = live(e);
  if (!x || gt_of(x.model, x.pos) != 2002) return kBadPointer;
  return set_data_word(x, kSymbolIndex, index) ? kOk : kBadArgument;
}

// Raises the use count of the element's symbol-table entry.
KQ_EXPORT int32_t C_merpl_adscnt(const int32_t* e, int32_t add) {
  int32_t i = C_meqry_gtsymidx(e);
  if (i < 1 || i > table_entries()) return kBadArgument;
  return C_merpl_ptssydat(i - 1, 4, C_meqry_gtssydat(i - 1, 4) + add);
}

KQ_EXPORT int32_t C_meqry_getoffsp(const int32_t* curve) {
  Ep x = live(curve);
  return x && spanned_curve(x) && offset_count_word(x) >= 0 ? data_word(x, offset_count_word(x))
                                                            : 0;
}

KQ_EXPORT int32_t C_meqry_getparsp(const int32_t* curve) {
  Ep x = live(curve);
  return x && offset_curve(x) && parent_word(x) >= 0 ? data_word(x, parent_word(x)) : 0;
}

KQ_EXPORT int32_t C_merpl_chgoffsp(const int32_t* curve, int32_t a, int32_t /*b*/) {
  Ep x = live(curve);
  if (!x || !spanned_curve(x)) return kBadPointer;
  return set_data_word(x, offset_count_word(x), a) ? kOk : kBadArgument;
}

KQ_EXPORT int32_t C_merpl_chgparsp(const int32_t* curve, const int32_t* parent) {
  Ep x = live(curve), p = live(parent);
  if (!x || !offset_curve(x) || !p || p.model != x.model || !spanned_curve(p)) return kBadPointer;
  return set_data_word(x, parent_word(x), p.pos) ? kOk : kBadArgument;
}

// Counts the offset curve on its parent's offset spans.
KQ_EXPORT int32_t C_merpl_addosp(const int32_t* curve, int32_t* status) {
  Ep x = live(curve);
  int32_t st = kBadPointer;
  if (x && offset_curve(x)) {
    int32_t par[2] = {x.model, parent_word(x) >= 0 ? data_word(x, parent_word(x)) : 0};
    Ep p = live(par);
    int32_t w = p && spanned_curve(p) ? offset_count_word(p) : -1;
    if (w >= 0) st = set_data_word(p, w, data_word(p, w) + 1) ? kOk : kBadArgument;
  }
  if (status) *status = st;
  return st;
}

KQ_EXPORT int32_t C_merpl_addcnt(const int32_t* e, int32_t add) {
  Ep x = live(e);
  if (!x) return kBadPointer;
  int32_t gt = gt_of(x.model, x.pos);
  if (gt != 2001 && gt != 2003) return kBadArgument;
  return set_data_word(x, kPlacementCount, data_word(x, kPlacementCount) + add) ? kOk
                                                                             : kBadArgument;
}

// Clears the entries of the current model's symbol table whose use count is 0.
KQ_EXPORT void C_meers_erases(int32_t /*op*/, int32_t* count) {
  int32_t n = table_entries(), cleared = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (C_meqry_gtssydat(i, 4) > 0) continue;
    if (C_meqry_gtssydat(i, 1) == 0 && C_meqry_gtssydat(i, 2) == 0 && C_meqry_gtssydat(i, 3) == 0)
      continue;
    for (int32_t f = 1; f <= 4; ++f) C_merpl_ptssydat(i, f, 0);
    ++cleared;
  }
  if (count) *count = cleared;
}

// The detail of the current model whose number (data word 0) is *number.
KQ_EXPORT void C_meqry_dcheck(const int32_t* number, int32_t* detail, int32_t* status) {
  put_ep(detail, {});
  int32_t st = 1, m = kq::bw(MD, 2);
  if (number != nullptr && model_loaded(m)) {
    int32_t end = mword(m, kMHeaderEnd);
    for (int32_t p = 1; p + kRecordWords - 1 <= end; p += kRecordWords) {
      if (!live_at(m, p) || gt_of(m, p) != kGtDetail) continue;
      if (data_word(Ep{m, p}, 0) == *number) {
        put_ep(detail, {m, p});
        st = 0;
        break;
      }
    }
  }
  if (status) *status = st;
}

// Pattern registration: the pattern element must be live.
KQ_EXPORT int32_t C_merpl_stptrn(int32_t /*number*/, const int32_t* pattern, int32_t* status) {
  int32_t st = live(pattern) ? kOk : kBadPointer;
  if (status) *status = st;
  return st;
}
