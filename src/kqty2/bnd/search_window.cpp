// The boundary dialogue's search-condition window (window 40): C_bnd_lstattn shows it
// and reads the kinds of element the search takes into a mask; C_bnd_lstmask and
// C_bnd_GetMaskObject translate between the window's objects and the mask bits;
// C_bnd_lstdrw sets the window's buttons from a mask (C_bnd_lstinit has nothing to set).
#include <cmath>
#include <cstring>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "kq/kqcurve.h"
#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "platform/os/fail.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;
// ---- search-condition window ----

namespace {
// Runs a modal dialogue that chooses the kinds of element a search takes, held as bits of the
// caller's mask, and two flags held in the shared BOUND record. One table pairs window objects
// with mask bits: drawing goes from bits to buttons, the event loop from pressed objects back to
// bits. The loop edits the mask and BOUND in place, so it copies their entry values first and
// writes them back when the dialogue is left without acceptance.
constexpr int32_t kWindow = 40;
// Objects 5 and 6 are the on and off sides of the one bit 0x80. The negative value only marks the
// off side and must not be combined into a mask.
constexpr int32_t kListMask[15][2] = {
    {5, 0x80},    {6, -0x80},   {7, 0x1},     {8, 0x2},     {9, 0x4},
    {12, 0x400},  {13, 0x100},  {14, 0x200},  {15, 0x800},  {16, 0x1000},
    {17, 0x2000}, {18, 0x4000}, {19, 0x8000}, {20, 0x10000}, {21, 0x20000}};
}  // namespace

extern "C" int32_t C_bnd_lstmask(int32_t object) {
  for (const auto& p : kListMask)
    if (p[0] == object) return p[1];
  return 0;
}

extern "C" int32_t C_bnd_GetMaskObject(int32_t bit) {
  for (const auto& p : kListMask)
    if (p[1] == bit) return p[0];
  return 0;
}

extern "C" int32_t C_bnd_lstdrw(int32_t mask) {
  for (int32_t o : {7, 8, 9}) DLM_pop_SetButtonFlag(kWindow, o, (mask & C_bnd_lstmask(o)) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 5, (mask & 0x80) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 6, (mask & 0x80) ? 0 : 1);
  // Each of the ten bits from 0x100 to 0x20000 needs a row in the table, or the button call would
  // get object 0.
  for (int32_t bit = 0x100; bit <= 0x20000; bit <<= 1)
    DLM_pop_SetButtonFlag(kWindow, C_bnd_GetMaskObject(bit), (mask & bit) ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 10, BOUND.accin != 0 ? 1 : 0);
  DLM_pop_SetButtonFlag(kWindow, 11, BOUND.accout != 0 ? 1 : 0);
  return 0;
}

extern "C" int32_t C_bnd_lstinit(void) { return 0; }

KQ_EXPORT int32_t C_bnd_lstattn(int32_t* mask) {
  if (mask == nullptr) return 1;
  if (DLM_pop_MakeWindow(kWindow) != 0) return 1;
  if (DLM_pop_DisplayWindow(kWindow) != 0) {
    DLM_pop_CloseWindow(kWindow);
    return 1;
  }
  const int32_t old_mask = *mask, old_in = BOUND.accin, old_out = BOUND.accout;
  auto put_back = [&]() {
    *mask = old_mask;
    BOUND.accin = old_in;
    BOUND.accout = old_out;
  };
  C_bnd_lstdrw(*mask);
  for (;;) {
    message(11);
    int32_t rec[4] = {0, 0, 0, 0};
    const int32_t kind = DLM_attn_attn(0x40, rec);
    if (kind >= 1 && kind <= 4) continue;
    // These return their kind, but objects 22 and 23 both return 0, so a caller tells cancel from
    // accept only by the values.
    if (kind == 5 || kind == 6) {
      DLM_pop_CloseWindow(kWindow);
      put_back();
      return kind;
    }
    if (kind != 10) continue;
    int32_t w = 0, o = 0, type = 0;
    DLM_pop_QryEventType(&w, &o, &type);
    if (w != kWindow) continue;
    if (o == 22) {
      DLM_pop_CloseWindow(kWindow);
      put_back();
      return 0;
    }
    if (o == 23) {
      DLM_pop_CloseWindow(kWindow);
      return 0;
    }
    if (o == 10 || o == 11) {
      int32_t& mine = o == 10 ? BOUND.accin : BOUND.accout;
      int32_t& other = o == 10 ? BOUND.accout : BOUND.accin;
      if (mine == 0) {
        // One flag stays on once either is: with accin 1 and accout 0, pressing object 10 gives
        // accin 0 and accout 1.
        mine = 1;
      } else if (other == 0) {
        mine = 0;
        other = 1;
        DLM_pop_SetButtonFlag(kWindow, o == 10 ? 11 : 10, 1);
      } else {
        mine = 0;
      }
      DLM_pop_SetButtonFlag(kWindow, o, mine);
      continue;
    }
    const int32_t bit = C_bnd_lstmask(o);
    // Objects 5 and 6 set and clear, so pressing one twice is harmless; the others toggle, and
    // object 7 turns mask 0x81 into 0x80.
    if (bit == -0x80) *mask &= ~0x80;
    else if (bit == 0x80) *mask |= 0x80;
    else if (bit != 0) *mask ^= bit;
    if (bit == 0x80 || bit == -0x80) {
      DLM_pop_SetButtonFlag(kWindow, 5, (*mask & 0x80) ? 1 : 0);
      DLM_pop_SetButtonFlag(kWindow, 6, (*mask & 0x80) ? 0 : 1);
    } else if (bit != 0) {
      DLM_pop_SetButtonFlag(kWindow, o, (*mask & bit) ? 1 : 0);
    }
  }
}

