/*
 * rlc.cpp - format type 7, RLC run-length files.
 *
 *   rio_*_rlc, rio_ops_rlc    the nine operations
 *   reverse_sline             reverses 16-bit entries in place
 *
 * Layout, every number 16-bit unsigned big-endian: rows, columns W, then per row a run
 * count n and n runs (a, b): the run's first and last pixel counted from the right-hand
 * edge (column W - 1 is 0), runs in order of increasing a. An sline run [s, e) is
 * a = W - e, b = W - 1 - s. No end marker: the file ends after the last row.
 *
 * Reading turns each row around into an sline. Runs that are out of order, touching,
 * reversed (b < a) or outside the row are marked bad: the row is repaired against W
 * with warning 0x8000000A, and runs beyond what the sline holds are read and dropped.
 * Writing clamps every run into the row, so whatever sline it is given, the records it
 * writes are ordered and inside the row.
 */
#include <utility>
#include <vector>

#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr int32_t kRlcMaxSide = 65534;
constexpr int32_t kRlcFieldMax = 65535;

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

extern "C" {

static void reverse_sline(sline* s, int32_t first, int32_t last) {
  while (first < last) {
    const sline t = s[first];
    s[first++] = s[last];
    s[last--] = t;
  }
}

static int32_t rio_open_rlc(RCB* rcb) {
  if (rcb->columns > kRlcMaxSide) rcb->columns = kRlcMaxSide;
  if (rcb->rows > kRlcMaxSide) rcb->rows = kRlcMaxSide;
  return 0;
}

static int32_t rio_readHeader_rlc(RCB* rcb) {
  uint32_t rows, columns;
  if (!rio_get_be16(rcb->instream, &rows)) return rio_store_error(rcb, kRioStreamIO);
  if (static_cast<int64_t>(rows) > rcb->rows) return rio_store_error(rcb, kRioBadRows);
  rcb->rows = static_cast<int32_t>(rows);
  if (!rio_get_be16(rcb->instream, &columns)) return rio_store_error(rcb, kRioStreamIO);
  if (static_cast<int64_t>(columns) > rcb->columns) return rio_store_error(rcb, kRioBadColumns);
  rcb->columns = static_cast<int32_t>(columns);
  return 0;
}

static int32_t rio_writeHeader_rlc(RCB* rcb) {
  if (rcb->rows < 0 || rcb->rows > kRlcFieldMax) return rio_store_error(rcb, kRioBadRows);
  if (rcb->columns < 0 || rcb->columns > kRlcFieldMax) return rio_store_error(rcb, kRioBadColumns);
  if (!rio_put_be16(rcb->outstream, static_cast<uint32_t>(rcb->rows)) ||
      !rio_put_be16(rcb->outstream, static_cast<uint32_t>(rcb->columns)))
    return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_allocSlines_rlc(RCB* rcb) { return rio_allocate_1sline(rcb); }

static int32_t rio_readSline_rlc(RCB* rcb) {
  sline* s = rcb->cursline;
  if (s == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (rcb->rowsread >= rcb->rows) return kRioEOP;
  const int32_t capacity = rio_sline_capacity(rcb);
  const int32_t W = rcb->columns;
  uint32_t n;
  if (!rio_get_be16(rcb->instream, &n)) return rio_store_error(rcb, kRioStreamIO);
  int32_t k = 0;
  int32_t prev_first = W + 2;
  bool bad = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t a, b;
    if (!rio_get_be16(rcb->instream, &a) || !rio_get_be16(rcb->instream, &b)) {
      s[0] = s[1] = -1;
      return rio_store_error(rcb, kRioStreamIO);
    }
    int32_t x = W - static_cast<int32_t>(a) - 1;  // last column
    int32_t u = W - static_cast<int32_t>(b) - 1;  // first column
    if (u < 0 || x < 0 || u >= W || x > W || x >= prev_first - 1 || u > x) {
      bad = true;
      x = clamp(x, -1, W - 1);
      u = clamp(u, 0, W);
    }
    prev_first = u;
    if (k + 4 > capacity) {
      bad = true;  // more runs than the row can hold: dropped
      continue;
    }
    s[k++] = static_cast<sline>(static_cast<uint16_t>(x + 1));
    s[k++] = static_cast<sline>(static_cast<uint16_t>(u));
  }
  if (k > 0) reverse_sline(s, 0, k - 1);
  s[k] = s[k + 1] = -1;
  if (bad) {
    rio_store_warning(rcb, kRioBadData);
    rio_normalize_sline_bounded(s, capacity, W);
  }
  return 0;
}

static int32_t rio_writeSline_rlc(RCB* rcb) {
  const sline* s = rcb->cursline;
  if (s == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (rcb->rowswritten >= rcb->rows) {
    rio_store_warning(rcb, kRioBadRows);
    return 0;
  }
  const int32_t W = rcb->columns;
  const sline* limit = s + rio_sline_capacity(rcb);
  // Resolve the runs first: they are written from the last to the first.
  std::vector<std::pair<int32_t, int32_t>> list;
  try {
    SlineRuns runs(s, limit);
    int32_t a, b;
    while (runs.next(a, b)) list.emplace_back(a, b);
  } catch (...) {
    return rio_store_error(rcb, kRioNoMemory);
  }
  if (!rio_put_be16(rcb->outstream, static_cast<uint32_t>(list.size()) & 0xFFFF))
    return rio_store_error(rcb, kRioStreamIO);
  int32_t bound = W;  // one more than the highest last column the next written run may have
  for (size_t i = list.size(); i-- > 0;) {
    int32_t x = list[i].second - 1;
    if (x > bound - 1) x = bound - 1;
    if (x < 0) x = 0;
    if (x > W - 1) x = W - 1;
    int32_t u = list[i].first;
    if (u > x) u = x;
    if (u < 0) u = 0;
    if (!rio_put_be16(rcb->outstream, static_cast<uint32_t>(W - x - 1) & 0xFFFF) ||
        !rio_put_be16(rcb->outstream, static_cast<uint32_t>(W - u - 1) & 0xFFFF))
      return rio_store_error(rcb, kRioStreamIO);
    bound = u;
  }
  return 0;
}

static int32_t rio_readEOP_rlc(RCB*) { return 0; }

static int32_t rio_writeEOP_rlc(RCB* rcb) {
  if (rcb->rowswritten > rcb->rows) {
    rio_store_warning(rcb, kRioBadRows);
    return 0;
  }
  while (rcb->rowswritten < rcb->rows) {
    if (!rio_put_be16(rcb->outstream, 0)) return rio_store_error(rcb, kRioStreamIO);
    ++rcb->rowswritten;
  }
  return 0;
}

static int32_t rio_close_rlc(RCB* rcb) {
  if (rcb->reading && rcb->intype == kRioTypeRLC && rcb->rowsread != rcb->rows)
    rio_store_warning(rcb, kRioBadRows);
  if (rcb->writing && rcb->outtype == kRioTypeRLC && rcb->rowswritten != rcb->rows)
    rio_store_warning(rcb, kRioBadRows);
  return 0;
}

}  // extern "C"

const RioFormatOps rio_ops_rlc = {rio_open_rlc,        rio_readHeader_rlc, rio_writeHeader_rlc,
                                  rio_allocSlines_rlc, rio_readSline_rlc,  rio_writeSline_rlc,
                                  rio_readEOP_rlc,     rio_writeEOP_rlc,   rio_close_rlc};
