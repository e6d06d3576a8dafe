// Fuzz target for the request-file reader (QUE_que_GetQueue): the input is a request
// file. Every record read must stay inside the caller's buffers (guard bytes around
// each are checked), end each identity field inside its width, give a count of 0 to 10
// and a result of 0, 1 or 2; a record read is written back (QUE_que_PutQueue) and must
// read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kq/kqidm.h"

namespace {

constexpr int kGuard = 32;
constexpr unsigned char kFill = 0xA5;

struct Record {
  unsigned char raw[kGuard + QUE_ID_SIZE + kGuard + QUE_BLOCK_SIZE + kGuard + QUE_ENTRY_SIZE * QUE_ENTRY_MAX + kGuard];
  char* identity() { return reinterpret_cast<char*>(raw + kGuard); }
  char* block() { return reinterpret_cast<char*>(raw + 2 * kGuard + QUE_ID_SIZE); }
  char* entries() { return reinterpret_cast<char*>(raw + 3 * kGuard + QUE_ID_SIZE + QUE_BLOCK_SIZE); }
  void fill() { std::memset(raw, kFill, sizeof raw); }
  bool guards_whole() const {
    const size_t at[4] = {0, kGuard + QUE_ID_SIZE, 2 * kGuard + QUE_ID_SIZE + QUE_BLOCK_SIZE,
                          3 * kGuard + QUE_ID_SIZE + QUE_BLOCK_SIZE + QUE_ENTRY_SIZE * QUE_ENTRY_MAX};
    for (size_t a : at)
      for (size_t i = 0; i < kGuard; ++i)
        if (raw[a + i] != kFill) return false;
    return true;
  }
};

std::string temp_path(const char* tag) {
  static std::string dir;
  if (dir.empty()) {
    char t[] = "/tmp/fuzz_request_XXXXXX";
    if (!::mkdtemp(t)) std::abort();
    dir = t;
  }
  return dir + "/" + tag;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = temp_path("in.que"), out = temp_path("out.que");
  write_file(in, data, size);
  const int32_t h = QUE_que_FileOpen(in.c_str(), 1);
  if (!h) std::abort();
  for (int records = 0; records < 10000; ++records) {
    Record r;
    r.fill();
    int32_t status = -7, count = -7;
    const int32_t got = QUE_que_GetQueue(h, &status, r.identity(), r.block(), &count, r.entries());
    if (!r.guards_whole()) std::abort();
    if (got == 1 || got == 2) break;
    if (got != 0) std::abort();
    if (count < 0 || count > QUE_ENTRY_MAX || status < 0) std::abort();
    const size_t ends[4] = {QUE_ID_GROUP - 1, QUE_ID_USER - 1, QUE_ID_DWG - 1, QUE_ID_SIZE - 1};
    for (size_t e : ends)
      if (r.identity()[e] != 0) std::abort();
    // What was read is written back and reads back the same.
    const int32_t w = QUE_que_FileOpen(out.c_str(), 2);
    if (!w) std::abort();
    if (QUE_que_PutQueue(w, status, r.identity(), r.block(), count, r.entries()) != 0) std::abort();
    QUE_que_FileClose(w);
    const int32_t again = QUE_que_FileOpen(out.c_str(), 1);
    Record b;
    b.fill();
    int32_t status2 = -1, count2 = -1;
    if (QUE_que_GetQueue(again, &status2, b.identity(), b.block(), &count2, b.entries()) != 0) std::abort();
    QUE_que_FileClose(again);
    if (status2 != status || count2 != count || std::memcmp(b.identity(), r.identity(), QUE_ID_SIZE) != 0 ||
        std::memcmp(b.block(), r.block(), QUE_BLOCK_SIZE) != 0 ||
        std::memcmp(b.entries(), r.entries(), QUE_ENTRY_SIZE * static_cast<size_t>(count)) != 0)
      std::abort();
  }
  QUE_que_FileClose(h);
  return 0;
}
