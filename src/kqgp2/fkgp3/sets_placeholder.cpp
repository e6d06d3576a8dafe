// The set sub-command (item 5 of the group command) and the set-start marks query, as
// the least the group command needs until the named sets are built here: the set
// sub-command takes the next attention and answers its kind; no marks exist.
#include "kq/kqgp2.h"
#include "platform/dialogue/dialogue.h"

int32_t C_fkgp3_sets(void) {
  int32_t attention[4] = {0, 0, 0, 0};
  return DLM_attn_attn(0, attention);
}

int32_t C_fkgp3_qrystart(void) { return 0; }
