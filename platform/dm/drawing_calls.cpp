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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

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
  std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> drawings;  // -> times filed
  // The drawing's row: the file that is current for it (empty: none yet).
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> files;
  std::map<int32_t, std::string> folders;
  KqDwgEncode encode = nullptr;
  KqDwgDecode decode = nullptr;
  uint32_t generation = 0;
  int32_t (*make)(void) = nullptr;
  void (*close)(int32_t) = nullptr;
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

std::string id_text(const char* id) { return id != nullptr ? std::string(id, strnlen(id, 20)) : std::string(); }

// Largest drawing file the reader takes (bytes).
constexpr int32_t kMaxDrawingBytes = 1 << 30;

// The filed drawing an id text "B.C.D" names, or null.
const std::string* filed_file(const std::string& id) {
  std::string t = id;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  int32_t b = 0, c = 0, d = 0;
  char rest = 0;
  if (std::sscanf(t.c_str(), "%d.%d.%d%c", &b, &c, &d, &rest) != 3) return nullptr;
  const auto it = drm().files.find({b, c, d});
  return it != drm().files.end() && !it->second.empty() ? &it->second : nullptr;
}

// Reads a drawing file into a new model: 0, or the reader's code (300 refused).
int32_t load_file(const std::string& path, int32_t* model) {
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  if (kq_os_read_whole(path.c_str(), kMaxDrawingBytes, &bytes, &length) != 0) return 300;
  const int32_t rc = drm().decode(bytes, length, model);
  std::free(bytes);
  kq_trace("dwg", "drawing file read: %d", rc);
  if (rc != 0) return rc;
  drm().open_models.insert(*model);
  return 0;
}

// Writes the model as a new file of the volume's folder and makes it the drawing's
// file; the old file is removed only afterwards. 0, 212 without memory, 300 when the
// file cannot be written (the old file stays current).
int32_t write_file(int32_t model, int32_t volume, const std::tuple<int32_t, int32_t, int32_t>& key) {
  const auto folder = drm().folders.find(volume);
  if (folder == drm().folders.end()) return 300;
  unsigned char* bytes = nullptr;
  int32_t length = 0;
  const int32_t rc = drm().encode(model, &bytes, &length);
  if (rc != 0) return rc == 212 ? 212 : 300;
  char name[96];
  std::snprintf(name, sizeof name, "/dwg-%d-%d-%d-%u.kqd", std::get<0>(key), std::get<1>(key), std::get<2>(key),
                ++drm().generation);
  const std::string path = folder->second + name;
  const int32_t w = kq_os_write_new(path.c_str(), bytes, length);
  std::free(bytes);
  kq_trace("dwg", "drawing file written: %d", w);
  if (w != 0) return 300;
  std::string& row = drm().files[key];
  const std::string old = row;
  row = path;  // the commit: from here on the new file is the drawing
  if (!old.empty()) std::remove(old.c_str());
  return 0;
}

int32_t open_model(int32_t* model) {
  const int32_t m = drm().make != nullptr ? drm().make() : 0;
  if (m == 0) return 200;
  drm().open_models.insert(m);
  *model = m;
  return 0;
}

// A call: the drawing's file read into a new model, else a new model of the maker.
int32_t call_drawing(const char* id20, int32_t* model) {
  if (model == nullptr) return 300;
  if (drm().decode != nullptr)
    if (const std::string* file = filed_file(id_text(id20))) return load_file(*file, model);
  return open_model(model);
}

}  // namespace

KQ_EXPORT int32_t C_drm_dcgethv(int32_t op, int32_t volume, char information[35], char path[70]) {
  int32_t code = 0;
  if (armed("C_drm_dcgethv", &code)) return code;
  const auto it = drm().volumes.find(volume);
  if (op == 2) {
    if (information != nullptr) {
      std::memset(information, 0, 35);
      std::snprintf(information, 35, "HOST%d:", volume);
    }
    if (path != nullptr) {
      std::memset(path, 0, 70);
      // the path starts with the volume's letter, which the control record keeps
      std::snprintf(path, 70, "%c:\\DWG", static_cast<char>('A' + (volume - 1 + 26 * 8) % 26));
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
  kq_trace("dwg", "C_drm_drmchk(%d, %d, \"%s\", \"%s\", \"%s\")", op, volume, group ? group : "",
           user ? user : "", id_text(id).c_str());
  if (flags != nullptr) *flags = 0;
  if (answer != nullptr) std::memset(answer, 0, 9);
  int32_t code = 0;
  if (armed("C_drm_drmchk", &code)) return code;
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
           user ? user : "", id_text(id20).c_str(), size);
  (void)cb;
  if (scratch != nullptr) *scratch = 0;
  int32_t code = 0;
  if (armed("C_dwgut_dwgcall", &code)) return code;
  return call_drawing(id20, model);
}

KQ_EXPORT int32_t C_dwgut_popcal_pre(int32_t op, int32_t volume, const char* group, const char* user,
                                     const char* id20, int32_t size, int32_t kind, KqDwgCallback cb, int32_t* model) {
  kq_trace("dwg", "C_dwgut_popcal_pre(%d, %d, \"%s\", \"%s\", \"%s\", %d, %d)", op, volume, group ? group : "",
           user ? user : "", id_text(id20).c_str(), size, kind);
  (void)cb;
  int32_t code = 0;
  if (armed("C_dwgut_popcal_pre", &code)) return code;
  return call_drawing(id20, model);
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
  const auto key = std::make_tuple(b, c, d);
  auto it = drm().drawings.find(key);
  if (it != drm().drawings.end()) {
    const int32_t answer = cb != nullptr ? cb(0, model, volume, b, c, d, 31) : 1;
    kq_trace("dwg", "question 0 answered %d", answer);
    if (answer != 2) return answer == 1 ? 31 : 300;  // kept: the drawing exists
  }
  if (drm().encode != nullptr && drm().folders.count(volume) != 0) {
    const int32_t rc = write_file(model, volume, key);
    if (rc != 0) return rc;
  }
  ++drm().drawings[key];
  return 0;
}

KQ_EXPORT int32_t C_dwg_sctlmd(const char information[35], char record[108]) {
  (void)information;
  int32_t code = 0;
  if (armed("C_dwg_sctlmd", &code)) return code != 0 ? code : 1;
  if (record == nullptr) return 1;
  // byte 0 is the volume's letter; byte 2 '1' marks a version-3 drawing volume
  for (const auto& [n, v] : drm().volumes)
    if (static_cast<char>('A' + (n - 1 + 26 * 8) % 26) == record[0] && v.version3 != 0) record[2] = '1';
  return 0;
}

KQ_EXPORT void kq_drm_set_volume(int32_t volume, int32_t kind, int32_t version3) {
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

KQ_EXPORT void kq_drm_add_drawing(int32_t b, int32_t c, int32_t d) { drm().drawings[{b, c, d}] += 0; }

KQ_EXPORT int32_t kq_drm_filed(int32_t b, int32_t c, int32_t d) {
  const auto it = drm().drawings.find({b, c, d});
  return it != drm().drawings.end() ? it->second : -1;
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
  const auto it = drm().files.find({b, c, d});
  if (it == drm().files.end() || it->second.empty() || path == nullptr || size <= 0) return 1;
  std::snprintf(path, static_cast<size_t>(size), "%s", it->second.c_str());
  return 0;
}
