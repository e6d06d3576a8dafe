/*
 * ppicture_morph.cpp - growth, thinning and transposition of slice-chain pictures.
 *
 *   ExpandPPicture   3 x 3 dilation: every slice x, n of row r is added as x - 1, n + 2
 *                    to rows r - 1, r and r + 1
 *   ShrinkPPicture   3 x 3 erosion: the source is copied, then the white gaps between,
 *                    before and after its slices are widened by one column and whitened
 *                    in the row above, the row itself and the row below; a row next to
 *                    an empty row, or next to the picture's top or bottom edge, is
 *                    whitened whole (all four edges count as white)
 *   MirrorPPicture   transposition: source rows are visited from the last to the first,
 *                    so every target row is built from its lowest column upwards by
 *                    inserting at its head only, without a walk
 *
 * The targets are made and cleared by the caller; these functions only add to them and
 * whiten in them. Growth and thinning feed each target row its runs through a row cursor
 * (ppicture_runs.h), so a row of k slices costs O(k) rather than O(k^2); the cursors are a
 * speed aid only (without room for them the walks start at the row heads).
 *
 * A dense source (more slices per row than a quarter of the row's 64-pixel words) into a
 * target flagged empty goes another way with the same result: its rows are set as bits in
 * a window of three rows, each target row is combined from them 64 pixels at a time (OR of
 * the three rows, then of each row moved by one column either way, for growth; AND for
 * thinning, white beyond every edge) and its runs are written as a fresh chain. The source's
 * cursor ends where the slice walk's reading leaves it.
 */
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/ppicture.h"
#include "src/kq2r01/recog/ppicture_runs.h"

using namespace kq2r01::recog;

namespace {

// One row cursor per target row, or none when there is no room for them.
class RowCursors {
 public:
  explicit RowCursors(const PPicture* target)
      : rows_(target->rows), cursors_(static_cast<PSlice**>(std::calloc(size_t(rows_ > 0 ? rows_ : 1), sizeof(PSlice*)))) {}
  ~RowCursors() { std::free(cursors_); }
  RowCursors(const RowCursors&) = delete;
  RowCursors& operator=(const RowCursors&) = delete;
  PSlice** At(int row) { return cursors_ && row >= 0 && row < rows_ ? &cursors_[row] : nullptr; }

 private:
  int rows_;
  PSlice** cursors_;
};

// Whitens columns from .. to (inclusive) of target row `row`.
bool Whiten(PPicture* target, RowCursors* cursors, int row, int from, int to) {
  return ClearRun(target, from, row, to - from + 1, cursors->At(row), "WhitePSlice") != 0;
}

bool WhitenRows(PPicture* target, RowCursors* cursors, int row0, int row1, int from, int to) {
  for (int row = row0; row <= row1; ++row)
    if (!Whiten(target, cursors, row, from, to)) return false;
  return true;
}

// ---- dense sources: rows of bits --------------------------------------------------------

enum class Morph { Grow, Thin };

// Whether the bit-row form pays: a target flagged empty (so every target row is written
// once, whole) and a source with more slices per busy row than a quarter of its words.
bool DenseWay(const PPicture* source, const PPicture* target) {
  if (!target->empty || source->empty || target->width < source->width || target->rows < source->rows ||
      target->width < 1)
    return false;  // a target smaller than the source is left to the clipping slice walk
  const long words = (target->width + 63) / 64;
  long slices = 0, busy = 0;
  for (int r = 0; r < source->rows; ++r) {
    if (RowIsEmpty(source->heads[r])) continue;
    ++busy;
    for (const PSlice* s = &source->heads[r]; s; s = s->next) ++slices;
    if (slices * 4 > source->rows * words) return true;  // dense whatever the rows left hold
  }
  return busy > 0 && slices * 4 > busy * words;
}

class BitRows {
 public:
  BitRows(PPicture* target, Morph morph, int sourceRows)
      : target_(target), morph_(morph), sourceRows_(sourceRows), words_((target->width + 63) / 64) {
    bits_.assign(size_t(words_) * 4, 0);  // three source rows and the combined row
  }

  // Reads the whole source (not flagged empty) and writes the target; false on a memory
  // failure. The source's cursor is left where reading every slice with ReadPSlice from
  // the start leaves it: on the last row, with no slice to come.
  bool Run(PPicture* source) {
    int current = -1;
    for (int r = 0; r < source->rows; ++r) {
      if (RowIsEmpty(source->heads[r])) continue;
      if (!EmitUpTo(r - 2)) return false;
      current = r;
      tag_[r % 3] = r;
      uint64_t* row = Row(r % 3);
      std::fill_n(row, words_, 0);
      for (const PSlice* s = &source->heads[r]; s; s = s->next) SetRun(row, s->first, s->last);
    }
    source->crow = int16_t(source->rows - 1);
    source->cslice = nullptr;
    return current < 0 || EmitUpTo(current + 1);
  }

 private:
  uint64_t* Row(int slot) { return bits_.data() + size_t(slot) * size_t(words_); }
  // Source row r's bits, or null when it holds no black (or lies outside).
  const uint64_t* Source(int r) { return r >= 0 && tag_[r % 3] == r ? Row(r % 3) : nullptr; }

  static void SetRun(uint64_t* row, int first, int last) {
    const int w0 = first >> 6, w1 = last >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63), tail = ~uint64_t{0} >> (63 - (last & 63));
    if (w0 == w1) {
      row[w0] |= head & tail;
      return;
    }
    row[w0] |= head;
    for (int w = w0 + 1; w < w1; ++w) row[w] = ~uint64_t{0};
    row[w1] |= tail;
  }

  // Writes the target rows from next_ to last whose source rows hold black.
  bool EmitUpTo(int last) {
    const int limit = morph_ == Morph::Grow ? target_->rows - 1 : std::min<int>(target_->rows, sourceRows_) - 1;
    last = std::min(last, limit);
    for (int r = std::max(next_, 0); r <= last; ++r)
      if (!Emit(r)) return false;
    next_ = std::max(next_, last + 1);
    return true;
  }

  bool Emit(int r) {
    const uint64_t* a = Source(r - 1);
    const uint64_t* b = Source(r);
    const uint64_t* c = Source(r + 1);
    uint64_t* out = Row(3);
    const int W = words_;
    if (morph_ == Morph::Grow) {
      if (!a && !b && !c) return true;
      for (int w = 0; w < W; ++w) out[w] = (a ? a[w] : 0) | (b ? b[w] : 0) | (c ? c[w] : 0);
      // Each pixel and its neighbours on the left and on the right.
      uint64_t carry = 0;
      for (int w = 0; w < W; ++w) {
        const uint64_t v = out[w], next = w + 1 < W ? out[w + 1] : 0;
        out[w] = v | (v << 1) | carry | (v >> 1) | (next << 63);
        carry = v >> 63;
      }
    } else {
      if (!a || !b || !c) return true;  // a white row above or below thins the row away
      for (int w = 0; w < W; ++w) out[w] = a[w] & b[w] & c[w];
      uint64_t carry = 0;
      for (int w = 0; w < W; ++w) {
        const uint64_t v = out[w], next = w + 1 < W ? out[w + 1] : 0;
        out[w] = v & ((v << 1) | carry) & ((v >> 1) | (next << 63));
        carry = v >> 63;
      }
    }
    const int tail = target_->width & 63;
    if (tail) out[W - 1] &= (uint64_t{1} << tail) - 1;
    return WriteRow(r, out);
  }

  // The runs of the bit row as the (empty) target row's chain. New slices are the items
  // blockmem_take would hand out, in the same order: the never-used items of the pool's
  // newest block are counted off through locals (so that the stores into the slices do
  // not make the pool's fields be read again), the pool's cursor set once at the end or
  // before any other take.
  bool WriteRow(int r, const uint64_t* out) {
    blockmem& pool = target_->pool;
    PSlice* const head = &target_->heads[r];
    PSlice* tail = nullptr;
    char* item = nullptr;  // the newest block's next never-used item
    int next = 0, perblock = 0;
    if (pool.last && pool.next < pool.perblock) {
      item = blockmem_item(pool.last, pool.next, pool.size);
      next = pool.next;
      perblock = pool.perblock;
    }
    int start = -1;
    bool ok = true;
    for (int w = 0; w < words_ && ok; ++w) {
      const uint64_t v = out[w];
      // Changes: pixels that differ from the one before them (white before column 0).
      uint64_t t = v ^ ((v << 1) | (w > 0 ? out[w - 1] >> 63 : 0));
      while (t) {
        const int col = w * 64 + __builtin_ctzll(t);
        t &= t - 1;
        if (start < 0) {
          start = col;
          continue;
        }
        ok = Put(head, tail, item, next, perblock, start, col - 1);
        if (!ok) break;
        start = -1;
      }
    }
    if (ok && start >= 0) ok = Put(head, tail, item, next, perblock, start, target_->width - 1);
    if (item) pool.next = next;
    if (tail) target_->empty = 0;
    return ok;
  }

  // Appends the run to the chain ending at tail (the row's head first).
  bool Put(PSlice* head, PSlice*& tail, char*& item, int& next, int& perblock, int first, int last) {
    PSlice* s;
    if (!tail) {
      s = head;
    } else if (item && next < perblock) {
      s = reinterpret_cast<PSlice*>(item);
      item += sizeof(PSlice);  // the pool's item size: it serves slices
      ++next;
    } else {
      blockmem& pool = target_->pool;
      if (item) pool.next = next;
      s = static_cast<PSlice*>(blockmem_take(&pool));
      item = nullptr;
      if (!s) return rastLogerr(kRasterErrMemory, "BlackPSlice"), false;
      if (pool.last && pool.next < pool.perblock) {
        item = blockmem_item(pool.last, pool.next, pool.size);
        next = pool.next;
        perblock = pool.perblock;
      }
    }
    *s = {nullptr, int16_t(first), int16_t(last)};
    if (tail) tail->next = s;
    tail = s;
    return true;
  }

  PPicture* target_;
  Morph morph_;
  int sourceRows_;
  int words_;
  int next_ = 0;
  int tag_[3] = {-1, -1, -1};
  std::vector<uint64_t> bits_;
};

// Growth or thinning the dense way; -1 when it does not apply (or has no room to start),
// else the result.
int DenseMorph(PPicture* source, PPicture* target, Morph morph) {
  if (!DenseWay(source, target)) return -1;
  DropIndex(target);  // its rows are written as fresh chains
  try {
    BitRows rows(target, morph, source->rows);
    const bool ok = rows.Run(source);
    // Thinning copies the source first: a source with black leaves the target unflagged
    // even when nothing survives.
    target->empty = 0;
    return ok ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

extern "C" {

int ExpandPPicture(PPicture* source, PPicture* target) {
  if (const int dense = DenseMorph(source, target, Morph::Grow); dense >= 0) return dense;
  RowCursors cursors(target);
  RewindPPicture(source);
  int16_t x, r, n;
  while (ReadPSlice(source, &x, &r, &n))
    for (int row = r - 1; row <= r + 1; ++row)
      if (!AddRun(target, x - 1, row, n + 2, cursors.At(row), "BlackPSlice")) return 0;
  return 1;
}

int ShrinkPPicture(PPicture* source, PPicture* target) {
  if (const int dense = DenseMorph(source, target, Morph::Thin); dense >= 0) return dense;
  RowCursors cursors(target);
  int16_t x, r, n;
  RewindPPicture(source);
  while (ReadPSlice(source, &x, &r, &n))
    if (!AddRun(target, x, r, n, cursors.At(r), "BlackPSlice")) return 0;

  const int end = target->width - 1;
  RowCursors white(target);
  int p = 0, g = 0;
  bool any = false, top = false;
  RewindPPicture(source);
  while (ReadPSlice(source, &x, &r, &n)) {
    if (!any) top = r == 0;
    any = true;
    if (r == p) {
      if (!WhitenRows(target, &white, r - 1, r + 1, g, x)) return 0;
    } else {
      if (!Whiten(target, &white, p - 1, g, end)) return 0;
      if (r == p + 1) {
        if (!WhitenRows(target, &white, p, p + 1, g, end)) return 0;
        if (!WhitenRows(target, &white, r - 1, r + 1, 0, x)) return 0;
      } else {
        if (!Whiten(target, &white, p, 0, end) || !Whiten(target, &white, r, 0, end)) return 0;
        if (!Whiten(target, &white, r + 1, 0, x)) return 0;
      }
    }
    p = r;
    g = x + n - 1;
  }
  if (!any) return 1;
  if (!WhitenRows(target, &white, p - 1, p, g, end)) return 0;
  // The row after the last black row holds none (or is the bottom edge), and the top
  // edge is white too.
  if (!Whiten(target, &white, p, 0, end)) return 0;
  if (top && !Whiten(target, &white, 0, 0, end)) return 0;
  return 1;
}

int MirrorPPicture(PPicture* source, PPicture* target) {
  DropIndex(target);  // its rows are built at their heads
  if (source->empty) {
    target->empty = 1;
    return 1;
  }
  target->empty = 0;
  for (int i = source->rows - 1; i >= 0; --i) {
    if (i >= target->width || RowIsEmpty(source->heads[i])) continue;
    for (const PSlice* s = &source->heads[i]; s; s = s->next) {
      for (int j = s->first; j <= s->last && j < target->rows; ++j) {
        PSlice* head = &target->heads[j];
        if (RowIsEmpty(*head)) {
          *head = {nullptr, int16_t(i), int16_t(i)};
        } else if (i < head->first - 1) {
          PSlice* moved = static_cast<PSlice*>(blockmem_alloc(&target->pool));
          if (!moved) return rastLogerr(kRasterErrMemory, "MirrorPPicture"), 0;
          *moved = *head;
          *head = {moved, int16_t(i), int16_t(i)};
        } else if (i == head->first - 1) {
          head->first = int16_t(i);
        } else if (!AddRun(target, i, j, 1, nullptr, "MirrorPPicture")) {
          return 0;  // the target held black of its own at or left of column i
        }
      }
    }
  }
  return 1;
}

}  // extern "C"
