// KQMLT transfer buffer, element reader: the data stream and the follow-up records of
// one element.
//
//   Data stream      past_data_end, peek_data, take_record, the container and data
//                    word helpers
//   Follow-ups       apply_attribute, apply_set_record (with link_nested_sets at the
//                    cell's end), apply_extra (records 5001, 5002, 5101)
//   Symbols          reindex_symbol
//
// Every record is taken whole before it is read and never read beyond its size; a
// record whose size is out of range is a damaged stream (205).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_reader.h"
#include "src/kqmlt/trans/transfer_records.h"
#include "src/kqmlt/trans/transfer_writer.h"

namespace {

int32_t& sy(int byte) { return SYDTA.w[byte / 4]; }

}  // namespace

namespace kq::trans::reader {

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

}  // namespace kq::trans::reader
