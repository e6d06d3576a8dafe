// KQPARTS1 inside: the parts pop-up windows' records, registry, parameter store,
// placement and list (window_records.cpp, pop_list.cpp) and the window administrator
// (parts/window_admin.cpp). Hidden functions of the library; only C_parts_winadmin is
// exported (kq/kqparts1.h).
#ifndef KQ_SRC_KQPARTS1_POP_POP_WINDOW_H
#define KQ_SRC_KQPARTS1_POP_POP_WINDOW_H

#include <cstdint>

// ---- pop-up signals (the status of the window layer) ----
enum : int32_t {
  kSigOk = 0,
  kSigNoMemory = 1,
  kSigReadFailed = 3,
  kSigOutOfRange = 5,
  kSigNullAddress = 6,
  kSigNoArray = 10,
  kSigNoParameter = 11,
  kSigNotFound = 12,
  kSigNotSupported = 24,
  kSigPopFailed = 27,
  kSigNewRecord = 28,
  kSigNoAction = 29,
  kSigCancelled = 30,
  kSigMenu = 31,
  kSigYes = 32,
  kSigFunctionKey = 33,
  kSigOther = 34,
  kSigCode2 = 36,
  kSigCode1 = 37,
  kSigSpecial = 38,
};

// ---- the request record (532 bytes, zero-filled by the entry point) ----
struct PARTS_POP_REQUEST {
  union {
    int32_t w[133];
    unsigned char b[532];
  };
};
static_assert(sizeof(PARTS_POP_REQUEST) == 532, "request record size");

struct PARTS_POP_WINFO;
// Create and notify handlers: (&signal, the record by value, the request).
using PARTS_POP_HANDLER = int32_t (*)(int32_t* signal, PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);
// Clean-up of a window whose display failed after its create handler succeeded: gives
// back what the create handler took (drawing state, areas, pushed settings).
using PARTS_POP_CLEANUP = void (*)(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request);

// ---- the window record ----
// flags: bit 0 mapped; 1-3 options; 4-7 mode; 8-15 position code; 16-23 rows;
// 24-31 columns or description field count.
struct PARTS_POP_WINFO {
  int32_t id;
  int32_t x, y, w, h;
  char title[25];  // the title as shown (a 24-character field, terminated)
  int32_t flags;
  PARTS_POP_HANDLER create;
  PARTS_POP_HANDLER notify;
  unsigned char* data;  // library record 1 or 2 of PARTSLIB (description, search)
};

constexpr int32_t kMapped = 0x1;
constexpr int32_t flag_mode(int32_t flags) { return (flags >> 4) & 0xF; }
constexpr int32_t flag_position(int32_t flags) { return (flags >> 8) & 0xFF; }
constexpr int32_t flag_rows(int32_t flags) { return (flags >> 16) & 0xFF; }
constexpr int32_t flag_columns(int32_t flags) { return (flags >> 24) & 0xFF; }

// The handlers of a window number. Until a window's own handlers are built, its
// create handler fails (signal 24) and the window ends with 3003.
struct PARTS_POP_KIND {
  PARTS_POP_HANDLER create;
  PARTS_POP_HANDLER notify;
  PARTS_POP_CLEANUP cleanup;
};
// The handlers of window id (a pair that fails when none is installed).
PARTS_POP_KIND PARTS_POP_kind_handlers(int32_t id);
// The handlers of the windows built into the library (all null for a window not
// built yet); installed handlers take their place.
PARTS_POP_KIND PARTS_POP_builtin_kind(int32_t id);
// Installs the handlers of window id (the window code of each kind, and tests);
// null members fall back to the failing pair and no clean-up.
void PARTS_POP_install_handlers(int32_t id, PARTS_POP_KIND kind);
// Forgets every installed handler, the registry, the parameter store and the
// extension mode (a fresh library, for tests).
void PARTS_POP_reset_windows();

// ---- the list (16-byte nodes in the original; the payload is a private copy) ----
struct PARTS_POP_LIST {
  void* payload;
  int32_t size;
  PARTS_POP_LIST* prev;
  PARTS_POP_LIST* next;
};
PARTS_POP_LIST* PARTS_POP_new_list(int32_t* status, const void* payload, int32_t size);
PARTS_POP_LIST* PARTS_POP_append_list(int32_t* status, PARTS_POP_LIST* list, const void* payload, int32_t size);
PARTS_POP_LIST* PARTS_POP_delete_list(int32_t* status, int32_t* position, PARTS_POP_LIST* node);
void PARTS_POP_clear_list(int32_t* status, PARTS_POP_LIST* node);
PARTS_POP_LIST* PARTS_POP_is_top_list(int32_t* status, PARTS_POP_LIST* node);

// ---- registry, records, parameters, placement ----
void PARTS_POP_get_winfo(PARTS_POP_WINFO* record, int32_t* status, int32_t kind);
int32_t PARTS_POP_check_map(int32_t* status, int32_t id, PARTS_POP_WINFO* record);
void PARTS_POP_save_winfo(int32_t* status, const PARTS_POP_WINFO* record);
void PARTS_POP_update_winfo(int32_t* status, const PARTS_POP_WINFO* record);
void PARTS_POP_is_winfo(PARTS_POP_WINFO* record, int32_t* status, int32_t id);
void PARTS_POP_set_map(int32_t* status, int32_t id);
void PARTS_POP_set_winparam(int32_t position, int32_t size1, int32_t size2);
void PARTS_POP_get_winparam(int32_t* three);
int32_t PARTS_POP_is_extend();
void PARTS_POP_get_position(int32_t code, int32_t width, int32_t height, int32_t* x, int32_t* y);
// The number of registered records (for tests).
int32_t PARTS_POP_registry_size();

// The sixteen record makers, (&record, &status, mode).
using PARTS_POP_MAKER = void (*)(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_lib(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_desc(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_tree(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_srch(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_treeimp(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_srchimp(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_draw(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_view(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_drawful(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_drawpd(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_sort(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_bom(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_bomout(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_bomform(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_bominfo(PARTS_POP_WINFO*, int32_t*, int32_t);
void PARTS_POP_init_param_hdstyle(PARTS_POP_WINFO*, int32_t*, int32_t);

// ---- the administrator ----
int32_t C_parts_wincreat(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request, PARTS_POP_HANDLER create);
int32_t C_parts_winevent(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request, PARTS_POP_HANDLER notify);
int32_t C_parts_windstry(int32_t window);
// The administrator code of a pop-up signal, and the signal that carries a code out
// of a notify handler.
int32_t PARTS_POP_sig_to_adminret(int32_t signal);
int32_t PARTS_POP_adminret_to_sig(int32_t code);
// Inserts of set_message: 32-byte slots, each read to its NUL or its 32 bytes.
using PARTS_POP_SLOT = char[32];
int32_t* PARTS_POP_set_message(int32_t* signal, int32_t window, int32_t object, uint32_t text, int32_t count,
                               const PARTS_POP_SLOT* inserts);
void PARTS_POP_clear_message(int32_t window, int32_t count, const int32_t* objects);
// The '^' insertion of set_message on a text in place (buffer of 513 bytes).
void PARTS_POP_insert_runs(char* text, int32_t count, const PARTS_POP_SLOT* inserts);

#endif
