/*
 * store_extent_tree.cpp - loading the packed tree of filed extent boxes
 * (store_extent_tree.h) in time linear in the boxes: each box's centre gets its place
 * on a Hilbert curve over the centres' extent (65,536 steps a side), a radix sort of
 * those keys orders the boxes, and the nodes are built bottom up, sixteen boxes to a
 * node. Boost's packing loader partitions the boxes again at every level (n log n, and
 * a miss per box at each step once the boxes outgrow the cache); a drawing of 1,000,000
 * elements paid that inside its first area question.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/store/store_extent_tree.h"

namespace kqs {
namespace {

// The bits of a 16-bit number spread to the even bits of a 32-bit one.
uint32_t spread(uint32_t v) {
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

// The place of cell (x, y) of a 65,536 x 65,536 grid along the Hilbert curve that fills
// it, computed for all sixteen levels at once by prefix operations on the bit planes.
uint32_t hilbert_key(uint32_t x, uint32_t y) {
  uint32_t a = x ^ y;
  uint32_t b = 0xFFFFu ^ a;
  uint32_t c = 0xFFFFu ^ (x | y);
  uint32_t d = x & (y ^ 0xFFFFu);
  uint32_t A = a | (b >> 1);
  uint32_t B = (a >> 1) ^ a;
  uint32_t C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
  uint32_t D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;
  a = A, b = B, c = C, d = D;
  A = (a & (a >> 2)) ^ (b & (b >> 2));
  B = (a & (b >> 2)) ^ (b & ((a ^ b) >> 2));
  C ^= (a & (c >> 2)) ^ (b & (d >> 2));
  D ^= (b & (c >> 2)) ^ ((a ^ b) & (d >> 2));
  a = A, b = B, c = C, d = D;
  A = (a & (a >> 4)) ^ (b & (b >> 4));
  B = (a & (b >> 4)) ^ (b & ((a ^ b) >> 4));
  C ^= (a & (c >> 4)) ^ (b & (d >> 4));
  D ^= (b & (c >> 4)) ^ ((a ^ b) & (d >> 4));
  a = A, b = B, c = C, d = D;
  C ^= (a & (c >> 8)) ^ (b & (d >> 8));
  D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));
  a = C ^ (C >> 1);
  b = D ^ (D >> 1);
  const uint32_t i0 = x ^ y;
  const uint32_t i1 = b | (0xFFFFu ^ (i0 | a));
  return (spread(i1) << 1) | spread(i0);
}

// Sorts the (key, place) pairs of v by the `digits` bytes of their keys from bit `shift`
// on, one byte a pass from the least significant: counting passes, stable, so equal keys
// keep their places' order. A byte a pass keeps a pass's 256 write streams within the
// cache and the address translation buffer.
void sort_by_bytes(std::vector<uint64_t>& v, std::vector<uint64_t>& tmp, int shift, int digits) {
  tmp.resize(v.size());
  for (int d = 0; d < digits; ++d, shift += 8) {
    size_t count[257] = {};
    for (uint64_t k : v) ++count[((k >> shift) & 255) + 1];
    for (size_t i = 1; i < 257; ++i) count[i] += count[i - 1];
    for (uint64_t k : v) tmp[count[(k >> shift) & 255]++] = k;
    v.swap(tmp);
  }
}

}  // namespace

void XTree::pack() {
  packed_ = values_.size();
  levels_.clear();
  added_.clear();
  if (packed_ == 0) return;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const XValue& v : values_) {
    double b[4];
    corners(v.first, b);
    for (int k = 0; k < 2; ++k) {
      const double mid = (b[k] + b[k + 2]) / 2;
      lo[k] = std::min(lo[k], mid);
      hi[k] = std::max(hi[k], mid);
    }
  }
  // Each box's key: the place of its centre along the curve on a 4,096 x 4,096 grid
  // (fine enough to order the boxes sixteen to a node), 24 bits.
  std::vector<uint32_t> key(packed_);
  double scale[2];
  for (int k = 0; k < 2; ++k) scale[k] = hi[k] > lo[k] ? 65535.0 / (hi[k] - lo[k]) : 0.0;
  for (size_t i = 0; i < packed_; ++i) {
    double b[4];
    corners(values_[i].first, b);
    uint32_t cell[2];
    for (int k = 0; k < 2; ++k) {
      const double at = ((b[k] + b[k + 2]) / 2 - lo[k]) * scale[k];
      cell[k] = static_cast<uint32_t>(std::clamp(at, 0.0, 65535.0));
    }
    key[i] = hilbert_key(cell[0], cell[1]) >> 8;
  }
  // The boxes parted in place by the key's top byte: each box is swapped straight into
  // the next free place of its run (256 runs, each filled front to back, so the writes
  // are 256 streams). Then each run is ordered by the key's low two bytes through a
  // scratch run that stays in the cache (a run is about 1/256 of the boxes), where one
  // gather over all the boxes missed at every box. No second copy of the boxes is made.
  size_t start[257] = {};
  for (uint32_t k : key) ++start[(k >> 16) + 1];
  for (size_t i = 1; i < 257; ++i) start[i] += start[i - 1];
  {
    size_t next[256];
    std::copy(start, start + 256, next);
    for (size_t t = 0; t < 256; ++t)
      while (next[t] < start[t + 1]) {
        const size_t i = next[t];
        const size_t home = key[i] >> 16;
        if (home == t) {
          ++next[t];
          continue;
        }
        const size_t j = next[home]++;
        std::swap(values_[i], values_[j]);
        std::swap(key[i], key[j]);
      }
  }
  std::vector<uint64_t> run, tmp;
  std::vector<XValue> scratch;
  for (size_t t = 0; t < 256; ++t) {
    const size_t from = start[t], n = start[t + 1] - from;
    if (n < 2) continue;
    run.resize(n);
    for (size_t j = 0; j < n; ++j) run[j] = static_cast<uint64_t>(key[from + j] & 0xFFFFu) << 32 | j;
    sort_by_bytes(run, tmp, 32, 2);
    scratch.assign(values_.begin() + static_cast<long>(from), values_.begin() + static_cast<long>(from + n));
    for (size_t j = 0; j < n; ++j) values_[from + j] = scratch[run[j] & 0xFFFFFFFFu];
  }
  // The levels, bottom up: each node the box of its sixteen.
  size_t below = packed_;
  do {
    std::vector<Node> level((below + kFanout - 1) / kFanout);
    for (size_t j = 0; j < level.size(); ++j) {
      double* n = level[j].b;
      n[0] = n[1] = HUGE_VAL;
      n[2] = n[3] = -HUGE_VAL;
      const size_t to = std::min((j + 1) * kFanout, below);
      for (size_t i = j * kFanout; i < to; ++i) {
        double b[4];
        if (levels_.empty()) corners(values_[i].first, b);
        const double* c = levels_.empty() ? b : levels_.back()[i].b;
        n[0] = std::min(n[0], c[0]);
        n[1] = std::min(n[1], c[1]);
        n[2] = std::max(n[2], c[2]);
        n[3] = std::max(n[3], c[3]);
      }
    }
    below = level.size();
    levels_.push_back(std::move(level));
  } while (below > 1);
}

}  // namespace kqs
