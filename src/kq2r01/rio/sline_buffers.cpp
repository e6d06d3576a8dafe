/*
 * sline_buffers.cpp - the sline buffers of an RCB and the repair of damaged lines.
 *
 *   rio_allocate_1sline, rio_allocate_2slines      plain buffers (one, or current + reference)
 *   rio_allocate_g4slines, rio_free_slines         the Group 4 reader's layout; release
 *   rio_normalize_sline(_bounded)                   repair in place
 *
 * A buffer holds rio_sline_bytes(columns) bytes and starts empty (-1, -1). The Group 4
 * reader's buffers carry one more pair {0, 0} before their first entry, onto which its
 * vertical modes may step back; cursline and prevsline then point behind that pair.
 *
 * Repair turns any sequence of pairs into strictly ascending runs separated by at least
 * one white column and lying inside the line: a run that touches or overlaps its
 * predecessor starts one column after it, ends are cut at the column limit, empty runs
 * go. The output is written over the input and never overtakes the reading position.
 */
#include <cstdlib>

#include "src/kq2r01/rio/rio_module.h"

namespace {

int32_t size_buffers(RCB* rcb) {
  const int64_t bytes = rio_sline_bytes(rcb->columns);
  if (bytes < 0) return rcb->columns < 0 ? kRioBadColumns : kRioNoMemory;
  rcb->slinebytes = static_cast<int32_t>(bytes);
  return 0;
}

sline* new_plain(int32_t bytes) {
  sline* s = static_cast<sline*>(std::malloc(static_cast<size_t>(bytes)));
  if (s != nullptr) s[0] = s[1] = -1;
  return s;
}

sline* new_g4(int32_t bytes) {
  sline* base = static_cast<sline*>(std::malloc(static_cast<size_t>(bytes) + 4));
  if (base == nullptr) return nullptr;
  base[0] = base[1] = 0;
  base[2] = base[3] = -1;
  return base + 2;
}

void free_one(sline* s, bool g4) {
  if (s != nullptr) std::free(g4 ? s - 2 : s);
}

}  // namespace

extern "C" {

int32_t rio_allocate_1sline(RCB* rcb) {
  if (rcb->cursline != nullptr) return 0;
  if (int32_t r = size_buffers(rcb)) return rio_store_error(rcb, r);
  rcb->cursline = new_plain(rcb->slinebytes);
  if (rcb->cursline == nullptr) return rio_store_error(rcb, kRioNoMemory);
  rcb->nslines = 1;
  return 0;
}

int32_t rio_allocate_2slines(RCB* rcb) {
  if (rcb->cursline != nullptr && rcb->prevsline != nullptr) return 0;
  if (rcb->cursline == nullptr) {
    if (int32_t r = rio_allocate_1sline(rcb)) return r;
  }
  rcb->prevsline = new_plain(rcb->slinebytes);
  if (rcb->prevsline == nullptr) {
    rio_free_slines(rcb);
    return rio_store_error(rcb, kRioNoMemory);
  }
  rcb->nslines = 2;
  return 0;
}

void rio_normalize_sline(sline* s, int32_t columns) { rio_normalize_sline_bounded(s, -1, columns); }

}  // extern "C"

int32_t rio_allocate_g4slines(RCB* rcb) {
  if (rcb->g4slines && rcb->cursline != nullptr && rcb->prevsline != nullptr) return 0;
  rio_free_slines(rcb);
  if (int32_t r = size_buffers(rcb)) return rio_store_error(rcb, r);
  rcb->cursline = new_g4(rcb->slinebytes);
  rcb->prevsline = rcb->cursline ? new_g4(rcb->slinebytes) : nullptr;
  if (rcb->prevsline == nullptr) {
    free_one(rcb->cursline, true);
    rcb->cursline = nullptr;
    return rio_store_error(rcb, kRioNoMemory);
  }
  rcb->g4slines = 1;
  rcb->nslines = 2;
  return 0;
}

void rio_free_slines(RCB* rcb) {
  const bool g4 = rcb->g4slines != 0;
  free_one(rcb->cursline, g4);
  free_one(rcb->prevsline, g4);
  rcb->cursline = rcb->prevsline = nullptr;
  rcb->nslines = 0;
  rcb->g4slines = 0;
}

void rio_normalize_sline_bounded(sline* s, int32_t capacity, int32_t columns) {
  if (s == nullptr) return;
  const bool bounded = capacity >= 0;
  if (bounded && capacity < 2) return;
  int32_t r = 0, w = 0;
  int64_t rbase = 0, wbase = 0, prev_end = -2;
  auto put = [&](int64_t v) { s[w++] = static_cast<sline>(static_cast<uint16_t>(v)); };
  for (;;) {
    if (bounded && r + 2 > capacity) break;
    const uint16_t a = sline_u(s[r]);
    const uint16_t b = sline_u(s[r + 1]);
    r += 2;
    if (a == kSlineEnd) {
      if (b == kSlineEnd) break;
      rbase = static_cast<int64_t>(b) * kSlineSegment;
      if (rbase >= columns) break;
      continue;
    }
    int64_t start = rbase + a;
    int64_t end = rbase + b;
    if (start >= columns) break;
    if (start < prev_end + 1) start = prev_end + 1;
    if (end > columns) end = columns;
    if (end <= start) continue;
    bool stop = false;
    while (start < end) {
      int32_t need = 2;
      int64_t base = wbase;
      if (start - base > 65534) {
        base = (start / kSlineSegment) * kSlineSegment;
        need += 2;
      }
      const int64_t piece_end = end - base > 65535 ? base + 65535 : end;
      if (w + need > r) { stop = true; break; }
      if (base != wbase) {
        put(kSlineEnd);
        put(base / kSlineSegment);
        wbase = base;
      }
      put(start - wbase);
      put(piece_end - wbase);
      start = piece_end;
    }
    if (stop) break;
    prev_end = end;
  }
  if (bounded && w + 2 > capacity) w = (capacity - 2) & ~1;
  s[w] = -1;
  s[w + 1] = -1;
}
