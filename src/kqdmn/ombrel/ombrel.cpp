// The translator ombrel: the front end's own, loaded as ombrel.so from its plug-in folder.
//
// Export writes the listed drawings into one ustar archive the user chooses through the
// toolkit's file dialog: first the member "ombrel.idx", one line a drawing
//   <member> <volume> <group> <user> <name> <protection>
// (volume, group, user and name in hexadecimal, so any byte of a name travels), then
// each drawing's file as the member "D<n>.dwg". Import reads such an archive whole and
// checks it all (ustar.cpp, then the index: every member named once, every drawing's
// record well formed) before it stores anything; then each drawing goes in through the
// drawing manager under the logged-on account's rights, under its volume, group, user
// and name, with its protection. Both write one report line a drawing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kq/kqdmn_plugin.h"
#include "kq/mkqd.h"
#include "src/kqdmn/ombrel/ustar.h"

namespace {

constexpr const char* kIndex = "ombrel.idx";

std::string field(const char* p, std::size_t width) {
  std::string s(p, strnlen(p, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string hex(const std::string& s) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) out += d[c >> 4], out += d[c & 15];
  return out;
}

bool unhex(const std::string& h, std::string* out) {
  if (h.size() % 2) return false;
  out->clear();
  for (std::size_t i = 0; i < h.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = h[i + k];
      const int n = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (n < 0) return false;
      v = v * 16 + n;
    }
    out->push_back(static_cast<char>(v));
  }
  return true;
}

// A drawing as every report of the manager names it ("V1  :G1  ,U1    :PLAN,SH9");
// one the manager cannot name gives its fields as they stand.
std::string label(const std::string& vol, const std::string& g, const std::string& u, const std::string& n) {
  IDM_DWGREC r;
  std::memset(&r, 0, sizeof r);
  r.vol = static_cast<unsigned char>(IDM_idm_vvtbl_vvfind(vol.c_str()));
  IDM_idm_idmmodel_putGroup(1, &r, g.c_str());
  IDM_idm_idmmodel_putUser(1, &r, u.c_str());
  IDM_idm_idmmodel_putModelname(1, &r, n.c_str());
  char line[96];
  if (r.vol != 0 && IDM_idm1_idmstr_msgformat(1, &r, line) == 1) return line;
  return vol + ":" + g + "," + u + "," + n;
}

// Why a drawing did not go through, in the manager's words.
std::string reason(int32_t code) {
  const char* t = MKQD_mkqd1_reason_text(code);
  std::string text = t && *t ? t : "not done";
  if (code != 0 && text == MKQD_mkqd1_reason_text(-1)) text += " (code " + std::to_string(code) + ")";
  return text;
}

// A private folder for one drawing's file at a time; removed by the destructor.
struct Scratch {
  std::string dir;
  Scratch() {
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t && *t == '/' ? t : "/tmp") + "/kqombrel-XXXXXX";
    if (::mkdtemp(pattern.data())) dir = pattern;
  }
  ~Scratch() {
    if (!dir.empty()) ::rmdir(dir.c_str());
  }
  std::string file() const { return dir + "/drawing"; }
};

bool read_file(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  out->clear();
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out->size() + static_cast<std::size_t>(n) > ombrel::kUstarMaxSize) ok = false;
    if (n <= 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool write_fd(int fd, const std::string& s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the whole archive beside the chosen path and renames it into place, so a
// failed export leaves no half archive.
bool write_archive(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0644) == 0 && write_fd(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

std::string choose(UI_HANDLE parent, const char* title, int32_t save) {
  UI_FILEREC rec{};
  rec.name = save ? "drawings.tar" : "";
  rec.kind = 1;
  rec.title = title;
  rec.filter = "Archives (*.tar)";
  rec.any_name = save ? 3 : 0;
  rec.parent = parent;
  if (UI_uiapi_FileDialog(&rec) != 0 || !rec.chosen || !*rec.chosen) return "";
  return rec.chosen;
}

bool report(const char* output, const std::string& text) {
  const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = write_fd(fd, text);
  return ::close(fd) == 0 && ok;
}

struct Entry {
  std::string member, vol, group, user, name;
  int32_t protect = 1;
};

// The index and the members it names; false with the reason when anything does not fit.
bool check_index(const std::vector<ombrel::UstarMember>& members, std::vector<Entry>* out, std::string* why) {
  if (members.empty() || members[0].name != kIndex) return *why = "the archive has no index first", false;
  std::map<std::string, const std::string*> data;
  for (std::size_t i = 1; i < members.size(); ++i) data[members[i].name] = &members[i].data;
  std::istringstream in(members[0].data);
  std::string line;
  std::map<std::string, int> named;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string m, v, g, u, n, p, extra;
    Entry e;
    if (!(w >> m >> v >> g >> u >> n >> p) || (w >> extra) || !unhex(v, &e.vol) || !unhex(g, &e.group) ||
        !unhex(u, &e.user) || !unhex(n, &e.name) || (p != "1" && p != "3" && p != "4") || e.vol.empty() ||
        e.vol.size() > 4 || e.group.empty() || e.group.size() > 4 || e.user.empty() || e.user.size() > 6 ||
        e.name.empty() || e.name.size() > 50)
      return *why = "the index holds a line that is not a drawing's record", false;
    for (const std::string* s : {&e.vol, &e.group, &e.user, &e.name})
      if (s->find('\0') != std::string::npos) return *why = "the index holds a line that is not a drawing's record", false;
    e.member = m;
    e.protect = p[0] - '0';
    if (!data.count(m)) return *why = "the index names a member the archive lacks: " + m, false;
    if (named[m]++) return *why = "the index names a member twice: " + m, false;
    for (const Entry& o : *out)
      if (o.vol == e.vol && o.group == e.group && o.user == e.user && o.name == e.name)
        return *why = "the index names a drawing twice: " + label(e.vol, e.group, e.user, e.name), false;
    out->push_back(e);
  }
  if (named.size() != data.size()) return *why = "the archive holds a member the index does not name", false;
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t IDM_idm_translator_export(UI_HANDLE main_window,
                                                                                   IDM_LIST* list,
                                                                                   const char* output) {
  std::string text;
  const std::string path = choose(main_window, "Export to an archive", 1);
  if (path.empty()) return report(output, "export cancelled\n"), 0;
  Scratch scratch;
  if (scratch.dir.empty()) return report(output, "export failed: no private folder\n"), 0;
  std::string archive, index;
  std::vector<std::pair<std::string, std::string>> files;
  const std::size_t step = list->kind == 2 ? 232 : sizeof(IDM_DWGREC);
  for (int32_t i = 0; i < list->count; ++i) {
    const IDM_DWGREC* r =
        reinterpret_cast<const IDM_DWGREC*>(static_cast<const char*>(list->entries) + step * static_cast<std::size_t>(i));
    const char* vn = IDM_idm_vvtbl_vvname(r->vol, 0);
    // The name as the manager keeps it (blank-filled to its field); the report trims it.
    const std::string vol = vn ? vn : "", g = field(r->group, 5), u = field(r->user, 7);
    const std::string n(r->name, strnlen(r->name, sizeof r->name - 1));
    const std::string what = label(vol, g, u, field(r->name, 51));
    int32_t protect = 1;
    int32_t code = vol.empty() ? -1 : IDM_idm_model_protection(r, &protect);
    std::string bytes;
    if (code == 0) {
      ::unlink(scratch.file().c_str());
      code = IDM_idm_model_tofile(r, scratch.file().c_str());
      if (code == 0 && !read_file(scratch.file(), &bytes)) code = -1;
      ::unlink(scratch.file().c_str());
    }
    if (code != 0) {
      text += "not exported " + what + "  " + reason(code) + "\n";
      continue;
    }
    char member[32];
    std::snprintf(member, sizeof member, "D%04zu.dwg", files.size() + 1);
    index += std::string(member) + " " + hex(vol) + " " + hex(g) + " " + hex(u) + " " + hex(n) + " " +
             std::to_string(protect) + "\n";
    files.emplace_back(member, std::move(bytes));
    text += "exported " + what + "\n";
  }
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  bool ok = ombrel::ustar_append(&archive, kIndex, index, now);
  for (const auto& [m, b] : files) ok = ok && ombrel::ustar_append(&archive, m, b, now);
  ombrel::ustar_finish(&archive);
  if (!ok || !write_archive(path, archive)) {
    report(output, text + "export failed: the archive " + path + " could not be written\n");
    return 0;
  }
  report(output, text);
  return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t IDM_idm_translator_import(UI_HANDLE main_window,
                                                                                   const char* output) {
  const std::string path = choose(main_window, "Import from an archive", 0);
  if (path.empty()) return report(output, "import cancelled\n"), 0;
  std::string bytes, why;
  std::vector<ombrel::UstarMember> members;
  std::vector<Entry> entries;
  if (!read_file(path, &bytes)) return report(output, "import refused: " + path + " cannot be read\n"), 0;
  if (!ombrel::ustar_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &members, &why) ||
      !check_index(members, &entries, &why))
    return report(output, "import refused: " + why + "\n"), 0;
  std::map<std::string, const std::string*> data;
  for (const auto& m : members) data[m.name] = &m.data;
  Scratch scratch;
  if (scratch.dir.empty()) return report(output, "import failed: no private folder\n"), 0;
  std::string text;
  bool all = true;
  for (const Entry& e : entries) {
    IDM_DWGREC rec;
    std::memset(&rec, 0, sizeof rec);
    const int32_t vol = IDM_idm_vvtbl_vvfind(e.vol.c_str());
    rec.vol = static_cast<unsigned char>(vol);
    IDM_idm_idmmodel_putGroup(1, &rec, e.group.c_str());
    IDM_idm_idmmodel_putUser(1, &rec, e.user.c_str());
    IDM_idm_idmmodel_putModelname(1, &rec, e.name.c_str());
    int32_t code = vol == 0 ? -1 : 0;
    const std::string file = scratch.file();
    if (code == 0) {
      ::unlink(file.c_str());
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      bool ok = fd >= 0 && write_fd(fd, *data[e.member]);
      if (fd >= 0 && ::close(fd) != 0) ok = false;
      code = ok ? IDM_idm_model_fromfile(&rec, file.c_str()) : -1;
      ::unlink(file.c_str());
    }
    if (code == 0 && e.protect != 1) {
      IDM_LIST one{};
      IDM_idm_idmmem_init(&one, 1);
      IDM_idm_memarray_writes(&one, &rec, 1);
      // A drawing that cannot get its protection does not stay read-write: it is taken
      // out again (only when that fails too is it reported kept without protection).
      if (IDM_idm_model_updateflags(&one, e.protect, 0, nullptr) == 0)
        code = IDM_idm_model_delete(&one, nullptr) != 0 ? -3 : -2;
      IDM_idm_idmmem_free(&one);
    }
    const std::string what = label(e.vol, e.group, e.user, field(e.name.c_str(), e.name.size()));
    if (code == 0) text += "imported " + what + "\n";
    else if (code == -2) text += "imported " + what + " without its protection\n", all = false;
    else if (code == -3) text += "not imported " + what + " (its protection could not be set)\n", all = false;
    else text += "not imported " + what + "  " + reason(code) + "\n", all = false;
  }
  report(output, text);
  return all ? 1 : 0;
}
