// The parts code's relink of a member between container chains, made with the link
// calls and the container words only (no store call that relinks): the tests and the
// store's fuzz target use it to check that the store's walks follow such edits.
#ifndef KQ_TESTS_SUPPORT_PARTS_RELINK_H
#define KQ_TESTS_SUPPORT_PARTS_RELINK_H

#include <cstdint>

#include "kq/kqvmi.h"

namespace kqtest {

// Moves element p of model m, a member of a container, to the end of container t.
inline void parts_relink(int32_t m, int32_t p, int32_t t) {
  int32_t e[2] = {m, p}, o[2] = {m, C_mgqry_getvwptr(e)}, tc[2] = {m, t};
  int32_t up = C_mgqry_getupptr(e), down = C_mgqry_getdwptr(e), w[3] = {0, 0, 0};
  // Unlink: the container words first, then the neighbours.
  C_mgqry_retrve_l(o, 3, 17, w);
  if (w[0] == p) C_mgrpl_replce_l(o, 1, 17, &down);
  if (w[1] == p) {
    int32_t two[2] = {up, up};
    C_mgrpl_replce_l(o, 2, 18, two);
  }
  int32_t ue[2] = {m, up}, de[2] = {m, down};
  if (up != o[1]) C_mgrpl_chgdwptr(ue, down);
  if (down != o[1]) C_mgrpl_chgupptr(de, up);
  // The owner, then the link at the end of the target's chain.
  C_mgrpl_chgvwptr(e, t);
  C_mgqry_retrve_l(tc, 3, 17, w);
  int32_t last[2] = {m, w[1]}, two[2] = {p, p};
  if (w[0] == t) {
    C_mgrpl_replce_l(tc, 1, 17, &p);
    C_mgrpl_chgupptr(e, t);
  } else {
    C_mgrpl_chgdwptr(last, p);
    C_mgrpl_chgupptr(e, w[1]);
  }
  C_mgrpl_chgdwptr(e, t);
  C_mgrpl_replce_l(tc, 2, 18, two);
}

}  // namespace kqtest

#endif
