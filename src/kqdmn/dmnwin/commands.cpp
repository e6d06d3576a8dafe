// Front end: the drawing-manager commands of the main window.
//
//   dmnwin_command, dmnwin_command_of, dmnwin_command_blocks
//
// One handler serves every command object: the table gives the command's list (the
// drawings the targets stand for, or the targets themselves as patterns), its title
// string and the manager's call. A command runs on a fresh temporary report name, opens
// its result window, collects its list, calls the manager and shows the report (the
// file is read and deleted). The blocks the manager's dialogs start from are made on
// the first command and kept for the process with whatever the manager wrote into them.
#include <cstring>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

DmnBlocks& blocks() {
  static DmnBlocks b;
  return b;
}

void run_flags(IDM_LIST* list, const char* output) { MKQD_mkqd_flags(&blocks().flags, list, output); }
void run_delete(IDM_LIST* list, const char* output) { MKQD_mkqd_delete(list, output); }
void run_list(IDM_LIST* list, const char* output) { MKQD_mkqd_list(&blocks().list, list, output); }
void run_copymove(int32_t mode, IDM_LIST* list, const char* output) {
  DmnBlocks& b = blocks();
  b.copy.mode = mode;  // set on each use
  MKQD_mkqd_copymove(&b.copy, b.destination, list, output);
}
void run_copy(IDM_LIST* list, const char* output) { run_copymove(1, list, output); }
void run_move(IDM_LIST* list, const char* output) { run_copymove(2, list, output); }

// The command objects. A command whose call the manager does not offer yet has none:
// its object gets no handler.
const DmnCommand kCommands[] = {
    {4, DMN_LIST_DRAWINGS, 74, nullptr},    // compress, mode 1
    {5, DMN_LIST_DRAWINGS, 76, nullptr},    // compress, mode 2
    {12, DMN_LIST_DRAWINGS, 296, nullptr},  // drawings to operating-system files
    {13, DMN_LIST_NONE, 296, nullptr},      // operating-system files in
    {17, DMN_LIST_DRAWINGS, 277, run_copy},
    {24, DMN_LIST_DRAWINGS, 279, run_delete},
    {25, DMN_LIST_DRAWINGS, 302, run_move},
    {26, DMN_LIST_DRAWINGS, 287, nullptr},  // rename
    {29, DMN_LIST_TARGETS, 286, run_list},
    {30, DMN_LIST_TARGETS, 288, nullptr},   // size
    {31, DMN_LIST_TARGETS, 289, nullptr},   // search
    {32, DMN_LIST_DRAWINGS, 290, run_flags},
    {34, DMN_LIST_DRAWINGS, 291, nullptr},  // text
    {35, DMN_LIST_DRAWINGS, 292, nullptr},  // password
    {49, DMN_LIST_DRAWINGS, 234, nullptr},  // symbol interface
    {54, DMN_LIST_DRAWINGS, 296, nullptr},  // drawings into one operating-system file
    {55, DMN_LIST_NONE, 296, nullptr},      // one operating-system file in
};

void make_blocks() {
  DmnBlocks& b = blocks();
  if (b.made) return;
  b = DmnBlocks{};
  b.flags.flag = 1;
  b.flags.ask = 1;
  b.list.what = 2;
  b.list.columns = 3;
  b.copy.ask = 1;
  for (int32_t& w : b.copy.own) w = 1;
  b.made = true;
}

}  // namespace

const DmnCommand* dmnwin_command_of(int32_t object) {
  for (const DmnCommand& c : kCommands)
    if (c.object == object) return &c;
  return nullptr;
}

DmnBlocks* dmnwin_command_blocks() { return &blocks(); }

void dmnwin_commands_register(DmnContext* ctx) {
  for (const DmnCommand& c : kCommands)
    if (c.call)
      UI_uiapi_RegisterEventHandler(UI_uiapi_FindObjectByWin(ctx->main, c.object), UI_EV_ACTIVATE, dmnwin_command,
                                    ctx);
}

void dmnwin_commands_reset() { blocks() = DmnBlocks{}; }

int32_t dmnwin_command(UI_HANDLE object, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  make_blocks();
  char output[kDmnPathMax];
  if (!dmnwin_temp_name(output, sizeof output)) return 0;
  int32_t n = 0;
  UI_uiapi_VaGetValues(object, UI_AT_NUMBER, &n, 0);
  const DmnCommand* c = dmnwin_command_of(n);
  if (!c || !c->call) return 0;
  if (c->list != DMN_LIST_NONE && dmnwin_targets_empty(ctx)) {
    int32_t answer = 0;
    const char* s = UI_uiapi_FindStringById(ctx->resource, 128);
    dmnwin_message(ctx->resource, 1, s ? s : "", DMN_MSG_INFO, &answer);
    return 0;
  }
  dmnwin_result_open(ctx, c->title);
  const UI_HANDLE result = ctx->result;
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 2);
  const int32_t collected = c->list == DMN_LIST_NONE ? 0 : dmnwin_collect(c->list == DMN_LIST_TARGETS ? 2 : 1, &list, ctx);
  if (collected == 0) c->call(&list, output);
  // The common end: the report into the result window, the file gone, the list freed.
  dmnwin_result_load(output);
  dmnwin_result_show(result);
  IDM_idm_idmmem_free(&list);
  return 0;
}
