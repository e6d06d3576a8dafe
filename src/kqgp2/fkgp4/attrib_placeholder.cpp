// The attribute sub-command (item 6 of the group command), as the least the group
// command needs until element attributes are built here: it takes the next attention
// and answers its kind.
#include "kq/kqgp2.h"
#include "platform/dialogue/dialogue.h"

int32_t C_fkgp4_attrib(void) {
  int32_t attention[4] = {0, 0, 0, 0};
  return DLM_attn_attn(0, attention);
}
