// KQPARTS1: the base point, scale and angle of a part (C_parts_mnpivot), the scale and
// angle key-in (C_parts_mnpivot_sclang) and the comma-field reader C_parts_sclanght.
//
// The transformation is the five placement doubles (base point x and y, cosine and
// sine of the angle, scale), written to the part element and to the frame element of
// its header (header data word 29). In create the current axis scale multiplies and
// the axis angle adds.
#include <cmath>
#include <cstring>

#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

// Degrees in one radian. Global 12 holds the angle in degrees while the placement holds cosine and
// sine, so each passage between them goes through this factor: 90 / kDegree is about 1.5708.
constexpr double kDegree = 57.29577951308232;
// Lower limit for a keyed scale. The limit itself passes, since the test refuses only values below
// it.
constexpr double kScaleMin = 0.001;

// Has to be matched by pop_axis_traversal on each way out, because both traversal states are saved
// here. C_parts_mnpivot therefore pops on its early return as well as at its end.
void push_axis_traversal() {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(3, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 1);
}
// Restores in the reverse order of the push.
void pop_axis_traversal() {
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
}

// The status is not looked at. The values set beforehand, origin 0,0 with cosine 1, sine 0 and
// scale 1, are what remains wherever the call writes nothing.
void read_axis(double* axis) {
  int32_t st = 0;
  axis[0] = axis[1] = axis[3] = 0;
  axis[2] = axis[4] = 1;
  C_meqry_getax(&st, axis);
}

// Number 11 is the scale and 12 the angle in degrees. They outlive a pass of the prompt loop,
// which is how the key-in step hands its values back to C_parts_mnpivot.
double global(int32_t n) {
  double v = 0;
  C_parts_paglval(31, n, &v);
  return v;
}
void set_global(int32_t n, double v) { C_parts_paglval(21, n, &v); }

// Scale and angle come from the globals and only the base point from the record, so the globals
// must be set before this is called.
void show_values(const double* record) {
  PartsRealInserts sa{};
  sa.count = 2;
  sa.value[0] = global(11);
  sa.value[1] = global(12);
  C_parts_dspmsgd(line7(17), sa);
  PartsRealInserts xy{};
  xy.count = 2;
  xy.value[0] = record[0];
  xy.value[1] = record[1];
  C_parts_dspmsgd(line7(16), xy);
}

// The frame element of the part's header (header data word 29), position 0 none.
void frame_of(const int32_t* part_element, int32_t* frame) {
  frame[0] = part_element[0];
  frame[1] = 0;
  const int32_t header[2] = {part_element[0], C_meqry_getpahdr(part_element)};
  if (header[1] != 0) C_mgqry_retrve_l(header, 1, 29, &frame[1]);
  // Starting at 1 makes a header without a frame end the same way as a pointer that fails the
  // check: position 0, which callers test before touching the frame.
  int32_t st = 1;
  if (frame[1] != 0) C_mgqry_ptrchk(frame, &st);
  if (st != 0) frame[1] = 0;
}

// Writes the finished placement. It must run at most once for a record, because in create (menu 3)
// it combines the record with the axis in place, and a second run would add the axis angle and
// multiply its scale again.
int32_t apply(int32_t menu, int32_t field, const int32_t* part_element, double* record, const double* axis) {
  int32_t grid[2] = {0, 0};
  const bool grid_shown = C_meqry_grdptr(2, grid) == 0 && grid[1] != 0;
  if (grid_shown) SSR_ssr_ssr(5, 1, grid, nullptr);
  if (menu == 3) {
    // Angles are added as radians and turned back into cosine and sine. A part at 30 degrees and
    // scale 2 under an axis at 15 degrees and scale 3 is stored at 45 degrees and scale 6. The
    // base point is left alone, as it is already in model coordinates.
    const double angle = C_func1_atanx(record[3], record[2]) + C_func1_atanx(axis[3], axis[2]);
    record[2] = std::cos(angle);
    record[3] = std::sin(angle);
    record[4] *= axis[4];
  }
  // The part element and its frame receive the same five doubles, so the two stay in step.
  C_mgrpl_replce(part_element, 5, 0, record);
  int32_t frame[2];
  frame_of(part_element, frame);
  if (frame[1] != 0) {
    SSR_ssr_ssr(5, 1, frame, nullptr);
    C_mgrpl_replce(frame, 5, 0, record);
    SSR_ssr_ssr(5, 0, frame, nullptr);
  }
  if (grid_shown) SSR_ssr_ssr(5, 0, grid, nullptr);
  if (menu == 4) C_parts_dspmsg(line7(304));
  C_parts_msg1stln();
  DLM_menu_change(-1, field, 0);
  return 0;
}

// A menu pick inside the step: the same item goes on (-1), another item of the field
// ends with 5, another field un-lights the calling field first.
int32_t pick_rule(int32_t field, int32_t item) {
  int32_t f = 0, i = 0;
  // When no pick can be read the step also ends, with the field left as it is.
  if (menu_pick(&f, &i) == -1) return kOtherMenu;
  if (f == field && i == item) return -1;
  if (f != field) DLM_menu_change(-1, field, 0);
  return kOtherMenu;
}

}  // namespace

namespace kq::parts::cmd {

// A value is written only when its flag comes back 1, so callers preset the values and test the
// flags. "2,,5" has its commas at 1 and 2, which are adjacent: the second flag is 0, and the
// others are 1 if three numbers are counted.
void C_parts_sclanght(int32_t* p1, int32_t* p2, int32_t* p3, double* v1, double* v2, double* v3) {
  *p1 = *p2 = *p3 = 0;
  char text[81] = {};
  int32_t length = -1;
  DLM_attn_keytext(80, &length, text);
  if (length <= 0) return;
  double values[3] = {0.0, 1.0, 0.0};
  int32_t count = 0;
  DLM_attn_keydbl(3, &count, values);
  // Count the fields and where the first commas stand.
  int32_t commas[3] = {-1, -1, -1}, fields = 1;
  for (int32_t i = 0; i < length; ++i)
    if (text[i] == ',') {
      // The test keeps the index within the three slots; further commas are only counted.
      if (fields <= 3) commas[fields - 1] = i;
      ++fields;
    }
  // Four or more fields refuse the whole text, with all flags still 0.
  if (fields >= 4) return;
  const bool lead = text[0] == ',';
  if (fields == 1) {
    *p1 = lead ? 0 : 1;
  } else if (fields == 2) {
    *p1 = lead ? 0 : 1;
    *p2 = 1;
  } else {
    *p1 = lead ? 0 : 1;
    *p2 = commas[1] == commas[0] + 1 ? 0 : 1;
    *p3 = 1;
  }
  // A field that holds no number is no value either.
  if (count < 1) *p1 = 0;
  if (count < 2) *p2 = 0;
  if (count < 3) *p3 = 0;
  if (*p1 != 0) *v1 = values[0];
  if (*p2 != 0) *v2 = values[1];
  if (*p3 != 0) *v3 = values[2];
}

// Returns 0 once the values stand, by YES or by a good key-in; another kind of input goes back to
// the caller undecided. Bad input shows a message and asks again.
int32_t C_parts_mnpivot_sclang(int32_t field, uint32_t* message) {
  for (;;) {
    C_parts_dspmsg(line7(61));
    const int32_t kind = wait(12, message);
    if (kind == KQ_ATTN_YES) {
      DLM_menu_change(-1, field, 0);
      return 0;
    }
    if (kind != KQ_ATTN_KEYIN) return kind;
    int32_t p1 = 0, p2 = 0, p3 = 0;
    double scale = 0, angle = 0, third = 0;
    C_parts_sclanght(&p1, &p2, &p3, &scale, &angle, &third);
    if (p1 == 0 && p2 == 0) {  // nothing that reads as a scale or an angle
      show_kept(line7(31), message);
      continue;
    }
    // Checked before either global is stored, so "0.0001,30" changes neither the scale nor the
    // angle. Zero and negative scales are refused here too.
    if (p1 != 0 && scale < kScaleMin) {
      show_kept(line7(86), message);
      continue;
    }
    if (p1 != 0) set_global(11, scale);
    if (p2 != 0) set_global(12, angle);
    DLM_menu_change(-1, field, 0);
    return 0;
  }
}

// Menu 3 creates and menu 4 edits. The loop runs until a base point is given, YES confirms one
// already set (bpset not 0), or other input ends the step.
int32_t C_parts_mnpivot(int32_t menu, int32_t field, int32_t item, int32_t* part_element, int32_t* bpset,
                        uint32_t* message) {
  push_axis_traversal();
  double axis[5];
  read_axis(axis);
  double record[5];
  // Gives the record defined values from the axis before the part's own placement is read over
  // them.
  std::memcpy(record, axis, sizeof record);
  C_mgqry_retrve(part_element, 2, 0, record);
  DLM_msg_clrlin(2);
  int32_t result = 0;
  if (menu == 4) {
    int32_t frame[2];
    frame_of(part_element, frame);
    int32_t status = 0;
    // The parametric stand-in answers 0 with the constraint count when the element
    // carries a qualifying constraint (platform/util/parametric_marks.cpp).
    if (frame[1] != 0 && C_pdu_tstpcs(frame, 3030, 1, &status) == 0 && status > 0) {
      pop_axis_traversal();
      DLM_menu_change(-1, field, 0);
      C_parts_dspmsg(line7(349));
      return 12;
    }
  }
  for (bool done = false; !done;) {
    // Menu 4 takes scale and angle from the axis anew on each pass, whereas in menu 3 keyed values
    // carry over to the next prompt.
    if (menu == 4) {
      set_global(11, axis[4]);
      set_global(12, C_func1_atanx(axis[3], axis[2]) * kDegree);
    }
    const double angle = global(12) / kDegree;
    record[2] = std::cos(angle);
    record[3] = std::sin(angle);
    record[4] = global(11);
    show_values(record);
    C_parts_dspmsg(line7(58));
    const int32_t kind = wait(0xf, message);
    bool have_point = false;
    switch (kind) {
      case KQ_ATTN_PICK: {
        int32_t picked[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
        double at[2] = {0, 0};
        DLM_attn_select(picked, type, &a, &b, at);
        DLM_msg_detect(picked);
        // Any other element type leaves have_point false, so the prompt simply comes again.
        if (C_mgqry_getgt(picked) == 1) {
          C_mgqry_retrve(picked, 2, 0, record);
          have_point = true;
        }
        break;
      }
      case KQ_ATTN_POINT:
        DLM_attn_ind(record);
        have_point = true;
        break;
      case KQ_ATTN_KEYIN: {
        char text[81] = {};
        int32_t length = -1;
        DLM_attn_keytext(80, &length, text);
        if (length < 0) {
          show_kept(line7(31), message);
          break;
        }
        double xy[2] = {record[0], record[1]};
        int32_t count = 0;
        DLM_attn_keydbl(2, &count, xy);
        if (count == 1) {
          xy[1] = 0;
          // An empty text counted as one number resets scale and angle in create, then goes on to
          // set the point.
          if (length == 0 && menu == 3) {
            set_global(11, 1.0);
            set_global(12, 0.0);
            record[2] = 1, record[3] = 0, record[4] = 1;
          } else if (length > 0) {
            // A single number is taken as x, and y is asked for separately.
            C_parts_dspmsg(line7(82));
            PartsRealInserts x{};
            x.count = 1;
            x.value[0] = xy[0];
            C_parts_dspmsgd(line7(18), x);
            const int32_t second = wait(4, message);
            if (second == KQ_ATTN_MENU) {
              const int32_t r = pick_rule(field, item);
              // This leaves the switch, not the loop: the x keyed so far is dropped and the base
              // point is asked for again.
              if (r == -1) break;
              result = r;
              done = true;
              break;
            }
            if (second != KQ_ATTN_KEYIN) {
              result = second;
              done = true;
              break;
            }
            int32_t got = 0;
            DLM_attn_keydbl(1, &got, &xy[1]);
            if (got < 1) {
              show_kept(line7(31), message);
              break;
            }
          }
        }
        // The keyed point is in the coordinates of the current axis.
        double model[2] = {0, 0};
        // Picked and indicated points skip this conversion. With an unrotated axis of scale 1 at
        // 10,5, keyed 2,3 becomes 12,8.
        C_geom_t2dpt(1, axis, xy, model);
        record[0] = model[0];
        record[1] = model[1];
        have_point = true;
        break;
      }
      case KQ_ATTN_YES: {
        C_parts_clrmsg(line7(16));
        const int32_t r = C_parts_mnpivot_sclang(field, message);
        // Without a base point, YES cannot finish the step, and the loop asks for one.
        if (r == 0 && *bpset != 0) {
          const double a = global(12) / kDegree;
          // Rebuilt because the key-in may have changed the globals since the top of this pass.
          record[2] = std::cos(a), record[3] = std::sin(a), record[4] = global(11);
          result = apply(menu, field, part_element, record, axis);
          done = true;
        } else if (r == kOtherMenu) {
          const int32_t p = pick_rule(field, item);
          if (p != -1) result = p, done = true;
        } else if (r != 0) {
          result = r;
          done = true;
        }
        break;
      }
      case KQ_ATTN_MENU: {
        const int32_t r = pick_rule(field, item);
        if (r != -1) result = r, done = true;
        break;
      }
      default:
        result = kind;
        done = true;
    }
    if (have_point && !done) {
      *bpset = 1;
      result = apply(menu, field, part_element, record, axis);
      done = true;
    }
  }
  C_parts_clrmsg(line7(17));
  C_parts_clrmsg(line7(16));
  pop_axis_traversal();
  return result;
}

}  // namespace kq::parts::cmd
