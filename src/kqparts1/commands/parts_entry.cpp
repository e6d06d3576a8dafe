// KQPARTS1: the command entry of the parts function, C_parts_mainpa.
//
// Opens menu block 7, message block 7 and text block 8, refuses a model of a type
// other than 3, sets the drawing id (global values 4 and 19), resets the import
// conditions at a new logon, makes the drawing-id wildcard pattern and writes the
// wildcard record back, switches the outside whole-model and element-pick switches to 1
// around the root menu and closes the blocks again. Always 1.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_switches.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/startup.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/commands/global_parts.h"
#include "src/kqparts1/parts/messages.h"

namespace {

using namespace kq::parts::cmd;

constexpr int32_t kSystemFailure = 212;

// Process statics, 0 at load.
int32_t logon_count = 0;
int32_t kq_wild_init_flag = 0;
int32_t os_wild_init_flag = 0;

void msgblock(int32_t op) {
  if (op == 21) {
    DLM_menu_setblock(7);
    DLM_msg_setblock(7);
    DLM_text_setblock(8);
  } else {
    DLM_text_endblock(8);
    DLM_msg_endblock(7);
    DLM_menu_endblock(7);
  }
}

void setdwgid(int32_t file_mode) {
  char buffer[513];
  std::memset(buffer, 0, sizeof buffer);
  if (FKOVY2.w[3] == 1) {
    int32_t n = 0;
    C_ovut2_getact(&n);
    // Records of 52 bytes from the block start; an overlay number outside the block
    // gives an empty id rather than bytes of another block.
    if (n >= 1 && static_cast<size_t>(n) * 52 <= sizeof OVLY.b) std::memcpy(buffer, OVLY.b + (n - 1) * 52 + 12, 40);
  } else {
    C_parts_gtdrmcm(file_mode == 2 ? 9 : 6, buffer);
    std::memset(buffer + 40, 0, sizeof buffer - 40);  // the drawing id is 40 bytes at most
  }
  C_parts_paglval(21, 4, buffer);
  C_parts_paglval(21, 19, buffer);
}

// The pattern: one asterisk per field of the table (at most 8), commas between.
void wildmake(const int32_t* lengths, char* pattern) {
  int32_t o = 0;
  for (int32_t i = 0; i < 8 && lengths[i] != 0; ++i) {
    if (i > 0) pattern[o++] = ',';
    pattern[o++] = '*';
  }
  pattern[o] = '\0';
}

int32_t wildinit(int32_t file_mode, int32_t reset) {
  if (reset == 1) kq_wild_init_flag = os_wild_init_flag = 0;
  unsigned char volume = 0;
  char group[8] = {}, user[8] = {};
  C_parts_paglval(31, file_mode == 2 ? 17 : 1, &volume);
  C_parts_paglval(31, 2, group);
  C_parts_paglval(31, 3, user);
  int32_t lengths[9] = {};
  char codes[8][2] = {};
  if (C_flut_ptnflds(volume, group, lengths, codes) != 0 || lengths[0] <= 0) {
    std::memset(lengths, 0, sizeof lengths);
    lengths[0] = file_mode == 2 ? 24 : 16;
    if (file_mode != 2) lengths[1] = 4;
  }
  lengths[8] = 0;
  union {
    IDM_SELECTOR selector;
    char bytes[256];
  } record{};
  const bool os = file_mode == 2;
  if ((os ? C_flut_wildrtrv_os(6, record.bytes) : C_flut_wildrtrv(6, record.bytes)) != 0) return kSystemFailure;
  int32_t& flag = os ? os_wild_init_flag : kq_wild_init_flag;
  if (reset == 1 || flag == 0) {
    char pattern[21];
    wildmake(lengths, pattern);
    IDM_idm_idmmodel_putModelnameS(&record.selector, pattern);
    flag = 1;
  }
  if ((os ? C_flut_wildrplc_os(6, record.bytes) : C_flut_wildrplc(6, record.bytes)) != 0) return kSystemFailure;
  return 0;
}

int32_t initvars(int32_t file_mode) {
  if (KQFILE.stamp != logon_count) {
    logon_count = KQFILE.stamp;
    C_parts_paglval(21, 11, nullptr);
    C_parts_paglval(21, 12, nullptr);
    C_parts_paglval(21, 13, nullptr);
    C_parts_tblend();
    return wildinit(file_mode, 1);
  }
  return wildinit(file_mode, 0);
}

void do_parts() {
  const int32_t model_mode = C_parts_gtmodelm(), pick_mode = C_parts_gtpckelm();
  C_parts_stmodelm(1);
  C_parts_stpckelm(1);
  C_parts_mnroot();
  C_parts_stmodelm(model_mode);
  C_parts_stpckelm(pick_mode);
}

}  // namespace

namespace kq::parts::cmd {
void reset_entry_statics() { logon_count = kq_wild_init_flag = os_wild_init_flag = 0; }
}  // namespace kq::parts::cmd

KQ_EXPORT int32_t C_parts_mainpa(void) {
  const int32_t file_mode = C_flut_cfgsys() != 0 && PARTSCOM.w[0] != 0 ? 2 : 0;
  msgblock(21);
  if (C_sgldbl_qrymtype() != 3) {
    DLM_msg_clrlin(2);
    C_parts_dspmsg(line25(436));
    int32_t record[4] = {};
    DLM_attn_attn(0x200000, record);
  } else {
    setdwgid(file_mode);
    if (initvars(file_mode) != 0) C_parts_dsperror(1);
    else do_parts();
  }
  msgblock(11);
  return level_result("entry", 1);
}

KQ_EXPORT void kq_parts_commands_reset(void) {
  reset_entry_statics();
  reset_reflect_statics();
  reset_menubar_statics();
  reset_called_drawings();
}
