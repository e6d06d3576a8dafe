/*
 * group_commands.cpp - what the group command and the group edit need of the outside
 * group library (sub-commands, group display, stored display), of the rest of the
 * temporary-group calls, and a few small outside calls (kq/kqgp1.h).
 *
 * Nothing here draws: the display calls are traced ("call NAME(...)") and the show and
 * highlight words of the elements are set through the store, so a model check or a
 * picture of the model shows what the user would see.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"

namespace {

constexpr int32_t kNoResult = -1000000;
int32_t g_next_result = kNoResult;
std::vector<int32_t> g_display;  // prepared stored display: src, dsp, aux per entry

int32_t sub_command(const char* name) {
  kq_trace("call", "%s tmpsel=%d trnflg=%d", name, GPCOM2.w[17], GPCOM.w[913]);
  if (g_next_result != kNoResult) {
    const int32_t r = g_next_result;
    g_next_result = kNoResult;
    return r;
  }
  int32_t rec[4] = {0, 0, 0, 0};
  return DLM_attn_attn(0, rec);
}

}  // namespace

KQ_EXPORT int32_t C_fkgp1_mirror(void) { return sub_command("C_fkgp1_mirror"); }
KQ_EXPORT int32_t C_fkgp1_transl(void) { return sub_command("C_fkgp1_transl"); }
KQ_EXPORT int32_t C_fkgp1_transl2(void) { return sub_command("C_fkgp1_transl2"); }
KQ_EXPORT int32_t C_fkgp2_abort(void) { return sub_command("C_fkgp2_abort"); }
KQ_EXPORT int32_t C_fkgp2_grpgrp(void) { return sub_command("C_fkgp2_grpgrp"); }

KQ_EXPORT int32_t C_fkgp2_trap(void) {
  const int32_t r = sub_command("C_fkgp2_trap");
  if (!g_display.empty()) {
    const int32_t n = static_cast<int32_t>(g_display.size() / 3);
    std::memset(&STRTBL, 0, sizeof STRTBL);
    for (int32_t i = 0; i < n; ++i) {
      STRTBL.src[i] = g_display[3 * i];
      STRTBL.dsp[i] = g_display[3 * i + 1];
      STRTBL.aux[i] = g_display[3 * i + 2];
    }
    STRTBL.count = n;
    GPCOM.w[35] = 1;
    g_display.clear();
  }
  return r;
}

KQ_EXPORT int32_t C_fkgp2_grpbrt(int32_t mode) {
  kq_trace("call", "C_fkgp2_grpbrt(%d)", mode);
  return 0;
}
KQ_EXPORT int32_t C_fkgp2_strdsp(int32_t mode) {
  kq_trace("call", "C_fkgp2_strdsp(%d)", mode);
  return 0;
}
KQ_EXPORT int32_t C_fkgp2_gprest(void) {
  kq_trace("call", "C_fkgp2_gprest");
  return 0;
}

KQ_EXPORT void kq_gp1_next_result(int32_t status) { g_next_result = status; }

KQ_EXPORT void kq_gp1_stored_display(int32_t count, const int32_t* src, const int32_t* dsp,
                                     const int32_t* aux) {
  g_display.clear();
  if (count <= 0 || src == nullptr) return;
  count = std::min<int32_t>(count, 200);
  try {
    for (int32_t i = 0; i < count; ++i) {
      g_display.push_back(src[i]);
      g_display.push_back(dsp != nullptr ? dsp[i] : 0);
      g_display.push_back(aux != nullptr ? aux[i] : 0);
    }
  } catch (...) {
    g_display.clear();
  }
}

KQ_EXPORT void kq_gp1_reset(void) {
  g_next_result = kNoResult;
  g_display.clear();
}

// ---- temporary group ----

namespace {
// The elements of the temporary group in position order.
std::vector<std::array<int32_t, 2>> group_elements() {
  std::vector<std::array<int32_t, 2>> out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
    out.push_back({next[0], next[1]});
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}
}  // namespace

KQ_EXPORT void C_group_intstr(void) {
  std::memset(&STRTBL, 0, sizeof STRTBL);
  kq_trace("call", "C_group_intstr");
}

KQ_EXPORT int32_t C_group_chkgrpmd(void) { return C_group_grpvumod() != 0 || GPCOM2.w[19] != 0 ? 1 : 0; }

KQ_EXPORT void C_group_abtcurgp(void) {
  const int32_t g = GPCOM2.w[9];
  if (g >= 1 && 11 + g < 1030) GPCOM2.w[11 + g] = 0;
  C_group_cltmplst();
  kq_trace("call", "C_group_abtcurgp");
}

KQ_EXPORT void C_group_cptmpbit(void) { kq_trace("call", "C_group_cptmpbit"); }

KQ_EXPORT void C_group_inttmp(void) {
  C_group_cltmplst();
  kq_trace("call", "C_group_inttmp");
}

// Mode 0 (and 11) blanks the group as to be erased, 2 (and 12) shows it; mode 1 takes
// the highlight off and shows again what mode 0 blanked (the elements blanked before
// stay blanked).
namespace {
std::set<std::array<int32_t, 2>> g_nshgrp_blanked;
}

KQ_EXPORT void C_group_nshgrp(int32_t mode) {
  kq_trace("call", "C_group_nshgrp(%d)", mode);
  int32_t show = -1;
  if (mode == 0 || mode == 11) show = 2;
  else if (mode == 2 || mode == 12) show = 1;
  try {
    if (mode == 0) g_nshgrp_blanked.clear();
    for (const auto& e : group_elements()) {
      if (mode == 1) {
        C_mgrpl_setbrtb2(0, e.data());
        if (g_nshgrp_blanked.count(e) != 0) {
          if (C_mgqry_getgt(e.data()) >= 3012) C_meers_setutl(e.data(), 1);
          else C_mgrpl_setshob(1, e.data());
        }
      } else if (show > 0) {
        if (mode == 0 && C_mgrpl_elmsho(e.data()) != 0) g_nshgrp_blanked.insert(e);
        // One trace line records the group's display; the show words change quietly.
        if (C_mgqry_getgt(e.data()) >= 3012) C_meers_setutl(e.data(), show);
        else C_mgrpl_setshob(show == 1 ? 1 : 0, e.data());
      }
    }
    if (mode == 1) g_nshgrp_blanked.clear();
  } catch (...) {
  }
}

KQ_EXPORT void C_group_valide(int32_t /*mode*/, const int32_t* e, int32_t* type_pair, int32_t* scratch,
                              int32_t* status) {
  if (scratch != nullptr) *scratch = 0;
  int32_t st = 1;
  if (e != nullptr) C_mgqry_ptrchk(e, &st);
  if (st == 0) {
    if (type_pair != nullptr) type_pair[0] = C_mgqry_getgt(e), type_pair[1] = C_mgqry_getsgt(e);
    int32_t prev[2] = {0, 0}, first[2] = {0, 0};
    if (C_group_nxttmp(prev, first) == 0 && first[1] != 0 && first[0] != e[0]) st = 1;
  }
  if (status != nullptr) *status = st == 0 ? 0 : 1;
}

// ---- small outside calls ----

KQ_EXPORT void C_utdim_dmint2(void) { kq_trace("call", "C_utdim_dmint2"); }

KQ_EXPORT void C_mnbar_utatchg(int32_t on, int32_t mask) {
  kq_trace("menu", "menu-bar items 0x%X %s", static_cast<unsigned>(mask), on != 0 ? "enabled" : "greyed");
}

KQ_EXPORT int32_t C_disp_compbr(int32_t mode, const int32_t* e) {
  int32_t st = 1;
  if (e != nullptr) C_mgqry_ptrchk(e, &st);
  if (st != 0) return 150;
  // Modes 2 and 1 are traced by the store as the redraw of the highlight.
  if (mode == 1 || mode == 2) kq_pop_display_bright(mode == 2 ? 1 : 0, e);
  if (mode == 2) return C_mgrpl_setbrtb2(1, e);
  if (mode == 1) return C_mgrpl_setbrtb2(0, e);
  kq_trace("call", "C_disp_compbr(%d, %d, %d)", mode, e[0], e[1]);
  return 0;
}

// Axis point to model point: origin + scale x the point turned by the axis direction.
KQ_EXPORT int32_t C_geom_t2dpt(int32_t mode, const double* frame, const double* in, double* out) {
  if ((mode != 1 && mode != 2) || frame == nullptr || in == nullptr || out == nullptr) return 1;
  const double x = in[0], y = in[1];
  if (mode == 2) {  // model to frame: the inverse of mode 1 (a scale of 0 is refused)
    if (frame[4] == 0) return 1;
    const double dx = x - frame[0], dy = y - frame[1];
    out[0] = (frame[2] * dx + frame[3] * dy) / frame[4];
    out[1] = (frame[2] * dy - frame[3] * dx) / frame[4];
    return 0;
  }
  out[0] = frame[0] + frame[4] * (frame[2] * x - frame[3] * y);
  out[1] = frame[1] + frame[4] * (frame[3] * x + frame[2] * y);
  return 0;
}

KQ_EXPORT void C_tool1_chkvec(double* cosine, double* sine) {
  if (cosine == nullptr || sine == nullptr) return;
  const double n = std::hypot(*cosine, *sine);
  if (!(n > 0) || !std::isfinite(n)) {
    *cosine = 1;
    *sine = 0;
    return;
  }
  *cosine /= n;
  *sine /= n;
  // Quarter turns exactly: a direction within rounding of an axis is that axis.
  for (double* v : {cosine, sine}) {
    if (std::fabs(*v) < 1e-15) *v = 0;
    else if (std::fabs(std::fabs(*v) - 1) < 1e-15) *v = *v > 0 ? 1 : -1;
  }
}
