// Shared inside the drawing-manager dialogs (libkqplat_dmui): the report a command
// writes, the modal dialogs that ask the person, and the resource and parent window
// the dialogs open under. Nothing here is exported.
#ifndef KQ_PLATFORM_DMUI_DMUI_INTERNAL_H
#define KQ_PLATFORM_DMUI_DMUI_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "kq/kqidm.h"
#include "kq/mkqd.h"

// The resource file of the dialogs and the window they open under (logon_dialog.cpp).
int32_t mkqd_resource();
UI_HANDLE mkqd_parent();

namespace kq::dmui {

// The report of the running command (commands run one at a time; commands.cpp).
extern FILE* g_report;
constexpr int32_t kq_no_code = -1;  // a name that cannot be a file name

// String n of mkqd.res ("" when it has none).
const char* text_of(int32_t n);
// The report file, created new and exclusively (never through a link); null when not.
FILE* open_report(const char* output);
// Closes the running command's report: 1 when it was written out, else 0.
int32_t end_report();
// The identification of a drawing as the batch programs print it.
std::string identification(const void* entry);
// The string of mkqd.res that tells a manager code.
int32_t reason_of(int32_t code);
// The judge of the manager's operations: one report line a drawing.
int32_t report_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code);
// Entry i of a drawing list (form 1 or 2; a form-2 entry begins with its form-1 record).
const void* entry_at(const IDM_LIST* list, int32_t i);
// Comma-form drawing names of a list in the store's fixed-field form.
void fixed_names(IDM_LIST* list);
// "VOL:GROUP,USER" into a record; false when it names no volume, group and user.
bool parse_destination(const char* text, IDM_DWGREC* rec);

// The modal dialogs (command_dialogs.cpp). A dialog of the manager is opened under the
// top of the parent stack, filled by the caller, then shown modal with its buttons on
// the handler until a button ends it (close_dialog).
void open_dialog(UI_HANDLE win);
void run_dialog(UI_HANDLE win, std::initializer_list<int32_t> buttons, UI_HANDLER handler);
void close_dialog(UI_HANDLE win);
// Each: 1 answered (the answer written back), 0 cancelled; ask_new_name 2 passed over.
int32_t ask_flag(MKQD_FLAGSBLOCK* block);
int32_t ask_destination(char* destination, int32_t title);
int32_t ask_new_name(const IDM_DWGREC* rec, char* out);
int32_t ask_password(int32_t* mode, char* out);
int32_t ask_text(char* out);
int32_t ask_criteria(MKQD_CRITERIA* criteria);
// A drawing's own password (mkqd.res window 11), given to the store for the running
// command: 1 given, 2 passed over, 0 cancelled.
int32_t ask_drawing_password(const IDM_DWGREC* rec);
// What the store would refuse of a change of the drawing before anything is asked of
// the change itself: 0 ready (its password, when it has one, asked and given), -1 the
// person cancelled the command, else the code of why not (read only 243, locked 249,
// protected 253 when unlocked is asked for; 246 for a password passed over; or why the
// drawing cannot be read).
int32_t ready_for_change(const IDM_DWGREC* rec, bool unlocked);
// A stored day (year x 1000 + day of the year) as "YYYY-MM-DD", the form the criteria
// dialog asks it in; "" when the code is no day (command_dialogs.cpp).
std::string day_text(int32_t code);
// The search's dates while the search command runs (null: the list and size commands).
extern const MKQD_CRITERIA* g_criteria;
const MKQD_CRITERIA* search_criteria();

}  // namespace kq::dmui

#endif
