/*
 * postscript.cpp - format type 9, PostScript page output.
 *
 *   rio_*_ps, rio_ops_ps    the nine operations (reading ones refused)
 *
 * The page program draws every black run as a horizontal line one pixel wide at 300
 * pixels per inch on a 2550 x 3300 pixel page (8.5 x 11 inches), the image centred:
 *
 *   /y 3299.5 def
 *   /n { stroke newpath /y y 1 sub def -0.25 y moveto } def
 *   /l { 0.5 add 0 rmoveto 0.5 sub 0 rlineto } def
 *   0.24 0.24 scale
 *   <tx> <-ty> translate          tx = (2550 - columns) / 2, ty = (3300 - rows) / 2
 *   newpath -0.25 y moveto
 *   per row: "<length> <gap> l " per run, then "n"
 *   stroke showpage
 *
 * One unit is one pixel; pixel (row k, column c) is the unit square [c, c + 1] x
 * [3299 - k, 3300 - k] before the shift. A run [s, e) is written as its length e - s
 * and its gap s - p from the previous run's end p (0 at the row start); l strokes it
 * from s + 0.25 to e - 0.25 along the middle of its pixel row, y = 3299.5 - k. Every run
 * keeps all its pixels, single pixels included, and because no edge of a stroke lies on
 * a pixel border, a device at 300 dpi paints exactly the run's pixels under either
 * scan-conversion rule (pixel centres, or any part of a pixel); finer devices paint the
 * same area. The horizontal offset comes from the columns and the vertical one from the
 * rows, both cut to whole pixels and to 0 when the image is larger than the page. At most
 * 3300 rows are drawn; taller images get warning 0x8000000D and lose the rows beyond.
 */
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr int32_t kPageRows = 3300;
constexpr float kPageColumns = 2550.0f;

}  // namespace

extern "C" {

static int32_t rio_open_ps(RCB* rcb) {
  if (rcb->writing && rcb->outtype == kRioTypePS && !(rcb->reading && rcb->intype == kRioTypePS)) return 0;
  return rio_store_error(rcb, kRioNotImplemented);
}

static int32_t rio_readHeader_ps(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readSline_ps(RCB* rcb) { return rio_not_implemented(rcb); }
static int32_t rio_readEOP_ps(RCB* rcb) { return rio_not_implemented(rcb); }

static int32_t rio_writeHeader_ps(RCB* rcb) {
  if (rcb->rows > kPageRows) rio_store_warning(rcb, kRioBadRows);
  float tx = std::floor((kPageColumns - static_cast<float>(rcb->columns)) / 2.0f);
  float ty = std::floor((static_cast<float>(kPageRows) - static_cast<float>(rcb->rows)) / 2.0f);
  if (tx < 0) tx = 0;
  if (ty < 0) ty = 0;
  Stream* out = rcb->outstream;
  int32_t result = 0;
  for (const char* line : {"/y 3299.5 def\n", "/n { stroke newpath /y y 1 sub def -0.25 y moveto } def\n",
                           "/l { 0.5 add 0 rmoveto 0.5 sub 0 rlineto } def\n", "0.24 0.24 scale\n"}) {
    if (!rio_put_text(out, line)) result = kRioStreamIO;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%f %f translate\n", static_cast<double>(tx), static_cast<double>(-ty) + 0.0);
  if (!rio_put_text(out, text)) return rio_store_error(rcb, kRioStreamIO);
  if (!rio_put_text(out, "newpath -0.25 y moveto\n")) result = kRioStreamIO;
  return rio_store_error(rcb, result);
}

static int32_t rio_allocSlines_ps(RCB* rcb) { return rio_allocate_1sline(rcb); }

static int32_t rio_writeSline_ps(RCB* rcb) {
  if (rcb->cursline == nullptr) return rio_store_error(rcb, kRioBadRCB);
  if (rcb->rowswritten >= kPageRows) {
    rio_store_warning(rcb, kRioBadRows);
    return 0;
  }
  SlineRuns runs(rcb->cursline, rcb->cursline + rio_sline_capacity(rcb));
  int32_t s, e;
  long p = 0;
  char text[48];
  while (runs.next(s, e)) {
    std::snprintf(text, sizeof text, "%ld %ld l ", static_cast<long>(e) - s, static_cast<long>(s) - p);
    if (!rio_put_text(rcb->outstream, text)) return rio_store_error(rcb, kRioStreamIO);
    p = e;
  }
  if (!rio_put_text(rcb->outstream, "n\n")) return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_writeEOP_ps(RCB* rcb) {
  if (!rio_put_text(rcb->outstream, "stroke showpage\n")) return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

static int32_t rio_close_ps(RCB*) { return 0; }

}  // extern "C"

const RioFormatOps rio_ops_ps = {rio_open_ps,        rio_readHeader_ps, rio_writeHeader_ps,
                                 rio_allocSlines_ps, rio_readSline_ps,  rio_writeSline_ps,
                                 rio_readEOP_ps,     rio_writeEOP_ps,   rio_close_ps};
