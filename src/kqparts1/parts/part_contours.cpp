// KQPARTS1: part contours.
//
// All contours of a part are one contour element (3130) named by header data word 28:
// data word 0 the number of contours, then the entries. An entry's first word holds
// the words it uses (low 16 bits, this word included) and its boundary count (high 16
// bits); the segments C_arf_bndsto writes follow, one a boundary element, in the
// layout the contour rebuild reads back (platform/util/CURVES.md, "Boundary records").
// The contour switch is record 5043.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqarf.h"
#include "kq/kqmlt.h"
#include "kq/kqty2_optional.h"
#include "kq/md_slot.h"
#include "kq/kqvmi_erase.h"
#include "src/kqparts1/parts/part_struct_internal.h"

// Conversion of a trimmed polyline into its points (boundary tracing, optional form in
// kq/kqty2_optional.h). A process without the tracing library takes the plain path for
// every outline.

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

using Converter = int32_t (*)(const int32_t*, double*);
Converter g_converter = nullptr;
Converter converter() { return g_converter != nullptr ? g_converter : C_bnd_cvtlnspl; }

int32_t block_length(const int32_t* e) {
  int32_t len = 0;
  return C_mgqry_retrve_l(e, 1, -2, &len) == 0 ? len : 0;
}

// The converted points of a trimmed polyline outline (15/3) in a buffer sized from its
// span range: 1 + 2 x (e - s + 2) doubles, where s and e are the first and third data
// doubles. False when the outline does not convert.
bool convert(const int32_t* outline, std::vector<double>* buffer) {
  if (converter() == nullptr) return false;
  double range[4] = {};
  if (C_mgqry_retrve(outline, 4, 0, range) != 0) return false;
  const double s = range[0], e = range[2];
  if (!(e >= s) || e - s > 1.0e6) return false;
  // The points the curve holds bound the span range it can be asked for.
  const int32_t words = C_mgqry_getdleng(outline);
  const int64_t points = static_cast<int64_t>(e) - static_cast<int64_t>(s) + 2;
  if (points < 1 || points * 4 > static_cast<int64_t>(words) + 8) return false;
  try {
    buffer->assign(static_cast<size_t>(1 + 2 * points), 0.0);
  } catch (...) {
    return false;
  }
  if (converter()(outline, buffer->data()) != 0) return false;
  const double count = (*buffer)[0];
  return count >= 1 && count <= static_cast<double>(points);
}

// Stores boundary i through the converted path; 0 stored, 1 the path does not apply,
// 2 the boundary store failed.
int32_t converted(int32_t* contour, int32_t* offset, const int32_t* boundary, const int32_t* outline, int32_t i,
                  int32_t value, int32_t* pe) {
  if (gt(boundary) != 21 || gt(outline) != 15 || C_mgqry_getsgt(outline) != 3) return 1;
  std::vector<double> points;
  if (!convert(outline, &points)) return 1;
  const auto count = static_cast<int32_t>(points[0]);
  std::vector<int32_t> words(static_cast<size_t>(count) * 4 + 2);
  std::memcpy(words.data(), points.data(), words.size() * 4);
  const int32_t type[10] = {21, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Ptr temporary;
  int32_t st = 0, scratch = 0;
  C_mgcrt_stoelt_l(type, static_cast<int32_t>(words.size()), words.data(), &scratch, temporary.ep(), &st);
  if (st != 0 || temporary.p() == 0) return 1;
  const int32_t rc = C_arf_bndsto(contour, offset, temporary.ep(), i, value, pe);
  int32_t est = 0;
  C_mgers_erasee(temporary.ep(), &est);
  return rc == 0 ? 0 : 2;
}

}  // namespace

KQ_EXPORT void kq_parts_set_converter(int32_t (*convert)(const int32_t* curve, double* out)) {
  g_converter = convert;
}

KQ_EXPORT int32_t C_parts_ctcont(const int32_t* header, int32_t n, const int32_t* boundaries,
                                 const int32_t* outlines, const int32_t* values, int32_t* number) {
  if (number) *number = 0;
  Ptr pe;
  if (const int32_t rc = C_parts_ckphptr(header, pe.ep()); rc != kOk) return rc;
  if (n < 1 || boundaries == nullptr || outlines == nullptr || values == nullptr) return kBadArgument;
  Ptr contour(header[0], word(header, kHdrContour));
  int32_t count = 0;
  if (contour.p() == 0 || gt(contour.ep()) != kGtContour) {
    const int32_t current = MD.current;
    if (C_mltmi_micrnt(header[0]) != 0) return kBadPointer;
    int32_t st = 0;
    C_mgqry_mfulck(1, 3, &st);
    if (st != 0) {
      C_mltmi_micrnt(current);
      return kModelFull;
    }
    {
      TargetSave target;
      C_mecrt_ststoelm(header);
      const int32_t type[8] = {kGtContour, 0, 1, 0, 0, 0, 0, 0};
      if (C_mgcrt_stodata(type, 3, contour.ep()) != 0 || contour.p() == 0) {
        C_mltmi_micrnt(current);
        return kModelFull;
      }
    }
    C_mltmi_micrnt(current);
    put_word(contour.ep(), 0, 0);
    put_word(header, kHdrContour, contour.p());
  } else {
    count = word(contour.ep(), 0);
  }
  if (count >= kMaxContours) return kTooDeep;
  const int32_t L = block_length(contour.ep());
  int32_t offset = L - 2;
  bool failed = false;
  for (int32_t i = 0; i < n && !failed; ++i) {
    const int32_t* b = boundaries + 2 * i;
    const int32_t* o = outlines + 2 * i;
    const int32_t c = valid(b) ? converted(contour.ep(), &offset, b, o, i, values[i], pe.ep()) : 1;
    if (c == 2) failed = true;  // a converted boundary that cannot be stored ends the addition
    else if (c == 1 && C_arf_bndsto(contour.ep(), &offset, o, i, values[i], pe.ep()) != 0) failed = true;
  }
  if (failed) {
    const int32_t grown = block_length(contour.ep());
    if (grown > L) {
      const int32_t g = grown - L;
      put_word(contour.ep(), L - 2, g);
      put_word(contour.ep(), L - 1, 0);
      const int32_t current = MD.current;
      C_mltmi_micrnt(header[0]);
      const int32_t d = C_mgqry_getdtptr(contour.ep());
      if (d > 0) kq_md_store(1, d, L);
      if (g == 1 && d > 0) kq_md_store(1, d + L, 0);  // one word: a gap, not a block
      C_mltmi_micrnt(current);
    }
    return kModelFull;
  }
  ++count;
  put_word(contour.ep(), 0, count);
  put_word(contour.ep(), L - 2, ((offset - (L - 2)) & 0xFFFF) | (n << 16));
  if (number) *number = count;
  return kOk;
}

int32_t C_parts_delcont(const int32_t* header, int32_t k) {
  if (const int32_t rc = C_parts_ckphptr(header, nullptr); rc != kOk) return rc;
  Ptr contour(header[0], word(header, kHdrContour));
  if (contour.p() == 0 || gt(contour.ep()) != kGtContour) return kOk;
  const int32_t count = word(contour.ep(), 0);
  if (k < 1 || k > count) return kBadArgument;
  if (count == 1) {
    const int32_t current = MD.current;
    C_mltmi_micrnt(header[0]);
    kq_md_erase(contour.p());
    const int32_t d = C_mgqry_getdtptr(header);
    if (d > 0) kq_md_store(1, d + 2 + kHdrContour, 0);
    C_mltmi_micrnt(current);
    return kOk;
  }
  const int32_t words = block_length(contour.ep()) - 2;
  int32_t offset = 1;
  for (int32_t j = 1; j < k; ++j) {
    int16_t used = 0;
    C_mgqry_retrvp(contour.ep(), 1, 2 * offset + 1, &used);
    if (used < 1 || offset + used >= words) return kBadArgument;
    offset += used;
  }
  int16_t used = 0;
  C_mgqry_retrvp(contour.ep(), 1, 2 * offset + 1, &used);
  if (used < 1 || offset + used > words) return kBadArgument;
  if (C_mgers_deldat(contour.ep(), used, offset) != 0) return kBadArgument;
  put_word(contour.ep(), 0, count - 1);
  return kOk;
}

KQ_EXPORT int32_t C_parts_gtcontsw(const int32_t* part_element, int32_t* out) {
  if (out) *out = 0;
  const int32_t kind = kind_of_element(part_element);
  if (kind == kReference) return kNoContourSwitch;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  int32_t v = 0, length = 0;
  if (C_mgqry_retadta(h.ep(), 1, 1, kRecContourSwitch, &length, &v) != 0) {
    if (out) *out = C_meqry_gtcntptr(h.ep()) != 0 ? 1 : 0;
    return kNoContourSwitch;
  }
  if (out) *out = v;
  return kOk;
}

KQ_EXPORT int32_t C_parts_stcontsw(const int32_t* part_element, int32_t value) {
  if (part_element == nullptr || part_element[0] != MD.active || MD.active == 0) return kBadPointer;
  Ptr h;
  if (const int32_t rc = C_parts_ckpaptr(part_element, h.ep()); rc != kOk) return rc;
  const int32_t v = value != 0 ? 1 : 0;
  return C_mgrpl_repadta(h.ep(), 1, kRecContourSwitch, 1, &v) == 0 ? kOk : kModelFull;
}
