// KQPARTS1: the window administrator.
//
//   C_parts_winadmin  runs one parts window (exported)
//   C_parts_wincreat  makes, labels, fills and displays it
//   C_parts_winevent  runs its notify handler
//   C_parts_windstry  closes it
//
// Every parts window runs through C_parts_winadmin: the window record comes from the
// catalogue (window_records.cpp), the window is made and displayed in the pop-up
// layer, the notify handler runs the user's interaction, the window is closed and the
// handler's pop-up signal becomes the administrator code. Windows nest: a notify
// handler may run another window; PARTSC3 word 0 names the innermost running window
// and is restored on every path. For the description family the library records 1
// and 2 of PARTSLIB are swapped in for the window and restored afterwards.
//
// A display that fails after the create handler succeeded runs the kind's clean-up
// before the window is closed, so that what the create handler took (a drawing state,
// a drawing area, a pushed setting) is given back even though the notify handler,
// which normally gives it back, never runs.
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/pop/pop_window.h"

namespace {

constexpr int32_t kFailure = 3003;
constexpr int32_t kDescriptionFamily = 0x80000;
constexpr int32_t kLibraryRecord = 784;
unsigned char* library_record(int32_t n) { return PARTSLIB.b + (n == 1 ? 56 : 840); }

bool is_preview(int32_t id) { return id == 71 || id == 73 || id == 74; }

// A global part element: type 2003, sub type 11 or 21.
bool global_part(const int32_t* e) {
  if (e[0] == 0 && e[1] == 0) return false;
  int32_t st = -1;
  C_mgqry_ptrchk(e, &st);
  if (st != 0) return false;
  const int32_t sgt = C_mgqry_getsgt(e);
  return C_mgqry_getgt(e) == 2003 && (sgt == 11 || sgt == 21);
}

// The library records swapped for a description window, restored by the destructor.
class LibrarySwap {
 public:
  LibrarySwap(bool active, const PARTS_POP_REQUEST* request) : active_(active) {
    if (!active_) return;
    std::memcpy(saved_[0], library_record(1), kLibraryRecord);
    std::memcpy(saved_[1], library_record(2), kLibraryRecord);
    const int32_t element[2] = {request->w[1], request->w[2]};
    if (global_part(element)) {
      unsigned char found[kLibraryRecord];
      if (C_parts_srlibdt(element, found) == 0) {
        std::memcpy(library_record(1), found, kLibraryRecord);
        std::memcpy(library_record(2), found, kLibraryRecord);
      }
    } else {
      std::memcpy(library_record(1), library_record(2), kLibraryRecord);
    }
  }
  ~LibrarySwap() {
    if (!active_) return;
    std::memcpy(library_record(1), saved_[0], kLibraryRecord);
    std::memcpy(library_record(2), saved_[1], kLibraryRecord);
  }
  LibrarySwap(const LibrarySwap&) = delete;
  LibrarySwap& operator=(const LibrarySwap&) = delete;

 private:
  bool active_;
  unsigned char saved_[2][kLibraryRecord] = {};
};

// PARTSC3 word 0 kept and restored around one window.
class RunningWindow {
 public:
  RunningWindow() : saved_(PARTSC3.w[0]) {}
  ~RunningWindow() { PARTSC3.w[0] = saved_; }
  RunningWindow(const RunningWindow&) = delete;
  RunningWindow& operator=(const RunningWindow&) = delete;

 private:
  int32_t saved_;
};

}  // namespace

int32_t C_parts_wincreat(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request, PARTS_POP_HANDLER create) {
  const int32_t id = record.id;
  if (DLM_pop_MakeWindow(id) != 0) return kFailure;
  if (DLM_pop_SetWindowLabel(id, record.title) != 0) {
    DLM_pop_CloseWindow(id);
    return kFailure;
  }
  int32_t signal = 0;
  if (create == nullptr || create(&signal, record, request) != 1) {
    DLM_pop_CloseWindow(id);
    return kFailure;
  }
  const int32_t shown = is_preview(id) ? C_dwgut_DisplayWindow(id) : DLM_pop_DisplayWindow(id);
  if (shown != 0) {
    PARTS_POP_CLEANUP cleanup = PARTS_POP_kind_handlers(id).cleanup;
    if (cleanup != nullptr) cleanup(record, request);
    DLM_pop_CloseWindow(id);
    return kFailure;
  }
  int32_t st = 0;
  PARTS_POP_set_map(&st, id);
  return 0;
}

int32_t C_parts_winevent(PARTS_POP_WINFO record, PARTS_POP_REQUEST* request, PARTS_POP_HANDLER notify) {
  int32_t signal = 0;
  if (notify != nullptr && notify(&signal, record, request) != 0) return 0;
  return PARTS_POP_sig_to_adminret(signal);
}

int32_t C_parts_windstry(int32_t window) { return DLM_pop_CloseWindow(window) == 0 ? 0 : kFailure; }

KQ_EXPORT int32_t C_parts_winadmin(int32_t kind, int32_t /*flag*/, int32_t position, int32_t size1, int32_t size2,
                                   void* request) {
  try {
    if (request == nullptr) return kFailure;
    auto* req = static_cast<PARTS_POP_REQUEST*>(request);
    RunningWindow running;
    LibrarySwap swap((kind & kDescriptionFamily) != 0, req);
    PARTS_POP_set_winparam(position, size1, size2);
    PARTS_POP_WINFO record;
    int32_t status = 0;
    PARTS_POP_get_winfo(&record, &status, kind);
    if (status != 0 && status != 28) return kFailure;
    PARTSC3.w[0] = record.id;
    if (int32_t made = C_parts_wincreat(record, req, record.create)) return made;
    PARTS_POP_is_winfo(&record, &status, record.id);
    const int32_t result = C_parts_winevent(record, req, record.notify);
    if (C_parts_windstry(record.id) != 0 && result == 0) return kFailure;
    return result;
  } catch (...) {
    return kFailure;
  }
}
