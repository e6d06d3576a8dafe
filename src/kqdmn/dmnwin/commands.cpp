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
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "kq/kqidm.h"
#include "platform/os/sys.h"
#include "kq/mkqd.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

DmnBlocks& blocks() {
  static DmnBlocks b;
  return b;
}

void run_compress1(IDM_LIST* list, const char* output) { MKQD_mkqd_compress(1, list, output); }
void run_compress2(IDM_LIST* list, const char* output) { MKQD_mkqd_compress(2, list, output); }
void run_flags(IDM_LIST* list, const char* output) { MKQD_mkqd_flags(&blocks().flags, list, output); }
// Delete asks first, saying how many drawings the targets stand for; only yes deletes.
void run_delete(IDM_LIST* list, const char* output) {
  DmnContext& ctx = dmnwin_context();
  const char* ask = UI_uiapi_FindStringById(ctx.resource, 447);
  const std::string question = std::string(ask ? ask : "") + " " + std::to_string(list->count);
  int32_t answer = 0;
  dmnwin_message(ctx.resource, 1, question.c_str(), DMN_MSG_YESNO, &answer);
  if (answer == DMN_ANSWER_YES) MKQD_mkqd_delete(list, output);
}
void run_list(IDM_LIST* list, const char* output) { MKQD_mkqd_list(&blocks().list, list, output); }
void run_rename(IDM_LIST* list, const char* output) { MKQD_mkqd_rename(list, output); }
void run_size(IDM_LIST* list, const char* output) { MKQD_mkqd_size(&blocks().size, list, output); }
void run_search(IDM_LIST* list, const char* output) { MKQD_mkqd_search(list, &blocks().criteria, output); }
void run_text(IDM_LIST* list, const char* output) { MKQD_mkqd_text(list, output); }
// Object 12 asks the folder the files go into (starting where the last ones went, at
// first the manager's operating-system folder) and its result says it.
void run_kqos(IDM_LIST* list, const char* output) {
  DmnContext& ctx = dmnwin_context();
  DmnBlocks& b = blocks();
  char folder[kDmnPathMax];
  const char* title = UI_uiapi_FindStringById(ctx.resource, 454);
  if (dmnwin_folder_dialog(ctx.resource, ctx.main, title ? title : "", b.os_path, folder, sizeof folder) != 1) return;
  std::memcpy(b.os_path, folder, std::strlen(folder) + 1);  // the next choice, and files taken in, start there
  dmnwin_result_where(b.os_path);
  MKQD_mkqd_kqos(&b.export_block, b.os_path, list, output);
}
// Object 13: the files chosen into a form-4 list, then taken in.
void run_files_in(IDM_LIST* list, const char* output) {
  DmnBlocks& b = blocks();
  IDM_idm_idmmem_free(list);
  IDM_idm_idmmem_init(list, 4);
  IDM_idm_idmmem_allocate(list, 1);
  list->count = 0;
  if (MKQD_mkqd_kqdsel(&b.file_selection, b.os_path, &b.criteria, 0, list) == 1)
    MKQD_mkqd_oskq(&b.import, b.destination, list, output);
}
void run_password(IDM_LIST* list, const char* output) { MKQD_mkqd_password(&blocks().password, list, output); }
void run_copymove(int32_t mode, IDM_LIST* list, const char* output) {
  DmnBlocks& b = blocks();
  b.copy.mode = mode;  // set on each use
  MKQD_mkqd_copymove(&b.copy, b.destination, list, output);
}
void run_copy(IDM_LIST* list, const char* output) { run_copymove(1, list, output); }
void run_move(IDM_LIST* list, const char* output) { run_copymove(2, list, output); }

// Object 49 runs its own steps in dmnwin_command (the 1000-drawing limit, the dialog).
void run_symint(IDM_LIST*, const char*) {}

// Objects 54 and 55 run their own steps in dmnwin_command (file dialog, question).
void run_file_out(IDM_LIST*, const char*) {}
void run_file_in(IDM_LIST*, const char*) {}

// The command objects, each with the manager's call its handler makes (an entry
// without a call would get no handler).
const DmnCommand kCommands[] = {
    {4, DMN_LIST_DRAWINGS, 74, run_compress1},
    {5, DMN_LIST_DRAWINGS, 76, run_compress2},
    {12, DMN_LIST_DRAWINGS, 296, run_kqos},
    {13, DMN_LIST_NONE, 296, run_files_in},
    {17, DMN_LIST_DRAWINGS, 277, run_copy},
    {24, DMN_LIST_DRAWINGS, 279, run_delete},
    {25, DMN_LIST_DRAWINGS, 302, run_move},
    {26, DMN_LIST_DRAWINGS, 287, run_rename},
    {29, DMN_LIST_TARGETS, 286, run_list},
    {30, DMN_LIST_TARGETS, 288, run_size},
    {31, DMN_LIST_TARGETS, 289, run_search},
    {32, DMN_LIST_DRAWINGS, 290, run_flags},
    {34, DMN_LIST_DRAWINGS, 291, run_text},
    {35, DMN_LIST_DRAWINGS, 292, run_password},
    {49, DMN_LIST_DRAWINGS, 234, run_symint},
    {54, DMN_LIST_DRAWINGS, 296, run_file_out},
    {55, DMN_LIST_NONE, 296, run_file_in},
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
  b.password.mode = 1;
  for (int32_t& w : b.size.words) w = 1;
  for (int32_t& w : b.export_block.words) w = 1;
  const int32_t selection[12] = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0};
  std::memcpy(b.file_selection.words, selection, sizeof selection);
  const char* ext = IDMINI_idm_cfinfo_cfgext_os();
  std::strncpy(b.file_selection.ext, ext ? ext : "", sizeof b.file_selection.ext - 1);
  int32_t date[4] = {0, 0, 0, 0};
  SYS_env_date(1, date);
  b.criteria.date_from = b.criteria.date_to = date[0] * 1000 + date[2];
  IDM_idm_startup_os(b.os_path);
  const int32_t import[6] = {1, 1, 1, 3, 1, 1};
  std::memcpy(b.import.words, import, sizeof import);
  for (int32_t& w : b.copy.own) w = 1;
  b.made = true;
}

const char* string_of(DmnContext* ctx, int32_t n) {
  const char* s = UI_uiapi_FindStringById(ctx->resource, n);
  return s ? s : "";
}

// What a chosen path is: 0 nothing there or a plain file, 1 a folder, 3 anything else
// (a device, a pipe, a link).
int32_t path_kind(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return 1;
  return S_ISREG(st.st_mode) ? 0 : 3;
}

// Objects 54 (the drawings into one operating-system file) and 55 (one such file in);
// every end goes back through the caller's common end.
void file_command(DmnContext* ctx, int32_t n, IDM_LIST* list, const char* output) {
  char path[kDmnPathMax];
  // Out: titled for the file written; in: titled and filtered for the file taken in.
  if (dmnwin_file_dialog(ctx->resource, ctx->main, string_of(ctx, n == 54 ? 67 : 448),
                         string_of(ctx, n == 54 ? 68 : 449), string_of(ctx, 73), n == 54 ? 0 : 1, 0, nullptr, path,
                         sizeof path) != 1)
    return;
  if (n == 55) {
    MKQD_mkqd_dmndwg(&blocks().import, blocks().destination, path, output);
    return;
  }
  int32_t answer = 0;
  const int32_t kind = path_kind(path);
  if (kind == 1 || kind == 3) {
    dmnwin_message(ctx->resource, 1, string_of(ctx, 92), DMN_MSG_INFO, &answer);
    return;
  }
  int32_t mode = 1;  // a new file starts empty
  if (SYS_file_chkfile(path, 2) == 0) {
    answer = DMN_ANSWER_CANCEL;
    dmnwin_message(ctx->resource, 1, string_of(ctx, 123), DMN_MSG_THREE, &answer);
    if (answer == DMN_ANSWER_YES) mode = 0;
    else if (answer == DMN_ANSWER_SECOND) mode = 1;
    else return;
  }
  // The drawings as the listing gives them (a named target's entry in the store's own
  // form, which the file is written from); a target whose drawing is no longer there
  // under its name is said after them, as every command says it.
  if (dmnwin_collect_listed(list, ctx) != 1) return;
  MKQD_mkqd1_output_init(output);
  MKQD_mkqd1_output_header(13);
  IDM_idm_dmndos_tofile(list, path, mode, MKQD_mkqd1_log_kq);
  IDM_DWGREC missing;
  for (int32_t i = 0; dmnwin_walk_missing(i, &missing) == 1; ++i) MKQD_mkqd1_log_kq(&missing, 212);
  MKQD_mkqd1_output_term();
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
  if (n == 54 || n == 55) {
    file_command(ctx, n, &list, output);
  } else if (n == 49) {
    // Without its library the object is insensitive; nothing runs if it is reached.
    if (dmnwin_symint_state()->available && dmnwin_collect(1, &list, ctx) == 0) {
      if (list.count > kDmnSymintMax) {
        // Too many: string 79, the list freed, no result window left.
        int32_t answer = 0;
        dmnwin_message(ctx->resource, 1, string_of(ctx, 79), DMN_MSG_INFO, &answer);
        IDM_idm_idmmem_free(&list);
        dmnwin_result_show(result);  // nothing loaded: the window is dropped
        return 0;
      }
      dmnwin_symint_dialog(ctx, &list, output);
    }
  } else {
    const int32_t collected =
        c->list == DMN_LIST_NONE ? 0 : dmnwin_collect(c->list == DMN_LIST_TARGETS ? 2 : 1, &list, ctx);
    if (collected == 0) c->call(&list, output);
  }
  // The common end: the report into the result window, the file gone, the list freed.
  dmnwin_result_load(output);
  dmnwin_result_show(result);
  IDM_idm_idmmem_free(&list);
  return 0;
}
