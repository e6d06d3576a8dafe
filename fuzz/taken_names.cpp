// Fuzz target for the names drawings are taken in under, from a file of drawings
// (IDM_idm_dmndos_fromfile) and from one operating-system file as the archive import
// stores it (IDM_idm_model_fromfile): input byte 0 picks the path, the rest is the name.
// Whatever the name, the store afterwards holds only names in the fixed-field form
// (20 bytes under the default fields, upper case, no control byte, wildcard, comma or
// path separator), the drawing A1 exactly once, and a refused name adds no row.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/dm_fuzz_common.h"
#include "kq/kqidm.h"

namespace {

namespace fs = std::filesystem;

fs::path g_root;
std::vector<IDM_DWGREC> g_taken;

int32_t log_one(const void* entry, int32_t code) {
  if (code == 0) g_taken.push_back(*static_cast<const IDM_DWGREC*>(entry));
  return 1;
}

void set_up() { g_root = dm_fuzz_root("names", "drawing V1 G1 U1 A1\n"); }

// The names of the store's drawings, read on a connection of its own.
std::vector<std::string> stored_names() {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((g_root / "kqdm.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM drawings", -1, &s, nullptr) != SQLITE_OK) std::abort();
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

void check_store(size_t rows_before, size_t taken) {
  const std::vector<std::string> names = stored_names();
  if (names.size() != rows_before + taken) std::abort();  // a refused name added a row
  int a1 = 0;
  for (const std::string& n : names) {
    if (n.size() != 20) std::abort();
    bool lead = false;  // inside a double-byte character
    for (unsigned char c : n) {
      if (lead) {
        lead = false;
        continue;
      }
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        lead = true;
        continue;
      }
      if (c < 0x20 || c == 0x7F || std::strchr("*?,/\\", c) || (c >= 'a' && c <= 'z')) std::abort();
    }
    if (n == std::string("A1") + std::string(18, ' ')) ++a1;
  }
  if (a1 != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (set_up(), true);
  (void)ready;
  if (size < 1 || size > 80) return 0;
  const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t before = stored_names().size();
  IDM_DWGREC dest{};
  IDM_idm_idmmodel_putVol(1, &dest, 1);
  IDM_idm_idmmodel_putGroup(1, &dest, "G1");
  IDM_idm_idmmodel_putUser(1, &dest, "U1");
  g_taken.clear();
  const fs::path bytes = g_root / "one.dwg";
  std::ofstream(bytes, std::ios::binary | std::ios::trunc) << "BYTES";
  if (data[0] & 1) {
    if (name.size() > 50) return 0;
    IDM_DWGREC rec = dest;
    std::memcpy(rec.name, name.data(), name.size());
    if (IDM_idm_model_fromfile(&rec, bytes.c_str()) == 0) g_taken.push_back(rec);
  } else {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "KQDOS\t1\nD\t";
    for (unsigned char c : name) text += {digits[c >> 4], digits[c & 15]};
    text += "\t5\nBYTES\n";
    const fs::path in = g_root / "in.kqdos";
    std::ofstream(in, std::ios::binary | std::ios::trunc) << text;
    if (IDM_idm_dmndos_fromfile(in.c_str(), &dest, log_one) != 1) std::abort();
  }
  check_store(before, g_taken.size());
  // Back to A1 alone: every drawing but A1 is deleted again.
  const std::vector<std::string> names = stored_names();
  IDM_LIST list{};
  IDM_idm_idmmem_init(&list, 1);
  if (IDM_idm_idmmem_allocate(&list, static_cast<int32_t>(names.size())) != 1) std::abort();
  auto* e = static_cast<IDM_DWGREC*>(list.entries);
  for (const std::string& n : names) {
    if (n == std::string("A1") + std::string(18, ' ')) continue;
    IDM_DWGREC r = dest;
    std::memcpy(r.name, n.data(), n.size());
    e[list.count++] = r;
  }
  if (list.count > 0) IDM_idm_model_delete(&list, nullptr);
  IDM_idm_idmmem_free(&list);
  return 0;
}
