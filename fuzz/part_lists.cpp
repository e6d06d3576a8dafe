// Fuzz target of the other drawing's work-file pages (C_parts_getaptre) and of the
// catalogue reader over a library drawing (C_parts_getinfpa, source 2). The input's
// first two bytes choose the page (first line, page size); the rest is a work file
// read as it stands, then the same bytes as the drawing's parts the library writes.
// Every page must keep its count within the page, each line terminated within its
// slot, and no work file may be left behind by the reader.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqparts_lists.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/sys.h"

namespace {

std::string g_root;

void setup() {
  if (!g_root.empty()) return;
  char t[] = "/tmp/kq_fuzz_lists_XXXXXX";
  g_root = ::mkdtemp(t);
  std::string c = g_root + "/c";
  ::mkdir(c.c_str(), 0700);
  c += "/KTOLVA";
  ::mkdir(c.c_str(), 0700);
  kq_os_set_root(g_root.c_str());
  kq_drm_set_volume(1, 2, 0);
  const int32_t right = 0;
  kq_drm_logon(&right, 1);
}

void check_page(int32_t count, int32_t p) {
  if (count > p + 1) std::abort();
  for (int32_t k = 0; k < kq::parts::kPageLines; ++k)
    if (std::memchr(kq_parts_page_line(k), '\0', kq::parts::kLineBytes) == nullptr) std::abort();
}

int work_files() {
  int n = 0;
  DIR* d = ::opendir((g_root + "/c/KTOLVA").c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += e->d_name[0] != '.';
  if (d) ::closedir(d);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  if (size < 2 || size > (1u << 16)) return 0;
  const int32_t first = 1 + data[0] % 80, p = 1 + data[1] % 28;
  data += 2;
  size -= 2;
  const std::string file = g_root + "/c/KTOLVA/F.APL";
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const int32_t h = SYS_file_open("C:\\KTOLVA\\F.APL", "rb", 0);
  if (h != 0) {
    for (int32_t f : {1, first, first + p}) {
      int32_t count = 0;
      const int32_t r = C_parts_getaptre(h, f, f + p - 1, &count);
      if (r != 0 && r != 205) std::abort();
      check_page(count, p);
    }
    SYS_file_close(h);
  }
  std::remove(file.c_str());
  // The same bytes as the library drawing's parts, through the catalogue reader.
  const int32_t n = static_cast<int32_t>(size / KQ_PARTS2_ITEM);
  kq_parts2_set_drawing("G", "U", "D", n > 0 ? data : nullptr, n);
  PartsLibrary lib{};
  std::memcpy(lib.group, "G   ", 4);
  std::memcpy(lib.user, "U     ", 6);
  int32_t count = 0, positions[30];
  PartsCatalogue recs[30];
  if (C_parts_getinfpa(1, 2, 1, lib, "D", 0, 0, &count, positions, recs) == 0) {
    if (count != n) std::abort();
    const int32_t r = C_parts_getinfpa(2, 2, 1, lib, "D", first, first + p - 1, &count, positions, recs);
    if (r != 0 && r != 205) std::abort();
    check_page(count, p);
  }
  C_parts_getinfpa(9, 2, 1, lib, "", 0, 0, &count, positions, recs);
  if (work_files() != 0) std::abort();
  return 0;
}
