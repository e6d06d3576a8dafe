// The closed loops of a group (C_bnd_bndgroup): every element of the temporary group is
// chained with the ones joined to its free end until the chain closes; each closed
// chain is decomposed, registered, hatched and numbered, at most 50 loops.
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
#include "kq/kqparts_switches.h"
#include "platform/os/fail.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/ssr.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "src/kqty2/bnd/boundary_internal.h"

using namespace kq::bnd;

// ---- group loops ----

namespace {
constexpr int32_t kChainRoom = 100;
constexpr int32_t kLoopLimit = 50;
}  // namespace

// Returns 0 when a full scan finds nothing left to chain, 1 without a counter, -1 at the loop
// limit, otherwise the code of the step that failed.
KQ_EXPORT int32_t C_bnd_bndgroup(int32_t* loops, int32_t* arg) {
  if (loops == nullptr) return 1;
  // While the island search is on, the counter runs on, so a second call numbers its loops after
  // those of the first and shares the same limit of 50.
  if (C_bnd_QryIsavd() == 0) *loops = 0;
  const int32_t saved_mode = C_parts_gtmodelm();
  C_parts_stmodelm(1);
  C_bnd_ckinit();
  int32_t src[kChainRoom][2], cp[kChainRoom][2], dir[kChainRoom];
  int32_t n = 0;
  double start[2] = {0, 0}, free_end[2] = {0, 0};
  auto done = [&](int32_t r) {
    C_parts_stmodelm(saved_mode);
    return r;
  };
  // Gives up the open chain: its elements are done, its copies erased.
  auto drop_chain = [&]() {
    // Bit 2 makes the scan pass over these sources from now on; without it the same chain would be
    // built and dropped again endlessly.
    for (int32_t i = 0; i < n; ++i) {
      C_bnd_setbit(1, src[i], 2);
      if (live(cp[i])) {
        int32_t st = 1;
        C_mgers_erasee(cp[i], &st);
      }
    }
    n = 0;
  };
  // Completes the chain as one loop: decomposed, registered, hatched and numbered.
  auto complete = [&](const int32_t* last) -> int32_t {
    for (int32_t i = 0; i < n; ++i) {
      if (C_group_sbaddtmp(cp[i]) != 0 || C_bnd_bndcnt(1, src[i], cp[i]) != 0) {
        drop_chain();
        return kModelFull;
      }
    }
    // The decomposition may change count, while n stays the number of sources, which the undo path
    // below needs.
    int32_t count = n;
    int32_t r = C_bnd_cvtbnd(1, &count, &cp[0][0], dir);
    if (r != 0) {
      for (int32_t i = 0; i < n; ++i) C_bnd_bndcnt(0, src[i], cp[i]);
      drop_chain();
      return r;
    }
    // Pieces of a decomposed entry carry that entry's source in the registry.
    for (int32_t i = 0; i < count; ++i) C_bnd_bndbrte(0, cp[i]);
    C_bnd_setbit(1, last, 2);
    ++*loops;
    r = C_arf_makpat(&count, *loops, &cp[0][0], dir, arg);
    if (r != 0) return r;
    C_bnd_setbnbit(*loops, count, &cp[0][0]);
    n = 0;
    return *loops >= kLoopLimit ? -1 : 0;
  };
  // The scan starts again from the first element after each change to the chain, because an
  // element passed over earlier may join the new free end.
  for (;;) {
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    bool restart = false;
    while (!restart && C_group_nxttmp(prev, e) == 0 && !none(e)) {
      prev[0] = e[0], prev[1] = e[1];
      if (C_bnd_chkbit(e, 1) != 0 || C_bnd_chkbit(e, 2) != 0) continue;
      int32_t type = 0;
      const int32_t kind = C_bnd_chkelm(e, &type, 0);
      if (kind < 0 || kind == 1) {
        C_bnd_setbit(1, e, 2);
        continue;
      }
      double s[2] = {0, 0}, t[2] = {0, 0};
      // An element that closes by itself forms a loop of one and needs no partner.
      bool alone = kind >= 2;
      if (kind == 0) {
        double g[5];
        if (type == 3 && doubles(e, 5, 0, g)) alone = C_abf_ckcir(g) != 0;
        if (type == 15 || type == 21) {
          C_bnd_getendp(e, 0, s);
          C_bnd_getendp(e, 1, t);
          alone = C_bnd_chktoler(1, s, t) == 0;
        }
      }
      if (n == 0) {
        int32_t copy[2];
        if (copy_of(e, copy) != 0) return done(kModelFull);
        if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
        std::memcpy(src[0], e, 8);
        std::memcpy(cp[0], copy, 8);
        dir[0] = 0;
        n = 1;
        if (alone) {
          C_bnd_setbit(1, e, 2);
          const int32_t r = complete(e);
          if (r != 0) return done(r);
        } else {
          C_bnd_setbit(1, e, 1);
          C_bnd_getendp(e, 0, start);
          C_bnd_getendp(e, 1, free_end);
        }
        restart = true;
        continue;
      }
      // A self-closed element met while a chain is open stays unmarked, so a later scan can still
      // take it.
      if (kind != 0 || alone) continue;
      // The touching end becomes the direction: with end 1 on the free end, dir is 1 and the
      // element's end 0 becomes the new free end.
      const int32_t end = C_bnd_chkcnct(e, free_end);
      if (end < 0) continue;
      int32_t copy[2];
      if (copy_of(e, copy) != 0) {
        drop_chain();
        return done(kModelFull);
      }
      if (C_mgqry_getwrkb(copy) == 0) C_mgrpl_setwrkb(1, copy);
      std::memcpy(src[n], e, 8);
      std::memcpy(cp[n], copy, 8);
      dir[n] = end;
      ++n;
      C_bnd_setbit(1, e, 1);
      C_bnd_getendp(e, end == 0 ? 1 : 0, free_end);
      if (n >= 2 && C_bnd_chktoler(1, free_end, start) == 0) {
        const int32_t r = complete(e);
        if (r != 0) return done(r);
      } else if (n >= kChainRoom) {
        drop_chain();
      }
      restart = true;
    }
    if (restart) continue;
    // A scan without a restart found no element for the free end, so the open chain is given up
    // and the rest tried; with no chain open, all elements are marked and the work is done.
    if (n > 0) {
      drop_chain();
      continue;
    }
    return done(0);
  }
}
