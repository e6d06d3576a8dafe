// KQMLT transfer buffer: the element reader, which re-creates the current cell in the
// current model under the container the caller has made.
//
//   Exported       C_trans_mbxget, C_trans_mbxgetel, C_trans_mbxgetcm
//   File-local     C_trans_mbxget_dtin (the cell loop) and the re-linking helpers
//   Inside KQMLT   kq::trans::read_container
//
// For each header record of the cell the reader takes the element's data record whole
// (gathered across data pages first, so creation always receives the full record and
// never reads beyond a page buffer), creates the element, applies its follow-up
// records (attributes, set record, extra records 5001, 5002, 5101), re-indexes symbols
// into the target's symbol table and re-links elements that refer to each other:
// offset curves through the pointer map, detail points, the container's contour and
// 3131 elements, views, ditto and part elements through the cell information records.
//
// Set membership. The element store keeps both directions of a set link, so a set
// record's raw entries (source positions) cannot be copied into the target. The reader
// keeps its own map of every source position it re-created in the cell; an element's
// set record (the sets it belongs to) re-links each set that came with the cell
// through the store's member call, and drops the ones that did not come. A set's own
// member list is rebuilt the same way from its members' side; the named sets nested in
// a named set (which the store names only in the holding set's list) are appended to
// it from that list once the whole cell is read.
//
// Failures end the cell with the status; elements created so far stay in the model (the
// caller restores its backup), but each one is complete: creation in the store is all
// or nothing, and an element whose re-link fails is erased.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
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
constexpr int32_t kFull = 100;
constexpr int32_t kOutsideFailed = 150;
constexpr int32_t kFileError = 205;
constexpr int32_t kNoMemory = 212;
constexpr int32_t kBadArgument = 300;

constexpr uint32_t kAttributeBit = 0x80000000u;
constexpr uint32_t kSetBit = 0x40000000u;
constexpr uint32_t kExtraBit = 0x20000000u;
constexpr int32_t kSizeMask = 0x1FFFFFFF;
constexpr int32_t kLargestRecord = 1 << 26;  // words; anything larger is a damaged stream
constexpr int32_t kStatusDropped = 0x3FFC;   // status bits 2 to 13 are not carried

constexpr int32_t kGtDetail = 3007;
constexpr int32_t kGtView = 3005;
constexpr int32_t kGtPartHeader = 3410;

int32_t noset() { return iobf2_word(kNoset); }

bool is_compound(int32_t gt, int32_t sgt) {
  if (gt == 3011) return sgt == 2;
  if (gt >= 9000 && gt <= 9500) return true;
  switch (gt) {
    case 3014: case 3015: case 3016: case 3018: case 3019: case 3020: case 3021: return true;
    default: return false;
  }
}

// State of one cell read.
struct Cell {
  int32_t mode = 1;
  Variant v;
  int32_t container[2] = {0, 0};
  int32_t cgt = 0;
  int32_t end_page = 0, end_word = 0;   // the cell's data end
  // Source position p (1, 13, 25, ...) -> new position; absent = not made. A map, so
  // that a cell costs what it holds, not the size of the source model.
  std::unordered_map<int32_t, int32_t> made;
  void remember(int32_t old_pos, int32_t new_pos) {
    if (old_pos < 1 || (old_pos - 1) % 12 != 0) return;
    try {
      made[old_pos] = new_pos;
    } catch (...) {
      return;  // not remembered: its set links are dropped
    }
  }
  int32_t made_from(int32_t old_pos) const {
    if (old_pos < 1 || (old_pos - 1) % 12 != 0) return 0;
    auto it = made.find(old_pos);
    return it != made.end() ? it->second : 0;
  }
  int32_t source_of(int32_t new_pos) const {
    int32_t lowest = 0;
    for (const auto& [from, to] : made)
      if (to == new_pos && new_pos != 0 && (lowest == 0 || from < lowest)) lowest = from;
    return lowest;
  }
  int32_t result[2] = {0, 0};           // the element named by IUETRN word 4
  int32_t set_count = 0;                // member count in the last set's own set record
  // Named sets read in the cell with the source positions of their member lists: the
  // sets nested in them are linked once the cell is read (a nested set may come later).
  struct Holder {
    int32_t set[2];
    std::vector<int32_t> entries;
  };
  std::vector<Holder> holders;
  int32_t wanted = 0;
};

Cell* g_cell = nullptr;  // the cell being read (for the exported per-element calls)

bool past_data_end(const Cell& c) {
  if (c.end_page == 0) return false;
  return page_number(2) > c.end_page ||
         (page_number(2) == c.end_page && next_word(2) > c.end_word);
}

// The word at the data position, loading the next data page when the position has run
// past the page; false when there is no further stored page.
bool peek_data(int32_t* w) {
  if (next_word(2) > page_size(2)) {
    if (C_trans_mbxread(2) != kOk) return false;
  }
  if (next_word(2) < 1 || next_word(2) > page_size(2)) return false;
  *w = page_buffer(2)[next_word(2) - 1];
  return true;
}

// Reads the record at the data position whole; its size is the first word's bits 0-28.
int32_t take_record(std::vector<int32_t>* out) {
  int32_t first = 0;
  if (!peek_data(&first)) return kFileError;
  int32_t size = first & kSizeMask;
  if (size < 2 || size > kLargestRecord) return kFileError;
  try {
    out->assign(static_cast<size_t>(size), 0);
  } catch (...) {
    return kNoMemory;
  }
  return C_trans_mbxgetdt(size, out->data());
}

bool gate(const Cell& c, int32_t which) { return c.mode == 1 || outside::C_styl2_gtinhert(which) != 0; }

int32_t container_word(const Cell& c, int32_t word) {
  if (C_mgqry_getdleng(c.container) <= word) return 0;
  int32_t v = 0;
  C_mgqry_retrve_l(c.container, 1, word, &v);
  return v;
}
void set_container_word(const Cell& c, int32_t word, int32_t value) {
  if (C_mgqry_getdleng(c.container) > word) C_mgrpl_replce_l(c.container, 1, word, &value);
}
void set_data_word(const int32_t* e, int32_t word, int32_t value) {
  if (C_mgqry_getdleng(e) > word) C_mgrpl_replce_l(e, 1, word, &value);
}

void erase(const int32_t* e) {
  int32_t st = 0;
  C_mgers_erasee(e, &st);
}

// ---- follow-up records ---------------------------------------------------------------

int32_t apply_attribute(Cell& c, const int32_t* e, const std::vector<int32_t>& r) {
  if (!gate(c, 4)) return kOk;
  if (r.size() < 4) return kOk;
  const auto* b = reinterpret_cast<const unsigned char*>(r.data());
  int16_t v[3];
  std::memcpy(v, b + 8, sizeof v);
  // The record is the attribute element as the writer found it: its length is the
  // text's byte count for every text kind, double-byte texts included, and is taken as
  // it stands (never beyond the record).
  int32_t kind = v[1], length = v[2];
  int64_t room = static_cast<int64_t>(r.size()) * 4 - 16;
  if (length < 0) length = 0;
  if (length > room) length = static_cast<int32_t>(room > 0 ? room : 0);
  if (length > KQ_ATTRIBUTE_TEXT_MAX) length = KQ_ATTRIBUTE_TEXT_MAX;
  const char* text = reinterpret_cast<const char*>(b + 16);
  // The store gives an attribute element one owner; an equal attribute of another
  // element is not taken from it, a new one is made for the new element.
  int32_t att[2] = {0, 0}, st = 0;
  C_mecrt_makatt(e, v[0], text, length, kind, att, &st);
  if (st != kOk) return st;
  return kOk;
}

int32_t apply_set_record(Cell& c, const int32_t* e, const std::vector<int32_t>& r) {
  if (r.size() <= static_cast<size_t>(kScrrecWords)) {
    std::memcpy(&iobf2_word(kScrrec), r.data(), r.size() * 4);
  }
  int32_t gt = C_mgqry_getgt(e);
  if (gt == 3011 || gt == 3012) {
    // A set's own record is its member list: the members follow (a model set) or
    // re-link themselves from their side (a named set); the named sets nested in a
    // named set are linked from its side at the cell's end (link_nested_sets).
    if (r.size() >= 3) c.set_count = r[2];
    if (gt == 3012 && r.size() > 3) {
      const size_t n = std::min(r.size() - 3, static_cast<size_t>(r[2] > 0 ? r[2] : 0));
      try {
        c.holders.push_back({{e[0], e[1]}, std::vector<int32_t>(r.begin() + 3, r.begin() + 3 + static_cast<long>(n))});
      } catch (...) {
        return kNoMemory;
      }
    }
    return kOk;
  }
  if (r.size() < 3) return kOk;
  int32_t n = r[2];
  for (int32_t k = 0; k < n && 3 + static_cast<size_t>(k) < r.size(); ++k) {
    int32_t made = c.made_from(r[3 + k]);
    if (made == 0) continue;  // the set did not come with the cell
    int32_t set[2] = {e[0], made}, st = 0;
    int32_t gts = C_mgqry_getgt(set);
    if (gts != 3011 && gts != 3012) continue;
    C_merpl_addmem(set, 1, C_meqry_memcnt(set) + 1, e, &st);
    if (st == kFull || st == kNoMemory) return st;
  }
  return kOk;
}

// The nesting of named sets that came with the cell: each named set whose member list
// named another named set of the cell holds the new one, appended after its members.
// Entries that name a set which did not come, or that the store refuses (a nesting
// that would make a cycle), are dropped like the links of sets that did not come.
int32_t link_nested_sets(const Cell& c) {
  for (const Cell::Holder& h : c.holders) {
    for (int32_t old_pos : h.entries) {
      int32_t nested[2] = {h.set[0], c.made_from(old_pos)};
      if (nested[1] == 0 || nested[1] == h.set[1] || C_mgqry_getgt(nested) != 3012) continue;
      int32_t st = 0;
      C_merpl_addmem(h.set, 1, C_meqry_memcnt(h.set) + 1, nested, &st);
      if (st == kFull || st == kNoMemory) return st;
    }
  }
  return kOk;
}

int32_t apply_extra(Cell& c, const int32_t* e) {
  std::vector<int32_t> blk;
  int32_t st = take_record(&blk);
  if (st != kOk) return st;
  // The header word is a line style for every element but a named set, whose set
  // number it holds: only line styles from 200 are lowered.
  if (gate(c, 0) && C_mgqry_getgt(e) != 3012 && C_mgqry_gethls(e) >= 200)
    C_mgrpl_chghls(e, C_mgqry_gethls(e) - 100);
  if (gate(c, 2) && C_mgqry_gethlw(e) == 100) C_mgrpl_chghlw(e, 0);
  size_t at = 1;
  while (at + 1 < blk.size()) {
    int32_t size = blk[at], code = blk[at + 1];
    if (size < 2 || at + static_cast<size_t>(size) > blk.size()) break;
    const int32_t* r = &blk[at];
    if (code == 5001 && size >= 6 && gate(c, 0)) {
      double scale;
      std::memcpy(&scale, r + 4, sizeof scale);
      if (outside::C_styl2_chgstyl(e, r[2], scale) == kFull) return kFull;
    } else if (code == 5002 && size >= 6 && gate(c, 2)) {
      double width;
      std::memcpy(&width, r + 4, sizeof width);
      if (outside::C_styl2_chgwdth(e, 100, r[3], width) == kFull) return kFull;
    } else if (code == 5101 && size >= 4) {
      int32_t n = (size - 4) / 2;
      std::vector<int32_t> pairs;
      try {
        pairs.resize(static_cast<size_t>(2 * n) + 1);
        std::memcpy(pairs.data(), r + 4, static_cast<size_t>(2 * n) * 4);
      } catch (...) {
        return kNoMemory;
      }
      int32_t v = outside::C_parts_sethdinf(e, r[2], pairs.data());
      if (v == -9) return kFull;
      if (v < 0) return kOutsideFailed;
      if (outside::C_parts_gethdsty(MD.current) < 0) {
        int32_t s = outside::C_parts_sethdsty(9);
        if (s == -6) return kFull;
        if (s < 0) return kOutsideFailed;
      }
    }
    at += static_cast<size_t>(size);
  }
  return kOk;
}

// ---- symbols ---------------------------------------------------------------------------

int32_t& sy(int byte) { return SYDTA.w[byte / 4]; }

int32_t reindex_symbol(Cell& c, const int32_t* e) {
  int32_t index = C_meqry_gtsymidx(e);
  int32_t pair[2] = {0, 0};
  if (c.v.lazy && index > 100) outside::C_fkdt1_spgsno(1, index - 1, pair);
  outside::C_fkdt1_spgsno(c.v.lazy ? 3 : 2, index - 1, pair);
  if (c.v.lazy && index > 100) outside::C_fkdt1_spgsno(4, index - 1, pair);
  int32_t found = 0, a = 0, b = 0, st = 1;
  C_meqry_qrysym(4, &found, &a, &pair[0], &pair[1], &b, &st);
  if (st == 0 || outside::C_parts_gtcopypa() != 0) {
    C_merpl_chsymidx(e, found);
    C_merpl_adscnt(e, 1);
    return kOk;
  }
  int32_t& maxsym = sy(0);
  int32_t& nsym = sy(4);
  int32_t& freesym = sy(12);
  int32_t& symhdr = sy(64);
  int32_t& symlen = sy(68);
  if (freesym > maxsym) {
    C_merpl_chsymidx(e, 0);
    erase(e);
    return kOk;
  }
  if (nsym < freesym) {
    int32_t g = nsym / 4;
    if (g < 2) g = 2;
    int32_t table[2] = {MD.current, symhdr}, x = 0;
    int32_t s = C_mgcrt_expdata(2, table, 4 * g, 4 * nsym, &x);
    if (s != kOk) return s;
    freesym = nsym + 1;
    nsym += g;
    symlen += 4 * g;  // 4 words per entry: the data length follows the table
  }
  int32_t m = nsym;
  if (freesym > nsym) nsym = freesym;
  int32_t entry = freesym;
  C_merpl_ptssydat(entry - 1, 1, 0);
  C_merpl_ptssydat(entry - 1, 2, pair[0]);
  C_merpl_ptssydat(entry - 1, 3, pair[1]);
  C_merpl_ptssydat(entry - 1, 4, 1);
  C_merpl_chsymidx(e, entry);
  int32_t next = m + 1;
  for (int32_t i = 1; i <= m; ++i) {
    if (C_meqry_gtssydat(i - 1, 1) == 0 &&
        (C_meqry_gtssydat(i - 1, 2) < 0 || C_meqry_gtssydat(i - 1, 3) <= 0)) {
      next = i;
      break;
    }
  }
  freesym = next;
  return kOk;
}

// ---- one element ---------------------------------------------------------------------

int32_t get_element(Cell& c, int32_t mode, int32_t* nw, int32_t* hdr, int32_t* length,
                    const int32_t* owner, int32_t* old_pos) {
  if (mode != 1 && mode != 2) return kBadArgument;
  c.set_count = 0;
  next_word(1) += 12;
  std::vector<int32_t> rec;
  int32_t st = take_record(&rec);
  if (st != kOk) return st;
  *old_pos = rec[1];
  int32_t len = static_cast<int32_t>(rec.size()) - 2;
  *length = len;
  const int32_t* data = rec.data() + 2;
  int32_t gt = hdr[0];
  nw[0] = nw[1] = 0;
  if (gt == 3130) {
    st = C_mgcrt_stodata(hdr, len + 2, nw);
    if (st == kOk && len > 0) st = C_mgrpl_replce_l(nw, len, 0, data);
    if (st != kOk && nw[1] != 0) erase(nw);
  } else {
    int32_t scratch[2] = {owner ? owner[0] : 0, owner ? owner[1] : 0}, s = 0;
    if (mode == 1) {
      C_mgcrt_stoelm_l(hdr, len, data, scratch, nw, &s);
    } else {
      C_mgcrt_stoelm_i(hdr, len, data, scratch, nw, &s);
    }
    st = s;
  }
  if (st != kOk) {
    nw[0] = nw[1] = 0;
    return st;
  }
  if (hdr[8] != 0) C_mgrpl_chgwork(nw, hdr[8]);
  C_mgrpl_chgstats(nw, C_mgqry_getstats(nw) | (hdr[9] & ~kStatusDropped));
  if (noset() == 1 || outside::C_parts_gtgrptrn() != 0 || outside::C_parts_gteditpa() != 0) C_mgrpl_setpdb(0, nw);
  if (noset() == 1 || outside::C_parts_gtshrdpa() != 0)
    for (int32_t k = 1; k <= 4; ++k) C_mgrpl_setgrpb(k, 0, nw);

  if (gt == 2110 && len >= 1) {
    int32_t number = data[0] & 0xFFFF;
    if (number >= 100 && number <= 199) {
      // The user pattern's definition record follows the hatch's data record.
      int32_t first = 0;
      if (peek_data(&first) &&
          (static_cast<uint32_t>(first) & (kAttributeBit | kSetBit | kExtraBit)) == 0) {
        std::vector<int32_t> def;
        st = take_record(&def);
        if (st != kOk) return st;
        // A record of fewer than 7 words holds no pattern: the source had no definition.
        if (def.size() >= 7) {
          char name[9] = {};
          std::memcpy(name, &def[3], 8);
          int32_t out = 0;
          int32_t r = outside::C_arf_mkupblk2(static_cast<int32_t>(def.size()) - 6, &def[6], name, &out);
          if (r == 3) {
            int32_t num = 0;
            outside::C_arf_chknpat(name, &num);
          } else if (r != 0) {
            return r;
          }
          outside::C_arf_chgpnum(name, nw);
        }
      }
    } else {
      int32_t k = outside::C_arf_chkpat(number);
      if (k == 1 || k == 2) {
        int32_t block[256] = {};
        int32_t count = outside::C_arf_mkspblk(number, block);
        if (count <= 1) return k;
        int32_t pattern[2] = {0, 0}, s = 0;
        outside::C_arfl_ptstelm(3111, block, count, pattern);
        C_merpl_stptrn(number, pattern, &s);
        if (s != kOk) return s;
      }
    }
  }

  // Follow-up records up to the cell's data end.
  int32_t w = 0;
  while (noset() != 1 && outside::C_parts_gtgrptrn() == 0 && !past_data_end(c) && peek_data(&w)) {
    uint32_t u = static_cast<uint32_t>(w);
    if ((u & kAttributeBit) != 0) {
      std::vector<int32_t> r;
      st = take_record(&r);
      if (st == kOk) st = apply_attribute(c, nw, r);
      if (st != kOk) return st;
    } else if ((u & kSetBit) != 0) {
      std::vector<int32_t> r;
      st = take_record(&r);
      if (st == kOk) st = apply_set_record(c, nw, r);
      if (st != kOk) return st;
    } else {
      break;
    }
  }
  if (!past_data_end(c) && peek_data(&w) && (static_cast<uint32_t>(w) & kExtraBit) != 0 &&
      (static_cast<uint32_t>(w) & (kAttributeBit | kSetBit)) == 0) {
    st = apply_extra(c, nw);
    if (st != kOk) return st;
  }

  if (SMTRN.w[0] != 0 && gt == 2002 && (hdr[1] == 0 || hdr[1] == 1)) {
    st = reindex_symbol(c, nw);
    if (st != kOk) return st;
  }
  return kOk;
}

// Offset curves: parents go into the pointer map, offset curves are re-linked to them.
void relink_curve(Cell& c, const int32_t* nw, int32_t sgt, int32_t old_pos) {
  if (sgt == 0 || sgt == 1 || sgt == 4) {
    if (C_meqry_getoffsp(nw) > 0) {
      int32_t old[2] = {nw[0], old_pos}, err = 0;
      C_trans_modptr(1, old, const_cast<int32_t*>(nw), &err);
      C_merpl_chgoffsp(nw, 0, 0);
    }
  } else if (sgt == 2) {
    int32_t old[2] = {nw[0], C_meqry_getparsp(nw)}, mapped[2] = {0, 0}, err = 1;
    C_trans_modptr(2, old, mapped, &err);
    if (err == 0) {
      int32_t st = 0;
      C_merpl_chgparsp(nw, mapped);
      C_merpl_addosp(nw, &st);
    } else {
      erase(nw);
    }
  }
  (void)c;
}

// Ditto and part elements: the header they place must have come with the transfer.
void relink_placement(const int32_t* nw, int32_t gt) {
  int32_t named = gt == 2001 ? C_meqry_getdthdr(nw) : C_meqry_getpahdr(nw);
  if (gt == 2001 && outside::C_parts_gtcopypa() != 0) {
    C_merpl_addcnt(nw, 1);
    return;
  }
  // The first re-created cell of the header or detail named (the cell table answers
  // what a scan of the cells up to the first one not re-created would find).
  if (const int32_t now = named != 0 ? outside::kq_cel_fndcel(named) : 0; now != 0) {
    set_data_word(nw, 11, now);
    if (gt == 2003) {
      int32_t header[2] = {nw[0], now};
      set_data_word(header, 30, nw[1]);
    }
    return;
  }
  outside::C_parts_sttoppar(0);
  erase(nw);
  outside::C_parts_sttoppar(1);
}

void relink_view(Cell& c, int32_t* nw, int32_t sgt, const int32_t* owner, int32_t mode) {
  C_mgrpl_setpsho2(0, nw);
  if (c.cgt == kGtView) {
    C_mgrpl_chgsgt(nw, 1);
  } else if (c.cgt == kGtDetail) {
    if (container_word(c, 24) != 0) sgt = 1;
    if (sgt == 0) {
      // The detail's view becomes its point of SUBGT 2.
      int32_t data[4] = {};
      C_mgqry_retrve_l(nw, 4, 0, data);
      int32_t hdr[10] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, pt[2] = {0, 0}, st = 0;
      int32_t scratch[2] = {owner ? owner[0] : 0, owner ? owner[1] : 0};
      if (mode == 2) {
        C_mgcrt_stoelm_i(hdr, 4, data, scratch, pt, &st);
      } else {
        C_mgcrt_stoelm_l(hdr, 4, data, scratch, pt, &st);
      }
      if (st == kOk) {
        C_mgrpl_chgwork(pt, C_mgqry_getwork(nw));
        set_container_word(c, 24, pt[1]);
      }
      erase(nw);
    } else if (sgt != 1) {
      erase(nw);
    }
  } else if (c.cgt == kGtPartHeader && sgt == 0) {
    if (container_word(c, 29) == 0) {
      set_container_word(c, 29, nw[1]);
    } else {
      C_mgrpl_chgsgt(nw, 1);
    }
  }
}

}  // namespace

// ---- the cell loop -----------------------------------------------------------------------

static int32_t C_trans_mbxget_dtin(Cell& c) {
  int32_t hpos[2] = {0, 0}, dpos[2] = {0, 0}, hdr[10] = {}, len = 0;
  int32_t owner[2] = {0, 0};
  int32_t st = kOk;
  for (;;) {
    st = C_trans_mbxhead(hpos, dpos, hdr, &len);
    if (st != kOk || hpos[0] == 0) break;
    if (GPCOM.w[961] != 0 && hdr[0] != 3130) break;
    int32_t gt = hdr[0];
    if (gt == 1) {
      int32_t& s = hdr[1];
      if (c.cgt == kGtDetail) {
        if (s == 1 && container_word(c, 25) != 0) s = 0;
        else if (s == 2 && container_word(c, 24) != 0) s = 0;
        else if (s == 3 && container_word(c, 24) != 0 && container_word(c, 25) != 0) s = 0;
      } else {
        s = 0;  // outside a detail every point is a plain point
      }
    }
    int32_t nw[2] = {0, 0};
    if (is_compound(gt, hdr[1])) {
      st = read_compound(c.mode, nw, hpos, dpos, hdr, &len, owner);
      // A compound whose members ran to the cell's end leaves no header position: the
      // cell is done (a further header read would start the cell over).
      if (st != kOk || hpos[0] == 0) break;
      continue;
    }
    int32_t old_pos = 0;
    st = get_element(c, c.mode, nw, hdr, &len, owner, &old_pos);
    if (st != kOk) break;
    c.remember(old_pos, nw[1]);
    if (c.v.lazy && IUETRN.w[0] != 0 && c.cgt == kGtView && bftel_flag() != 0) {
      double from[5], to[5];
      bftel_get(from, to);
      C_geom_telem(from, to, nw);
    }
    switch (gt) {
      case 15: relink_curve(c, nw, hdr[1], old_pos); break;
      case 1:
        if (hdr[1] == 1) set_container_word(c, 25, nw[1]);
        if (hdr[1] == 2) set_container_word(c, 24, nw[1]);
        if (hdr[1] == 3) {
          if (container_word(c, 24) == 0) set_container_word(c, 24, nw[1]);
          else set_container_word(c, 25, nw[1]);
        }
        break;
      case 3130: set_container_word(c, 28, nw[1]); break;
      case 3131: set_container_word(c, 27, nw[1]); break;
      case 2000: relink_view(c, nw, hdr[1], owner, c.mode); break;
      case 2001: {
        bool count_only = c.v.lazy ? (IUETRN.w[0] == 1 && IUETRN.w[1] == 0)
                                   : (IUETRN.w[0] != 0 && IUETRN.w[1] == 0);
        if (count_only) {
          C_merpl_addcnt(nw, 1);
        } else {
          relink_placement(nw, 2001);
        }
        break;
      }
      case 2003: relink_placement(nw, 2003); break;
      default: break;
    }
    if (IUETRN.w[0] != 0 && c.wanted == old_pos && old_pos != 0) {
      c.result[0] = nw[0];
      c.result[1] = nw[1];
    }
  }
  return st;
}

namespace kq::trans {

int32_t read_container(int32_t mode, const int32_t* container, const Variant& v) {
  if (mode != 1 && mode != 2) return kBadArgument;
  if (container == nullptr) return kBadArgument;
  C_mgoper_rstrvs();
  Cell c;
  c.mode = mode;
  c.v = v;
  c.container[0] = container[0];
  c.container[1] = container[1];
  if (curcell() >= 1) get_cell_data_end(curcell(), &c.end_page, &c.end_word);
  bool copy_mode = mode == 1;
  if (copy_mode) C_mgoper_modset(1, 15);
  c.wanted = IUETRN.w[4];
  if (!v.lazy) IUETRN.w[3] = IUETRN.w[4] = 0;
  int32_t none[2] = {0, 0}, err = 0;
  C_trans_modptr(0, none, none, &err);
  c.cgt = C_mgqry_getgt(container);
  if (v.lazy && IUETRN.w[0] != 0 && c.cgt == kGtView) {
    double axis[5] = {0, 0, 1, 0, 1};
    int32_t status = 1;
    C_meqry_getax(&status, axis);
    bftel_flag() = 0;
    if (status == 0 && !is_identity(axis)) {
      double id[5] = {0, 0, 1, 0, 1};
      bftel_set(id, axis);
      bftel_flag() = 1;
    }
  }
  Cell* outer = g_cell;
  g_cell = &c;
  int32_t st = C_trans_mbxget_dtin(c);
  if (st == kOk) st = link_nested_sets(c);
  g_cell = outer;
  if (copy_mode) C_mgoper_modset(2, 15);
  if (IUETRN.w[0] != 0 && (!v.lazy || c.result[1] != 0)) {
    IUETRN.w[3] = c.result[0];
    IUETRN.w[4] = c.result[1];
  }
  return st;
}

}  // namespace kq::trans

KQ_EXPORT int32_t C_trans_mbxget(int32_t mode, const int32_t* container) {
  if (lazy_engine_active() && C_trans_bfcpyd != nullptr) {
    if (mode != 1 && mode != 2) return kOk;
    int32_t status = 0;
    C_trans_bfcpyd(mode == 1 ? 2 : 12, container, 0, &status);
    return status;
  }
  return read_container(mode, container, Variant{});
}

KQ_EXPORT int32_t C_trans_mbxgetel(int32_t mode, int32_t* new_element, int32_t* header_pos,
                                   int32_t* data_pos, int32_t* creation_header,
                                   int32_t* length, int32_t* owner) {
  if (new_element == nullptr || header_pos == nullptr || data_pos == nullptr ||
      creation_header == nullptr || length == nullptr) {
    return kBadArgument;
  }
  Cell local;
  Cell& c = g_cell != nullptr ? *g_cell : local;
  if (g_cell == nullptr) {
    if (curcell() >= 1) get_cell_data_end(curcell(), &local.end_page, &local.end_word);
    local.v.lazy = lazy_engine_active();
  }
  int32_t old_pos = 0;
  int32_t st = get_element(c, mode, new_element, creation_header, length, owner, &old_pos);
  if (st == kOk) c.remember(old_pos, new_element[1]);
  return st;
}

int32_t kq::trans::read_compound(int32_t mode, int32_t* nw, int32_t* hpos, int32_t* dpos,
                                 int32_t* hdr, int32_t* length, int32_t* owner) {
  if (nw == nullptr || hpos == nullptr || dpos == nullptr || hdr == nullptr || length == nullptr)
    return kBadArgument;
  int32_t st = C_trans_mbxgetel(mode, nw, hpos, dpos, hdr, length, owner);
  if (st != kOk) return st;
  // The member count: data word 0 of a compound; a model set keeps its members in its
  // member list, whose count came with its set record.
  int32_t count = 0;
  int32_t len = C_mgqry_getdleng(nw);
  if (hdr[0] == 3011 || hdr[0] == 3012) {
    count = g_cell != nullptr ? g_cell->set_count : 0;
    len = 0;
  } else if (len > 0) {
    C_mgqry_retrve_l(nw, 1, 0, &count);
  }
  if (len > 0) {
    std::vector<int32_t> zero(static_cast<size_t>(len), 0);
    C_mgrpl_replce_l(nw, len, 0, zero.data());
  }
  int32_t cgt = hdr[0];
  for (int32_t k = 1; k <= count; ++k) {
    int32_t keep_h[2] = {hpos[0], hpos[1]}, keep_d[2] = {dpos[0], dpos[1]};
    int32_t mhdr[10] = {}, mlen = 0;
    st = C_trans_mbxhead(hpos, dpos, mhdr, &mlen);
    if (st != kOk) return st;
    if (hpos[0] == 0) return kOk;
    if (is_compound(mhdr[0], mhdr[1])) {
      hpos[0] = keep_h[0];
      hpos[1] = keep_h[1];
      dpos[0] = keep_d[0];
      dpos[1] = keep_d[1];
      return kOk;
    }
    int32_t m[2] = {0, 0};
    C_mgoper_modset(1, 15);
    st = C_trans_mbxgetel(1, m, hpos, dpos, mhdr, &mlen, owner);
    C_mgoper_modset(2, 15);
    if (st != kOk) return st;
    bool lazy = g_cell != nullptr && g_cell->v.lazy;
    if (mhdr[0] == 1000 && cgt == 3011 && hdr[1] == 2 && (noset() == 1 || lazy)) {
      C_mgrpl_sethidb(1, m);
      if (lazy) {
        int32_t colour = C_mgqry_gethcolr(m);
        C_mgrpl_chgwork(m, (colour < 0 || colour > EXCOL.w[6]) ? 0 : colour);
      }
    }
    int32_t s = 0;
    C_merpl_addmem(nw, 1, k, m, &s);
    if (s == kFull) return s;
    if (mhdr[0] == 15 && g_cell != nullptr) {
      relink_curve(*g_cell, m, mhdr[1], g_cell->source_of(m[1]));
    }
  }
  return kOk;
}

KQ_EXPORT int32_t C_trans_mbxgetcm(int32_t mode, int32_t* nw, int32_t* hpos, int32_t* dpos,
                                   int32_t* hdr, int32_t* length, int32_t* owner) {
  if (lazy_engine_active() && C_trans_bfcpyc != nullptr && g_cell == nullptr) {
    int32_t status = 0;
    C_trans_bfcpyc(mode == 1 ? 2 : 12, nw, hpos, dpos, hdr, length, owner, &status);
    return status;
  }
  if (g_cell != nullptr) return read_compound(mode, nw, hpos, dpos, hdr, length, owner);
  // Called on its own: the compound is read as a cell of its own would read it, so a
  // model set's member count (its set record) and its members' curve links are kept.
  Cell local;
  local.mode = mode;
  if (curcell() >= 1) get_cell_data_end(curcell(), &local.end_page, &local.end_word);
  local.v.lazy = lazy_engine_active();
  g_cell = &local;
  int32_t st = read_compound(mode, nw, hpos, dpos, hdr, length, owner);
  g_cell = nullptr;
  return st;
}
