// KQPARTS1: the placement step of the imports and copies (C_parts_defzaxis) and the
// import-conditions step (C_parts_mncond).
//
// The placement step turns the import conditions (global values 11 scale, 12 angle in
// degrees, 13 third value) and the current axis into the five placement doubles of the
// copy to be made; in import mode 1 the copy keeps its source's scale and angle. In
// mode 2 YES marks the copy placed last for removal (the part is erased whole, its nest
// and its part element, when the step ends).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"

namespace {

using namespace kq::parts::cmd;

// Degrees per radian, 180 / pi: angles are shown and keyed in degrees, while the placement holds a
// cosine and a sine.
constexpr double kDegree = 57.29577951308232;
// The same message number that C_parts_procid uses for its id line, so both write to one line and
// clearing it removes either text.
constexpr uint32_t kIdLine = 0x11c0000cu;

// Operation 31 reads a global value and 21 stores it. The result starts at 0, which is what a
// value left unwritten yields.
double global(int32_t n) {
  double v = 0;
  C_parts_paglval(31, n, &v);
  return v;
}
void set_global(int32_t n, double v) { C_parts_paglval(21, n, &v); }

void show_pair(uint32_t number, double a, double b) {
  PartsRealInserts r{};
  r.count = 2;
  r.value[0] = a, r.value[1] = b;
  C_parts_dspmsgd(number, r);
}
void show_one(uint32_t number, double a) {
  PartsRealInserts r{};
  r.count = 1;
  r.value[0] = a;
  C_parts_dspmsgd(number, r);
}

// Flips the mark and, if the element still exists, its display and delete setting. Nothing is
// erased here, so a second YES takes the mark back; C_parts_defzaxis erases at its end.
void toggle_removal(int32_t* mark, const int32_t* element) {
  int32_t st = 1;
  C_mgqry_ptrchk(element, &st);
  *mark = *mark != 0 ? 0 : 1;
  if (st != 0) return;
  C_mgrpl_sho(*mark != 0 ? 2 : 1, element);
  C_merpl_setdelb(*mark, element);
}

// The base point keyed in the coordinates of the current axis (one value asks for y).
int32_t atnkey(uint32_t* message, double* record) {
  char text[81] = {};
  int32_t length = -1;
  DLM_attn_keytext(80, &length, text);
  if (length < 0) {
    show_kept(line7(31), message);
    return 2;
  }
  // Starts from the x and y of the current axis; the numbers keyed in replace them.
  double xy[2] = {record[0], record[1]};
  int32_t count = 0;
  DLM_attn_keydbl(2, &count, xy);
  if (count == 0) {  // no number: nothing is placed
    show_kept(line7(31), message);
    return 2;
  }
  if (count == 1 && length > 0) {
    show_one(line7(18), xy[0]);
    // Mask 4 admits a key-in for y. Another attention is returned as its kind: the caller ends on
    // kOtherMenu and kEnd and prompts again on other nonzero values.
    const int32_t kind = wait(4, message);
    if (kind != KQ_ATTN_KEYIN) return kind;
    int32_t got = 0;
    DLM_attn_keydbl(1, &got, &xy[1]);
    if (got < 1) {
      show_kept(line7(31), message);
      return 2;
    }
  }
  double model[2] = {0, 0};
  // The record serves as axis and as result, so the point goes through a separate array first.
  // Only x and y are replaced; the direction and scale of the axis must survive for the caller's
  // sums.
  C_geom_t2dpt(1, record, xy, model);
  record[0] = model[0];
  record[1] = model[1];
  return 0;
}

// Reads an id and passes it to C_parts_procid; 0 means the id can be used, another value ends the
// placement. Mask 4 is key-in and 12 adds YES, so the removal mark cannot be set in mode 1.
int32_t define_id(int32_t mode, const int32_t* element, PartsPartId* id, int32_t* mark, uint32_t* message) {
  for (;;) {
    const int32_t mask = C_parts_paatnkey(mode == 1 ? 4 : 12);
    C_parts_dspmsg(mode == 1 ? line7(4) : *mark != 0 ? line7(67) : line7(66));
    const int32_t kind = wait(mask, message);
    if (kind == KQ_ATTN_YES) {
      toggle_removal(mark, element);
      continue;
    }
    if (kind != KQ_ATTN_KEYIN) return kind;
    char text[KQ_KJCHNG_MAX + 1] = {};
    int32_t length = -1;
    DLM_attn_keytext(42, &length, text);
    // The conversion to single-byte form updates the length, which is why the test for an empty
    // text comes after it.
    if (length > 0) C_func1_kjchng(3, text, &length);
    if (length <= 0 || C_parts_divideid(3, text, id) != 0) {
      show_kept(line7(31), message);
      continue;
    }
    // There is no former id to compare with. The allowance for headers sharing a part applies in
    // C_parts_procid only when the new id equals the former one.
    PartsPartId none{};
    const int32_t r = C_parts_procid(element, none, id, message);
    // Code 4 means the user kept a refused id, and C_parts_mnid accepts it in the same way.
    return r == 4 ? 0 : r;
  }
}

}  // namespace

namespace kq::parts::cmd {

// Works out the five placement doubles: x, y, cosine, sine and scale. placement begins as the
// current axis and is turned into the result once a point is given; after a cancelled point prompt
// it holds the source's placement.
int32_t C_parts_defzaxis(int32_t mode, int32_t define, const int32_t* element, uint32_t* message, PartsPartId* id,
                         int32_t* csw, double* z, double* placement, int32_t* zgiven) {
  // These settings are undone after the loop by the calls with 2, in reverse order. Leave the loop
  // by break, not by return, or they stay in force.
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(3, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 1);
  // Stands in for a source when the element is not a live part: origin, no rotation, scale 1.
  double source[5] = {0, 0, 1, 0, 1};
  *csw = 0;
  *z = 0;
  *zgiven = 0;
  if (live_part_element(element)) {
    C_mgqry_retrve(element, 5, 0, source);
    C_parts_gtzvalue(element, z);
    C_parts_gtcontsw(element, csw);
    *zgiven = *csw != 0 ? 1 : 0;
  }
  // Taken before the loop because *z is overwritten there, and before a marked copy is erased.
  const double source_scale = source[4], source_angle = C_func1_atanx(source[3], source[2]) * kDegree,
               source_z = *z;
  C_mltmi_micrnt(MD.active);
  int32_t st = 0;
  // Identity values first, then the axis is read over them.
  placement[0] = placement[1] = placement[3] = 0;
  placement[2] = placement[4] = 1;
  C_meqry_getax(&st, placement);
  int32_t mark = 0, result = 0;
  for (;;) {
    C_parts_dsblmenu(0);
    const bool keep = C_parts_gtimpmod() == 1;
    const double axis_angle = C_func1_atanx(placement[3], placement[2]) * kDegree;
    // Kept values are expressed relative to the axis for display: a source scale of 2 on an axis
    // scale of 4 gives 0.5, and a source angle of 90 on an axis at 30 gives 60. Otherwise the
    // global conditions apply.
    const double s = keep ? source_scale / placement[4] : global(11);
    const double a = keep ? source_angle - axis_angle : global(12);
    const double third = keep ? source_z : global(13);
    if (*zgiven != 0) *z = third;
    // The id is asked for in each turn, so also again after a point that was not accepted or a
    // YES.
    if (define != 0) {
      C_parts_dspmsg(line7(22));
      const int32_t r = define_id(mode, element, id, &mark, message);
      if (r != 0) {
        result = r;
        break;
      }
      char text[KQ_KJCHNG_MAX + 1] = {};
      C_parts_flatid(3, *id, text);
      PartsOneText one{};
      const size_t n = std::min<size_t>(std::strlen(text), 79);
      std::memcpy(one.text, text, n);
      one.length = static_cast<int32_t>(n);
      C_parts_dspmsga(kIdLine, one);
    }
    // 7 stands for pick, point and key-in; 15 adds YES, which sets or lifts the removal mark.
    const int32_t mask = mode == 1 && mark == 0 ? 7 : 15;
    C_parts_dspmsg(mark != 0 ? line7(59) : mode == 1 ? line7(57) : line7(60));
    show_pair(line7(17), s, a);
    if (*csw != 0) show_one(line7(19), third);
    const int32_t kind = wait(mask, message);
    int32_t got = -1;
    if (kind == KQ_ATTN_PICK) {
      int32_t picked[2] = {0, 0}, type[2] = {0, 0}, pa = 0, pb = 0;
      double at[2] = {0, 0};
      DLM_attn_select(picked, type, &pa, &pb, at);
      DLM_msg_detect(picked);
      // An element of type 1 supplies its first two values as the base point. With another type
      // got stays -1 and the user is prompted again.
      if (C_mgqry_getgt(picked) == 1) {
        C_mgqry_retrve(picked, 2, 0, placement);
        got = 0;
      }
    } else if (kind == KQ_ATTN_POINT) {
      DLM_attn_ind(placement);
      got = 0;
    } else if (kind == KQ_ATTN_KEYIN) {
      got = atnkey(message, placement);
      if (got == kOtherMenu || got == kEnd) {
        result = got;
        // Cancelling hands back the source's own placement instead of the axis.
        std::memcpy(placement, source, sizeof source);
        break;
      }
    } else if (kind == KQ_ATTN_YES) {
      toggle_removal(&mark, element);
      continue;
    } else {
      result = kind;
      std::memcpy(placement, source, sizeof source);
      break;
    }
    if (got != 0) continue;
    if (keep) {
      // Copied as stored instead of recomputed from s and a, so repeated copies gather no rounding
      // error; the new point is kept.
      placement[2] = source[2], placement[3] = source[3], placement[4] = source[4];
    } else {
      // Conditions count relative to the axis: scale 3 on an axis of scale 2 gives 6, and 60
      // degrees on an axis at 30 gives 90, that is cosine 0 and sine 1.
      placement[4] *= s;
      const double sum = (axis_angle + a) / kDegree;
      placement[2] = std::cos(sum);
      placement[3] = std::sin(sum);
    }
    result = 0;
    break;
  }
  // Reached from each way out of the loop, so a marked copy is also removed when the step was
  // cancelled.
  if (mode == 2 && mark != 0) {
    // The copy placed last goes whole: a part's nest with its part element, so that the
    // copy is moved, not left behind as a body no element places.
    int32_t est = 1;
    C_mgqry_ptrchk(element, &est);
    if (est == 0 && live_part_element(element)) erase_part(element);
    else if (est == 0) C_mgers_erasee(element, &est);
    C_fkdt1_dtunget();
  }
  C_mgoper_rsttrv(2);
  C_mltmi_mistrv(2);
  C_parts_clrmsg(kIdLine);
  C_parts_clrmsg(line7(19));
  C_parts_clrmsg(line7(17));
  return level_result("placement", result);
}

// Lets the user key in scale, angle and third value, keep the source's values with D, or reset
// them with YES. The arguments s, a and z are for display in keep mode and are not stored.
int32_t C_parts_mncond(int32_t field, int32_t item, int32_t mode, int32_t zshown, double s, double a, double z,
                       uint32_t* message) {
  int32_t result = 0;
  for (;;) {
    const bool keep = C_parts_gtimpmod() == 1;
    C_parts_dspmsg(keep ? (zshown != 0 ? line7(330) : line7(63)) : (zshown != 0 ? line7(65) : line7(64)));
    if (!keep) {
      show_pair(line7(17), global(11), global(12));
      // Mode 0 shows the third value even without zshown, but a keyed one is stored only if zshown
      // is set.
      if (zshown != 0 || mode == 0) show_one(line7(19), global(13)), *message = line7(19);
    } else if (mode == 1) {
      show_pair(line7(17), s, a);
      if (zshown != 0) show_one(line7(19), z), *message = line7(19);
    }
    const int32_t kind = wait(12, message);
    if (kind == KQ_ATTN_FKEY) {
      result = kEnd;
      break;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t f = 0, i = 0;
      menu_pick(&f, &i);
      // Picking the item that is already running changes nothing; another pick ends the step.
      if (f == field && i == item) continue;
      result = kOtherMenu;
      break;
    }
    if (kind == KQ_ATTN_KEYIN) {
      char text[81] = {};
      int32_t length = -1;
      DLM_attn_keytext(80, &length, text);
      if (length < 0) {
        show_kept(line7(31), message);
        continue;
      }
      if (length == 1 && (text[0] == 'D' || text[0] == 'd')) {
        C_parts_stimpmod(1);
        result = 0;
        break;
      }
      // Keep mode goes off before the values are checked, so after an unusable key-in the next
      // turn already shows the global conditions.
      C_parts_stimpmod(0);
      int32_t p1 = 0, p2 = 0, p3 = 0;
      double vs = 0, va = 0, vz = 0;
      C_parts_sclanght(&p1, &p2, &p3, &vs, &va, &vz);
      if (p1 == 0 && p2 == 0 && p3 == 0) {  // no value could be read
        show_kept(line7(31), message);
        continue;
      }
      // Checked before the first store, so a refused line changes none of the three values: 0.0005
      // is refused, 0.001 passes. A value left out keeps its former setting.
      if (p1 != 0 && vs < 0.001) {
        show_kept(line7(86), message);
        continue;
      }
      if (p1 != 0) set_global(11, vs);
      if (p2 != 0) set_global(12, va);
      if (p3 != 0 && zshown != 0) set_global(13, vz);
      result = 0;
      break;
    }
    if (kind == KQ_ATTN_YES) {
      C_parts_stimpmod(0);
      // A null pointer resets the value, as initvars does at a new logon.
      C_parts_paglval(21, 11, nullptr);
      C_parts_paglval(21, 12, nullptr);
      C_parts_paglval(21, 13, nullptr);
      result = 0;
      break;
    }
  }
  C_parts_clrmsg(line7(19));
  C_parts_clrmsg(line7(17));
  DLM_menu_change(-1, field, 0);
  return level_result("conditions", result);
}

}  // namespace kq::parts::cmd
