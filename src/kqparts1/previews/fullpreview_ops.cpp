// The view operations of the full preview: move, size and frame of a drawing area's
// draw parameters, and the keyed numbers that set the centre or the scale.
#include <cmath>
#include <cstdio>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/previews/previews.h"

namespace {

constexpr uint32_t text_no(int32_t n) { return 0x30000000u | static_cast<uint32_t>(n); }

// The status of the label write stays in st and is dropped, so callers never learn that a message
// failed to appear.
void show(int32_t window, int32_t object, int32_t n, int32_t count = 0, const PARTS_POP_SLOT* inserts = nullptr) {
  int32_t st = 0;
  PARTS_POP_set_message(&st, window, object, text_no(n), count, inserts);
}

}  // namespace

// Writes the centre to label 1 and the scale to label 16, and returns the same record so that a
// caller can fill the key-in field from it. If the read fails, centre 0,0 and scale 1.0 are shown
// and returned.
kq_pop_drawparms PARTS_POP_set_sizeinfo(int32_t window, int32_t area) {
  kq_pop_drawparms rec{};
  if (DLM_pop_GetDrawParms(window, area, &rec) != 0) rec = kq_pop_drawparms{0, 0, 0, 1.0};
  PARTS_POP_SLOT slots[2] = {};
  std::snprintf(slots[0], sizeof slots[0], "%f", rec.cx);
  std::snprintf(slots[1], sizeof slots[1], "%f", rec.cy);
  show(window, 1, 335, 2, slots);
  std::snprintf(slots[0], sizeof slots[0], "%f", rec.scale);
  show(window, 16, 334, 1, slots);
  return rec;
}

void PARTS_POP_move_operation(int32_t window, int32_t area, const int32_t* view) {
  double p[2] = {};
  DLM_attn_ind(p);
  kq_pop_drawparms rec{};
  // The whole record is read first because only the centre changes; the scale and the third value
  // go back as they were.
  if (DLM_pop_GetDrawParms(window, area, &rec) != 0) return show(window, 1, 355);
  rec.cx = p[0];
  rec.cy = p[1];
  if (DLM_pop_SetDrawParms(window, area, rec) != 0) return show(window, 1, 355);
  PARTS_POP_redraw_all(window, area, 5, view);
}

void PARTS_POP_size_operation(int32_t window, int32_t area, const int32_t* view) {
  double p[2] = {};
  DLM_attn_ind(p);
  kq_pop_drawparms rec{};
  if (DLM_pop_GetDrawParms(window, area, &rec) != 0) return show(window, 1, 356);
  const double d = p[1] - rec.cy;
  // The floor keeps the division below from dividing by zero.
  if (rec.scale < 0.00001) rec.scale = 0.00001;
  const double k = d / (rec.scale * 10);
  // The scale cancels out, so the change is d / 100 whatever the present scale. With scale 1.0 and
  // a point 200 above the centre, k is 20 and the new scale is 3.0.
  rec.scale = rec.scale + k * rec.scale / 10;
  // a point more than 100 scale units below the centre gives a scale of zero or
  // below, which the area refuses: the view stays as it was
  if (DLM_pop_SetDrawParms(window, area, rec) != 0) return show(window, 1, 356);
  PARTS_POP_redraw_all(window, area, 5, view);
}

// Returns 0 once the second corner is taken, even if the frame is refused. Otherwise it returns
// the interrupting event's kind, or 10 for another event of this window, which the notify loop
// handles next instead of waiting.
int32_t PARTS_POP_frame_operation(int32_t window, int32_t area, const int32_t* view) {
  double p1[2] = {};
  DLM_attn_ind(p1);
  show(window, 2, 333);
  for (;;) {
    DLM_pop_ChgDrawActive(0, 0);
    int32_t att[8] = {};
    const int32_t kind = DLM_attn_attn(0x48, att);
    // Reactivated before any exit, since the second point and the redraw need the area active.
    DLM_pop_ChgDrawActive(window, area);
    if (kind != KQ_ATTN_POPUP) return kind;
    int32_t w = 0, o = 0, type = 0;
    const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
    if (w != window) continue;
    if (type != 11 || detail != 2) return 10;
    break;
  }
  double p2[2] = {};
  DLM_attn_ind(p2);
  // A frame without width or height is refused: corners (10,20) and (10,80) give width 0.
  if (p1[0] == p2[0] || p1[1] == p2[1]) {
    show(window, 1, 354);
    return 0;
  }
  int32_t rect[4] = {};
  kq_pop_drawparms cur{}, rec{};
  bool ok = DLM_pop_GetObjectSize(window, area, rect) == 0 && DLM_pop_GetDrawParms(window, area, &cur) == 0;
  if (ok) {
    const int32_t pixels[2] = {rect[2], rect[3]};
    // Corners (10,20) and (50,100) give centre (30,60) and extents 40 by 80, in whichever order
    // they were indicated.
    const double extent[5] = {(p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, std::fabs(p2[0] - p1[0]),
                              std::fabs(p2[1] - p1[1]), cur.third};
    ok = DLM_pop_GetWindowAllParm(pixels, extent, UNITS.mm_per_inch, &rec) == 0 &&
         DLM_pop_SetDrawParms(window, area, rec) == 0;
  }
  if (ok) PARTS_POP_redraw_all(window, area, 5, view);
  else show(window, 1, 354);
  return 0;
}

// One number sets the scale, two set the centre; the size operation takes only one. Returns 1 only
// when the view changed.
int32_t PARTS_POP_keyed_view(int32_t window, int32_t area, int32_t keyin, int32_t operation, const int32_t* view) {
  if (operation == 2) return 0;  // the frame takes no numbers
  char text[257] = {};
  double v[3] = {};
  const int32_t n = DLM_pop_GetKeyinText(window, keyin, text) == 0 ? C_adm_varary(text, 3, v) : 0;
  kq_pop_drawparms rec{};
  if (n < 1 || n > 2 || (operation == 1 && n != 1) || DLM_pop_GetDrawParms(window, area, &rec) != 0) {
    show(window, 1, 306);
    return 0;
  }
  if (n == 1) {
    rec.scale = v[0];
  } else {
    rec.cx = v[0];
    rec.cy = v[1];
  }
  // a keyed scale of zero or below is refused like a bad key-in
  if (DLM_pop_SetDrawParms(window, area, rec) != 0) {
    show(window, 1, 306);
    return 0;
  }
  PARTS_POP_redraw_all(window, area, 5, view);
  PARTS_POP_set_sizeinfo(window, area);
  return 1;
}
