// The drawing-manager front end KQDMN: its context and the functions its files share.
//
// One front-end context lives for the process: the resource handle and the main,
// target and current result windows. Handlers get it as their datum; the help key,
// registered with the datum 10, reaches it through dmnwin_context().
#ifndef KQ_KQDMN_DMNWIN_H
#define KQ_KQDMN_DMNWIN_H

#include <cstddef>
#include <cstdint>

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

// The only text the front end holds itself.
inline constexpr const char* kDmnNoResource = "Could Not Find Resource File kqdmn.res";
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

// Target list (the least the log-on needs): the count of targets.
void dmnwin_targets_count_add(int32_t delta, DmnContext* ctx);
void dmnwin_targets_header(DmnContext* ctx);

// Translators and the symbol interface at start-up.
void dmnwin_translator_menu_build(DmnContext* ctx);
void dmnwin_symint_load(DmnContext* ctx);

#endif
