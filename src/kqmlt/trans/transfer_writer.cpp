// KQMLT transfer buffer: the element writer, which writes one container of the current
// model into the current cell.
//
//   Exported       C_trans_mbxput, C_trans_mbxputcm
//   File-local     C_trans_mbxput_setout (set records pass), C_trans_mbxput_elmout
//                  (element pass), C_trans_mbxput_atrset, C_trans_mbxput_sentence
//   Inside KQMLT   kq::trans::write_container, write_compound, the BFTEL accessors
//
// A container (view, detail, part header) is written in two passes over its members:
// first its set-like records (named sets, the model's 3131 element, annotation sets),
// then its ordinary elements, each as a header record, a data record and its follow-up
// records (attributes, set record, extra records), compounds with their members (a
// set's listed members, else the components the compound owns, nested ones after
// their owner; the element pass skips components, so none is written twice). Each
// geometric element is moved from the source frame into the transfer frame (BFTEL)
// before its record is written and moved back after, also when the write fails, so the
// source model ends as it began whatever happens. The writer changes nothing else in
// the source model.
//
// The store numbers members, parents and attributes from 1; the sentence check asks
// the members of the set (a set has no parents in the store).
//
// Sets carry no traversal class in the element store, so the set records pass walks
// the container under all classes and picks the set-like types by their GT; the
// effect is the one of a walk limited to class 7 that also sees the sets.
#include <cstring>
#include <vector>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/lazy_engine_optional.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_records.h"
#include "src/kqmlt/trans/transfer_writer.h"


namespace {

using namespace kq::trans;

constexpr int32_t kOk = 0;
constexpr int32_t kBadArgument = 300;

constexpr int32_t kGtView = 3005;
constexpr int32_t kGtPartHeader = 3410;
constexpr int32_t kGtModelSet = 3011;

// Explicit-list mode: IUETRN words 0 and 2 share a bit.
bool explicit_list() { return (IUETRN.w[0] & IUETRN.w[2]) != 0; }
bool element_store_mode() { return GPCOM.w[961] != 0; }
int32_t noset() { return iobf2_word(kNoset); }

struct Walk {
  const Variant* v;
  int32_t model;
  int32_t prev[2] = {0, 0};
  int32_t index = 0;  // explicit list: last entry taken
  bool by_group = false;

  // The next element of the walk; false at its end.
  bool next(int32_t* e) {
    if (explicit_list()) {
      int32_t i = ++index, pos = 0;
      C_trans_stoptr(3, &i, &pos);
      if (pos == 0) return false;
      e[0] = model;
      e[1] = pos;
      return true;
    }
    int32_t n[2] = {0, 0};
    if (by_group) {
      outside::C_group_sbnxttmp(prev, n);
    } else {
      C_mgqry_nexte(prev, n);
    }
    if (n[0] == 0 || n[1] == 0) return false;
    prev[0] = e[0] = n[0];
    prev[1] = e[1] = n[1];
    return true;
  }
};

bool valid(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

bool component(const int32_t* e) {
  int32_t owner_type = 0, flag = 0;
  C_meqry_cmpchk(e, &owner_type, &flag);
  return flag != 0;
}

// Transfer-frame moves. An element is moved into the transfer frame before its record
// is written; moving it back restores the data words it had, word for word, so the
// source model is byte-identical afterwards (an inverse transform may differ in the
// last bit or in the sign of a zero).
struct Saved {
  int32_t e[2] = {0, 0};
  std::vector<int32_t> words;
};

void save_data(const int32_t* e, std::vector<Saved>* out) {
  Saved s;
  s.e[0] = e[0];
  s.e[1] = e[1];
  int32_t len = C_mgqry_getdleng(e);
  if (len > 0) {
    s.words.resize(static_cast<size_t>(len));
    C_mgqry_retrve_l(e, len, 0, s.words.data());
  }
  out->push_back(std::move(s));
}

void restore_data(std::vector<Saved>* saved) {
  for (auto& s : *saved)
    if (!s.words.empty())
      C_mgrpl_replce_l(s.e, static_cast<int32_t>(s.words.size()), 0, s.words.data());
  saved->clear();
}

void move_element(const int32_t* e, std::vector<Saved>* saved) {
  if (bftel_flag() == 0) return;
  double from[5], to[5];
  bftel_get(from, to);
  save_data(e, saved);
  C_geom_telem(from, to, e);
}


// A set's members are listed by the set (they are the container's elements, written
// with the set as member records); every other compound owns its members as components
// (the store's owner word), which follow it with their own components in turn.
bool listed_members(const int32_t* c) {
  const int32_t gt = C_mgqry_getgt(c);
  return gt == kGtModelSet || gt == 3012;
}

// Saves the data of what a compound's move takes along: a set's members, an
// annotation's or dimension's components, and their own components in turn (a set
// member that is a set is not followed, so nested sets cannot loop).
void save_owned(const int32_t* e, int depth, std::vector<Saved>* saved) {
  for (int32_t k = 1;; ++k) {
    int32_t m[2] = {0, 0};
    C_meqry_getmem(e, 1, k, m);
    if (m[1] == 0) break;
    save_data(m, saved);
    if (depth > 0 && !listed_members(m)) save_owned(m, depth - 1, saved);
  }
}

void move_compound(const int32_t* e, std::vector<Saved>* saved) {
  if (bftel_flag() == 0) return;
  double from[5], to[5];
  bftel_get(from, to);
  save_data(e, saved);
  save_owned(e, kComponentLevels, saved);
  int32_t out[2] = {0, 0}, st = 0;
  C_mgrpl_trelem(10, from, to, e, out, &st);
  // The store's move takes what an element owns; a set's members are listed by the set,
  // not owned by it, so each one moves on its own (its data is saved above).
  if (!listed_members(e)) return;
  for (int32_t k = 1;; ++k) {
    int32_t m[2] = {0, 0};
    C_meqry_getmem(e, 1, k, m);
    if (m[1] == 0) break;
    C_geom_telem(from, to, m);
  }
}

// One record of the given kind with the element's creation header.
int32_t put_record(int32_t kind, const int32_t* e, int32_t* hpos, int32_t* dpos) {
  int32_t hdr[10] = {}, len = 0;
  C_mgqry_retrvh(e, hdr, &len);
  return C_trans_mbxputel(kind, e, hpos, dpos, hdr, len);
}

// The components of an owner that is not a set, in the store's component order, each a
// record of the given kind followed by its own components (depth levels at most, as
// save_owned keeps them). A component's header record keeps its owner word (offset
// 5), the owner's source position, by which the reader knows it; components get no follow-up
// records, like a set's members.
int32_t put_components(int32_t kind, const int32_t* owner, int depth) {
  for (int32_t k = 1;; ++k) {
    int32_t m[2] = {0, 0};
    C_meqry_getmem(owner, 1, k, m);
    if (m[1] == 0) return kOk;
    int32_t mh[2] = {0, 0}, md[2] = {0, 0};
    int32_t st = put_record(kind, m, mh, md);
    if (st == kOk && depth > 0 && !listed_members(m)) st = put_components(kind, m, depth - 1);
    if (st != kOk) return st;
  }
}

// The extra records of one element, when the store says it may have some.
int32_t put_extra(const int32_t* e, int32_t* hpos, int32_t* dpos) {
  if (C_mgqry_ptrck2(e, &iobf2_word(kScridx), &iobf2_word(kScrlen)) != 0) return kOk;
  return put_record(4, e, hpos, dpos);
}

}  // namespace

// Attribute records and the set record of one element.
static int32_t C_trans_mbxput_atrset(const int32_t* e, int32_t* hpos, int32_t* dpos) {
  int32_t n = C_meqry_attcnt(e);
  for (int32_t k = 1; k <= n; ++k) {
    int32_t att[2] = {0, 0};
    C_meqry_getatt(e, 1, k, att);
    if (att[1] == 0) continue;
    int32_t st = put_record(2, att, hpos, dpos);
    if (st != kOk) return st;
  }
  if (outside::C_parts_gteditpa() != 0) return kOk;
  iobf2_word(kScridx) = C_mgqry_getstptr(e);
  if (iobf2_word(kScridx) == 0) return kOk;
  return put_record(3, e, hpos, dpos);
}

// 0 when the set and each element it names carry a sentence record (code 5200).
static int32_t C_trans_mbxput_sentence(const int32_t* set) {
  int32_t length = 0, out[1] = {0};
  if (C_mgqry_retadta(set, 0, 1, 5200, &length, out) != 0) return 1;
  int32_t a = 0, b = 0, count = 0, c = 0;
  C_meqry_qryset(set, &a, &b, &count, &c);
  for (int32_t k = 1; k <= count; ++k) {
    int32_t par[2] = {0, 0};
    C_meqry_getmem(set, 1, k, par);
    if (par[1] == 0 || C_mgqry_retadta(par, 0, 1, 5200, &length, out) != 0) return 1;
  }
  return 0;
}

// Writes one element of the set records pass with its follow-up records.
static int32_t C_trans_mbxput_setone(const int32_t* e) {
  int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0};
  int32_t st = put_record(1, e, hpos, dpos);
  if (st == kOk) st = C_trans_mbxput_atrset(e, hpos, dpos);
  if (st == kOk) st = put_extra(e, hpos, dpos);
  return st;
}

static int32_t C_trans_mbxput_setout(const int32_t* container, bool foreign, const Variant& v) {
  int32_t gt = C_mgqry_getgt(container);
  if (gt == kGtPartHeader) {
    int32_t contour[2] = {container[0], C_meqry_gtcntptr(container)};
    if (contour[1] != 0 && valid(contour)) {
      std::vector<Saved> saved;
      move_element(contour, &saved);
      int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0};
      int32_t st = put_record(1, contour, hpos, dpos);
      restore_data(&saved);
      if (st != kOk) return st;
    }
  }
  if (outside::C_parts_gteditpa() != 0) return kOk;

  int32_t header3131[2] = {0, 0};
  bool wrote3131 = false;
  if (gt == kGtView && !explicit_list() && !foreign && C_meqry_getmdlh(3131, header3131) == 0 &&
      header3131[1] != 0 && valid(header3131)) {
    int32_t st = C_trans_mbxput_setone(header3131);
    if (st != kOk) return st;
    wrote3131 = true;
  }

  C_mgoper_rstrvs();
  C_meqry_stnexte(container);
  Walk w{&v, container[0]};
  int32_t e[2];
  int32_t st = kOk;
  while (st == kOk && w.next(e)) {
    if (!valid(e)) continue;
    int32_t egt = C_mgqry_getgt(e), sgt = C_mgqry_getsgt(e);
    bool write = false;
    switch (egt) {
      case 3009: write = !component(e) && !explicit_list(); break;
      case 3012:
        if (sgt == 1) write = C_trans_mbxput_sentence(e) == 0;
        else write = sgt < 25 || sgt > 29;
        break;
      case 3030: case 3031: case 3032: write = !foreign && !explicit_list(); break;
      case 3131:
        write = !foreign && !explicit_list() && !(wrote3131 && e[1] == header3131[1]);
        break;
      default: break;
    }
    if (write) st = C_trans_mbxput_setone(e);
  }
  C_mgoper_rstrvs();
  return st;
}

// How the element pass handles an element.
enum class Handling { Skip, Plain, Compound, RecordOnly };

static Handling C_trans_mbxput_handling(const int32_t* e, bool foreign) {
  int32_t gt = C_mgqry_getgt(e), sgt = C_mgqry_getsgt(e);
  switch (gt) {
    case 1: case 2: case 3: case 15: case 21: case 25: case 2110: return Handling::Plain;
    case 1000:
      return (sgt == 4 || sgt == 5 || outside::NLS_code_aspstxiu(sgt) == 20) ? Handling::Skip
                                                                    : Handling::Plain;
    case 2000: return foreign ? Handling::Skip : Handling::Plain;
    case 2001: case 2003: return noset() == 1 ? Handling::Skip : Handling::Plain;
    case 2002:
      if (sgt == 0) return (SMTRN.w[0] != 0 && noset() != 1) ? Handling::Plain : Handling::Skip;
      if (sgt == 1) return noset() == 1 ? Handling::Skip : Handling::Plain;
      return Handling::Plain;
    case 3011:
      return (sgt == 2 && outside::C_parts_gtcopypa() == 0) ? Handling::Compound : Handling::Skip;
    case 3014: case 3015: case 3016: case 3019: case 3020: case 3021: return Handling::Compound;
    case 3018: return (sgt == 5 && noset() == 1) ? Handling::Skip : Handling::Compound;
    default:
      if (gt >= 9000 && gt <= 9500) return Handling::RecordOnly;
      return Handling::Skip;
  }
}

static int32_t C_trans_mbxput_plain(const int32_t* e) {
  int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0};
  std::vector<Saved> saved;
  move_element(e, &saved);
  int32_t st = put_record(1, e, hpos, dpos);
  restore_data(&saved);  // back before anything else, also after a failure
  if (st != kOk) return st;
  if (noset() == 0 && outside::C_parts_gtgrptrn() == 0) {
    st = C_trans_mbxput_atrset(e, hpos, dpos);
    if (st != kOk) return st;
  }
  return put_extra(e, hpos, dpos);
}

static int32_t C_trans_mbxput_elmout(const int32_t* container, bool foreign, const Variant& v) {
  C_meqry_stnexte(container);
  Walk w{&v, container[0]};
  w.by_group = outside::C_parts_gtgrptrn() != 0;
  int32_t e[2];
  while (!element_store_mode() && w.next(e)) {
    if (!valid(e) || component(e)) continue;
    int32_t par[2] = {0, 0};
    C_mgqry_getpar(e, 1, 1, par);
    if (par[1] != 0 && valid(par) && C_mgqry_getgt(par) == kGtModelSet &&
        C_mgqry_getsgt(par) == 2) {
      continue;
    }
    int32_t st = kOk;
    switch (C_trans_mbxput_handling(e, foreign)) {
      case Handling::Skip: break;
      case Handling::Plain: st = C_trans_mbxput_plain(e); break;
      case Handling::RecordOnly: {
        int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0};
        st = put_record(1, e, hpos, dpos);
        break;
      }
      case Handling::Compound: {
        int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0};
        st = write_compound(1, e, hpos, dpos, v);
        break;
      }
    }
    if (st != kOk) return st;
  }
  return kOk;
}

namespace kq::trans {

int32_t write_compound(int32_t kind, const int32_t* c, int32_t* hpos, int32_t* dpos,
                       const Variant& /*v*/) {
  int32_t st = put_record(kind, c, hpos, dpos);
  if (st != kOk) return st;
  if (noset() != 1 && outside::C_parts_gtgrptrn() == 0) {
    if (C_mgqry_getatptr(c) != 0 || C_meqry_attcnt(c) > 0) {
      int32_t n = C_meqry_attcnt(c);
      for (int32_t k = 1; k <= n; ++k) {
        int32_t att[2] = {0, 0};
        C_meqry_getatt(c, 1, k, att);
        if (att[1] == 0) continue;
        st = put_record(2, att, hpos, dpos);
        if (st != kOk) return st;
      }
    }
    if (outside::C_parts_gteditpa() == 0) {
      iobf2_word(kScridx) = C_mgqry_getstptr(c);
      if (iobf2_word(kScridx) != 0) {
        st = put_record(3, c, hpos, dpos);
        if (st != kOk) return st;
      }
    }
  }
  st = put_extra(c, hpos, dpos);
  if (st != kOk) return st;
  std::vector<Saved> saved;
  move_compound(c, &saved);
  if (listed_members(c)) {
    for (int32_t k = 1; st == kOk; ++k) {
      int32_t m[2] = {0, 0};
      C_meqry_getmem(c, 1, k, m);
      if (m[1] == 0) break;
      int32_t mh[2] = {0, 0}, md[2] = {0, 0};
      st = put_record(kind, m, mh, md);
    }
  } else {
    st = put_components(kind, c, kComponentLevels);
  }
  restore_data(&saved);  // back also after a failing member
  return st;
}

int32_t write_container(const int32_t* container, const Variant& v) {
  int32_t st0 = 1;
  C_mgqry_ptrchk(container, &st0);
  if (st0 != 0) return 150;
  C_mgoper_rstrvs();
  if (IUETRN.w[0] == 0 || v.lazy) {
    bftel_flag() = 0;
    if (outside::C_parts_gttranfl() == 0) {
      double axis[5] = {0, 0, 1, 0, 1};
      int32_t status = 1;
      C_meqry_getax(&status, axis);
      if (status == 0) {
        bftel_set(axis, nullptr);
        if (!is_identity(axis)) {
          bftel_flag() = 1;
          double id[5] = {0, 0, 1, 0, 1};
          bftel_set(nullptr, id);
        }
      }
    } else {
      bftel_flag() = 1;
      double id[5] = {0, 0, 1, 0, 1};
      bftel_set(nullptr, id);
    }
  }
  bool foreign = false;
  if (C_mgqry_getgt(container) == kGtView) {
    int32_t a[12] = {}, b[12] = {};
    C_meoper_ptrax(11, a);
    C_meoper_ptrax(14, b);
    foreign = a[1] != b[1];
  }
  if (noset() == 0 && outside::C_parts_gtgrptrn() == 0) {
    int32_t st = C_trans_mbxput_setout(container, foreign, v);
    if (st != kOk) return st;
  }
  int32_t st = C_trans_mbxput_elmout(container, foreign, v);
  // The cell's data end: the word before the next data word.
  if (curcell() >= 1) set_cell_data_end(curcell(), page_number(2), next_word(2) - 1);
  return st;
}

}  // namespace kq::trans

KQ_EXPORT int32_t C_trans_mbxput(int32_t mode, const int32_t* container) {
  if (lazy_engine_active() && C_trans_bfcpyd != nullptr) {
    int32_t status = 0;
    C_trans_bfcpyd(1, container, 0, &status);
    return status;
  }
  if (mode != 1 || container == nullptr) return kBadArgument;
  return write_container(container, Variant{});
}

KQ_EXPORT int32_t C_trans_mbxputcm(int32_t kind, const int32_t* compound, int32_t* header_pos,
                                   int32_t* data_pos, const int32_t* creation_header,
                                   int32_t length) {
  if (lazy_engine_active() && C_trans_bfcpyc != nullptr) {
    int32_t hdr[10] = {}, len = length, scratch[2] = {0, 0}, status = 0;
    if (creation_header != nullptr) std::memcpy(hdr, creation_header, sizeof hdr);
    C_trans_bfcpyc(1, compound, header_pos, data_pos, hdr, &len, scratch, &status);
    return status;
  }
  if (compound == nullptr || header_pos == nullptr || data_pos == nullptr) return kBadArgument;
  return write_compound(kind, compound, header_pos, data_pos, Variant{});
}
