// The drawing-manager front end KQDMN: its context and the functions its files share.
//
// One front-end context lives for the process: the resource handle and the main,
// target and current result windows. Handlers get it as their datum; the help key,
// registered with the datum 10, reaches it through dmnwin_context().
#ifndef KQ_KQDMN_DMNWIN_H
#define KQ_KQDMN_DMNWIN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/mkqd.h"
#include "kq/uiloom.h"

struct DmnContext {
  int32_t resource = 0;
  UI_HANDLE main = 0;
  UI_HANDLE target = 0;
  UI_HANDLE result = 0;
  bool target_made = false;  // the target window is built on the first log-on
  int32_t count = 0;         // targets in the list
};

// Message kinds and answers.
enum { DMN_MSG_INFO = 1, DMN_MSG_YESNO = 2, DMN_MSG_THREE = 3 };
enum { DMN_ANSWER_YES = 5, DMN_ANSWER_SECOND = 8, DMN_ANSWER_CANCEL = 4 };

// The texts the front end holds itself: those of start-up failures that come before
// (or without) a usable resource file.
inline constexpr const char* kDmnNoResource = "Could Not Find Resource File kqdmn.res";
inline constexpr const char* kDmnNoMainWindow = "The resource file kqdmn.res holds no main or target window";
inline constexpr const char* kDmnNoDialogs = "Could Not Find Resource File mkqd.res";
inline constexpr const char* kDmnNoManager = "The drawing manager cannot be started: ";
inline constexpr const char* kDmnNoDisplay = "KQDMN: there is no display to show its windows on";
inline constexpr std::size_t kDmnPathMax = 1025;

DmnContext& dmnwin_context();
// Forgets the file-dialog memory and the context (a new start of the front end).
void dmnwin_reset();

// Program entry: the start-up, the event loop; returns 0 after UI_uiapi_ExitEnv.
int dmnwin_main(int argc, char** argv);

// Handlers.
int32_t dmnwin_exit(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_help(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_about_close(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_arrange(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_question_button(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_help_validate(int32_t first, UI_EVENT* record, int32_t mode);
int32_t dmnwin_logon(UI_HANDLE object, UI_EVENT* event, void* datum);

// Shows a message of a kind (1 information, 2 yes/no, 3 the three-button window 9);
// writes the answer and returns it. A kind of 0 or less shows nothing and returns the
// answer as it was. A parent is used only when resource and parent number are non-zero.
int32_t dmnwin_message(int32_t resource, int32_t parent, const char* text, int32_t kind, int32_t* answer);

// The folder dialog (the toolkit's file dialog choosing an existing folder), starting in
// folder: 1 with the chosen folder in out, else 0 with out empty (a choice that is no
// folder, or does not fit, shows string 453).
int32_t dmnwin_folder_dialog(int32_t resource, UI_HANDLE parent, const char* title, const char* folder, char* out,
                             std::size_t size);
// The file dialog: 1 with the chosen path in out (size bytes), else 0 with out empty.
int32_t dmnwin_file_dialog(int32_t resource, UI_HANDLE parent, const char* title, const char* second,
                           const char* third, int32_t save_flag, int32_t check_mode, const char* folder,
                           char* out, std::size_t size);

// The folder part of a path, up to and including the last "/"; 0 (out untouched) when
// the path holds none or the folder does not fit size bytes.
int32_t dmnwin_folder_of(const char* path, char* out, std::size_t size);

// The busy cursor (1) or the arrow (0) on every window of the toolkit.
void dmnwin_busy(int32_t on);

// The about text: string 212 with its first "%s" replaced by insert (never a format).
void dmnwin_about_text(const char* pattern, const char* insert, char* out, std::size_t size);

// A target: one line of the target list. The identity fields are zero-terminated
// texts; an empty field, or one beginning with "*", stands for all. The request block
// and entries come from request files and go back to them unchanged. The record is
// only ever copied as a whole struct or field by field, never read or written raw.
struct DmnTarget {
  int32_t status = 0;  // the request status, 0
  int32_t count = 0;   // request entries held, 0 to 10
  char vol[5] = {};
  char group[5] = {};
  char user[7] = {};
  char drawing[21] = {};
  char block[407] = {};
  char entries[10][72] = {};
};
static_assert(sizeof(DmnTarget) == 1176, "a target record is 1176 bytes");

// Builds a target from identity texts (none of them inside the target itself), every
// other field zero; 0 (target untouched) when a text does not fit its field.
int32_t dmnwin_target_make(const char* vol, const char* group, const char* user, const char* drawing,
                           DmnTarget* target);

// Target list: line 0 is the heading, target n is line n.
void dmnwin_targets_count_add(int32_t delta, DmnContext* ctx);
int32_t dmnwin_targets_empty(DmnContext* ctx);
void dmnwin_targets_header(DmnContext* ctx);
void dmnwin_targets_select_all(DmnContext* ctx);
// The drawing record (form 1, 64 bytes; form 2, 232 bytes) of a target.
void dmnwin_target_to_record(int32_t form, const DmnTarget* target, void* record);
// The 66-character line of a target.
void dmnwin_target_line(const DmnTarget* target, char (&line)[67]);
int32_t dmnwin_targets_add(const DmnTarget* target, DmnContext* ctx);
// Targets gathered to go into the list together (a request file's): each put makes the
// target's line and heap copy at once; a flush hands them to the list in one toolkit
// call and moves the count once, with the selection cleared first, as that many adds
// one by one would leave the list. Flush before anything shows a window, so the list
// then holds every target gathered so far; a batch not flushed frees its copies.
struct DmnTargetBatch {
  std::string lines;         // the lines, each ended by a zero byte
  std::vector<void*> copies;  // the heap copies, one per line
  DmnTargetBatch() = default;
  DmnTargetBatch(const DmnTargetBatch&) = delete;
  DmnTargetBatch& operator=(const DmnTargetBatch&) = delete;
  ~DmnTargetBatch();
};
// 1 when the target was taken, 0 when memory ran out (the batch as it was).
int32_t dmnwin_target_batch_put(DmnTargetBatch* batch, const DmnTarget* target);
// The number of targets now in the list (0 when the toolkit refused them; their copies
// are freed); the batch is empty afterwards.
int32_t dmnwin_target_batch_flush(DmnTargetBatch* batch, DmnContext* ctx);
int32_t dmnwin_targets_get(int32_t n, DmnTarget* target, DmnContext* ctx);
int32_t dmnwin_targets_remove_at(int32_t position, DmnContext* ctx);
int32_t dmnwin_targets_remove(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_targets_clear(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_targets_item_freed(UI_HANDLE object, UI_EVENT* event, void* datum);

// Adding through the manager's selection dialogs. Slots A (single) and B (multiple)
// of the remembered identities: step 1 / 3 restores the slot into the record (filled
// first on its first use: from the first entry of list when given, else the manager's
// default identity), step 2 / 4 stores the record into it.
int32_t dmnwin_remember_identity(int32_t step, IDM_DWGREC* record, const IDM_LIST* list);
int32_t dmnwin_targets_add_one(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_targets_add_selected(UI_HANDLE object, UI_EVENT* event, void* datum);
// The multiple selection's block, kept for the process (set up on first use).
IDM_SELBLOCK* dmnwin_select_block();
// Forgets the slots and the block (a new start of the front end).
void dmnwin_selection_reset();

// Request files. Write: 1 done, 0 refused or failed (a message shown; an old file is
// left as it was). Read: 1 when the file could be opened. The identity written for a
// target: "*" for an empty group, user or drawing.
int32_t dmnwin_request_write(const char* path, DmnContext* ctx);
int32_t dmnwin_request_read(const char* path, DmnContext* ctx);
void dmnwin_request_identity(const DmnTarget* target, char (&identity)[QUE_ID_SIZE]);
int32_t dmnwin_request_save(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_request_load(UI_HANDLE object, UI_EVENT* event, void* datum);

// Drawing-manager commands. Each command object has its list (none, the drawings the
// targets stand for, or the targets themselves), its title string and the manager's
// call (null: not offered yet, the object gets no handler).
enum { DMN_LIST_NONE = 0, DMN_LIST_DRAWINGS = 1, DMN_LIST_TARGETS = 2 };
struct DmnCommand {
  int32_t object;
  int32_t list;
  int32_t title;
  void (*call)(IDM_LIST* list, const char* output);
};
// The blocks the manager's command dialogs start from: made on the first command,
// then kept with what the manager wrote into them.
struct DmnBlocks {
  bool made = false;
  MKQD_FLAGSBLOCK flags{};
  MKQD_LISTBLOCK list{};
  MKQD_COPYBLOCK copy{};
  MKQD_IMPORTBLOCK import{};
  MKQD_PASSWORDBLOCK password{};
  MKQD_SIZEBLOCK size{};
  MKQD_EXPORTBLOCK export_block{};
  MKQD_FILESELBLOCK file_selection{};
  MKQD_CRITERIA criteria{};
  char os_path[kDmnPathMax] = {};  // the operating-system folder, filled once
  char destination[64] = {};  // given to copy, move and the file imports, written by their dialog
};
const DmnCommand* dmnwin_command_of(int32_t object);
DmnBlocks* dmnwin_command_blocks();
void dmnwin_commands_register(DmnContext* ctx);
void dmnwin_commands_reset();
int32_t dmnwin_command(UI_HANDLE object, UI_EVENT* event, void* datum);

// The exit status of a process whose log-on failed or was cancelled.
inline constexpr int kDmnLogonFailedStatus = 1;
// Exit status of a start-up that ended before the main window (each with its message).
inline constexpr int kDmnStartFailedStatus = 2;

// Drawing walks. Step results of the levels.
enum { DMN_STEP_FAILED = 0, DMN_STEP_DELIVERED = 1, DMN_STEP_STOP = 143, DMN_STEP_END = 164 };
void dmnwin_walk_reset();
// The Nth (from 0) target of the last walk with every named drawing checked that names
// a drawing no longer there under its name: 1 with its record, 0 past the last.
int32_t dmnwin_walk_missing(int32_t n, IDM_DWGREC* record);
int32_t dmnwin_next_drawing(void* record, DmnContext* ctx);
// Mode 1: the drawings of all targets (0, or -1 with string 188 when none; the caller
// frees the list); mode 2: the targets as 232-byte records (0). A list that cannot
// grow ends the collection with the list freed and -1.
int32_t dmnwin_collect(int32_t mode, IDM_LIST* list, DmnContext* ctx);
// As mode 1, every named drawing checked through the listing: 1 with drawings, 0 when
// none (string 188, the list freed).
int32_t dmnwin_collect_listed(IDM_LIST* list, DmnContext* ctx);
int32_t dmnwin_next_in_listing(IDM_DWGREC* record, void* out, int32_t* code);
int32_t dmnwin_listing_step(IDM_DWGREC* record, void* out);
int32_t dmnwin_next_in_users(IDM_DWGREC* record, void* out);
int32_t dmnwin_next_in_groups(IDM_DWGREC* record, void* out);

// Result window. Temporary names lie in a private folder of the process (made on the
// first name, mode 0700, removed at exit); the name is given, the file not made.
int32_t dmnwin_temp_name(char* out, std::size_t size);
// Removes the private folder and what is left in it (also run at exit).
void dmnwin_temp_cleanup();
// Removes the private folders (and the parameter files and reports in them) that this
// user's front ends left behind when they died: each live front end holds its own
// folder locked, so a folder nobody holds is stale.
void dmnwin_temp_sweep();
void dmnwin_result_open(DmnContext* ctx, int32_t title);
void dmnwin_result_append(const char* line);
void dmnwin_result_load(const char* path);
void dmnwin_result_show(UI_HANDLE window);
// Where the running command wrote its files, said in its result window's heading.
void dmnwin_result_where(const char* place);
// The result text gathered so far ("" when none); for the tests.
const char* dmnwin_result_text();
int32_t dmnwin_result_close(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_result_print(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_result_save(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_result_destroyed(UI_HANDLE object, UI_EVENT* event, void* datum);
// Window > Close all results (main item 58): every result window still made goes.
int32_t dmnwin_results_close_all(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_print_setup(UI_HANDLE object, UI_EVENT* event, void* datum);

// Translators and the symbol interface at start-up.
void dmnwin_translator_menu_build(DmnContext* ctx);
void dmnwin_symint_load(DmnContext* ctx);

// The translator table (translator.cpp), kept for the process: one entry a menu item
// (kind 2 export, 1 import), its library's handle once loaded and its logical name.
constexpr int32_t kDmnTranslatorMax = 20;
struct DmnTranslatorEntry {
  void* handle = nullptr;
  int32_t kind = 0;
  UI_HANDLE item = 0;
  char file[1025] = {};
};
struct DmnTranslators {
  DmnContext* ctx = nullptr;
  int32_t resource = 0;
  UI_HANDLE main = 0, target = 0;
  int32_t count = 0;
  DmnTranslatorEntry entries[kDmnTranslatorMax];
};
DmnTranslators* dmnwin_translator_table();
int32_t dmnwin_translator_menu_select(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_translator_export(int32_t n, DmnTranslators* t);
int32_t dmnwin_translator_import(int32_t n, DmnTranslators* t);

// The symbol interface (symint.cpp), kept for the process: the library's entry, the
// dialog (window 3), the remembered choices (FLUID and FLDATE 1 or 2, mode 1-5, the
// symbol volume) and, while the dialog is open, the command's list and output name.
struct DmnSymint {
  bool available = false;
  int32_t (*entry)(const char*) = nullptr;
  int32_t resource = 0;
  UI_HANDLE window = 0;
  int32_t done = 0;
  int32_t fluid = 2, fldate = 2, mode = 1, symvol = 0;
  IDM_LIST* list = nullptr;
  const char* output = nullptr;
  bool used = false;
};
constexpr int32_t kDmnSymintMax = 1000;  // drawings one run takes at most
DmnSymint* dmnwin_symint_state();
int32_t dmnwin_symint_dialog(DmnContext* ctx, IDM_LIST* list, const char* output);
int32_t dmnwin_symint_volume(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_symint_run(UI_HANDLE object, UI_EVENT* event, void* datum);
int32_t dmnwin_symint_cancel(UI_HANDLE object, UI_EVENT* event, void* datum);

// Plug-ins (plugins.cpp): the fixed folder (a test may point it elsewhere; the same
// checks apply), 1 when "<name>.so" there passes the checks, and its handle once loaded
// (null when a check fails or the loader refuses it).
const char* dmnwin_plugin_folder();
void dmnwin_plugin_folder_override(const char* folder);
int32_t dmnwin_plugin_check(const char* name);
void* dmnwin_plugin_load(const char* name);
void dmnwin_plugin_unload(void* handle);

#endif
