// KQMLT transfer buffer: cells and records in the two page streams.
//
//   Cells            C_trans_mbxmark, C_trans_mbxskip
//   Writing          C_trans_mbxputel (kinds 1 to 4), C_trans_mbxputdt,
//                    C_trans_mbxputel_pattarn
//   Reading          C_trans_mbxhead, C_trans_mbxgetdt
//   Decoding         kq::trans::decode_header_record, kq::trans::header_owner_word
//
// A cell is the unit a writer fills and a reader consumes: the records of one container
// (view, detail, part) in the order written. Its positions (page and word of its first
// and last header record, and of its first and latest data record) are kept in bytes
// 576 to 607 of the outside cell-information record of the cell; the rest of that
// record belongs to the caller. A process without the outside cell table keeps the
// positions in a table of the buffer's own.
//
// The style, width, hidden-line, filing and pattern queries belong to layers a process
// may not hold; an absent one answers "nothing there", so the element gets no extra
// record and no pattern definition from it.
//
// Header stream: one 12-word record per element, the element's own header words from
// the current model's header area, with word 4 replaced by the element's source
// position when a reader must re-link it (sets, and elements whose set names a set).
// The owner word (offset 5, the sixth word) stays as stored: a compound's components
// name it there.
// A record never spans pages: a page takes 341 records and its last 4 words stay 0.
//
// Data stream: per element its data record copied whole from the data area (size,
// source position, data words), then its flagged follow-up records: attribute records
// (bit 31 of the first word), the set record (bit 30) and one block of extra records
// 5001, 5002, 5101 (bit 29). A hatch element with a user pattern is followed by the
// pattern's definition record. Data records may span pages. A page is stored only when
// the next word is written, so a record that ends a page exactly leaves the next word
// at 4097 and the next record starts at word 1 of the next page.
//
// Records are copied from the model's areas only after their extent is checked against
// the areas' capacities; an attribute or set record larger than the 600-word scratch
// record IOBF2.scrrec is written straight from the data area and never copied into the
// block.
//
// The creation header decoded from a header record: GT, SUBGT, SHOW, LS, LW, COLOR,
// END1, END2, work word, status bits. The one-byte fields SUBGT and END1 are taken as
// signed bytes, so a sub type of 128 to 255 decodes to -128 to -1 whatever the byte
// beside it holds.
#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace kq::trans;

constexpr int32_t kOk = 0;
constexpr int32_t kNotOpen = 2;
constexpr int32_t kOutsideFailed = 150;
constexpr int32_t kFileError = 205;
constexpr int32_t kNoMemory = 212;
constexpr int32_t kBadArgument = 300;

constexpr int32_t kHeaderWords = 12;
constexpr int32_t kSizeMask = 0x1FFFFFFF;  // bits 0-28 of a follow-up record's first word

// Element types whose records a reader re-links through word 4.
constexpr bool relinked_type(int32_t gt, int32_t sgt) {
  return (gt == 3012 || gt == 3030 || gt == 3031 || gt == 3032) && (sgt < 25 || sgt > 29);
}

// Cell positions: words 144 to 151 of the cell-information record.
constexpr int kCellRecordWords = 152;
constexpr int kHeadStartPage = 144, kHeadStartWord = 145;
constexpr int kLastHeadPage = 146, kLastHeadWord = 147;
constexpr int kDataStartPage = 148, kDataStartWord = 149;
constexpr int kDataEndPage = 150, kDataEndWord = 151;

struct CellRecord {
  int32_t w[kCellRecordWords];
  int32_t cell = 0;
  void read(int32_t c) {
    cell = c;
    std::memset(w, 0, sizeof w);
    if (c < 1) return;
    C_cel_edcelinf(1, c - 1, w);
  }
  void write() {
    if (cell < 1) return;
    C_cel_edcelinf(2, cell - 1, w);
  }
};

// Capacities of the current model's areas, in words.
int32_t header_capacity() { return MD4H.area == nullptr ? 0 : MODEL.w[30]; }
int32_t data_capacity() { return MD4D.area == nullptr ? 0 : MODEL.w[31]; }

bool data_extent_ok(int32_t index, int64_t words) {
  return index >= 1 && words >= 0 && index - 1 + words <= data_capacity();
}

bool header_ok(int32_t p) { return p >= 1 && p - 1 + kHeaderWords <= header_capacity(); }

// Stores the header page when a 12-word record no longer fits it.
int32_t ensure_header_room() {
  if (next_word(1) + kHeaderWords - 1 > page_size(1)) return C_trans_mbxwrite(1);
  return kOk;
}

// Stores the data page when it is full.
int32_t ensure_data_room() {
  if (next_word(2) > page_size(2)) return C_trans_mbxwrite(2);
  return kOk;
}

// A follow-up record's first word: its size with the kind bit k counted from the most
// significant bit (0 attribute = bit 31, 1 set = bit 30, 2 extra records = bit 29).
int32_t with_kind_bit(int32_t size, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(size) | (0x80000000u >> k));
}

// Word 4 of the transfer header record.
int32_t source_link_word(const int32_t* element) {
  int32_t p = element[1];
  if (relinked_type(C_mgqry_getgt(element), C_mgqry_getsgt(element))) return p;
  int32_t setp = C_mgqry_getstptr(element);
  // The set record is [size][owner][count][entries]; its word 4 is the first entry.
  if (setp == 0 || !data_extent_ok(setp, 4) || kq_md4d(setp) < 4 || kq_md4d(setp + 2) < 1) {
    return 0;
  }
  int32_t named[2] = {element[0], kq_md4d(setp + 3)};
  int32_t status = 1;
  C_mgqry_ptrchk(named, &status);
  if (status != 0) return 0;
  return relinked_type(C_mgqry_getgt(named), C_mgqry_getsgt(named)) ? p : 0;
}

// Appends a follow-up record that starts at data index `index` with its size in the
// first word, flagged with `bit_from_top` (0 attribute, 1 set).
int32_t C_trans_mbxputel_record(int32_t index, int32_t bit_from_top) {
  if (!data_extent_ok(index, 1)) return kOutsideFailed;
  int32_t size = kq_md4d(index) & kSizeMask;
  if (size < 1 || !data_extent_ok(index, size)) return kOutsideFailed;
  int32_t first = with_kind_bit(size, bit_from_top);
  if (size <= kScrrecWords) {
    int32_t* scr = &iobf2_word(kScrrec);
    std::memcpy(scr, &kq_md4d(index), static_cast<size_t>(size) * 4);
    scr[0] = first;
    iobf2_word(kScrlen) = size;
    return C_trans_mbxputdt(size, scr);
  }
  // Too large for the scratch record: written from the data area, scrrec untouched.
  iobf2_word(kScrlen) = 0;
  int32_t st = C_trans_mbxputdt(1, &first);
  if (st != kOk || size == 1) return st;
  return C_trans_mbxputdt(size - 1, &kq_md4d(index + 1));
}

void put_double(int32_t* at, double v) { std::memcpy(at, &v, sizeof v); }

void append(std::vector<int32_t>& block, const int32_t* words, int32_t count) {
  for (int32_t k = 0; k < count; ++k) block.push_back(words[k]);
}

// Kind 4: the block of extra records 5001, 5002 and 5101.
int32_t C_trans_mbxputel_extra_build(const int32_t* element);

int32_t C_trans_mbxputel_extra(const int32_t* element) {
  try {
    return C_trans_mbxputel_extra_build(element);
  } catch (...) {
    return kNoMemory;  // the block could not be assembled
  }
}

int32_t C_trans_mbxputel_extra_build(const int32_t* element) {
  std::vector<int32_t> block(1, 0);

  int32_t style = 0;
  double scale = 0.0;
  if (C_styl2_getstyl != nullptr && C_styl2_getstyl(element, &style, &scale) == 0 &&
      style >= 200 && scale != 0.0) {
    int32_t r[6] = {6, 5001, style, 0, 0, 0};
    put_double(&r[4], scale);
    append(block, r, 6);
  }

  int32_t wkind = 0, third = 0;
  double width = 0.0;
  if (C_mgqry_getwdth != nullptr && C_mgqry_getwdth(element, &wkind, &third, &width) == 0 &&
      wkind == 100 && width > 0.0) {
    int32_t r[6] = {6, 5002, 100, third, 0, 0};
    put_double(&r[4], width);
    append(block, r, 6);
  }

  int32_t len = 0;
  bool composite = C_fkflcm_gtcmpmod != nullptr && C_fkflcm_gtcmpmod() != 0;
  bool importing = C_parts_gtimppa != nullptr && C_parts_gtimppa() != 0;
  if (C_parts_adsublen != nullptr && C_parts_gethdinf != nullptr &&
      C_parts_adsublen(element, 1, 5101, &len) == 0 &&
      (composite || (iobf2_word(kPafl) != 0 && importing))) {
    int32_t n = std::max(0, (len - 1) / 2);
    constexpr int32_t kLocalPairs = 1000;
    int32_t local[2 * kLocalPairs];
    int32_t* pairs = local;
    int32_t room = kLocalPairs;
    if (n > kLocalPairs) {
      if (n > (INT32_MAX - 16) / 2) return kNoMemory;
      pairs = static_cast<int32_t*>(C_subcore_malloc(static_cast<size_t>(n) * 8));
      if (pairs == nullptr) return kNoMemory;
      room = n;
    }
    int32_t value = C_parts_gethdinf(element, pairs);
    int32_t st = kOk;
    if (value == -6) {
      st = kNoMemory;
    } else if (value < 0 || value > room) {
      st = kOutsideFailed;
    } else {
      int32_t head[4] = {2 * n + 4, 5101, value, 0};
      append(block, head, 4);
      // The record carries n pairs; pairs the query did not fill are 0.
      int32_t filled = std::min(n, value);
      append(block, pairs, 2 * filled);
      for (int32_t k = 2 * filled; k < 2 * n; ++k) block.push_back(0);
    }
    if (pairs != local) std::free(pairs);
    if (st != kOk) return st;
  }

  if (block.size() == 1) return kOk;
  block[0] = with_kind_bit(static_cast<int32_t>(block.size()), 2);
  return C_trans_mbxputdt(static_cast<int32_t>(block.size()), block.data());
}

// Kind 1: the header record and the data record of the element.
int32_t C_trans_mbxputel_element(const int32_t* element, int32_t* hpos, int32_t* dpos,
                                 int32_t length) {
  int32_t p = element[1];
  if (!header_ok(p) || length < 0) return kOutsideFailed;
  // The data record is the element's whole data block, whose first word is its size;
  // a length that disagrees with the block would put the stream out of step. An
  // element without a data block gets an empty record (size 2, its position).
  int32_t d = kq_md4h(p + 7);
  const int32_t empty_record[2] = {2, p};
  const int32_t* record = empty_record;
  if (d != 0) {
    if (!data_extent_ok(d, 2) || kq_md4d(d) != length + 2 ||
        !data_extent_ok(d, static_cast<int64_t>(length) + 2)) {
      return kOutsideFailed;
    }
    record = &kq_md4d(d);
  } else if (length != 0) {
    return kOutsideFailed;
  }

  CellRecord rec;
  rec.read(curcell());
  int32_t st = ensure_header_room();
  if (st != kOk) return st;
  hpos[0] = page_number(1);
  hpos[1] = next_word(1);
  rec.w[kLastHeadPage] = hpos[0];
  rec.w[kLastHeadWord] = hpos[1];
  int32_t* h = page_buffer(1) + (next_word(1) - 1);
  std::memcpy(h, &kq_md4h(p), kHeaderWords * 4);
  h[3] = source_link_word(element);
  next_word(1) += kHeaderWords;

  st = ensure_data_room();
  if (st != kOk) {
    rec.write();
    return st;
  }
  dpos[0] = page_number(2);
  dpos[1] = next_word(2);
  rec.w[kDataEndPage] = dpos[0];
  rec.w[kDataEndWord] = dpos[1];
  rec.write();
  st = C_trans_mbxputdt(length + 2, record);
  if (st != kOk) return st;
  if (C_mgqry_getgt(element) == 2110) return C_trans_mbxputel_pattarn(element);
  return kOk;
}

// Kinds 2 to 4 start at the current data position, which becomes the cell's data end.
int32_t C_trans_mbxputel_followup(int32_t kind, const int32_t* element, int32_t* dpos) {
  int32_t st = ensure_data_room();
  if (st != kOk) return st;
  CellRecord rec;
  rec.read(curcell());
  dpos[0] = page_number(2);
  dpos[1] = next_word(2);
  rec.w[kDataEndPage] = dpos[0];
  rec.w[kDataEndWord] = dpos[1];
  rec.write();
  switch (kind) {
    case 2: return C_trans_mbxputel_record(C_mgqry_getdtptr(element), 0);
    case 3: return C_trans_mbxputel_record(iobf2_word(kScridx), 1);
    default: return C_trans_mbxputel_extra(element);
  }
}

int32_t words_left_on_data_page() { return page_size(2) - next_word(2) + 1; }

}  // namespace

namespace kq::trans {

void set_cell_data_end(int32_t cell, int32_t page, int32_t word) {
  CellRecord rec;
  rec.read(cell);
  rec.w[kDataEndPage] = page;
  rec.w[kDataEndWord] = word;
  rec.write();
}

void get_cell_data_end(int32_t cell, int32_t* page, int32_t* word) {
  CellRecord rec;
  rec.read(cell);
  *page = rec.w[kDataEndPage];
  *word = rec.w[kDataEndWord];
}

void decode_header_record(const int32_t* r, int32_t* hdr) {
  uint32_t w1 = static_cast<uint32_t>(r[0]);
  uint32_t w2 = static_cast<uint32_t>(r[1]);
  uint32_t w3 = static_cast<uint32_t>(r[2]);
  hdr[0] = static_cast<int16_t>(w1 >> 16);                // GT
  hdr[1] = static_cast<int8_t>((w1 >> 8) & 0xFFu);        // SUBGT, a signed byte
  hdr[2] = r[4] & 1;                                      // SHOW
  hdr[3] = static_cast<int16_t>(w3 & 0xFFFFu);            // LS
  hdr[4] = static_cast<int32_t>(w1 & 0xFFu);              // LW
  hdr[5] = static_cast<int16_t>(w3 >> 16);                // COLOR
  hdr[6] = static_cast<int8_t>(w2 >> 24);                 // END1, a signed byte
  hdr[7] = static_cast<int32_t>((w2 >> 16) & 0xFFu);      // END2
  hdr[8] = r[3];                                          // work word
  hdr[9] = r[4];                                          // status bits
}

int32_t header_owner_word() {
  if (next_word(1) < 1 || next_word(1) + kHeaderWords - 1 > page_size(1)) return 0;
  return page_buffer(1)[next_word(1) - 1 + 5];
}

}  // namespace kq::trans

// ---- cells -------------------------------------------------------------------------

KQ_EXPORT int32_t C_trans_mbxmark(int32_t* cell) {
  if (cell == nullptr) return kBadArgument;
  if (lazy_engine_active() && C_trans_bfnxtd != nullptr) {
    C_trans_bfnxtd(1, cell);
    return kOk;
  }
  *cell += 1;
  ncell() = curcell() = *cell;
  int32_t st = ensure_header_room();
  if (st == kOk) st = ensure_data_room();
  if (st != kOk) return st;
  CellRecord rec;
  rec.read(*cell);
  rec.w[kHeadStartPage] = page_number(1);
  rec.w[kHeadStartWord] = next_word(1);
  rec.w[kLastHeadPage] = 0;
  rec.w[kLastHeadWord] = 0;
  rec.w[kDataStartPage] = page_number(2);
  rec.w[kDataStartWord] = next_word(2);
  rec.write();
  return kOk;
}

KQ_EXPORT int32_t C_trans_mbxskip(int32_t* cell) {
  if (cell == nullptr) return kOk;
  if (lazy_engine_active() && C_trans_bfnxtd != nullptr) {
    C_trans_bfnxtd(2, cell);
    return kOk;
  }
  *cell += 1;
  if (*cell > ncell()) *cell = 0;
  curcell() = *cell;
  return kOk;
}

// ---- writing -----------------------------------------------------------------------

KQ_EXPORT int32_t C_trans_mbxputel(int32_t kind, const int32_t* element, int32_t* header_pos,
                                   int32_t* data_pos, const int32_t* creation_header,
                                   int32_t length) {
  if (lazy_engine_active() && C_trans_bfcpye != nullptr) {
    if (kind < 1 || kind > 4) return kOk;
    constexpr int32_t kOp[5] = {0, 1, 3, 4, 5};
    int32_t hdr[10] = {};
    if (creation_header != nullptr) std::memcpy(hdr, creation_header, sizeof hdr);
    int32_t len = length, owner[2] = {0, 0}, status = 0;
    C_trans_bfcpye(kOp[kind], element, header_pos, data_pos, hdr, &len, owner, &status);
    return status;
  }
  if (kind < 1 || kind > 4) return kBadArgument;
  if (element == nullptr || header_pos == nullptr || data_pos == nullptr) return kBadArgument;
  if (store_kind() != kStoreMemory && store_kind() != kStoreFiles) return kNotOpen;
  if (kind == 1) return C_trans_mbxputel_element(element, header_pos, data_pos, length);
  return C_trans_mbxputel_followup(kind, element, data_pos);
}

KQ_EXPORT int32_t C_trans_mbxputdt(int32_t count, const int32_t* words) {
  if (lazy_engine_active() && C_trans_bfdput != nullptr) {
    C_trans_bfdput(words, count);
    return kOk;
  }
  if (count <= 0) return kOk;
  if (words == nullptr) return kBadArgument;
  while (count > 0) {
    int32_t st = ensure_data_room();
    if (st != kOk) return st;
    int32_t n = std::min(count, words_left_on_data_page());
    std::memcpy(page_buffer(2) + (next_word(2) - 1), words, static_cast<size_t>(n) * 4);
    next_word(2) += n;
    words += n;
    count -= n;
  }
  return kOk;
}

int32_t C_trans_mbxputel_pattarn(const int32_t* element) {
  if (C_arf_getpatno == nullptr) return kOk;
  int32_t number = C_arf_getpatno(element);
  if (number < 100 || number > 199) return kOk;
  int32_t def[2] = {0, 0}, status = 1;
  if (C_arf_chkpat2 != nullptr) C_arf_chkpat2(number, def, &status);
  if (status == 0 && def[1] != 0) {
    int32_t d = C_mgqry_getdtptr(def);
    int32_t len = C_mgqry_getdleng(def);
    if (len >= 0 && data_extent_ok(d, static_cast<int64_t>(len) + 2)) {
      return C_trans_mbxputdt(len + 2, &kq_md4d(d));
    }
  }
  // No definition in the source model: the reader expects a record here, so a
  // two-word placeholder (size 2, no owner) stands in for it.
  const int32_t placeholder[2] = {2, 0};
  return C_trans_mbxputdt(2, placeholder);
}

// ---- reading -----------------------------------------------------------------------

KQ_EXPORT int32_t C_trans_mbxhead(int32_t* header_pos, int32_t* data_pos,
                                  int32_t* creation_header, int32_t* length) {
  if (lazy_engine_active() && C_trans_bfnxte != nullptr) {
    C_trans_bfnxte(header_pos, data_pos, creation_header, length);
    return kOk;
  }
  if (store_kind() != kStoreMemory && store_kind() != kStoreFiles) return kNotOpen;
  if (header_pos == nullptr || data_pos == nullptr || creation_header == nullptr ||
      length == nullptr) {
    return kBadArgument;
  }
  CellRecord rec;
  rec.read(curcell());
  auto at_end = [&]() {
    header_pos[0] = header_pos[1] = 0;
    data_pos[0] = data_pos[1] = 0;
    return kOk;
  };
  if (rec.w[kLastHeadPage] == 0) return at_end();
  if (header_pos[0] == 0) {
    for (int s = 1; s <= 2; ++s) {
      int32_t start = rec.w[s == 1 ? kHeadStartPage : kDataStartPage];
      if (page_number(s) != start) {
        page_number(s) = start;
        int32_t st = C_trans_mbxread(s);
        if (st != kOk) return st;
        page_number(s) -= 1;
      }
    }
    next_word(1) = rec.w[kHeadStartWord];
    next_word(2) = rec.w[kDataStartWord];
    header_pos[0] = rec.w[kHeadStartPage];
    header_pos[1] = rec.w[kHeadStartWord];
    data_pos[0] = rec.w[kDataStartPage];
    data_pos[1] = rec.w[kDataStartWord];
  } else {
    bool past = header_pos[0] > rec.w[kLastHeadPage] ||
                (header_pos[0] == rec.w[kLastHeadPage] && header_pos[1] >= rec.w[kLastHeadWord]);
    if (past) return at_end();
    if (next_word(1) + kHeaderWords - 1 > page_size(1)) {
      int32_t st = C_trans_mbxread(1);
      if (st != kOk) return st;
    }
    header_pos[0] = page_number(1);
    header_pos[1] = next_word(1);
    if (next_word(2) > page_size(2)) {
      int32_t st = C_trans_mbxread(2);
      if (st != kOk) return st;
    }
    data_pos[0] = page_number(2);
    data_pos[1] = next_word(2);
  }
  if (next_word(1) < 1 || next_word(1) + kHeaderWords - 1 > page_size(1) ||
      next_word(2) < 1 || next_word(2) > page_size(2)) {
    return kFileError;  // positions outside the page: the cell record is damaged
  }
  decode_header_record(page_buffer(1) + (next_word(1) - 1), creation_header);
  *length = page_buffer(2)[next_word(2) - 1] - 2;
  return kOk;
}

KQ_EXPORT int32_t C_trans_mbxgetdt(int32_t count, int32_t* buffer) {
  if (lazy_engine_active() && C_trans_bfdget != nullptr) {
    C_trans_bfdget(buffer, count);
    return kOk;
  }
  if (count <= 0) return kOk;
  if (buffer == nullptr) return kBadArgument;
  if (store_kind() != kStoreMemory && store_kind() != kStoreFiles) return kNotOpen;
  while (count > words_left_on_data_page()) {
    int32_t n = std::max(0, words_left_on_data_page());
    if (n > 0) {
      std::memcpy(buffer, page_buffer(2) + (next_word(2) - 1), static_cast<size_t>(n) * 4);
    }
    buffer += n;
    count -= n;
    int32_t before = sr_cursor(2);
    int32_t st = C_trans_mbxread(2);
    if (st != kOk) return st;
    if (sr_cursor(2) == before) return kFileError;  // read past the last stored page
  }
  std::memcpy(buffer, page_buffer(2) + (next_word(2) - 1), static_cast<size_t>(count) * 4);
  next_word(2) += count;
  return kOk;
}
