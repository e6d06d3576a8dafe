// store_attr.cpp - attribute elements shared by many carriers.
//
// An attribute element (type 3008) is carried by any number of elements, and an element
// carries any number of attribute elements, both in order. Both directions are list
// blocks [length][owner][count][entries] named by header word DATA2 (p + 6): on a carrier
// the list of its attribute elements (the list C_mgqry_getatptr gives), on an attribute
// element the list of its carriers. The two lists always name each other. An attribute
// element lives as long as some element carries it: when its last carrier lets it go
// (detach or erasure) it is erased.
#include <cstring>

#include "kq/kqvmi.h"
#include "kq/blocks.h"
#include "store_internal.h"

namespace kqs {

int32_t att_list(int32_t model, int32_t p) {
  int32_t d = H(model, p + kHData2);
  // A direct writer empties a list by clearing its control word: no list then.
  return d > 0 && D(model, d + 1) == p ? d : 0;
}

namespace {
// Data words list_add needs to put one more entry into p's list.
int32_t growth_words(int32_t model, int32_t p) {
  int32_t d = att_list(model, p);
  int32_t count = list_count(model, d);
  int32_t cap = d > 0 ? block_words(model, d) - 1 : 0;
  if (count + 1 <= cap) return 0;
  return (count < 4 ? 4 : count * 2) + 3;
}

bool lists(int32_t model, int32_t p, int32_t entry) {
  int32_t d = att_list(model, p);
  for (int32_t k = 1; k <= list_count(model, d); ++k)
    if (D(model, d + 2 + k) == entry) return true;
  return false;
}

void drop_entry(int32_t model, int32_t p, int32_t entry) {
  int32_t d = att_list(model, p);
  if (d == 0) return;
  list_remove(model, d, entry);
  if (list_count(model, d) == 0) {  // an emptied list goes: getatptr gives 0
    free_block(model, d);
    H(model, p + kHData2) = 0;
  }
}

void forget_dead_list(int32_t model, int32_t p) {
  if (H(model, p + kHData2) != 0 && att_list(model, p) == 0) H(model, p + kHData2) = 0;
}
}  // namespace

int32_t att_room(int32_t model, int32_t a, int32_t e) {
  return room(model, 0, growth_words(model, a) + growth_words(model, e));
}

int32_t att_attach(int32_t model, int32_t a, int32_t e, int32_t at) {
  if (lists(model, e, a)) return kOk;  // carried already: nothing changes
  int32_t st = att_room(model, a, e);
  if (st != kOk) return st;
  forget_dead_list(model, a);
  forget_dead_list(model, e);
  st = list_add(model, e, kHData2, a, at);
  if (st == kOk) {
    st = list_add(model, a, kHData2, e, 0);
    if (st != kOk) drop_entry(model, e, a);
  }
  if (st == kOk) {
    int32_t d = H(model, e + kHData2);
    D(model, d + 1) = e;
    D(model, H(model, a + kHData2) + 1) = a;
  }
  return st;
}

bool att_detach(int32_t model, int32_t a, int32_t e) {
  if (!lists(model, e, a)) return false;
  drop_entry(model, e, a);
  drop_entry(model, a, e);
  return true;
}

void att_erasing(int32_t model, int32_t p, std::vector<int32_t>* orphans) {
  int32_t d = att_list(model, p);
  if (d == 0) return;
  bool attribute = gt_of(model, p) == kGtAttribute;
  for (int32_t k = list_count(model, d); k >= 1; --k) {
    int32_t other = D(model, d + 2 + k);
    if (!live_at(model, other)) continue;
    drop_entry(model, other, p);
    if (!attribute && gt_of(model, other) == kGtAttribute && att_list(model, other) == 0 && orphans)
      orphans->push_back(other);
  }
}

}  // namespace kqs

using namespace kqs;

namespace {
// The attribute element att, resolved; a null Ep when it is not one.
Ep attribute(const int32_t* att) {
  Ep a = live(att);
  if (a && gt_of(a.model, a.pos) != kGtAttribute) return {};
  return a;
}
}  // namespace

KQ_EXPORT int32_t C_mgqry_getatptr(const int32_t* e) {
  Ep x = live(e);
  if (!x || gt_of(x.model, x.pos) == kGtAttribute) return 0;
  return att_list(x.model, x.pos);
}

KQ_EXPORT int32_t C_meqry_attcnt(const int32_t* e) {
  Ep x = live(e);
  if (!x || gt_of(x.model, x.pos) == kGtAttribute) return 0;
  return list_count(x.model, att_list(x.model, x.pos));
}

KQ_EXPORT int32_t C_meqry_getatt(const int32_t* e, int32_t /*one*/, int32_t index, int32_t* att) {
  put_ep(att, {});
  Ep x = live(e);
  if (!x || gt_of(x.model, x.pos) == kGtAttribute) return 1;
  int32_t d = att_list(x.model, x.pos);
  if (index < 1 || index > list_count(x.model, d)) return 1;
  put_ep(att, {x.model, D(x.model, d + 2 + index)});
  return 0;
}

KQ_EXPORT int32_t C_meqry_atelst(const int32_t* att, int32_t /*one*/, int32_t index, int32_t* owner) {
  put_ep(owner, {});
  Ep a = attribute(att);
  if (!a) return 1;
  int32_t d = att_list(a.model, a.pos);
  if (index < 1 || index > list_count(a.model, d)) return 1;
  put_ep(owner, {a.model, D(a.model, d + 2 + index)});
  return 0;
}

KQ_EXPORT int32_t C_meqry_attqry(const int32_t* att, int32_t* number, int32_t* kind, char* text,
                                 int32_t* length, int32_t* owners) {
  Ep a = attribute(att);
  if (!a) return kBadPointer;
  int32_t d = H(a.model, a.pos + kHData);
  int16_t v[3] = {0, 0, 0};
  const auto* b = d > 0 ? reinterpret_cast<const unsigned char*>(&D(a.model, d)) : nullptr;
  int32_t bytes = d > 0 ? block_words(a.model, d) * 4 - 8 : 0;
  if (b && bytes >= 0) std::memcpy(v, b + 8, sizeof v);
  // Never more than the block holds, nor more than an attribute text can be: a block
  // made by an older store or changed behind the store's back cannot overrun the
  // caller's buffer.
  int32_t n = v[2] < 0 ? 0 : (v[2] > bytes ? bytes : v[2]);
  if (n > KQ_ATTRIBUTE_TEXT_MAX) n = KQ_ATTRIBUTE_TEXT_MAX;
  if (number) *number = v[0];
  if (kind) *kind = v[1];
  if (length) *length = n;
  if (text && n > 0) std::memcpy(text, b + 16, static_cast<size_t>(n));
  if (owners) *owners = list_count(a.model, att_list(a.model, a.pos));
  return kOk;
}

// Attaches att to e as its position-th attribute, counted from 1 (a position past the
// end, such as 256, appends). Attaching an attribute e already carries changes nothing.
KQ_EXPORT int32_t C_merpl_addatt(const int32_t* att, int32_t /*one*/, int32_t position,
                                 const int32_t* e, int32_t* status) {
  Ep a = attribute(att), x = live(e);
  int32_t st = kOk;
  if (!a || !x || a.model != x.model || gt_of(x.model, x.pos) == kGtAttribute) st = kBadPointer;
  if (st == kOk) st = att_attach(a.model, a.pos, x.pos, position);
  if (status) *status = st;
  return st;
}

// Lets e stop carrying att; an attribute left with no carrier is erased. 0 done, 1 when
// e does not carry att, 150 for a bad element.
KQ_EXPORT int32_t C_mgers_delatt(const int32_t* att, const int32_t* e, int32_t* status) {
  Ep a = attribute(att), x = live(e);
  int32_t st = kOk;
  if (!a || !x || a.model != x.model) st = kBadPointer;
  else if (!att_detach(a.model, a.pos, x.pos)) st = 1;
  else if (att_list(a.model, a.pos) == 0) erase_record(a.model, a.pos);
  if (status) *status = st;
  return st;
}
