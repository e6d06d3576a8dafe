// Drawing-manager layer, start-up side: the drawing connection and the system-file
// values of the volume library.
//
// The connection is the drawing manager's own (IDM_idm_system_kqsocket); opening it
// again when the host already opened the manager is harmless. CFU_init_QueryFileData2
// reads a system file on every call, as KEY = VALUE lines (blanks around both are
// dropped, text after "*" is a comment), and answers the n-th value of a key.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/os/trace.h"
#include "platform/dm/startup.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

namespace {

const char* system_file(int32_t file) {
  switch (file) {
    case 1: return "\\KTOLVA\\KTOLVA3.SYS";
    case 2: return "\\KTOLVA\\KQFILE3.SYS";
    case 3: return "\\KTOLVA\\KQHC3.SYS";
    default: return nullptr;
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_dwg_socket(int32_t op) {
  kq_trace("call", "C_dwg_socket(%d)", op);
  int32_t code = 0;
  if (kq_fail_take("C_dwg_socket", &code)) return 1;
  if (op != 1 && op != 2) return 1;
  return IDM_idm_system_kqsocket(op) == 1 ? 0 : 1;
}

KQ_EXPORT int32_t CFU_init_MakeVVTable(void) {
  kq_trace("call", "CFU_init_MakeVVTable()");
  return 0;
}

KQ_EXPORT int32_t CFU_init_QueryFileData2(int32_t file, const char* key, int32_t n, char* value) {
  int32_t code = 0;
  if (kq_fail_take("CFU_init_QueryFileData2", &code)) return 1;
  const char* path = system_file(file);
  if (path == nullptr || key == nullptr || value == nullptr || n < 0) return 1;
  const int32_t fh = SYS_file_open(path, "r", 1);
  if (fh == 0) return 1;
  int32_t seen = 0, rc = 1;
  char line[1025];
  try {
    while (rc != 0 && SYS_file_getln(fh, line, sizeof line) == 0) {
      std::string_view l = line;
      if (std::size_t star = l.find('*'); star != std::string_view::npos) l = l.substr(0, star);
      const std::size_t eq = l.find('=');
      if (eq == std::string_view::npos || !same_key(trim(l.substr(0, eq)), key)) continue;
      if (seen++ < n) continue;
      std::string_view v = trim(l.substr(eq + 1));
      if (v.size() > 256) v = v.substr(0, 256);
      std::memcpy(value, v.data(), v.size());
      value[v.size()] = '\0';
      rc = 0;
    }
  } catch (...) {
    rc = 1;
  }
  SYS_file_close(fh);
  return rc;
}
