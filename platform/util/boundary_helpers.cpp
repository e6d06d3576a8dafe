// Small calls of the neighbouring libraries that boundary tracing uses: the highlight
// display of one element, the frame of a text (the redisplay library's, declared in
// platform/dialogue/ssr.h; here because it reads the store) and the offset element of
// a base spline (made from the curve library's offset form). The store's calls resolve when the store library
// is loaded beside this one.
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqut.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"

// The highlight of one element: modes 2 and 4 highlight it, 1 and 3 return it to normal
// (the store's brightness bit and, in a pop-up drawing area, its display list); 5 and 7
// unmark and mark a picture of the target area's picture menu. Other modes give 300.
KQ_EXPORT int32_t C_disp_bright(int32_t mode, const int32_t* e) {
  // 5 on an element (a model number in word 0) takes its selection highlight off.
  if (mode == 5 && e != nullptr && e[0] != 0) mode = 1;
  if (mode == 5 || mode == 7) {
    // a picture of the target area's picture menu, as (0, picture number)
    if (e == nullptr || e[0] != 0) return 150;
    kq_trace("call", "C_disp_bright(%d, 0, %d)", mode, e[1]);
    return kq_pop_picture_mark(mode == 7 ? 1 : 0, e[1]) == 0 ? 0 : 150;
  }
  if (mode < 1 || mode > 4) return 300;
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return 150;
  // A box selection highlights every element it takes: the line is made only when the
  // trace is read.
  const int32_t traced[3] = {mode, e[0], e[1]};
  kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, traced);
  const int32_t on = mode == 2 || mode == 4 ? 1 : 0;
  kq_pop_display_bright(on, e);
  return C_mgrpl_setbrtb2(on, e);
}

KQ_EXPORT int32_t kq_disp_bright_each(int32_t mode, const int32_t* elements, int32_t n) {
  if (elements == nullptr || n <= 0) return 0;
  int32_t missed = 0;
  if (mode < 1 || mode > 4) {
    for (int32_t i = 0; i < n; ++i) missed += C_disp_bright(mode, elements + 2 * i) != 0 ? 1 : 0;
    return missed;
  }
  // What C_disp_bright does for each element, in order: the check, the trace line and
  // the store's bright bit; the area's list marks follow for the elements highlighted,
  // the target area found once (nothing here changes the target or reads the marks).
  thread_local std::vector<int32_t> marked;
  marked.clear();
  const int32_t on = mode == 2 || mode == 4 ? 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t* e = elements + 2 * i;
    int32_t st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st != 0) {
      ++missed;
      continue;
    }
    const int32_t traced[3] = {mode, e[0], e[1]};
    kq_trace_ints("call", "C_disp_bright(%d, %d, %d)", 3, traced);
    if (C_mgrpl_setbrtb2(on, e) != 0) ++missed;
    try {
      marked.insert(marked.end(), e, e + 2);
    } catch (...) {
      kq_pop_display_bright(on, e);  // no room to batch: marked one by one
    }
  }
  kq_pop_display_bright_each(on, marked.data(), static_cast<int32_t>(marked.size() / 2));
  return missed;
}

KQ_EXPORT void C_disp_clrwdw(void) {
  kq_trace("call", "C_disp_clrwdw()");
  kq_display_changed(KQ_DISPLAY_CLEAR);
  kq_pop_display_clear();  // a pop-up area's list; the drafting window keeps no list
}

KQ_EXPORT void C_fkof1_offutl(const int32_t* base, double distance, int32_t* offset,
                              int32_t* status) {
  int32_t result = 1;
  int32_t st = 1;
  C_mgqry_ptrchk(base, &st);
  int32_t spans = -1;
  if (st == 0 && C_mgqry_getgt(base) == 15 && std::isfinite(distance)) {
    int32_t sgt = C_mgqry_getsgt(base);
    if (sgt == 0 || sgt == 1 || sgt == 4) spans = kq_curve_spans(sgt, C_mgqry_getdleng(base));
  }
  if (spans >= 1 && offset != nullptr) {
    std::vector<int32_t> words(64, 0);
    int32_t n = kq_curve_offset_data(base[1], spans, distance, words.data(),
                                     static_cast<int32_t>(words.size()));
    if (n > 0) {
      const int32_t type[10] = {15, 2, 1, 0, 0, 0, 0, 0, 0, 0};
      int32_t scratch = 0, cst = 1;
      C_mgcrt_stoelt_l(type, n, words.data(), &scratch, offset, &cst);
      result = cst;
    }
  }
  if (status != nullptr) *status = result;
}

KQ_EXPORT int32_t SSR_ssr_GetNoteInfo(const int32_t* text, double* corners) {
  if (text == nullptr || corners == nullptr) return 1;
  int32_t st = 1;
  C_mgqry_ptrchk(text, &st);
  if (st != 0 || C_mgqry_getgt(text) != 1000) return 1;
  int32_t w[7] = {0, 0, 0, 0, 0, 0, 0}, n = 0;
  if (kq_text_chars(text, nullptr, 0, &n) != 0 || C_mgqry_retrve_l(text, 7, 0, w) != 0) return 1;
  double x, y, height, width, gap;
  std::memcpy(&x, &w[3], 8);
  std::memcpy(&y, &w[5], 8);
  std::memcpy(&height, TXTDF.b + 0, 8);
  std::memcpy(&width, TXTDF.b + 8, 8);
  std::memcpy(&gap, TXTDF.b + 16, 8);
  double length = n > 0 ? n * width + (n - 1) * gap : 0.0;
  const double c[8] = {x, y, x + length, y, x + length, y + height, x, y + height};
  std::memcpy(corners, c, sizeof c);
  return 0;
}

KQ_EXPORT int32_t C_arf_makpat(const int32_t* entries, int32_t loop, const int32_t* copies,
                               const int32_t* directions, const int32_t* arg) {
  int32_t code = 0;
  if (kq_fail_take("C_arf_makpat", &code)) {
    kq_trace("hatch", "loop %d failed %d", loop, code);
    return code;
  }
  if (entries == nullptr || copies == nullptr || directions == nullptr) return 1;
  const int32_t n = *entries;
  kq_trace("hatch", "loop %d entries %d pattern %d/%d", loop, n, arg ? arg[0] : 0,
           arg ? arg[1] : 0);
  for (int32_t i = 0; i < n; ++i)
    kq_trace("hatch", "piece %d/%d dir %d", copies[2 * i], copies[2 * i + 1], directions[i]);
  return 0;
}
