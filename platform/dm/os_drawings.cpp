// Drawing manager stand-in: the store's list of OS-file drawings (table os_drawings),
// so that a call record carrying only its path's first characters still finds its
// drawing when it is not the one the last OS-form drawing check was asked for (a
// reference part's source after a restart, or another source than the one checked in
// the same run).
//
// A row is (volume, folder path, file name), both names upper-cased (Shift-JIS pairs
// kept), "/" read as "\", the path without trailing separators and with one leading
// "\". Rows are noted when an OS-file drawing is filed and when a call of a checked
// one succeeds; a look-up answers only when exactly one row of the volume and file
// has a path starting with the record's characters, so an ambiguous record opens
// nothing. Values reach SQL only as bound parameters.
#include <string>
#include <vector>

#include "platform/dm/dm_internal.h"


namespace {

kqdm::Db* table() {
  kqdm::Db* db = kqdm::state().db;
  if (db == nullptr) return nullptr;
  if (kqdm::exec(db,
                 kqdm::kOsDrawingsTable) != 0)
    return nullptr;
  return db;
}

std::string folded(std::string_view text) {
  std::string s = kqdm::upper_sjis(text);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace

namespace kqdm {

std::string os_drawing_path(std::string_view path) {
  std::string p = folded(path);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty() || p.front() != '\\') p.insert(p.begin(), '\\');
  return p;
}

int32_t os_drawing_note(int32_t volume, std::string_view path, std::string_view file) {
  Db* db = table();
  if (db == nullptr) return -1;
  StoreCall call;
  Stmt w(db, "INSERT OR IGNORE INTO os_drawings(vol_no, path, file) VALUES(?, ?, ?)");
  w.integer(1, volume).blob(2, os_drawing_path(path)).blob(3, folded(file));
  return w.step() == SQLITE_DONE && !call.failed() ? 0 : -1;
}

int32_t os_drawing_find(int32_t volume, std::string_view start, std::string_view file, std::string* path) {
  path->clear();
  Db* db = table();
  if (db == nullptr) return -1;
  StoreCall call;
  std::string lead = folded(start);
  if (!lead.empty() && lead.front() != '\\') lead.insert(lead.begin(), '\\');
  std::vector<std::string> found;
  Stmt q(db, "SELECT path FROM os_drawings WHERE vol_no = ? AND file = ? ORDER BY n");
  q.integer(1, volume).blob(2, folded(file));
  while (q.row()) {
    const std::string p = q.col_blob(0);
    // The row's path with a closing "\" so that a record's "\DWGS\" matches "\DWGS".
    if ((p + "\\").compare(0, lead.size(), lead) == 0) found.push_back(p);
  }
  if (call.failed()) return -1;
  if (found.size() != 1) return 1;
  *path = found.front();
  return 0;
}

}  // namespace kqdm
