// Front end: saving the target list to a request file and loading one into targets.
//
//   dmnwin_request_save, dmnwin_request_load, dmnwin_request_write, dmnwin_request_read,
//   dmnwin_request_identity
//
// A request file is the request library's (QUE_que_*), the same the batch programs read
// with QUE=. The old file is never touched until its replacement is whole: new
// requests, the old file's bytes first when appending, go into a new file made
// exclusively in the old file's own folder, which is renamed over the old path only
// when every request went in. A failure shows string 92, removes that file and leaves
// the old one byte for byte. An empty group, user or drawing is written as "*": "*"
// means every group, user or drawing to the batch walk too, where an empty field would
// mean the previous request's. A load hands its targets to the list in blocks of
// 1,024 (one toolkit call and one count update a block), and hands over what it holds
// before any window is shown, so a question or an error finds every target read so far
// in the list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/kqidm.h"
#include "platform/os/sys.h"
#include "src/kqdmn/dmnwin/dmnwin.h"

namespace {

const char* string_of(DmnContext* ctx, int32_t n) {
  const char* s = UI_uiapi_FindStringById(ctx->resource, n);
  return s ? s : "";
}

void show(DmnContext* ctx, int32_t n) {
  int32_t answer = 0;
  dmnwin_message(ctx->resource, 1, string_of(ctx, n), DMN_MSG_INFO, &answer);
}

// Free space the append needs on the drive of the old file and of the new one, in the
// system layer's units (KiB).
constexpr double kAppendRoom = 512;

// Targets a load hands to the list in one call.
constexpr std::size_t kLoadBlock = 1024;

// Copies every byte of the old file to the new one's descriptor; false on any failure.
bool copy_old(const std::string& path, int to) {
  const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(from);
  return ok;
}

}  // namespace

void dmnwin_request_identity(const DmnTarget* t, char (&identity)[QUE_ID_SIZE]) {
  std::memset(identity, 0, sizeof identity);
  auto put = [&](std::size_t at, const char* field, std::size_t width, bool star_when_empty) {
    std::size_t n = strnlen(field, width);
    if (n == 0 && star_when_empty) {
      identity[at] = '*';
      return;
    }
    std::memcpy(identity + at, field, n);
  };
  put(QUE_ID_VOL, t->vol, sizeof t->vol - 1, false);
  put(QUE_ID_GROUP, t->group, sizeof t->group - 1, true);
  put(QUE_ID_USER, t->user, sizeof t->user - 1, true);
  put(QUE_ID_DWG, t->drawing, sizeof t->drawing - 1, true);
}

int32_t dmnwin_request_write(const char* path, DmnContext* ctx) {
  if (!path || !*path) return 0;
  struct stat old {};
  const bool exists = ::lstat(path, &old) == 0;
  bool append = false;
  if (exists) {
    int32_t answer = DMN_ANSWER_CANCEL;
    dmnwin_message(ctx->resource, 1, string_of(ctx, 123), DMN_MSG_THREE, &answer);
    if (answer != DMN_ANSWER_SECOND && answer != DMN_ANSWER_YES) return 0;
    // Replace and append both need a plain file that may be written.
    if (!S_ISREG(old.st_mode) || ::access(path, W_OK) != 0) return show(ctx, 92), 0;
    append = answer == DMN_ANSWER_YES;
  }
  char folder[kDmnPathMax];
  if (!dmnwin_folder_of(path, folder, sizeof folder)) std::snprintf(folder, sizeof folder, "./");
  if (append) {
    const double here = SYS_file_dspace(path, 2), there = SYS_file_dspace(folder, 2);
    if (here < kAppendRoom || there < kAppendRoom) return show(ctx, 92), 0;
  }
  // The new file: made exclusively beside the old one, so the rename stays on its drive.
  std::string work = std::string(folder) + ".kqdmn-requests-XXXXXX";
  const int fd = ::mkostemp(work.data(), O_CLOEXEC);
  if (fd < 0) return show(ctx, 92), 0;
  bool ok = ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644) == 0;
  if (ok && append) ok = copy_old(path, fd);
  if (::close(fd) != 0) ok = false;
  const int32_t h = ok ? QUE_que_FileOpen(work.c_str(), 3) : 0;
  if (!h) {
    QUE_que_FileClose(h);
    ::unlink(work.c_str());
    return show(ctx, 92), 0;
  }
  DmnTarget t;
  for (int32_t n = 1; ok && dmnwin_targets_get(n, &t, ctx) == 1; ++n) {
    char identity[QUE_ID_SIZE];
    dmnwin_request_identity(&t, identity);
    const int32_t count = t.count < 0 ? 0 : t.count > QUE_ENTRY_MAX ? QUE_ENTRY_MAX : t.count;
    if (QUE_que_PutQueue(h, t.status, identity, t.block, count, &t.entries[0][0]) != 0) ok = false;
  }
  if (QUE_que_FileClose(h) != 1) ok = false;
  if (!ok || ::rename(work.c_str(), path) != 0) {
    ::unlink(work.c_str());
    return show(ctx, 92), 0;
  }
  return 1;
}

int32_t dmnwin_request_read(const char* path, DmnContext* ctx) {
  const int32_t h = path ? QUE_que_FileOpen(path, 1) : 0;
  if (!h) {
    QUE_que_FileClose(h);
    return show(ctx, 92), 0;
  }
  // The targets go into the list in blocks; every window shown on the way (a question,
  // an error) finds the list holding all that were read before it.
  DmnTargetBatch batch;
  DmnTarget t;  // rebuilt from zero for every request
  int32_t added = 0;
  auto flush = [&] { added += dmnwin_target_batch_flush(&batch, ctx); };
  for (;;) {
    int32_t status = 0, count = 0;
    char identity[QUE_ID_SIZE];
    char block[QUE_BLOCK_SIZE];
    char entries[QUE_ENTRY_MAX][QUE_ENTRY_SIZE];
    const int32_t r = QUE_que_GetQueue(h, &status, identity, block, &count, &entries[0][0]);
    if (r == 1) break;
    if (r != 0) {
      flush();
      show(ctx, 178);
      break;
    }
    if (status == 1) {
      flush();
      int32_t answer = 0;
      dmnwin_message(ctx->resource, 1, string_of(ctx, 15), DMN_MSG_YESNO, &answer);
      if (answer != DMN_ANSWER_YES) break;
      continue;
    }
    if (status != 0) continue;
    // Every identity field ends inside its own width, whatever the file held.
    for (std::size_t end : {QUE_ID_GROUP - 1, QUE_ID_USER - 1, QUE_ID_DWG - 1, QUE_ID_SIZE - 1}) identity[end] = 0;
    if (dmnwin_target_make(identity + QUE_ID_VOL, identity + QUE_ID_GROUP, identity + QUE_ID_USER,
                           identity + QUE_ID_DWG, &t) != 1) {
      flush();
      show(ctx, 178);
      break;
    }
    t.status = 0;
    t.count = count < 0 ? 0 : count > QUE_ENTRY_MAX ? QUE_ENTRY_MAX : count;
    std::memcpy(t.block, block, sizeof t.block);
    std::memcpy(t.entries, entries, sizeof(t.entries[0]) * static_cast<std::size_t>(t.count));
    dmnwin_target_batch_put(&batch, &t);
    if (batch.copies.size() >= kLoadBlock) flush();
  }
  flush();
  if (added > 0) dmnwin_targets_select_all(ctx);
  QUE_que_FileClose(h);
  return 1;
}

int32_t dmnwin_request_save(UI_HANDLE, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  if (dmnwin_targets_empty(ctx)) return show(ctx, 128), 0;
  char path[kDmnPathMax];
  if (dmnwin_file_dialog(ctx->resource, ctx->main, string_of(ctx, 124), string_of(ctx, 125), string_of(ctx, 126), 0,
                         0, nullptr, path, sizeof path) == 1)
    dmnwin_request_write(path, ctx);
  return 0;
}

int32_t dmnwin_request_load(UI_HANDLE, UI_EVENT*, void* datum) {
  DmnContext* ctx = static_cast<DmnContext*>(datum);
  char path[kDmnPathMax];
  if (dmnwin_file_dialog(ctx->resource, ctx->main, string_of(ctx, 124), string_of(ctx, 125), string_of(ctx, 126), 1,
                         0, nullptr, path, sizeof path) == 1)
    dmnwin_request_read(path, ctx);
  return 0;
}
