// KQMLT transfer buffer: named access to the fields of the shared block IOBF2.
//
// IOBF2 is read by other libraries by byte offset, so its layout is fixed: the page
// sizes, counters and positions of the two streams at the front, the two 4096-word page
// buffers, the scratch record of attribute and set records, the storage kind and two
// 272-byte stream records. The stream record's page-memory field (byte 268) has no room
// for a 64-bit address; it holds the kq_handle of the page memory (0 when none), and
// the transfer buffer keeps the address itself in its own state (transfer_pages.cpp).
//
// Page-buffer words are numbered from 1 as the page positions are: word w of a page
// buffer is element w - 1 of the array that page_buffer() returns.
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_BLOCK_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/kqmlt/trans/outside.h"

namespace kq::trans {

// Byte offsets inside IOBF2.
inline constexpr int kHpgsz = 0;
inline constexpr int kDpgsz = 4;
inline constexpr int kHpages = 8;
inline constexpr int kDpages = 12;
inline constexpr int kHpage = 16;
inline constexpr int kDpage = 20;
inline constexpr int kHword = 24;
inline constexpr int kDword = 28;
inline constexpr int kNcell = 32;
inline constexpr int kCurcell = 36;
inline constexpr int kHbuf = 48;
inline constexpr int kDbuf = 16432;
inline constexpr int kNoset = 32820;
inline constexpr int kScridx = 39900;
inline constexpr int kScrlen = 39904;
inline constexpr int kScrrec = 39908;
inline constexpr int kScrrecWords = 600;
inline constexpr int kPafl = 42308;
inline constexpr int kStore = 42312;
inline constexpr int kStreamRecord[3] = {0, 42316, 42588};
inline constexpr int kV3sim = 42860;
inline constexpr int kIobf2Size = 42864;

// Stream record fields, relative to the record.
inline constexpr int kSrHandle = 0;
inline constexpr int kSrName = 4;
inline constexpr int kSrNameBytes = 256;
inline constexpr int kSrAllocated = 260;
inline constexpr int kSrCursor = 264;
inline constexpr int kSrPages = 268;

inline constexpr int32_t kPageWords = 4096;
inline constexpr int32_t kPageBytes = 16384;

static_assert(kDbuf == kHbuf + 4 * kPageWords);
static_assert(kScrrec + 4 * kScrrecWords == kPafl);
static_assert(kStreamRecord[2] == kStreamRecord[1] + 272);
static_assert(kV3sim == kStreamRecord[2] + 272);
static_assert(offsetof(kq_blk_IOBF2, hpgsz) == kHpgsz && offsetof(kq_blk_IOBF2, dpgsz) == kDpgsz);
static_assert(offsetof(kq_blk_IOBF2, hpages) == kHpages && offsetof(kq_blk_IOBF2, dpages) == kDpages);
static_assert(offsetof(kq_blk_IOBF2, hpage) == kHpage && offsetof(kq_blk_IOBF2, dpage) == kDpage);
static_assert(offsetof(kq_blk_IOBF2, hword) == kHword && offsetof(kq_blk_IOBF2, dword) == kDword);
static_assert(offsetof(kq_blk_IOBF2, ncell) == kNcell && offsetof(kq_blk_IOBF2, curcell) == kCurcell);
static_assert(offsetof(kq_blk_IOBF2, hbuf) == kHbuf && offsetof(kq_blk_IOBF2, dbuf) == kDbuf);
static_assert(offsetof(kq_blk_IOBF2, noset) == kNoset && offsetof(kq_blk_IOBF2, pafl) == kPafl);
static_assert(offsetof(kq_blk_IOBF2, scridx) == kScridx && offsetof(kq_blk_IOBF2, scrlen) == kScrlen);
static_assert(offsetof(kq_blk_IOBF2, scrrec) == kScrrec && offsetof(kq_blk_IOBF2, store) == kStore);
static_assert(offsetof(kq_blk_IOBF2, stream) == kStreamRecord[1]);
static_assert(offsetof(kq_blk_IOBF2, v3sim) == kV3sim);
static_assert(offsetof(kq_iobf2_stream, name) == kSrName && offsetof(kq_iobf2_stream, pages) == kSrPages);
static_assert(offsetof(kq_iobf2_stream, allocated) == kSrAllocated);
static_assert(offsetof(kq_iobf2_stream, cursor) == kSrCursor);

inline unsigned char* iobf2_bytes() { return IOBF2.b; }
static_assert(sizeof(IOBF2) == kIobf2Size);

inline int32_t& iobf2_word(int byte) {
  return *reinterpret_cast<int32_t*>(iobf2_bytes() + byte);
}

// Stream numbers are 1 (header) and 2 (data).
inline int32_t& page_size(int s) { return iobf2_word(s == 1 ? kHpgsz : kDpgsz); }
inline int32_t& pages_held(int s) { return iobf2_word(s == 1 ? kHpages : kDpages); }
inline int32_t& page_number(int s) { return iobf2_word(s == 1 ? kHpage : kDpage); }
inline int32_t& next_word(int s) { return iobf2_word(s == 1 ? kHword : kDword); }
inline int32_t* page_buffer(int s) { return &iobf2_word(s == 1 ? kHbuf : kDbuf); }
inline int32_t& store_kind() { return iobf2_word(kStore); }
inline int32_t& ncell() { return iobf2_word(kNcell); }
inline int32_t& curcell() { return iobf2_word(kCurcell); }

inline int32_t& sr_handle(int s) { return iobf2_word(kStreamRecord[s] + kSrHandle); }
inline char* sr_name(int s) {
  return reinterpret_cast<char*>(iobf2_bytes() + kStreamRecord[s] + kSrName);
}
inline int32_t& sr_allocated(int s) { return iobf2_word(kStreamRecord[s] + kSrAllocated); }
inline int32_t& sr_cursor(int s) { return iobf2_word(kStreamRecord[s] + kSrCursor); }
inline int32_t& sr_pages_handle(int s) { return iobf2_word(kStreamRecord[s] + kSrPages); }

// The work volume (key WRKVOL): its volume code in KQFILE.
inline int32_t work_volume() { return static_cast<unsigned char>(KQFILE.vol[14]); }

}  // namespace kq::trans

#endif
