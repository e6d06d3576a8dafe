// KQMLT transfer buffer: page storage of the two streams, in memory or in work files.
//
//   Exported       C_trans_mbxopen, C_trans_mbxclose, C_trans_mbxwrite, C_trans_mbxread
//   Inside KQMLT   C_trans_mbxopenm, C_trans_mbxopenf, C_trans_mbxopenf_open,
//                  C_trans_mbxclosm, C_trans_mbxclosf, C_trans_mbxwritm, C_trans_mbxwritf,
//                  C_trans_mbxreadm, C_trans_mbxreadf, C_trans_mbxalloc, C_trans_mbxfree
//
// The transfer buffer has two streams of 4096-word pages: stream 1 holds the 12-word
// header records of the elements, stream 2 their data records. Records are assembled
// and read only in the page buffers of IOBF2; this file stores a full page buffer as the
// stream's next page and loads the next page back, strictly in written order. Page n
// (from 1) lies at byte 16384 (n - 1) of the stream's page memory, or at the same
// offset of its work file, so a memory page and the same page of a work file hold the
// same 16384 bytes.
//
// Storage. Chosen once per process at the first open: "TRANS_PROC" beginning with 'f'
// or 'F' gives work files, anything else (or no variable) memory pages; "TRANS_V3SIM"
// present (any value) hands the whole transfer to the lazy-file engine. Page memory is
// one block per stream from the core allocator, grown one page at a time and kept from
// one transfer to the next until a discarding close. Work files are ".BFH" and ".BFD" in
// the product folder of the work volume (its volume code in KQFILE byte 14, its drive
// from the path builder or the volume table); the OS layer makes their names
// by creating a new file exclusively, and a stream keeps its name until a discarding
// close deletes the file, so a buffer written again after it was kept reuses its files.
//
// Life of a buffer: open(1) writing, close(2) kept, open(2) reading, close(1) discarded.
// The buffer remembers whether it was opened for writing or reading: only a buffer
// being written has a page in progress, and only a buffer that is kept needs it, so
// only close(2) of a buffer being written flushes. (A flush after reading would store
// the page just read over the next kept page; a flush before discarding can only fail,
// and a work volume that is full would then never let the buffer go.) open(2) reads
// only a buffer that was kept; with nothing kept it returns 2. close(1) of a kept
// buffer discards it (0), so a caller that gives up after keeping leaves no page
// memory or work file behind; close(1) with nothing kept or open returns 2.
//
// Failures: a page memory that cannot grow releases the page memory of both streams
// and gives 212; work-file failures give 205, 213 or 261 by the OS error. A failure
// while the work files are being opened closes and deletes both, so no stray file is
// left. Close returns a flush failure before it releases anything.
#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

using namespace kq::trans;

static_assert(std::endian::native == std::endian::little,
              "pages are stored as the words of the page buffer in little-endian order");

// Statuses of the page storage.
constexpr int32_t kOk = 0;
constexpr int32_t kKindDiffers = 1;
constexpr int32_t kNotOpen = 2;
constexpr int32_t kFileError = 205;
constexpr int32_t kNoMemory = 212;
constexpr int32_t kDeviceError = 213;
constexpr int32_t kNoRoom = 261;
constexpr int32_t kBadArgument = 300;

// OS layer error codes that the mapping distinguishes.
constexpr int32_t kOsErr103 = -103;
constexpr int32_t kOsErr104 = -104;
constexpr int32_t kOsErr105 = -105;

constexpr const char* kExtension[3] = {"", ".BFH", ".BFD"};
constexpr const char* kProductFolder = "KTOLVA";
constexpr size_t kMadeNameBytes = 512;  // room for any name the OS layer makes

struct StorageState {
  bool chosen = false;        // the environment was read
  int32_t storage = kStoreMemory;
  unsigned char* pages[3] = {nullptr, nullptr, nullptr};  // page memory of stream 1, 2
  int32_t capacity[3] = {0, 0, 0};  // pages the memory of stream 1, 2 holds (>= allocated)
  int32_t open_mode = 0;      // 1 writing, 2 reading, 0 closed
  bool kept = false;          // a buffer closed with mode 2 is there to be read
};

StorageState g;

void C_trans_mbxopen_choose() {
  if (g.chosen) return;
  g.chosen = true;
  if (std::getenv("TRANS_V3SIM") != nullptr) iobf2_word(kV3sim) = 1;
  const char* proc = std::getenv("TRANS_PROC");
  g.storage = (proc != nullptr && (proc[0] == 'f' || proc[0] == 'F')) ? kStoreFiles
                                                                       : kStoreMemory;
}

void clear_page_buffer(int32_t s) {
  std::memset(page_buffer(s), 0, static_cast<size_t>(kPageBytes));
}

// Step 4 of the open: positions, sizes and, for writing, empty page buffers.
void C_trans_mbxopen_initialize(int32_t mode) {
  sr_cursor(1) = sr_cursor(2) = 0;
  page_size(1) = page_size(2) = kPageWords;
  curcell() = 0;
  page_number(1) = page_number(2) = 1;
  next_word(1) = next_word(2) = 1;
  if (mode == 1) {
    clear_page_buffer(1);
    clear_page_buffer(2);
    ncell() = 0;
    pages_held(1) = pages_held(2) = 1;
  }
}

// Step 6 of the open for reading: page 1 of both streams into the page buffers.
int32_t C_trans_mbxopen_read() {
  int32_t st = C_trans_mbxread(1);
  if (st != kOk) return st;
  page_number(1) = 1;
  st = C_trans_mbxread(2);
  if (st != kOk) return st;
  page_number(2) = 1;
  return kOk;
}

// Stores the page in progress of both streams; pages held then counts stored pages.
int32_t C_trans_mbxclose_flush() {
  for (int32_t s = 1; s <= 2; ++s) {
    int32_t st = C_trans_mbxwrite(s);
    if (st != kOk) return st;
    pages_held(s) -= 1;
  }
  return kOk;
}

// A kept buffer is closed but still holds its pages (page memory or work files) for a
// later read: a discarding close lets them go as it does for an open buffer. The
// first file failure is returned; the buffer is forgotten either way (the stream
// records no longer name its files).
int32_t C_trans_mbxclose_discard_kept() {
  g.kept = false;
  sr_cursor(1) = sr_cursor(2) = 0;
  if (g.storage == kStoreMemory) return C_trans_mbxclosm(1);
  return C_trans_mbxclosf(1);
}

int32_t C_trans_mbxclosf_close(int32_t s) {
  int32_t st = kOk;
  if (sr_handle(s) != 0) {
    if (SYS_file_close(sr_handle(s)) != 0) st = kFileError;
    sr_handle(s) = 0;
  }
  return st;
}

int32_t C_trans_mbxclosf_delete(int32_t s) {
  int32_t st = kOk;
  char* name = sr_name(s);
  if (name[0] != '\0') {
    if (SYS_file_delete(name, 0) != 0) st = kFileError;
    std::memset(name, 0, static_cast<size_t>(kSrNameBytes));
  }
  return st;
}

void C_trans_mbxfree_free(int32_t s) {
  std::free(g.pages[s]);
  g.pages[s] = nullptr;
  g.capacity[s] = 0;
  kq_handle_drop(static_cast<uint32_t>(sr_pages_handle(s)));
  sr_pages_handle(s) = 0;
  sr_allocated(s) = 0;
}

// Grows (or first allocates) the page memory of stream s to `pages` pages, new pages
// zeroed. The memory itself grows to at least twice what it held, so that writing n
// pages one by one moves each page a bounded number of times. False when the allocator
// fails or the size does not fit.
bool C_trans_mbxalloc_alloc(int32_t s, int32_t pages) {
  if (pages > INT32_MAX / kPageBytes) return false;
  if (g.pages[s] != nullptr && pages <= g.capacity[s]) {
    size_t old_bytes = static_cast<size_t>(sr_allocated(s)) * static_cast<size_t>(kPageBytes);
    std::memset(g.pages[s] + old_bytes, 0,
                static_cast<size_t>(pages) * static_cast<size_t>(kPageBytes) - old_bytes);
    sr_allocated(s) = pages;
    return true;
  }
  int32_t room_pages = pages;
  if (g.pages[s] != nullptr && g.capacity[s] <= INT32_MAX / kPageBytes / 2)
    room_pages = std::max(pages, 2 * g.capacity[s]);
  size_t bytes = static_cast<size_t>(room_pages) * static_cast<size_t>(kPageBytes);
  unsigned char* block = nullptr;
  if (g.pages[s] == nullptr) {
    sr_allocated(s) = 0;
    sr_cursor(s) = 0;
    block = static_cast<unsigned char*>(C_subcore_malloc(bytes));
  } else {
    block = static_cast<unsigned char*>(C_subcore_realloc(g.pages[s], bytes));
  }
  if (block == nullptr) return false;
  size_t old_bytes = static_cast<size_t>(sr_allocated(s)) * static_cast<size_t>(kPageBytes);
  std::memset(block + old_bytes, 0, bytes - old_bytes);
  g.capacity[s] = room_pages;
  // The handle names the block; a moved block gets a new handle.
  if (block != g.pages[s] || sr_pages_handle(s) == 0) {
    kq_handle_drop(static_cast<uint32_t>(sr_pages_handle(s)));
    sr_pages_handle(s) = static_cast<int32_t>(kq_handle_put(block));
  }
  g.pages[s] = block;
  sr_allocated(s) = pages;
  return true;
}

// Copies page `index` (0-based) of stream s's page memory into or out of its buffer.
void C_trns_mbxwritm_write(int32_t s, int32_t index) {
  std::memcpy(g.pages[s] + static_cast<size_t>(index) * kPageBytes, page_buffer(s),
              static_cast<size_t>(kPageBytes));
}
void C_trns_mbxreadm_read(int32_t s, int32_t index) {
  std::memcpy(page_buffer(s), g.pages[s] + static_cast<size_t>(index) * kPageBytes,
              static_cast<size_t>(kPageBytes));
}

// The product folder on the work volume: the path builder's answer when the process
// holds one, else "<drive>:\KTOLVA" with the volume's drive name from the volume table.
// False when the volume is unknown.
bool C_trans_mbxopenf_folder(char* out, size_t size) {
  out[0] = '\0';
  if (C_func2_rvpath != nullptr) {
    char path[260];
    if (C_func2_rvpath(path, work_volume(), kProductFolder, nullptr, 0) != 0) return false;
    const size_t n = std::strlen(path);
    if (n == 0 || n >= size) return false;
    std::memcpy(out, path, n + 1);
    return true;
  }
  const char* drive = IDM_idm_vvtbl_vvname(work_volume(), 0);
  if (drive == nullptr || drive[0] == '\0') return false;
  int n = std::snprintf(out, size, "%s:\\%s", drive, kProductFolder);
  return n > 0 && static_cast<size_t>(n) < size;
}

int32_t C_parts_mbxreadf_errorno(int32_t os_error) {
  if (os_error == kOsErr103 || os_error == kOsErr105) return kDeviceError;
  return kFileError;
}

int32_t C_parts_mbxwritf_errorno(int32_t os_error) {
  if (os_error == kOsErr104) return kNoRoom;
  if (os_error == kOsErr103 || os_error == kOsErr105) return kDeviceError;
  return kFileError;
}

bool valid_stream(int32_t s) { return s == 1 || s == 2; }
bool is_open() { return store_kind() == kStoreMemory || store_kind() == kStoreFiles; }

}  // namespace

namespace kq::trans {

int32_t chosen_storage() {
  C_trans_mbxopen_choose();
  return g.storage;
}

void forget_storage_choice() {
  g.chosen = false;
  iobf2_word(kV3sim) = 0;
}

void discard_all() {
  C_trans_mbxclosf(1);
  C_trans_mbxfree();
  sr_cursor(1) = sr_cursor(2) = 0;
  g.open_mode = 0;
  g.kept = false;
  forget_storage_choice();
}

bool lazy_engine_active() { return iobf2_word(kV3sim) == 1 && C_trans_bfopen != nullptr; }

const unsigned char* page_memory(int32_t stream) {
  return valid_stream(stream) ? g.pages[stream] : nullptr;
}

int32_t open_mode() { return g.open_mode; }

}  // namespace kq::trans

// ---- exported ----------------------------------------------------------------------

KQ_EXPORT int32_t C_trans_mbxopen(int32_t mode) {
  C_trans_mbxopen_choose();
  if (lazy_engine_active()) {
    if (mode != 1 && mode != 2) return kOk;
    int32_t status = 0;
    C_trans_bfopen(mode, &status);
    return status;
  }
  if (mode != 1 && mode != 2) return kBadArgument;
  if (store_kind() != kStoreClosed && store_kind() != g.storage) return kKindDiffers;
  if (mode == 1) {
    // An open buffer is discarded; a kept one is not open, and the new buffer reuses
    // its page memory and work files.
    g.kept = false;
    C_trans_mbxclose(1);
  } else if (!g.kept || store_kind() != kStoreClosed) {
    // Reading needs a kept buffer: nothing was kept, or the buffer is open.
    return kNotOpen;
  }
  C_trans_mbxopen_initialize(mode);
  store_kind() = g.storage;
  g.open_mode = mode;
  int32_t st = g.storage == kStoreMemory ? C_trans_mbxopenm(mode) : C_trans_mbxopenf(mode);
  if (st != kOk) {
    if (store_kind() == kStoreClosed) g.open_mode = 0;
    return st;
  }
  if (mode == 2) {
    g.kept = false;
    st = C_trans_mbxopen_read();
    if (st != kOk) return st;
  }
  return kOk;
}

KQ_EXPORT int32_t C_trans_mbxclose(int32_t mode) {
  if (lazy_engine_active() && C_trans_bfclos != nullptr) {
    if (mode != 1 && mode != 2) return kOk;
    int32_t status = 0;
    C_trans_bfclos(mode == 2 ? 1 : 2, &status);
    return status;
  }
  page_number(1) = page_number(2) = 1;
  next_word(1) = next_word(2) = 1;
  curcell() = 0;
  if (mode != 1 && mode != 2) return kBadArgument;
  if (!is_open()) return mode == 1 && g.kept ? C_trans_mbxclose_discard_kept() : kNotOpen;
  if (g.open_mode == 1 && mode == 2) {
    int32_t st = C_trans_mbxclose_flush();
    if (st != kOk) return st;
  }
  int32_t st = store_kind() == kStoreMemory ? C_trans_mbxclosm(mode) : C_trans_mbxclosf(mode);
  if (st != kOk) return st;
  store_kind() = kStoreClosed;
  sr_cursor(1) = sr_cursor(2) = 0;
  g.open_mode = 0;
  g.kept = (mode == 2);
  return kOk;
}

KQ_EXPORT int32_t C_trans_mbxwrite(int32_t stream) {
  if (lazy_engine_active() && C_trans_bfnxtb != nullptr) {
    if (valid_stream(stream)) C_trans_bfnxtb(1, stream, 1);
    return C_trans_bfnxtb_status != nullptr ? C_trans_bfnxtb_status() : kOk;
  }
  if (!valid_stream(stream)) return kBadArgument;
  if (store_kind() == kStoreMemory) return C_trans_mbxwritm(stream);
  if (store_kind() == kStoreFiles) return C_trans_mbxwritf(stream);
  return kNotOpen;
}

KQ_EXPORT int32_t C_trans_mbxread(int32_t stream) {
  if (lazy_engine_active() && C_trans_bfnxtb != nullptr) {
    if (valid_stream(stream)) C_trans_bfnxtb(2, stream, 1);
    return C_trans_bfnxtb_status != nullptr ? C_trans_bfnxtb_status() : kOk;
  }
  if (!valid_stream(stream)) return kBadArgument;
  if (store_kind() == kStoreMemory) return C_trans_mbxreadm(stream);
  if (store_kind() == kStoreFiles) return C_trans_mbxreadf(stream);
  return kNotOpen;
}

// ---- inside KQMLT ------------------------------------------------------------------

int32_t C_trans_mbxopenm(int32_t mode) {
  if (mode != 1) return kOk;
  int32_t st = C_trans_mbxalloc(1, 1);
  if (st != kOk) return st;
  return C_trans_mbxalloc(2, 1);
}

int32_t C_trans_mbxopenf(int32_t mode) {
  const char* fmode = mode == 1 ? "w+b" : "r+b";
  int32_t st = C_trans_mbxopenf_open(fmode, 1, kExtension[1]);
  if (st == kOk) st = C_trans_mbxopenf_open(fmode, 2, kExtension[2]);
  if (st != kOk) C_trans_mbxclosf(1);
  return st;
}

int32_t C_trans_mbxopenf_open(const char* fmode, int32_t stream, const char* extension) {
  char* name = sr_name(stream);
  if (name[0] == '\0') {
    // The OS layer writes names of up to 259 characters; the stream record holds 255.
    char folder[kMadeNameBytes] = {};
    char made[kMadeNameBytes] = {};
    std::memset(name, 0, static_cast<size_t>(kSrNameBytes));
    if (!C_trans_mbxopenf_folder(folder, sizeof folder)) return kNoRoom;
    if (SYS_file_wfname(folder, extension, 0, made) != 0) return kNoRoom;
    size_t length = strnlen(made, sizeof made);
    if (length == 0 || length >= static_cast<size_t>(kSrNameBytes)) {
      if (length > 0 && length < sizeof made) SYS_file_delete(made, 0);
      return kNoRoom;
    }
    std::memcpy(name, made, length + 1);
  }
  int32_t h = SYS_file_open(name, fmode, 0);
  if (h == 0) return kNoRoom;
  sr_handle(stream) = h;
  return kOk;
}

int32_t C_trans_mbxclosm(int32_t mode) {
  if (mode == 1) C_trans_mbxfree();
  return kOk;
}

int32_t C_trans_mbxclosf(int32_t mode) {
  int32_t first = kOk;
  for (int32_t s = 1; s <= 2; ++s) {
    int32_t st = C_trans_mbxclosf_close(s);
    if (first == kOk) first = st;
  }
  store_kind() = kStoreClosed;
  if (mode == 1) {
    for (int32_t s = 1; s <= 2; ++s) {
      int32_t st = C_trans_mbxclosf_delete(s);
      if (first == kOk) first = st;
    }
  }
  return first;
}

int32_t C_trans_mbxwritm(int32_t stream) {
  if (sr_cursor(stream) >= sr_allocated(stream) || g.pages[stream] == nullptr) {
    int32_t st = C_trans_mbxalloc(stream, sr_allocated(stream) + 1);
    if (st != kOk) return st;
  }
  C_trns_mbxwritm_write(stream, sr_cursor(stream));
  sr_cursor(stream) += 1;
  clear_page_buffer(stream);
  pages_held(stream) += 1;
  page_number(stream) += 1;
  next_word(stream) = 1;
  return kOk;
}

int32_t C_trans_mbxwritf(int32_t stream) {
  int32_t st = kOk;
  int32_t n = SYS_file_write(sr_handle(stream), page_buffer(stream), kPageBytes);
  if (n != kPageBytes) st = C_parts_mbxwritf_errorno(SYS_file_error());
  clear_page_buffer(stream);
  pages_held(stream) += 1;
  page_number(stream) += 1;
  next_word(stream) = 1;
  return st;
}

int32_t C_trans_mbxreadm(int32_t stream) {
  clear_page_buffer(stream);
  next_word(stream) = 1;
  // Only pages this buffer holds are loaded; page memory kept from an earlier, longer
  // transfer may hold more.
  int32_t c = sr_cursor(stream);
  if (g.pages[stream] != nullptr && c < sr_allocated(stream) && c < pages_held(stream)) {
    C_trns_mbxreadm_read(stream, c);
    sr_cursor(stream) = c + 1;
  }
  page_number(stream) += 1;
  return kOk;
}

int32_t C_trans_mbxreadf(int32_t stream) {
  if (sr_cursor(stream) >= pages_held(stream)) return kOk;
  clear_page_buffer(stream);
  next_word(stream) = 1;
  int32_t st = kOk;
  int32_t n = SYS_file_read(sr_handle(stream), page_buffer(stream), kPageBytes);
  if (n != kPageBytes) st = C_parts_mbxreadf_errorno(SYS_file_error());
  sr_cursor(stream) += 1;
  page_number(stream) += 1;
  return st;
}

int32_t C_trans_mbxalloc(int32_t stream, int32_t pages) {
  if (!valid_stream(stream) || pages < 0) return kBadArgument;
  if (pages == 0 || (g.pages[stream] != nullptr && pages <= sr_allocated(stream))) return kOk;
  if (!C_trans_mbxalloc_alloc(stream, pages)) {
    C_trans_mbxfree();
    return kNoMemory;
  }
  return kOk;
}

void C_trans_mbxfree() {
  C_trans_mbxfree_free(1);
  C_trans_mbxfree_free(2);
}
