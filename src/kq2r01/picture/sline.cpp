/*
 * sline.cpp - operations on scanline runs (see sline.h for the form).
 *
 *   alloc_sline, free_sline                          buffers
 *   translate_sline, scale_sline,
 *   scale_and_clip_sline                             moving and scaling runs
 *   copy_sline, pack_sline, or_sline                 copying, merging, union
 *
 * Every loop stops at the first start of -1 and never reads past it: a scaled or
 * translated terminator would no longer be one.
 */
#include "src/kq2r01/picture/sline.h"

#include <algorithm>
#include <cstdlib>

#include "src/kq2r01/rast/raster_error.h"

namespace {

// Appends the run {s, e} to out at *n, merging it into the open run when it overlaps
// or touches; a run with s not below e counts as one pixel wide.
inline void mergeRun(sline* out, int& n, int s, int e) {
  if (e <= s) e = s + 1;
  if (n > 0 && out[n - 1] >= s) {
    out[n - 1] = static_cast<sline>(std::max<int>(out[n - 1], e));
    return;
  }
  out[n++] = static_cast<sline>(s);
  out[n++] = static_cast<sline>(e);
}

}  // namespace

extern "C" {

/* alloc_sline: room for entries + 2 values, made empty. 32768 entries or more (or a
 * negative count) log error 9 under "alloc_sline"; no memory logs error 1. */
sline* alloc_sline(int entries) {
  if (entries > kSlineMaxEntries || entries < 0) {
    rastLogerr(kRasterErrSize, "alloc_sline");
    return nullptr;
  }
  sline* s = static_cast<sline*>(std::malloc(static_cast<size_t>(entries + 2) * sizeof(sline)));
  if (!s) {
    rastLogerr(kRasterErrMemory, "alloc_sline");
    return nullptr;
  }
  s[0] = -1;
  s[1] = -1;
  return s;
}

void free_sline(sline* s) { std::free(s); }

/* translate_sline: adds d to every start and end. */
void translate_sline(sline* s, int d) {
  for (; s[0] != -1; s += 2) {
    s[0] = static_cast<sline>(s[0] + d);
    s[1] = static_cast<sline>(s[1] + d);
  }
}

/* scale_sline: every value v becomes (v x factor) >> 15 in unsigned 32-bit arithmetic,
 * factor in 1.15 fixed point (32768 = 1.0). */
void scale_sline(sline* s, int factor) {
  for (; s[0] != -1; s += 2) {
    for (int k = 0; k < 2; ++k) {
      const uint32_t prod = static_cast<uint32_t>(static_cast<int32_t>(s[k]) * factor);
      s[k] = static_cast<sline>(static_cast<uint16_t>(prod >> 15));
    }
  }
}

/* scale_and_clip_sline: out gets every value v of in as trunc(v x scale - offset); the
 * first value is clipped to 0..limit and the last written value to limit. Values in
 * between are not clipped: callers pass runs inside the scaled window. */
void scale_and_clip_sline(const sline* in, sline* out, double scale, double offset, int16_t limit) {
  int n = 0;
  double last = 0;
  for (const sline* p = in; p[0] != -1; p += 2) {
    for (int k = 0; k < 2; ++k) {
      const double v = p[k] * scale - offset;
      last = v;
      if (n == 0)
        out[n++] = v > limit ? limit : v < 0 ? static_cast<sline>(0) : static_cast<sline>(v);
      else
        out[n++] = static_cast<sline>(static_cast<int>(v));
    }
  }
  if (n > 0 && last > limit) out[n - 1] = limit;
  out[n] = -1;
  out[n + 1] = -1;
}

/* copy_sline: the pairs up to the terminator, then the terminating start -1. */
void copy_sline(const sline* source, sline* destination) {
  for (; source[0] != -1; source += 2, destination += 2) {
    destination[0] = source[0];
    destination[1] = source[1];
  }
  destination[0] = -1;
}

/* pack_sline: runs that overlap or touch are merged; an empty run becomes one pixel. */
void pack_sline(const sline* in, sline* out) {
  int n = 0;
  for (; in[0] != -1; in += 2) mergeRun(out, n, in[0], in[1]);
  out[n] = -1;
  out[n + 1] = -1;
}

/* or_sline: the union of a and b, runs taken by start (a first on equal starts) and
 * merged as pack_sline does. An empty input gives a copy of the other. */
void or_sline(const sline* a, const sline* b, sline* out) {
  if (a[0] == -1) {
    copy_sline(b, out);
    return;
  }
  if (b[0] == -1) {
    copy_sline(a, out);
    return;
  }
  int n = 0;
  while (a[0] != -1 || b[0] != -1) {
    const sline*& take = (b[0] == -1 || (a[0] != -1 && a[0] <= b[0])) ? a : b;
    // A run whose start lies above the open end opens a new run, else extends it.
    const int s = take[0], e = take[1];
    if (n > 0 && out[n - 1] >= s) {
      out[n - 1] = static_cast<sline>(std::max<int>(out[n - 1], e));
    } else {
      out[n++] = static_cast<sline>(s);
      out[n++] = static_cast<sline>(e);
    }
    take += 2;
  }
  out[n] = -1;
  out[n + 1] = -1;
}

}  // extern "C"
