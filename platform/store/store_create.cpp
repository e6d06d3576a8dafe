/*
 * store_create.cpp - creation of elements in the store target: elements with data,
 * elements with an empty data block, appended data, model sets and attribute
 * elements, the room check and the update switch.
 *
 * A creation takes a header record (erased chain first, else appended) and, for an
 * element with data, one data block at the end of the data area. The type record is
 * the creation header GT, SUBGT, SHOW, LS, LW, COLOR, END1, END2. The element's owner
 * is the store target container (0 = top level of the model). Any failure (100 model
 * full, 212 memory exhausted) leaves the model as it was.
 */
#include <algorithm>

#include "kq/kqut.h"
#include "platform/store/store_internal.h"
#include "platform/util/block_words.h"

namespace kqs {

int32_t target(int32_t* model, int32_t* owner) {
  const Context& c = ctx();
  *model = kq::bw(MD, 2);
  *owner = 0;
  if (c.target[0] == 0 || !model_loaded(c.target[0])) return kOk;
  *model = c.target[0];
  if (c.target[1] == 0) return kOk;
  // Erasing the target resets it to the top level, so a target that is not live was
  // erased in place (or never was an element): nothing goes into whatever later takes
  // that position.
  if (!live_at(c.target[0], c.target[1])) return kBadPointer;
  if (!can_own(gt_of(c.target[0], c.target[1]))) return kBadArgument;
  *owner = c.target[1];
  return kOk;
}

void target_erased(int32_t model, const std::vector<int32_t>& gone) {
  Context& c = ctx();
  if (c.target[0] != model || c.target[1] == 0) return;
  if (std::find(gone.begin(), gone.end(), c.target[1]) != gone.end()) c.target[1] = 0;
}

int32_t create_in(int32_t model, int32_t owner, const int32_t* t, int32_t words,
                  const int32_t* data, bool with_block, int32_t* p_out) {
  if (!model_loaded(model)) return kBadPointer;
  if (t == nullptr || words < 0) return kBadArgument;
  // Only an attribute element is attached to an element that cannot own.
  if (owner != 0 && !live_at(model, owner)) return kBadPointer;
  if (owner != 0 && t[0] != kGtAttribute && !can_own(gt_of(model, owner))) return kBadArgument;
  // A container's block holds its member chain words.
  int32_t given = words;
  if (is_container(t[0]) && words < kContainerWords) {
    words = kContainerWords;
    with_block = true;
  }
  const int32_t block = with_block || words > 0 ? words + 2 : 0;
  if (room(model, 1, block) != kOk) return kFull;
  // Any erased record is taken again (the walk order of a class is kept by the index's
  // creation sequence, store_index.cpp). Set-start marks always take a new record, and
  // while marks stand a creation takes an erased record only above them: what is made
  // after the marks lies above them. Named sets always take a new record too: the set
  // commands list them in position order, so a set made later is listed after the others.
  int32_t p;
  int32_t above = 0;
  if (is_mark_type(t[0]) || t[0] == kGtNamedSet) above = INT32_MAX;
  else if (mword(model, kMErased) != 0) above = highest_mark(model);
  int32_t st = reserve_header(model, &p, above);
  if (st != kOk) return st;
  if (t[0] == kGtDetail) {
    // A detail goes into the model's detail list, which may have to be made or grow.
    int32_t list_records = 0, list_words = 0;
    detail_list_room(model, p, &list_records, &list_words);
    if ((list_records > 0 || list_words > 0) && room(model, list_records, block + list_words) != kOk) {
      unreserve_header(model, p);
      return kFull;
    }
  }
  if (with_block || words > 0) {
    int32_t d;
    st = reserve_data(model, words, &d);
    if (st != kOk) {
      unreserve_header(model, p);  // the record goes back as it was taken
      return st;
    }
    D(model, d + 1) = p;
    if (data != nullptr && given > 0)
      std::memcpy(&D(model, d + 2), data, static_cast<size_t>(given) * 4);
    H(model, p + kHData) = d;
  }
  H(model, p + kHType) = (t[0] << 16) | ((t[1] & 0xff) << 8) | (t[4] & 0xff);
  H(model, p + kHEnds) = ((t[6] & 0xff) << 24) | ((t[7] & 0xff) << 16);
  H(model, p + kHStyle) = (t[3] & 0xffff) | (t[5] << 16);
  H(model, p + kHStat) = kStLive | (t[2] != 0 ? kStShow : 0);
  H(model, p + kHView) = owner;
  if (is_container(t[0])) chain_init(model, p);
  if (owner != 0) {
    H(model, owner + kHStat) |= kStOwns;
    chain_append(model, owner, p);
  }
  index_record(model, p);
  if (t[0] == kGtDetail) {
    st = detail_list_add(model, p);
    if (st != kOk) {  // only an area that cannot be had (the room was checked)
      erase_record(model, p);
      return st;
    }
  }
  if (t[0] == kGtNamedSet) {
    // A named set is made with its member 0, the set's own element: entry 1 of its
    // member list, at the set's owner.
    int32_t m0 = 0;
    const int32_t t0[8] = {kGtSetMember0, 0, 0, 0, 0, 0, 0, 0};
    st = room(model, 1, 2 * (5 + 2));
    if (st == kOk) st = create_in(model, owner, t0, 0, nullptr, false, &m0);
    if (st == kOk) st = list_add(model, p, kHSet, m0, 0);
    if (st == kOk) st = list_add(model, m0, kHSet, p, 0);
    if (st != kOk) {
      if (m0 != 0) erase_record(model, m0);
      erase_record(model, p);
      return st;
    }
  }
  *p_out = p;
  return kOk;
}

}  // namespace kqs

using namespace kqs;

namespace {
int32_t create_target(const int32_t* t, int32_t words, const int32_t* data, bool block,
                      int32_t* out) {
  int32_t model, owner, p = 0;
  int32_t st = target(&model, &owner);
  if (st == kOk) st = create_in(model, owner, t, words, data, block, &p);
  put_ep(out, st == kOk ? Ep{model, p} : Ep{});
  return st;
}
}  // namespace

// Sets the store target; the result is the status a creation into it gives now (0, 150
// for a position that is not a live element, 300 for an element that cannot own).
KQ_EXPORT int32_t C_mecrt_ststoelm(const int32_t* container) {
  if (container == nullptr) return kBadArgument;
  ctx().target[0] = container[0];
  ctx().target[1] = container[1];
  int32_t model, owner;
  return target(&model, &owner);
}

KQ_EXPORT int32_t C_meqry_gtstoelm(int32_t* container) {
  int32_t model, owner;
  int32_t st = target(&model, &owner);
  put_ep(container, {model, owner});
  if (container && owner == 0) container[0] = model;
  return st;
}

// Creation with an empty data block: the second argument is the block length (data
// words + 2), as the transfer reader passes it.
KQ_EXPORT int32_t C_mgcrt_stodata(const int32_t* t, int32_t block_length, int32_t* out) {
  if (block_length < 2) {
    put_ep(out, {});
    return kBadArgument;
  }
  return create_target(t, block_length - 2, nullptr, true, out);
}

// The word-counting creation calls (_l, _i, stoelt_l).
KQ_EXPORT int32_t C_mgcrt_stoelm_l(const int32_t* t, int32_t words, const int32_t* data,
                                   int32_t* /*scratch*/, int32_t* out, int32_t* status) {
  if (kq_inject_hit("C_mgcrt_stoelm_l")) {  // a full model (tests)
    if (out != nullptr) out[0] = out[1] = 0;
    if (status != nullptr) *status = kFull;
    return kFull;
  }
  int32_t st = create_target(t, words, data, false, out);
  if (status) *status = st;
  return st;
}
KQ_EXPORT int32_t C_mgcrt_stoelm_i(const int32_t* t, int32_t words, const int32_t* data,
                                   int32_t* scratch, int32_t* out, int32_t* status) {
  return C_mgcrt_stoelm_l(t, words, data, scratch, out, status);
}
KQ_EXPORT int32_t C_mgcrt_stoelt_l(const int32_t* t, int32_t words, const int32_t* data,
                                   int32_t* scratch, int32_t* out, int32_t* status) {
  return C_mgcrt_stoelm_l(t, words, data, scratch, out, status);
}

// The double-counting creation calls: `doubles` doubles, stored as 2 x doubles words.
KQ_EXPORT int32_t C_mgcrt_stoelm(const int32_t* t, int32_t doubles, const double* data,
                                 int32_t* /*scratch*/, int32_t* out, int32_t* status) {
  if (doubles < 0 || doubles > (1 << 28)) {
    if (status) *status = kBadArgument;
    return kBadArgument;
  }
  int32_t st = create_target(t, doubles * 2, reinterpret_cast<const int32_t*>(data), false, out);
  if (status) *status = st;
  return st;
}
KQ_EXPORT int32_t C_mgcrt_stoelt(const int32_t* t, int32_t doubles, const double* data,
                                 int32_t* scratch, int32_t* out, int32_t* status) {
  if (kq_inject_hit("C_mgcrt_stoelt")) {  // a full model (tests)
    if (out != nullptr) out[0] = out[1] = 0;
    if (status != nullptr) *status = kFull;
    return kFull;
  }
  return C_mgcrt_stoelm(t, doubles, data, scratch, out, status);
}

namespace {

// Inserts `words` data words at data offset `offset` (0 up to the data length) of a live
// element: the given words, or zeros for none; later words move up. 300 for an offset
// outside the data, 100 when the data area cannot take them (nothing changed).
int32_t insert_words(Ep x, int32_t words, int32_t offset, const int32_t* src) {
  const int32_t m = x.model, p = x.pos;
  const int32_t have = block_words(m, H(m, p + kHData));
  if (offset < 0 || offset > have) return kBadArgument;
  if (words == 0) return kOk;
  const int32_t st = grow_block(m, p, kHData, have + words);
  if (st != kOk) return st;
  int32_t* base = &D(m, H(m, p + kHData) + 2);
  std::memmove(base + offset + words, base + offset, static_cast<size_t>(have - offset) * 4);
  if (src != nullptr) std::memcpy(base + offset, src, static_cast<size_t>(words) * 4);
  else std::memset(base + offset, 0, static_cast<size_t>(words) * 4);
  index_extent_changed(m, p, offset, words, true);  // a polyline's new points alone
  return kOk;
}

}  // namespace

// Appends data words. Modes 1 and 2: `words` zero words inserted at data offset
// `offset` of the element's data block (offset = data length appends); *result is the
// status. Mode 3: a new block of `words` words owned by the element, named by its set
// pointer; *result is its data index (0 on failure). The function result is the status.
KQ_EXPORT int32_t C_mgcrt_expdata(int32_t mode, const int32_t* e, int32_t words, int32_t offset,
                                  int32_t* result) {
  Ep x = live(e);
  int32_t st = kOk;
  if (!x) st = kBadPointer;
  else if (words < 0 || words > (1 << 29)) st = kBadArgument;
  if (st == kOk && (mode == 1 || mode == 2)) {
    st = insert_words(x, words, offset, nullptr);
    if (result) *result = st;
    return st;
  }
  if (st == kOk && mode == 3) {
    int32_t m = x.model, p = x.pos;
    if (H(m, p + kHSet) != 0) {
      st = kBadArgument;
    } else {
      st = grow_block(m, p, kHSet, words);
    }
    if (result) *result = st == kOk ? H(m, p + kHSet) : 0;
    return st;
  }
  if (st == kOk) st = kBadArgument;
  if (result) *result = mode == 3 ? 0 : st;
  return st;
}

// Inserts `words` data words given in data at data offset `offset` of the element (0 up
// to its data length; the length appends); the words from offset on move up by `words`.
// 0; 150 for an element that is not live; 300 for a count below 0, a missing data array
// or an offset outside the data; 100 when the model's data area cannot take them, with
// the element unchanged. The temporary outlines of the section properties grow point by
// point this way.
KQ_EXPORT int32_t C_mgrpl_insdat(const int32_t* e, int32_t words, int32_t offset, const int32_t* data,
                                 int32_t* status) {
  Ep x = live(e);
  int32_t st = kOk;
  if (!x) st = kBadPointer;
  else if (words < 0 || words > (1 << 29) || (words > 0 && data == nullptr)) st = kBadArgument;
  else if (kq_inject_hit("C_mgrpl_insdat")) st = kFull;  // a full model (tests)
  else st = insert_words(x, words, offset, data);
  if (status) *status = st;
  return st;
}

// A model set (or named set) in the store target, with an empty member list.
KQ_EXPORT int32_t C_mecrt_makset(int32_t gt, int32_t sgt, int32_t /*flag*/, int32_t* /*scratch*/,
                                 int32_t* set, int32_t* status) {
  int32_t st = kOk;
  if (!is_set_type(gt)) st = kBadArgument;
  else if (kq_inject_hit("C_mecrt_makset")) st = kFull;  // a full model (tests)
  int32_t model = 0, owner = 0, p = 0;
  if (st == kOk) st = target(&model, &owner);
  if (st == kOk) {
    const int32_t t[8] = {gt, sgt, 0, 0, 0, 0, 0, 0};
    if (room(model, 1, 7) != kOk) st = kFull;
    // Grow the data area first, so that the member list cannot fail after the record.
    if (st == kOk && ensure_area(model, 1, mword(model, kMDataEnd) + 7) != kOk) st = kNoMemory;
    if (st == kOk) st = create_in(model, owner, t, 0, nullptr, false, &p);
    if (st == kOk) {
      st = grow_block(model, p, kHSet, 5);  // count + four entries
      if (st != kOk) erase_record(model, p);
    }
  }
  put_ep(set, st == kOk ? Ep{model, p} : Ep{});
  if (status) *status = st;
  return st;
}

// An attribute element (type 3008): with a carrier given, made at the top level of the
// carrier's model and attached to it as its last attribute; with owner (0, 0), made in
// the store target and carried by nothing yet (attach it with C_merpl_addatt). Data:
// int16 number at byte 8 of the block, text kind at 10, text length at 12, text from
// byte 16. A text longer than KQ_ATTRIBUTE_TEXT_MAX bytes is refused (300) and
// nothing is made.
KQ_EXPORT int32_t C_mecrt_makatt(const int32_t* owner, int32_t number, const char* text,
                                 int32_t length, int32_t kind, int32_t* att, int32_t* status) {
  int32_t st = kOk, model = 0, own = 0, carrier = 0, p = 0;
  if (length < 0 || length > KQ_ATTRIBUTE_TEXT_MAX || (length > 0 && text == nullptr)) st = kBadArgument;
  if (st == kOk) {
    Ep o = live(owner);
    if (o && gt_of(o.model, o.pos) == kGtAttribute) {
      st = kBadPointer;  // an attribute element carries no attributes
    } else if (o) {
      model = o.model;
      carrier = o.pos;
    } else if (owner == nullptr || (owner[0] == 0 && owner[1] == 0)) {
      st = target(&model, &own);
    } else {
      st = kBadPointer;
    }
  }
  if (st == kOk) {
    int32_t words = 2 + (length + 3) / 4;
    const int32_t t[8] = {kGtAttribute, 0, 0, 0, 0, 0, 0, 0};
    // Room for the element, its data and both lists, so that nothing half made stays.
    if (carrier != 0 && room(model, 1, words + 2 + 7 + 16 + list_count(model, att_list(model, carrier)) * 2) != kOk)
      st = kFull;
    if (st == kOk) st = create_in(model, own, t, words, nullptr, true, &p);
    if (st == kOk && carrier != 0) {
      st = att_attach(model, p, carrier, 0);
      if (st != kOk) erase_record(model, p);
    }
    if (st == kOk) {
      auto* b = reinterpret_cast<unsigned char*>(&D(model, H(model, p + kHData)));
      int16_t v[3] = {static_cast<int16_t>(number), static_cast<int16_t>(kind),
                      static_cast<int16_t>(length)};
      std::memcpy(b + 8, v, sizeof v);
      if (length > 0) std::memcpy(b + 16, text, static_cast<size_t>(length));
      index_record(model, p);  // filed under its number, kind and text
    }
  }
  put_ep(att, st == kOk ? Ep{model, p} : Ep{});
  if (status) *status = st;
  return st;
}

// The first attribute element of the current model with the same number, kind and
// text; 0 when found.
KQ_EXPORT int32_t C_meqry_fndatt(int32_t number, int32_t kind, const char* text, int32_t length,
                                 int32_t* att) {
  put_ep(att, {});
  int32_t m = kq::bw(MD, 2);
  if (!model_loaded(m) || length < 0 || length > KQ_ATTRIBUTE_TEXT_MAX || (length > 0 && text == nullptr)) return 1;
  // The index files attribute elements by number, kind and text: a lookup costs the
  // candidates under the same key, each compared with the record.
  for (int32_t p : index_attributes(m, number, kind, text, length)) {
    if (!live_at(m, p) || gt_of(m, p) != kGtAttribute) continue;
    int32_t d = H(m, p + kHData);
    if (block_words(m, d) < 2) continue;
    auto* b = reinterpret_cast<const unsigned char*>(&D(m, d));
    int16_t v[3];
    std::memcpy(v, b + 8, sizeof v);
    if (v[0] != number || v[1] != kind || v[2] != length) continue;
    if (static_cast<int64_t>(D(m, d)) * 4 - 16 < length) continue;
    if (length > 0 && std::memcmp(b + 16, text, static_cast<size_t>(length)) != 0) continue;
    put_ep(att, {m, p});
    return 0;
  }
  return 1;
}

KQ_EXPORT void C_mgqry_mfulck(int32_t elements, int32_t words, int32_t* status) {
  int32_t m = kq::bw(MD, 2);
  int32_t st = model_loaded(m) ? room(m, elements, words) : kBadPointer;
  if (st == kOk && kq_inject_hit("C_mgqry_mfulck")) st = kFull;  // a full model (tests)
  if (status) *status = st;
}

KQ_EXPORT void C_mgqry_update(int32_t on) { ctx().update = on; }
