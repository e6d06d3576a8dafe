// KQMLT transfer buffer: the lazy-file transfer engine.
//
//   Engine entries  C_trans_bfopen, C_trans_bfclos, C_trans_bfnxtb, C_trans_bfcpyd,
//                   C_trans_bfcpyc, C_trans_bfnxtb_status
//
// Chosen for the whole process when "TRANS_V3SIM" is present at the first open, the
// engine keeps the streams, pages, cells and records of the page storage (the cell,
// header, data-word and record operations are the shared ones of the transfer buffer)
// but stores pages differently: a stream lives only in its page buffer in IOBF2 until
// its first page fills, and only then gets a work file (".BFH" or ".BFD" in the product
// folder of the work volume, named in DTFLE). A transfer whose streams fit one page each
// makes no file at all. Close with keep writes the last page of a stream that has a
// file; a stream of one page stays in its buffer for the reader.
//
// IOBF2 byte 40 holds the mode of the last open (1 writing, 2 reading) and byte 32816
// the work volume letter. DTFLE words 0 and 1 are the work files' handles, bytes 8 and
// 268 their paths.
//
// Failures. Every page store and load on a work file is checked; the first failure is
// kept and handed to the page storage's C_trans_mbxwrite / C_trans_mbxread (205, 213 or
// 261 by the OS error, as the page storage maps them), so the writer and reader end
// with it instead of losing data. Open and close report 1 for a failed file read, write
// or close. Only a buffer opened for writing is flushed at a close with keep (a flush
// after reading would store the page just read over the next kept page). An open for
// writing first deletes the work files an older buffer left in DTFLE, so a kept buffer
// that is never read leaves no orphan files behind.
#include <cstdio>
#include <cstring>

#include "kq/kqtrans.h"
#include "src/kqmlt/trans/lazy_engine.h"
#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_internal.h"
#include "src/kqmlt/trans/transfer_writer.h"

// The transfer frame in BFTEL, shared by the writer, the reader and the engine. (It
// lives here so that every build that holds the writer or the reader holds the engine.)
namespace kq::trans {

constexpr double kIdentity[5] = {0.0, 0.0, 1.0, 0.0, 1.0};

void bftel_get(double* from5, double* to5) {
  if (from5 != nullptr) std::memcpy(from5, BFTEL.b, 40);
  if (to5 != nullptr) std::memcpy(to5, BFTEL.b + 40, 40);
}
void bftel_set(const double* from5, const double* to5) {
  if (from5 != nullptr) std::memcpy(BFTEL.b, from5, 40);
  if (to5 != nullptr) std::memcpy(BFTEL.b + 40, to5, 40);
}
int32_t& bftel_flag() { return BFTEL.w[20]; }
bool is_identity(const double* f) {
  for (int i = 0; i < 5; ++i)
    if (f[i] != kIdentity[i]) return false;
  return true;
}

}  // namespace kq::trans

namespace {

using namespace kq::trans;

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;
constexpr int32_t kFileError = 205;
constexpr int32_t kDeviceError = 213;
constexpr int32_t kNoRoom = 261;

constexpr int kModeByte = 40;
constexpr int kVolumeByte = 32816;
constexpr int kPathBytes = 260;
constexpr const char* kExtension[3] = {"", ".BFH", ".BFD"};

int32_t g_status = kOk;  // first page failure not yet handed over

int32_t& open_mode_word() { return iobf2_word(kModeByte); }
int32_t& handle(int s) { return DTFLE.w[s - 1]; }
char* path(int s) { return reinterpret_cast<char*>(DTFLE.b + (s == 1 ? 8 : 268)); }

void note(int32_t st) {
  if (g_status == kOk) g_status = st;
}

int32_t write_error() {
  int32_t e = SYS_file_error();
  if (e == KQ_SYS_ENOSPC) return kNoRoom;
  if (e == KQ_SYS_EIO || e == KQ_SYS_EEOF) return kDeviceError;
  return kFileError;
}
int32_t read_error() {
  int32_t e = SYS_file_error();
  if (e == KQ_SYS_EIO || e == KQ_SYS_EEOF) return kDeviceError;
  return kFileError;
}

void clear_buffer(int s) { std::memset(page_buffer(s), 0, kPageBytes); }

void close_file(int s) {
  if (handle(s) != 0) SYS_file_close(handle(s));
  handle(s) = 0;
}

void delete_file(int s) {
  close_file(s);
  if (path(s)[0] != '\0') SYS_file_delete(path(s), 0);
  std::memset(path(s), 0, kPathBytes);
}

// The product folder on the work volume: from the path builder, or from the volume
// table while no path builder is linked.
bool work_folder(char* out, size_t size) {
  out[0] = '\0';
  int32_t volume = IOBF2.b[kVolumeByte];
  if (C_func2_rvpath != nullptr) {
    char path[260];
    if (C_func2_rvpath(path, volume, "KTOLVA", nullptr, 0) != 0) return false;
    const size_t n = std::strlen(path);
    if (n == 0 || n >= size) return false;
    std::memcpy(out, path, n + 1);
    return true;
  }
  const char* drive = IDM_idm_vvtbl_vvname(volume, 0);
  if (drive == nullptr || drive[0] == '\0') return false;
  int n = std::snprintf(out, size, "%s:\\KTOLVA", drive);
  return n > 0 && static_cast<size_t>(n) < size;
}

// Makes the stream's work file when its first page is stored.
int32_t make_file(int s) {
  delete_file(s);
  char folder[kPathBytes * 2] = {};
  char made[kPathBytes * 2] = {};
  if (!work_folder(folder, sizeof folder)) return kNoRoom;
  if (SYS_file_wfname(folder, kExtension[s], 0, made) != 0) return kNoRoom;
  size_t n = strnlen(made, sizeof made);
  if (n == 0 || n >= static_cast<size_t>(kPathBytes)) {
    if (n > 0 && n < sizeof made) SYS_file_delete(made, 0);
    return kNoRoom;
  }
  std::memcpy(path(s), made, n + 1);
  handle(s) = SYS_file_open(path(s), "w+b", 0);
  if (handle(s) == 0) {
    delete_file(s);
    return kNoRoom;
  }
  return kOk;
}

int32_t store_page(int s) {
  if (handle(s) == 0) {
    int32_t st = make_file(s);
    if (st != kOk) return st;
  }
  if (SYS_file_write(handle(s), page_buffer(s), kPageBytes) != kPageBytes) return write_error();
  return kOk;
}

int32_t load_page(int s) {
  if (SYS_file_read(handle(s), page_buffer(s), kPageBytes) != kPageBytes) return read_error();
  return kOk;
}

}  // namespace

KQ_EXPORT void C_trans_bfopen(int32_t mode, int32_t* status) {
  int32_t st = kOk;
  open_mode_word() = mode;
  IOBF2.b[kVolumeByte] = static_cast<unsigned char>(work_volume());
  g_status = kOk;
  curcell() = 0;
  if (mode == 1) {
    // An older buffer's work files go first: nothing else would ever delete them.
    delete_file(1);
    delete_file(2);
    for (int s = 1; s <= 2; ++s) {
      page_size(s) = kPageWords;
      pages_held(s) = page_number(s) = next_word(s) = 1;
      sr_cursor(s) = 0;
      clear_buffer(s);
    }
    ncell() = 0;
  } else if (mode == 2) {
    for (int s = 1; s <= 2; ++s) {
      page_number(s) = next_word(s) = 1;
      sr_cursor(s) = 1;
      if (pages_held(s) <= 1) continue;  // the one page is still in its buffer
      close_file(s);
      handle(s) = SYS_file_open(path(s), "r+b", 0);
      if (handle(s) == 0 || load_page(s) != kOk) {
        close_file(s);
        st = kFailed;
      }
    }
  }
  store_kind() = kStoreFiles;
  if (status != nullptr) *status = st;
}

KQ_EXPORT void C_trans_bfclos(int32_t mode, int32_t* status) {
  int32_t st = kOk;
  if (mode == 1) {
    for (int s = 1; s <= 2; ++s) {
      if (open_mode_word() == 1 && handle(s) != 0) {
        // The last page goes after the pages stored so far.
        if (store_page(s) != kOk) st = kFailed;
        pages_held(s) = page_number(s);
      }
      if (handle(s) != 0 && SYS_file_close(handle(s)) != 0) st = kFailed;
      handle(s) = 0;
    }
  } else if (mode == 2) {
    delete_file(1);
    delete_file(2);
    pages_held(1) = pages_held(2) = 1;
  }
  page_number(1) = page_number(2) = 1;
  next_word(1) = next_word(2) = 1;
  curcell() = 0;
  store_kind() = kStoreClosed;
  g_status = kOk;
  if (status != nullptr) *status = st;
}

KQ_EXPORT void C_trans_bfnxtb(int32_t op, int32_t stream, int32_t count) {
  if ((stream != 1 && stream != 2) || count < 1) return;
  int s = stream;
  if (op == 1) {
    int32_t st = store_page(s);
    if (st != kOk) note(st);
    page_number(s) += count;
    pages_held(s) = page_number(s);
    next_word(s) = 1;
    clear_buffer(s);
  } else if (op == 2) {
    if (sr_cursor(s) >= pages_held(s) || handle(s) == 0) return;
    clear_buffer(s);
    int32_t st = load_page(s);
    if (st != kOk) note(st);
    sr_cursor(s) += 1;
    page_number(s) += 1;
    next_word(s) = 1;
  }
}

extern "C" int32_t C_trans_bfnxtb_status(void) {
  int32_t st = g_status;
  g_status = kOk;
  return st;
}

KQ_EXPORT void C_trans_bfcpyd(int32_t op, const int32_t* container, int32_t, int32_t* status) {
  Variant v;
  v.lazy = true;
  int32_t st = kOk;
  if (container == nullptr) {
    st = 300;
  } else if (op == 1) {
    st = write_container(container, v);
  } else if (op == 2 || op == 12) {
    st = read_container(op == 2 ? 1 : 2, container, v);
  }
  if (status != nullptr) *status = st;
}

KQ_EXPORT void C_trans_bfcpyc(int32_t op, const int32_t* compound, int32_t* header_pos,
                              int32_t* data_pos, int32_t* creation_header, int32_t* length,
                              int32_t* scratch, int32_t* status) {
  Variant v;
  v.lazy = true;
  int32_t st = kOk;
  if (compound == nullptr || header_pos == nullptr || data_pos == nullptr) {
    st = 300;
  } else if (op == 1) {
    st = write_compound(1, compound, header_pos, data_pos, v);
  } else if (op == 2 || op == 12) {
    st = read_compound(op == 2 ? 1 : 2, const_cast<int32_t*>(compound), header_pos, data_pos,
                       creation_header, length, scratch);
  }
  if (status != nullptr) *status = st;
}
