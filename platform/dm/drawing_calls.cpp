// Drawing utilities: volume, privilege and open checks, calling a stored drawing into
// a model, closing it, and filing a model.
//
//   C_drm_dcgethv, C_drm_volchk, C_drm_chkprv1, C_drm_drmchk, C_drm_volcut,
//   C_dwgut_dwgcall, C_dwgut_popcal_pre, C_dwgut_dwgclose, C_drm_flfile, C_dwg_sctlmd
//
// Each call is traced ("dwg <call> ...") and answers an armed failure code first.
// A drawing call asks the open check of nothing and checks no privilege: callers ask
// C_drm_chkprv1 (through the parts privilege map) before they call.
#include "platform/dm/drawing_calls.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/dm/dm_internal.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"


namespace {

struct Volume {
  int32_t kind = 0;
  int32_t version3 = 0;
};

struct Drm {
  std::map<int32_t, Volume> volumes;
  std::set<int32_t> privileges;
  std::map<std::string, std::pair<int32_t, int32_t>> states;  // id -> code, flags
  std::set<int32_t> open_models;
  std::map<int32_t, std::string> folders;
  KqDwgEncode encode = nullptr;
  KqDwgDecode decode = nullptr;
  int32_t (*make)(void) = nullptr;
  void (*close)(int32_t) = nullptr;
  // The OS-file drawing the last OS-form drawing check was asked for.
  struct OsDrawing {
    bool set = false;
    int32_t volume = 0;
    std::string path, file;
  } os_checked;
};

Drm& drm() {
  static Drm d;
  return d;
}

bool armed(const char* name, int32_t* code) {
  int32_t c = 0;
  if (!kq_fail_take(name, &c)) return false;
  *code = c;
  return true;
}

std::string id_text(const char* id, std::size_t width = 20) {
  return id != nullptr ? std::string(id, strnlen(id, width)) : std::string();
}

// Volume numbers are 1-254, as in the drawing manager's volume table: any other number
// names no volume, whatever a caller passes.
constexpr int32_t kLastVolume = 254;
bool volume_number(int32_t volume) { return volume >= 1 && volume <= kLastVolume; }

// The letter a volume's path starts with ('A' for 1, counting on past 'Z' from 'A').
char volume_letter(int32_t volume) { return static_cast<char>('A' + (volume - 1) % 26); }

// Largest drawing file the reader takes (bytes).
constexpr int32_t kMaxDrawingBytes = 1 << 30;

using Key = std::tuple<int32_t, int32_t, int32_t>;

// A drawing's row of the store (table drawing_rows): the volume its file lies on, the
// file's name in that volume's folder (empty: no file yet) and the times it was filed.
struct Row {
  bool found = false;
  int32_t volume = 0;
  std::string file;
  int64_t filings = 0;
};

kqdm::Db* store() { return kqdm::state().db; }

// The row of (b, c, d); false when the store cannot be read (no store, or a failure).
bool read_row(const Key& key, Row* row) {
  *row = Row{};
  if (store() == nullptr) return false;
  kqdm::StoreCall call;
  kqdm::Stmt q(store(), "SELECT vol_no, file, filings FROM drawing_rows WHERE b = ? AND c = ? AND d = ?");
  q.integer(1, std::get<0>(key)).integer(2, std::get<1>(key)).integer(3, std::get<2>(key));
  if (q.row()) {
    row->found = true;
    row->volume = static_cast<int32_t>(q.col_int(0));
    row->file = q.col_blob(1);
    row->filings = q.col_int(2);
  }
  return !call.failed() && q.ok();
}

// A file name as the filing makes it: "dwg-" digits, '-' and ".kqd", nothing that
// could lead out of the volume's folder.
bool plain_file_name(const std::string& name) {
  if (name.size() < 9 || name.size() > 80 || name.rfind("dwg-", 0) != 0) return false;
  if (name.compare(name.size() - 4, 4, ".kqd") != 0) return false;
  for (size_t i = 4; i + 4 < name.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == '-')) return false;
  return true;
}

// The path of a row's file, or "" when the row names none that can be read.
std::string row_path(const Row& row) {
  if (row.file.empty() || !plain_file_name(row.file)) return {};
  const auto folder = drm().folders.find(row.volume);
  return folder != drm().folders.end() ? folder->second + "/" + row.file : std::string();
}

// What next_file_number answers for a counter its own writes never make (a value that
// is not a whole number from 0 up, or one whose next number does not fit): damage.
constexpr int64_t kDamagedCounter = -1;

// The counter's stored value: true with the count (0 when none is stored yet), false
// for a value the filing never writes: anything but decimal digits, or a count whose
// next number would leave the 64-bit range.
bool counter_value(kqdm::Stmt& q, int64_t* n) {
  *n = 0;
  if (!q.row()) return true;
  const std::string text = q.col_blob(0);
  if (text.empty() || text.size() > 19) return false;
  int64_t v = 0;
  for (unsigned char ch : text) {
    if (!std::isdigit(ch)) return false;
    if (v > (INT64_MAX - 1 - (ch - '0')) / 10) return false;  // v * 10 + digit + 1 must fit
    v = v * 10 + (ch - '0');
  }
  *n = v;
  return true;
}

// The next number for a new file's name, counted in the store (so that names stay new
// across processes and restarts); 0 when the store cannot give one, kDamagedCounter
// (noted as damage, nothing written) when the stored count is out of range.
int64_t next_file_number() {
  kqdm::Db* db = store();
  if (kqdm::exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return 0;
  int64_t n = 0;
  bool in_range = true;
  {
    kqdm::Stmt q(db, "SELECT CAST(value AS TEXT) FROM config WHERE key = 'dwgfiles'");
    in_range = counter_value(q, &n);
  }
  if (!in_range) {
    kqdm::exec(db, "ROLLBACK");
    kqdm::note_damage("config dwgfiles holds a file counter out of range");
    return kDamagedCounter;
  }
  ++n;
  {
    kqdm::Stmt w(db, "INSERT OR REPLACE INTO config VALUES('dwgfiles', ?)");
    w.text(1, std::to_string(n));
    if (w.step() != SQLITE_DONE) n = 0;
  }
  if (n == 0 || kqdm::exec(db, "COMMIT") != SQLITE_OK) {
    kqdm::exec(db, "ROLLBACK");
    return 0;
  }
  return n;
}

// commit_row's answer when a drawing filed as new has gained a row since question 0
// was passed over (another filing of the same drawing committed first).
constexpr int32_t kRowAppeared = -1;

// The commit of a filing: the row names the new file (or keeps its file when none was
// written) and counts one more filing, in one transaction. The row's earlier file is
// given back in *old. A filing that found no row (`as_new`) reads the row again inside
// the transaction and changes nothing when one is there now: kRowAppeared. 0, or 300
// when the store refuses the change. `id20`: the drawing id the drawing is filed by
// (nullptr when filed by its numbers), noted for a parts registration of this process.
int32_t commit_row(const Key& key, int32_t volume, const std::string& file, bool as_new, Row* old,
                   const char* id20, std::string_view image) {
  kqdm::Db* db = store();
  if (kqdm::exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return 300;
  bool ok = read_row(key, old);
  if (ok && as_new && old->found) {
    kqdm::exec(db, "ROLLBACK");
    return kRowAppeared;
  }
  if (ok) {
    kqdm::Stmt w(db,
                 "INSERT INTO drawing_rows(b, c, d, vol_no, file, filings) VALUES(?1, ?2, ?3, ?4, ?5, 1) "
                 "ON CONFLICT(b, c, d) DO UPDATE SET vol_no = ?4, file = ?5, filings = drawing_rows.filings + 1");
    w.integer(1, std::get<0>(key)).integer(2, std::get<1>(key)).integer(3, std::get<2>(key));
    if (file.empty()) {
      w.integer(4, old->found ? old->volume : volume);
      if (old->file.empty()) w.null(5);
      else w.blob(5, old->file);
    } else {
      w.integer(4, volume).blob(5, file);
    }
    ok = w.step() == SQLITE_DONE;
  }
  // On a server the image is a row of its own, written and its predecessor dropped in
  // the transaction of the drawing's row: a workstation shares no folder.
  if (ok && kqdm::on_server(db) && !file.empty()) {
    kqdm::Stmt i(db, "INSERT INTO drawing_images(vol_no, file, bytes) VALUES(?, ?, ?)");
    i.integer(1, volume).blob(2, file).blob(3, image);
    ok = i.step() == SQLITE_DONE;
    if (ok && old->found && !old->file.empty() && old->file != file) {
      kqdm::Stmt d(db, "DELETE FROM drawing_images WHERE vol_no = ? AND file = ?");
      d.integer(1, old->volume).blob(2, old->file);
      ok = d.step() == SQLITE_DONE;
    }
  }
  // A parts registration of this process pending on the catalogue is filed with it,
  // under the id the drawing was filed by.
  if (ok) ok = ::kqdm::catalogue_journal_filed(db, id20) == 0;
  if (!ok || kqdm::exec(db, "COMMIT") != SQLITE_OK) {
    kqdm::exec(db, "ROLLBACK");
    return 300;
  }
  return 0;
}

// A drawing image read into a new model: 0, or the reader's code.
int32_t decode_image(const unsigned char* bytes, int32_t length, int32_t* model) {
  const int32_t rc = drm().decode(bytes, length, model);
  kq_trace("dwg", "drawing file read: %d", rc);
  if (rc != 0) return rc;
  drm().open_models.insert(*model);
  return 0;
}

// Reads a drawing file into a new model: 0, or the reader's code (300 refused).
int32_t load_file(const std::string& path, int32_t* model) {
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  if (kq_os_read_whole(path.c_str(), kMaxDrawingBytes, &bytes, &length) != 0) return 300;
  const int32_t rc = decode_image(bytes, length, model);
  std::free(bytes);
  return rc;
}

// Reads the file a row names into a new model: from the volume's folder, or on a server
// the image row of the same name. 0, or 300 for a file that cannot be reached or read.
int32_t load_row(const Row& row, int32_t* model) {
  if (!kqdm::on_server(store())) {
    const std::string path = row_path(row);
    return path.empty() ? 300 : load_file(path, model);
  }
  kqdm::StoreCall call;
  kqdm::Stmt q(store(), "SELECT bytes FROM drawing_images WHERE vol_no = ? AND file = ?");
  q.integer(1, row.volume).blob(2, row.file);
  if (!q.row() || call.failed()) return 300;
  const std::string image = q.col_blob(0);
  if (image.size() > kMaxDrawingBytes) return 300;
  return decode_image(reinterpret_cast<const unsigned char*>(image.data()), static_cast<int32_t>(image.size()), model);
}


// Writes the model as a new file of the volume's folder; its name in *name. 0, 212
// without memory, 300 when the file cannot be written (nothing is left of it), 185
// when the store's file counter is damaged (nothing is written).
// On a server the image is handed back in *image for the row's commit to store.
int32_t write_file(int32_t model, int32_t volume, const Key& key, std::string* name, std::string* image) {
  const bool server = kqdm::on_server(store());
  const auto folder = drm().folders.find(volume);
  if (!server && folder == drm().folders.end()) return 300;
  const int64_t number = next_file_number();
  if (number == kDamagedCounter) return kqdm::kServerError;
  if (number == 0) return 300;
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  const int32_t rc = drm().encode(model, &bytes, &length);
  if (rc != 0) return rc == 212 ? 212 : 300;
  char text[96];
  std::snprintf(text, sizeof text, "dwg-%d-%d-%d-%lld.kqd", std::get<0>(key), std::get<1>(key), std::get<2>(key),
                static_cast<long long>(number));
  if (server) {
    image->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    std::free(bytes);
    *name = text;
    return 0;
  }
  const std::string path = folder->second + "/" + text;
  const int32_t w = kq_os_write_new(path.c_str(), bytes, length);
  std::free(bytes);
  kq_trace("dwg", "drawing file written: %d", w);
  if (w != 0) return 300;
  *name = text;
  return 0;
}

// Question 0, asked when the drawing exists: 0 when the answer is to replace it, else
// the filing's result (31 the old drawing is kept, 300 any other answer).
int32_t ask_replace(KqDwgCallback cb, int32_t model, int32_t volume, const Key& key) {
  const int32_t answer =
      cb != nullptr ? cb(0, model, volume, std::get<0>(key), std::get<1>(key), std::get<2>(key), 31) : 1;
  kq_trace("dwg", "question 0 answered %d", answer);
  if (answer == 2) return 0;
  return answer == 1 ? 31 : 300;
}

// Files the model as drawing (b, c, d): the new file first, then the row's commit, and
// only then the old file removed. Whatever fails, the row names a whole file. A drawing
// filed as new (`as_new`: no row when the filing began) that another filing has made
// meanwhile is a filing of an existing drawing: question 0 is asked then, no
// transaction held, and only its answer 2 lets the commit replace the other filing.
int32_t file_drawing(int32_t model, int32_t volume, const Key& key, bool as_new, KqDwgCallback cb,
                     const char* id20) {
  std::string name, image;
  const bool server = kqdm::on_server(store());
  if (drm().encode != nullptr && (server || drm().folders.count(volume) != 0)) {
    const int32_t rc = write_file(model, volume, key, &name, &image);
    if (rc != 0) return rc;
  }
  const std::string fresh = name.empty() || server ? std::string() : drm().folders[volume] + "/" + name;
  Row old;
  int32_t rc = commit_row(key, volume, name, as_new, &old, id20, image);
  if (rc == kRowAppeared) {
    kq_trace("dwg", "drawing %d.%d.%d filed meanwhile", std::get<0>(key), std::get<1>(key), std::get<2>(key));
    rc = ask_replace(cb, model, volume, key);
    if (rc == 0) rc = commit_row(key, volume, name, false, &old, id20, image);
  }
  if (rc != 0) {
    if (!fresh.empty()) std::remove(fresh.c_str());
    return rc == 31 ? 31 : 300;
  }
  if (!name.empty() && !server) {
    const std::string before = row_path(old);
    if (!before.empty() && before != fresh) std::remove(before.c_str());
  }
  return 0;
}

// The drawing's key of an id text "B.C.D" (blanks after it allowed).
bool id_key(const std::string& id, Key* key) {
  std::string t = id;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  int32_t b = 0, c = 0, d = 0;
  char rest = 0;
  if (std::sscanf(t.c_str(), "%d.%d.%d%c", &b, &c, &d, &rest) != 3 || b < 0 || c < 0 || d < 0) return false;
  *key = Key{b, c, d};
  return true;
}

int32_t open_model(int32_t* model) {
  const int32_t m = drm().make != nullptr ? drm().make() : 0;
  if (m == 0) return 200;
  drm().open_models.insert(m);
  *model = m;
  return 0;
}

// ---- drawings by name ----
// A drawing named by its volume, group (4), user (6) and drawing id (20) has the row
// (-1, volume, n) of drawing_rows, n its number in table drawing_names (made by the
// first filing by name). Names are kept without trailing blanks; bound values only.
constexpr int32_t kNamedRow = -1;

std::string name_field(const char* text, size_t width) {
  std::string t = text != nullptr ? std::string(text, strnlen(text, width)) : std::string();
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The id of a call as traced: an OS-form call (no group) names its file by up to 24
// characters, which are read and shown whole; a drawing id has 20.
std::string call_id_text(const char* group, const char* id) {
  return id_text(id, name_field(group, 4).empty() ? 24 : 20);
}

bool plain_name(const std::string& t) {
  for (unsigned char ch : t)
    if (ch < 0x20 || ch == 0x7f) return false;
  return true;
}

// 1 and the row's key for a stored name, 0 for a name not stored (with make: stored
// now), -1 when the store cannot be read or written, -2 for an empty id or a name with
// control bytes, or (with make) a new name holding a wildcard.
int32_t name_key(int32_t volume, const char* group, const char* user, const char* id20, bool make, Key* key) {
  const std::string g = name_field(group, 4), u = name_field(user, 6), d = name_field(id20, 20);
  // An empty group is the OS form of a call: a drawing named without one could be filed
  // but never called back by its name.
  if (d.empty() || g.empty() || !plain_name(g) || !plain_name(u) || !plain_name(d)) return -2;
  if (store() == nullptr) return -1;
  kqdm::StoreCall call;
  if (kqdm::exec(store(),
                 kqdm::kDrawingNamesTable) !=
      SQLITE_OK)
    return -1;
  for (int pass = 0; pass < 2; ++pass) {
    {
      kqdm::Stmt q(store(), "SELECT n FROM drawing_names WHERE vol_no = ? AND grp = ? AND usr = ? AND dwg = ?");
      q.integer(1, volume).blob(2, g).blob(3, u).blob(4, d);
      if (q.row()) {
        *key = Key{kNamedRow, volume, static_cast<int32_t>(q.col_int(0))};
        return pass == 0 ? 1 : 0;
      }
      if (call.failed() || !q.ok()) return -1;
    }
    if (!make || pass == 1) return 0;
    if (!kqdm::new_name_free(d)) return -2;  // a new drawing's name holds no wildcard
    kqdm::Stmt w(store(), "INSERT OR IGNORE INTO drawing_names(vol_no, grp, usr, dwg) VALUES(?, ?, ?, ?)");
    w.integer(1, volume).blob(2, g).blob(3, u).blob(4, d);
    if (w.step() != SQLITE_DONE || call.failed()) return -1;
  }
  return -1;
}

// Files the model as the drawing of key: question 0 first when the drawing exists.
int32_t file_key(int32_t model, int32_t volume, const Key& key, KqDwgCallback cb, const char* id20) {
  Row row;
  if (!read_row(key, &row)) return 300;
  if (row.found) {
    const int32_t rc = ask_replace(cb, model, volume, key);
    if (rc != 0) return rc;  // 31: the drawing exists and is kept
  }
  return file_drawing(model, volume, key, !row.found, cb, id20);
}

// A folder path of the store of OS-file drawings as its writers make it: names without
// a control byte, none of them "." or "..".
bool plain_os_folder(const std::string& folder) {
  std::size_t from = 0;
  while (from <= folder.size()) {
    std::size_t end = folder.find_first_of("\\/", from);
    if (end == std::string::npos) end = folder.size();
    const std::string_view name(folder.data() + from, end - from);
    if (name == "." || name == "..") return false;
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7F) return false;
    from = end + 1;
  }
  return true;
}

// An OS-file drawing (an empty group): the call record carries only the path's first
// characters. A record of the volume and file name (up to 24 characters) the last
// OS-form drawing check was asked for names the checked drawing (the path the key-in
// checked) and must match it: a path starting with the record's characters. Any other
// record (a reference part's source after a restart, or another source than the one
// checked in this run) names the one OS-file drawing of the store it matches
// (os_drawings.cpp). Its file is found through the os layer's drive map (names
// case-folded, kept inside the drive's folder, no link followed). 1 for a record that
// matches neither, or a file not there; a checked drawing called is noted in the store.
int32_t call_os_drawing(int32_t volume, const char* path_start, const char* file24, int32_t* model) {
  const Drm::OsDrawing& os = drm().os_checked;
  const std::string start = name_field(path_start, 6), file = name_field(file24, 24);
  if (file.empty() || volume < 1 || volume > 26) return 1;
  std::string folder;
  // The checked drawing's file, in any case (the drive map finds names case-folded).
  const bool checked = os.set && os.volume == volume && kqdm::upper_sjis(os.file) == kqdm::upper_sjis(file);
  if (checked) {
    if (os.path.compare(0, start.size(), start) != 0) return 1;
    folder = os.path;
  } else if (const int32_t found = kqdm::os_drawing_find(volume, start, file, &folder); found != 0) {
    return found < 0 ? 300 : 1;
  } else if (!plain_os_folder(folder)) {
    return 1;  // a row no filing makes: never followed
  }
  std::string full = std::string(1, static_cast<char>('A' + volume - 1)) + ":" + folder;
  if (full.back() != '\\' && full.back() != '/') full += '\\';
  full += file;
  char linux_path[4096];
  if (kq_os_linux_path(full.c_str(), linux_path, sizeof linux_path) != 0) return 1;
  struct stat st;
  if (::lstat(linux_path, &st) != 0) return 1;  // no such file: no such drawing
  if (load_file(linux_path, model) != 0) return 300;
  if (checked) kqdm::os_drawing_note(volume, folder, file);
  return 0;
}

// A call: the file the drawing's row names read into a new model. A drawing named by
// its id text "B.C.D" without a file, or any call while drawings are not files (no
// store or no image reader), gives a new model of the maker. With drawings as files, a
// name that is not stored, or stored without a file, answers 1 (no such drawing). A row
// naming a file that cannot be reached, or a store that cannot be read, gives 300.
int32_t call_drawing(int32_t volume, const char* group, const char* user, const char* id20, int32_t* model) {
  if (model == nullptr) return 300;
  Key key;
  const bool files = drm().decode != nullptr && store() != nullptr;
  if (files && id_key(id_text(id20), &key)) {
    Row row;
    if (!read_row(key, &row)) return 300;
    if (row.found && !row.file.empty()) return load_row(row, model);
    return open_model(model);
  }
  if (files && name_field(group, 4).empty()) return call_os_drawing(volume, user, id20, model);
  if (files) {
    const int32_t named = name_key(volume, group, user, id20, false, &key);
    if (named == -1) return 300;
    if (named != 1) return 1;
    Row row;
    if (!read_row(key, &row)) return 300;
    if (!row.found || row.file.empty()) return 1;
    return load_row(row, model);
  }
  return open_model(model);
}

}  // namespace

KQ_EXPORT int32_t C_drm_dcgethv(int32_t op, int32_t volume, char information[35], char path[70]) {
  int32_t code = 0;
  if (armed("C_drm_dcgethv", &code)) return code;
  // A number outside 1-254 is no volume: no information, no path, kind 0 (refused).
  const bool known_number = volume_number(volume);
  const auto it = known_number ? drm().volumes.find(volume) : drm().volumes.end();
  if (op == 2) {
    if (information != nullptr) {
      std::memset(information, 0, 35);
      if (known_number) std::snprintf(information, 35, "HOST%d:", volume);
    }
    if (path != nullptr) {
      std::memset(path, 0, 70);
      // the path starts with the volume's letter, which the control record keeps
      if (known_number) std::snprintf(path, 70, "%c:\\DWG", volume_letter(volume));
    }
    return it != drm().volumes.end() ? it->second.kind : 0;
  }
  if (op == 0) return it != drm().volumes.end() && it->second.kind != 0 ? 0 : 1;
  return 1;
}

KQ_EXPORT int32_t C_drm_volchk(int32_t volume) {
  int32_t code = 0;
  if (armed("C_drm_volchk", &code)) return code != 0 ? code : 1;
  return drm().volumes.count(volume) != 0 ? 0 : 1;
}

KQ_EXPORT int32_t C_drm_chkprv1(int32_t privilege, int32_t a, int32_t b, int32_t c) {
  kq_trace("dwg", "C_drm_chkprv1(%d, %d, %d, %d)", privilege, a, b, c);
  int32_t code = 0;
  if (armed("C_drm_chkprv1", &code)) return code != 0 ? code : 1;
  return drm().privileges.count(privilege) != 0 ? 0 : 1;
}

KQ_EXPORT int32_t C_drm_drmchk(int32_t op, int32_t volume, const char* group, const char* user, const char* id,
                               int32_t* flags, char answer[9]) {
  const bool os_form = op == 30 && (group == nullptr || group[0] == '\0');
  kq_trace("dwg", "C_drm_drmchk(%d, %d, \"%s\", \"%s\", \"%s\")", op, volume, group ? group : "",
           user ? user : "", id_text(id, os_form ? 24 : 20).c_str());
  if (flags != nullptr) *flags = 0;
  if (answer != nullptr) std::memset(answer, 0, 9);
  int32_t code = 0;
  if (armed("C_drm_drmchk", &code)) return code;
  if (os_form) {
    // The OS form (volume, empty group, path, file): the drawing a call may then open.
    std::string path = user != nullptr ? std::string(user, strnlen(user, 255)) : std::string();
    drm().os_checked = Drm::OsDrawing{true, volume, path, name_field(id, 24)};
  }
  const auto it = drm().states.find(id_text(id));
  if (it == drm().states.end()) return 0;
  if (flags != nullptr) *flags = it->second.second;
  return it->second.first;
}

KQ_EXPORT int32_t C_drm_volcut(int32_t volume) {
  kq_trace("dwg", "C_drm_volcut(%d)", volume);
  return 0;
}

KQ_EXPORT int32_t C_dwgut_dwgcall(int32_t op, int32_t volume, const char* group, const char* user, const char* id20,
                                  int32_t size, KqDwgCallback cb, int32_t* model, int32_t* scratch) {
  kq_trace("dwg", "C_dwgut_dwgcall(%d, %d, \"%s\", \"%s\", \"%s\", %d)", op, volume, group ? group : "",
           user ? user : "", call_id_text(group, id20).c_str(), size);
  (void)cb;
  if (scratch != nullptr) *scratch = 0;
  int32_t code = 0;
  if (armed("C_dwgut_dwgcall", &code)) return code;
  return call_drawing(volume, group, user, id20, model);
}

KQ_EXPORT int32_t C_dwgut_popcal_pre(int32_t op, int32_t volume, const char* group, const char* user,
                                     const char* id20, int32_t size, int32_t kind, KqDwgCallback cb, int32_t* model) {
  kq_trace("dwg", "C_dwgut_popcal_pre(%d, %d, \"%s\", \"%s\", \"%s\", %d, %d)", op, volume, group ? group : "",
           user ? user : "", call_id_text(group, id20).c_str(), size, kind);
  (void)cb;
  int32_t code = 0;
  if (armed("C_dwgut_popcal_pre", &code)) return code;
  return call_drawing(volume, group, user, id20, model);
}

KQ_EXPORT int32_t C_dwgut_dwgclose(int32_t model) {
  kq_trace("dwg", "C_dwgut_dwgclose(%d)", model);
  int32_t code = 0;
  if (armed("C_dwgut_dwgclose", &code)) return code != 0 ? code : 1;
  if (drm().open_models.erase(model) == 0) return 1;
  if (drm().close != nullptr) drm().close(model);
  return 0;
}

KQ_EXPORT int32_t C_drm_flfile(int32_t model, int32_t volume, int32_t b, int32_t c, int32_t d, int32_t flags,
                               KqDwgCallback cb) {
  kq_trace("dwg", "C_drm_flfile(%d, %d, %d, %d, %d, 0x%X)", model, volume, b, c, d, flags);
  int32_t code = 0;
  if (armed("C_drm_flfile", &code)) return code;
  if (store() == nullptr) return 300;  // no drawing manager store: nothing can be filed
  if (b < 0) return 300;                 // the rows of drawings filed by name
  return file_key(model, volume, Key{b, c, d}, cb, nullptr);
}

KQ_EXPORT int32_t C_drm_flfilen(int32_t model, int32_t volume, const char* group, const char* user,
                                const char* id20, int32_t flags, KqDwgCallback cb) {
  kq_trace("dwg", "C_drm_flfilen(%d, %d, \"%s\", \"%s\", \"%s\", 0x%X)", model, volume,
           name_field(group, 4).c_str(), name_field(user, 6).c_str(), name_field(id20, 20).c_str(), flags);
  int32_t code = 0;
  if (armed("C_drm_flfilen", &code)) return code;
  Key key;
  if (store() == nullptr || name_key(volume, group, user, id20, true, &key) < 0) return 300;
  return file_key(model, volume, key, cb, id20);
}

KQ_EXPORT int32_t kq_drm_named_file(int32_t volume, const char* group, const char* user, const char* id20,
                                    char* path, int32_t size) {
  Key key;
  Row row;
  if (path == nullptr || size <= 0 || name_key(volume, group, user, id20, false, &key) != 1 || !read_row(key, &row) ||
      !row.found)
    return 1;
  const std::string p = row_path(row);
  if (p.empty()) return 1;
  std::snprintf(path, static_cast<size_t>(size), "%s", p.c_str());
  return 0;
}

KQ_EXPORT int32_t kq_drm_os_file(int32_t model, int32_t volume, const char* path, const char* file) {
  if (drm().encode == nullptr || volume < 1 || volume > 26 || path == nullptr || file == nullptr) return 1;
  std::string name(file, strnlen(file, 25));
  if (name.empty() || name.size() > 24) return 1;
  for (char& c : name) {
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32) return 1;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (name == "." || name == "..") return 1;
  const std::string drive = std::string(1, static_cast<char>('A' + volume - 1)) + ":";
  std::string folder = path;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (!plain_os_folder(folder)) return 1;
  // The folders from the drive's top down, each resolved (and so kept inside it) first.
  std::string at = drive + "\\";
  std::size_t from = 0;
  while (true) {
    char linux_path[4096];
    if (kq_os_linux_path(at.c_str(), linux_path, sizeof linux_path) != 0) return 1;
    struct stat st;
    if (::lstat(linux_path, &st) != 0) {
      if (::mkdir(linux_path, 0700) != 0) return 300;
    } else if (!S_ISDIR(st.st_mode)) {
      return 1;  // a file or a link where a folder should be
    }
    while (from < folder.size() && (folder[from] == '\\' || folder[from] == '/')) ++from;
    if (from >= folder.size()) break;
    const std::size_t end = folder.find_first_of("\\/", from);
    if (at.back() != '\\') at += '\\';
    at += folder.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? folder.size() : end;
  }
  if (at.back() != '\\') at += '\\';
  char linux_path[4096];
  if (kq_os_linux_path((at + name).c_str(), linux_path, sizeof linux_path) != 0) return 1;
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  const int32_t rc = drm().encode(model, &bytes, &length);
  if (rc != 0) return rc == 212 ? 212 : 300;
  const int32_t w = kq_os_write_new(linux_path, bytes, length);
  std::free(bytes);
  kq_trace("dwg", "OS-file drawing written: %d", w);
  if (w != 0) return 300;
  // Noted so that its call records find it without a check (a failed note costs only
  // that: the file is whole).
  kqdm::os_drawing_note(volume, folder, name);
  return 0;
}

KQ_EXPORT int32_t C_dwg_sctlmd(const char information[35], char record[108]) {
  (void)information;
  int32_t code = 0;
  if (armed("C_dwg_sctlmd", &code)) return code != 0 ? code : 1;
  if (record == nullptr) return 1;
  // byte 0 is the volume's letter; byte 2 '1' marks a version-3 drawing volume
  for (const auto& [n, v] : drm().volumes)
    if (volume_letter(n) == record[0] && v.version3 != 0) record[2] = '1';
  return 0;
}

KQ_EXPORT void kq_drm_set_volume(int32_t volume, int32_t kind, int32_t version3) {
  if (!volume_number(volume)) return;  // no volume: nothing to set
  drm().volumes[volume] = Volume{kind, version3};
}

KQ_EXPORT void kq_drm_logon(const int32_t* privileges, int32_t count) {
  drm().privileges.clear();
  for (int32_t i = 0; privileges != nullptr && i < count; ++i) drm().privileges.insert(privileges[i]);
}

KQ_EXPORT void kq_drm_set_state(const char* id20, int32_t code, int32_t flags) {
  drm().states[id_text(id20)] = {code, flags};
}

KQ_EXPORT void kq_drm_set_model_maker(int32_t (*make)(void), void (*close)(int32_t)) {
  drm().make = make;
  drm().close = close;
}

KQ_EXPORT int32_t kq_drm_add_drawing(int32_t b, int32_t c, int32_t d) {
  if (store() == nullptr) return 1;
  kqdm::StoreCall call;
  kqdm::Stmt w(store(), "INSERT OR IGNORE INTO drawing_rows(b, c, d) VALUES(?, ?, ?)");
  w.integer(1, b).integer(2, c).integer(3, d);
  return w.step() == SQLITE_DONE && !call.failed() ? 0 : 1;
}

KQ_EXPORT int32_t kq_drm_filed(int32_t b, int32_t c, int32_t d) {
  Row row;
  return read_row({b, c, d}, &row) && row.found ? static_cast<int32_t>(row.filings) : -1;
}

KQ_EXPORT void kq_drm_reset(void) { drm() = Drm{}; }

KQ_EXPORT void kq_drm_set_model_io(KqDwgEncode encode, KqDwgDecode decode) {
  drm().encode = encode;
  drm().decode = decode;
}

KQ_EXPORT void kq_drm_set_volume_folder(int32_t volume, const char* folder) {
  if (folder == nullptr) drm().folders.erase(volume);
  else drm().folders[volume] = folder;
}

KQ_EXPORT int32_t kq_drm_drawing_file(int32_t b, int32_t c, int32_t d, char* path, int32_t size) {
  Row row;
  if (path == nullptr || size <= 0 || !read_row({b, c, d}, &row) || !row.found) return 1;
  const std::string p = row_path(row);
  if (p.empty()) return 1;
  std::snprintf(path, static_cast<size_t>(size), "%s", p.c_str());
  return 0;
}
