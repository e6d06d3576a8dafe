// The automatic finder's records (inside KQTY2). One buffer holds the work records
// of the loop being walked (88 bytes each, capacity bytes / 88) and, after the walk,
// the result records (56 bytes each) written from its first byte: result i at byte
// 56 i, never above the work record it is made from, copied with an overlap-safe copy.
#ifndef KQ_KQTY2_ABF_RECORDS_H
#define KQ_KQTY2_ABF_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// Work record: one element occurrence on the loop being walked.
struct abf_elm {
  int32_t elm[2];  // element pointer (model, position)
  int32_t type;    // 2 line, 3 circle or arc, 15 curve, 21 multi-line
  int32_t dir;     // 0 in the element's own sense, 1 against it
  double pt[2];    // junction at which the walk enters (record 0: the ray's hit)
  double dist;     // distance from the previous junction (record 0: from the pick)
  double ang;      // turning angle (record 0: the distance, on an arc the hit's angle)
  double geom[5];  // line: both ends; circle form; curve: entry and exit positions
};

// Result record: one piece of a finished loop.
struct abf_rslt {
  int32_t elm[2];
  int32_t type;
  int32_t dir;     // line 0; otherwise the walking direction of the piece
  double geom[5];  // line form from entry to exit; circle form; bay range
};

// Comparison line: the entry junction A and the far end B in the walking direction.
struct abf_cmpln {
  double a[2];
  double b[2];
};

static_assert(sizeof(abf_elm) == 88);
static_assert(offsetof(abf_elm, type) == 8 && offsetof(abf_elm, dir) == 12);
static_assert(offsetof(abf_elm, pt) == 16 && offsetof(abf_elm, dist) == 32);
static_assert(offsetof(abf_elm, ang) == 40 && offsetof(abf_elm, geom) == 48);
static_assert(sizeof(abf_rslt) == 56);
static_assert(offsetof(abf_rslt, type) == 8 && offsetof(abf_rslt, dir) == 12);
static_assert(offsetof(abf_rslt, geom) == 16);
static_assert(sizeof(abf_cmpln) == 32);

namespace kq::abf {

constexpr int32_t kWorkBytes = 88;
constexpr int32_t kResultBytes = 56;

// Work records a buffer of `bytes` bytes holds.
inline int32_t capacity(int32_t bytes) { return bytes > 0 ? bytes / kWorkBytes : 0; }

inline abf_elm* work(void* buffer, int32_t i) {
  return reinterpret_cast<abf_elm*>(static_cast<char*>(buffer) + kWorkBytes * i);
}
inline abf_rslt* result(void* buffer, int32_t i) {
  return reinterpret_cast<abf_rslt*>(static_cast<char*>(buffer) + kResultBytes * i);
}

// Writes result i at byte 56 i; the record may overlap the work record it comes from.
inline void put_result(void* buffer, int32_t i, const abf_rslt& r) {
  std::memmove(static_cast<char*>(buffer) + kResultBytes * i, &r, sizeof r);
}

}  // namespace kq::abf

#endif
