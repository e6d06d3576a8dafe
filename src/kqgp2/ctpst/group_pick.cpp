/*
 * group_pick.cpp - the highlight of the temporary group (C_ctpst_cpgrpbrt) and the
 * toggle of a picked element in it (C_ctpst_cpmdfy), for the cut and the paste.
 *
 * cpgrpbrt: 1 off, 2 on, 12 on after a symbol that is a component of a symbol
 * annotation (3018/5) has been replaced in the group by its annotation; hollow local
 * parts are skipped. Its result is the group display's (C_fkgp2_grpbrt 3 after 2 and
 * 12, 4 otherwise).
 *
 * cpmdfy takes the last pick: an element that is not live, not of the active model, a
 * hidden element with its work bit set, or a hollow local part toggles nothing; an
 * element of the group leaves it with its composite members, any other joins with them
 * when the group allows it.
 */
#include <array>
#include <vector>

#include "kq/kqctpst.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqgp2/ctpst/ctpst_internal.h"

namespace {

using Ep = std::array<int32_t, 2>;

bool live(const int32_t* e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e, &st);
  return st == 0;
}

std::vector<Ep> group_elements() {
  std::vector<Ep> out;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_group_nxttmp(prev, next) == 0 && next[1] != 0 && live(next)) {
    out.push_back({next[0], next[1]});
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// The composite members of an element, in order.
std::vector<Ep> members(const int32_t* e) {
  std::vector<Ep> out;
  for (int32_t i = 0;; ++i) {
    int32_t m[2] = {0, 0};
    if (C_meqry_splchk(e, i, m) != 0 || !live(m)) break;
    out.push_back({m[0], m[1]});
  }
  return out;
}

}  // namespace

KQ_EXPORT int32_t C_ctpst_cpgrpbrt(int32_t mode) {
  for (Ep e : group_elements()) {
    if (C_parts_cknrefpa(e.data()) == 1) continue;
    Ep worked = e;
    if (mode == 12) {
      const int32_t gt = C_mgqry_getgt(e.data()), sgt = C_mgqry_getsgt(e.data());
      int32_t owner_type = 0, flag = 0;
      if (gt == 2002 && (sgt == 0 || sgt == 1) && C_meqry_cmpchk(e.data(), &owner_type, &flag) == 0 &&
          flag != 0 && owner_type == 3018) {
        const Ep owner = {e[0], C_mgqry_getvwptr(e.data())};
        if (live(owner.data()) && C_mgqry_getsgt(owner.data()) == 5) {
          C_group_addtmp(owner.data());
          C_group_deltmp(e.data());
          worked = owner;
        }
      }
    }
    // The show word of the header (what the header query gives third), read alone.
    if (C_mgqry_getshob(worked.data()) != 1) continue;
    if (mode == 2 || mode == 12) C_disp_compbr(2, worked.data());
    else if (mode == 1 && C_mgqry_getbrtb(e.data()) == 1) C_disp_compbr(1, worked.data());
  }
  return C_fkgp2_grpbrt(mode == 2 || mode == 12 ? 3 : 4);
}

void C_ctpst_cpmdfy(void) {
  int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
  double point[2] = {0, 0};
  if (DLM_attn_select(e, type, &a, &b, point) != 0 || !live(e)) return;
  if (e[0] != ctpst::active_model()) return;  // an element of another model
  if (C_mgqry_getwrkb(e) == 1 && C_mgqry_getshob(e) == 0) return;
  if (C_parts_cknrefpa(e) == 1) return;
  if (C_group_inqtmp(e) == 1) {
    for (Ep m : members(e)) {
      C_group_deltmp(m.data());
      if (C_mgqry_getshob(m.data()) != 0) C_disp_compbr(1, m.data());
    }
    C_group_deltmp(e);
    if (C_mgqry_getshob(e) != 0) C_disp_compbr(1, e);
    return;
  }
  int32_t status = 1;
  C_group_valide(0, e, type, &a, &status);
  if (status != 0) return;
  for (Ep m : members(e)) {
    C_group_addtmp(m.data());
    if (C_mgqry_getshob(m.data()) != 0) C_disp_compbr(2, m.data());
  }
  C_group_addtmp(e);
  if (C_mgqry_getshob(e) != 0) C_disp_compbr(2, e);
}
