// The mass properties command's steps of one solid: the density, the start point and
// wall thickness, and one pass from the density to the note (the depth planes in
// mass_planes.cpp, the axis and sweep in mass_sweep.cpp, the region in mass_region.cpp);
// the picks, views and waits the steps share.
//
//   kq_mass_density, kq_mass_start     density; start point and wall thickness
//   kq_mass_pass                        one pass of a prism or a body of revolution
//   kq_mass_wait ... kq_mass_orthonormal   shared by the steps (mass_dialogue.h)
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqut_analysis.h"
#include "kq/kqparts_struct.h"
#include "kq/kqty2.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_temporary.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqfk2/fkan1/mass.h"
#include "src/kqfk2/fkan1/mass_dialogue.h"
#include "src/kqfk2/fkan1/section.h"

int32_t kq_mass_wait(int32_t mask) {
  int32_t record[8] = {};
  return DLM_attn_attn(mask, record);
}

int32_t kq_mass_menu_field() {
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  return field;
}

bool kq_mass_same(const int32_t* a, const int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }

void kq_mass_walk_classes(int32_t flag) { C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, flag); }

// The pointer stays in e even when the store check fails, so a caller must go by the returned type
// and not by e.
int32_t kq_mass_picked(int32_t* e) {
  int32_t type[2] = {0, 0}, a = 0, b = 0;
  double point[2] = {0, 0};
  e[0] = e[1] = 0;
  if (DLM_attn_select(e, type, &a, &b, point) != 0 || e[1] == 0) return 0;
  int32_t status = 0;
  C_mgqry_ptrchk(e, &status);
  return status == 0 ? C_mgqry_getgt(e) : 0;
}

void kq_mass_view_of(const int32_t* e, int32_t* view) {
  int32_t top[2] = {e[0], e[1]};
  C_parts_gttoppa(e, top);
  view[0] = top[0];
  view[1] = C_mgqry_getvwptr(top);
}

// The axis record is preset to the identity before the query. The view read stays the active one,
// so a caller that goes on in another view must activate that view again.
void kq_mass_read_view(const int32_t* view, double* frame, double* axis) {
  C_mgoper_activv(view);
  std::memcpy(axis, kMassIdentityAxis, sizeof kMassIdentityAxis);
  C_meqry_getcax(view, axis);
  C_meqry_getpvu(view, frame);
}

void kq_mass_ends(const int32_t* e, double* p1, double* p2) {
  double a = 0, b = 0;
  int32_t status = 0;
  C_mgqry_endpts(e, p1, p2, &a, &b, &status);
}

// Checks all nine dot products of the three axes: 1 on the diagonal, 0 elsewhere. An axis of
// length 1.001 gives 1.002001 and fails. Handedness is not tested, so a mirrored frame passes.
bool kq_mass_orthonormal(const double* f) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double d = f[3 * i] * f[3 * j] + f[3 * i + 1] * f[3 * j + 1] + f[3 * i + 2] * f[3 * j + 2];
      // Written as a negated <= so that a NaN in the frame also fails.
      if (!(std::fabs(d - (i == j ? 1.0 : 0.0)) <= 1e-09)) return false;
    }
  }
  return true;
}

// Loops until a usable value or a way out. Yes takes the value shown, and a key-in without a
// number does the same. The sign is dropped before the limit is tested: -0.3 is stored as 0.3,
// while 0.00005 brings message 225 and another wait.
int32_t kq_mass_density(double* density) {
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsgd(201, 1, density);
  for (;;) {
    const int32_t kind = kq_mass_wait(0xC);
    if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) return kind;
    const double old = *density;
    double value = old;
    if (kind == KQ_ATTN_KEYIN) {
      int32_t n = 0;
      double keyed = 0.0;
      DLM_attn_keydbl(1, &n, &keyed);
      if (n >= 1) value = keyed;
    } else if (kind != KQ_ATTN_YES) {
      continue;
    }
    value = std::fabs(value);
    if (value >= 0.0001) {
      *density = value;
      return 0;
    }
    DLM_msg_pcmsg(225);
    *density = old;
  }
}

// Only a live point, another owner's menu or a function key ends this step; a keyed thickness is
// stored and the prompts return. Each call begins with thickness 0, so a value keyed before an
// earlier return does not carry over.
int32_t kq_mass_start(int32_t status, double density, double* thickness, int32_t* start, int32_t* profview) {
  DLM_msg_clrlin(10);
  *thickness = 0.0;
  // With status 1 the pick has already been made in a later step, so the first round skips prompts
  // and wait and reads it directly.
  int32_t kind = status == 1 ? KQ_ATTN_PICK : 0;
  for (;;) {
    if (kind == 0) {
      DLM_msg_pcmsgd(250, 1, &density);
      DLM_msg_pcmsgd(202, 1, thickness);
      kq_mass_walk_classes(1);
      kind = kq_mass_wait(5);
    }
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2] = {0, 0};
      if (kq_mass_picked(e) != 0) {
        int32_t part[2] = {e[0], e[1]}, type[2] = {0, 0};
        DLM_attn_selpart(part, type);
        // Preset to 1 (not live), so a null part is refused without being looked up.
        int32_t live = 1;
        if (part[1] != 0) C_mgqry_ptrchk(part, &live);
        if (live == 0 && C_mgqry_getgt(part) == kMassGtPoint) {
          start[0] = part[0], start[1] = part[1];
          profview[0] = part[0];
          profview[1] = C_mgqry_getvwptr(part);
          C_mgoper_activvp(profview);
          C_fkan1_msgcmn(part);
          return 0;
        }
      }
    } else if (kind == KQ_ATTN_KEYIN) {
      int32_t n = 0;
      double keyed = 0.0;
      DLM_attn_keydbl(1, &n, &keyed);
      // The sign is dropped and anything up to 0.001 counts as no wall: -0.05 gives 0.05, 0.0005
      // gives 0, which the chord integrals treat as a filled region.
      const double t = n >= 1 ? std::fabs(keyed) : 0.0;
      *thickness = t > 0.001 ? t : 0.0;
      DLM_msg_clrlin(2);
    } else if (kind == KQ_ATTN_MENU) {
      if (kq_mass_menu_field() == -1) return 5;
    } else if (kind == KQ_ATTN_FKEY) {
      return 6;
    }
    // Forces a new prompt and wait; otherwise the same attention would be handled again without
    // end.
    kind = 0;
  }
}

// Does nothing at count 0, so finish can be called repeatedly.
void MassRun::drop_copies() {
  if (count > 0) C_bnd_bndbrtgp(1, 0);
  count = 0;
}

// The perimeter is cleared here and not between regions, so it carries through the passes of one
// computation.
void MassRun::new_computation() {
  KANJI.w[8] = 0;
  C_mgers_tmpers();
  context[0] = 1;
  count = 0;
  C_group_sbclrtmp();
  BOUND.active = 1;
  C_fkan1_mp_segc_init();
  perimeter = 0.0;
}

void MassRun::next_region() {
  SCTON.totstart = 0;
  // A raw byte range of SCTON, 416 to 607; region_start clears 296 to 415 just before it. A change
  // to the record's layout must move both.
  std::memset(reinterpret_cast<unsigned char*>(&SCTON) + 416, 0, 192);
  SCTON.regno = 0;
  // The sign of the factor decides whether a closing loop is added to the totals or subtracted.
  SCTON.wtfact = 1.0;
}

void MassRun::region_start() {
  for (int w = 1; w <= 5; ++w) context[w] = 0;
  int32_t flag = 0, view[2] = {0, 0};
  C_meqry_getvdt(&flag, view);
  if (view[1] != 0) C_mgoper_activv(view);
  SCTON.step = 0;
  drop_copies();
  std::memset(reinterpret_cast<unsigned char*>(&SCTON) + 296, 0, 120);
}

void MassRun::finish() {
  drop_copies();
  BOUND.active = 0;
  C_mgers_tmpers();
}

// The outer loop repeats only when the boundary step gives -3, and then starts again from the
// density. Result 4 goes back to the command, which runs the next pass with the totals kept.
int32_t kq_mass_pass(int32_t solid, MassRun& run) {
  static const int32_t kFields[3] = {1, 2, 4}, kItems[3] = {1, 2, 3}, kItems2[3] = {1, 2, 1};
  MassWork& w = kq_mass_work();
  for (;;) {
    // Pointers take two values per element, directions one.
    std::vector<int32_t> sources(2 * kRegionMax, 0), copies(2 * kRegionMax, 0), directions(kRegionMax, -1);
    kq_mass_walk_classes(0);
    if (solid == 0) {
      for (int32_t f : {1, 3, 4}) DLM_menu_enabled(0, -1, f, -2);
      DLM_menu_enabled(0, -1, 2, 1);
    } else {
      DLM_menu_change(-1, 1, 0);
      DLM_menu_enabled(0, -1, 1, -2);
    }
    int32_t r = kq_mass_density(&w.density);
    if (r != 0) return r;
    int32_t start[2] = {0, 0};
    // A result of 1 from the planes or axis step means a point was picked there; passed back as
    // status, it becomes the new start point without another prompt.
    for (r = 0;;) {
      r = kq_mass_start(r, w.density, &w.thickness, start, run.profview);
      if (r != 0) return r;
      std::memcpy(w.profax, kMassIdentityAxis, sizeof kMassIdentityAxis);
      C_meqry_getcax(run.profview, w.profax);
      C_meqry_getpvu(run.profview, w.profdata);
      if (solid == 0) {
        double slopes[2] = {w.mp_s1, w.mp_s2}, offsets[2] = {w.mp_z1, w.mp_z2};
        do r = C_fkan1_masspln(start, run.profview, slopes, offsets);
        while (r == 4);
        // Stored whatever the result, so the next prism pass starts from these planes.
        w.mp_s1 = slopes[0], w.mp_s2 = slopes[1], w.mp_z1 = offsets[0], w.mp_z2 = offsets[1];
      } else {
        r = C_fkan1_massrev(start, run.profview);
      }
      if (r != 1) break;
    }
    if (r != 0) return r;
    C_mgoper_activv(run.profview);
    kq_mass_walk_classes(0);
    SCTON.clsadd = 0;
    if (solid == 1) DLM_menu_setid(8);
    for (int32_t f = 1; f <= 4; ++f) DLM_menu_enabled(1, -1, f, -2);
    // Region selection until a region with copies (none: select again).
    int32_t selected = 0;
    for (;;) {
      selected = C_fkan1_shanal(kFields, kItems, kItems2, run.perimeter, run.context, sources.data(), copies.data(),
                                directions.data());
      // Keeps the count within the arrays sized by kRegionMax.
      run.count = std::clamp(run.context[2], 0, kRegionMax);
      // For a walled region with clsadd 1 the last copy is removed and gets no wall: of 5 copies,
      // the pair at index 8 goes and 4 remain. If it was the only copy, selection runs again.
      if (std::fabs(w.thickness) > 1e-05 && SCTON.clsadd == 1 && run.count > 0) {
        const int32_t* last = copies.data() + 2 * (run.count - 1);
        C_bnd_bndbrte(1, last);
        const int32_t none[2] = {0, 0};
        C_bnd_bndcnt(0, none, last);
        --run.count;
      }
      run.context[2] = 0;
      if (selected == 5 || selected == 6 || run.count > 0) break;
    }
    if (selected == 5 || selected == 6) return selected;
    DLM_menu_enabled(0, -1, 1, -2);
    DLM_menu_enabled(0, -1, 2, 1);
    DLM_menu_enabled(0, -1, 4, 2);
    r = C_fkan1_massbnd(run.count, copies.data(), directions.data(), &run.perimeter);
    if (r == 4 || r == 5 || r == 6) return r;
    if (r == 100) return kq_mass_wait(0x200000);
    if (r == -3) continue;
    // Replaces the summed chord lengths, and must come before the final step, which copies the
    // totals into the results.
    w.massproptotdata[kMassLeng] = run.perimeter;
    // Works on the totals in place, turning first moments into the centroid, so it may run only
    // once, after the last region.
    C_fkan1_mp_segc_compute(SCTON.results);
    C_mgoper_activv(run.profview);
    r = C_fkan1_mpmsg(r, 4, 1, run.perimeter);
    if (r == 100) return kq_mass_wait(0x200000);
    return r;
  }
}
