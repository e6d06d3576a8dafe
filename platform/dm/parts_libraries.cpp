// Drawing-manager layer: the parts libraries, the parts catalogue and another drawing's
// parts list as the parts windows read them (parts_libraries.h).
//
// While the drawing manager's store is connected the libraries, their catalogue parts
// and the table formats are its rows (parts_store.h, numbered in the order they were
// added); without a store they are what tests set up here in memory (the window tests
// inject failures into them). Libraries are numbered in registration order; the
// catalogue keeps each library's parts in the order they were added (positions 1..n). A reader refuses an
// account without the list right before it looks at anything, so nothing of a
// library or a drawing reaches an account that may not list it. The other drawing's
// work file is made by SYS_file_wfname (an exclusive create, mode 0600) and written
// through the SYS handle that the parts windows then page through.
#include "platform/dm/parts_libraries.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kq/kqidm.h"
#include "kq/kqparts_optional.h"
#include "kq/kqvmi_optional.h"
#include "platform/dm/dm_internal.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_catalogue.h"
#include "platform/dm/parts_store.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"

namespace {

using Record = std::array<unsigned char, 784>;
using Part = std::array<unsigned char, KQ_PAR_CATALOGUE>;
using Item = std::array<unsigned char, KQ_PARTS2_ITEM>;

struct Catalogue {
  std::vector<Part> parts;
  bool unreachable = false;
};

struct State {
  std::vector<Record> libraries;
  std::map<std::string, Catalogue> catalogue;  // by the 8-byte library name
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<Item>> drawings;
  int32_t winrec = 0;
  int32_t active[2] = {0, 0};
  int32_t context[4] = {0, 0, 0, 0};
  bool has_context = false;
  struct Drawing {
    int32_t result, volume;
    std::string group, user, id;
  };
  std::deque<Drawing> drawing_answers;
  std::deque<std::pair<int32_t, std::string>> file_answers;
};

State& st() {
  static State s;
  return s;
}

// A fixed-width name field as a key: its bytes up to the first NUL, trailing blanks
// dropped.
std::string field(const char* p, std::size_t width) {
  if (p == nullptr) return {};
  std::size_t n = 0;
  while (n < width && p[n] != '\0') ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(p, n);
}

bool armed(const char* name, int32_t* code) { return kq_fail_take(name, code) != 0; }

// The list right of the logged-on account (privilege 0 of the drawing utilities).
bool may_list() { return C_drm_chkprv1(0, 0, 0, 0) == 0; }

// A library marked unreachable (kq_par_set_unreachable), in the store's rows as well.
bool unreachable(const std::string& key) {
  const auto it = st().catalogue.find(key);
  return it != st().catalogue.end() && it->second.unreachable;
}

void put_be(unsigned char* at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  at[0] = static_cast<unsigned char>(u >> 24);
  at[1] = static_cast<unsigned char>(u >> 16);
  at[2] = static_cast<unsigned char>(u >> 8);
  at[3] = static_cast<unsigned char>(u);
}

void swap_word(unsigned char* at) {
  int32_t v = 0;
  std::memcpy(&v, at, 4);
  put_be(at, v);
}

// The lister of a called drawing's own parts (kq_parts2_set_lister); kept apart from the
// set-up state, which the tests forget between cases.
KqPartsLister& lister() {
  static KqPartsLister l = nullptr;
  return l;
}

// The parts of a drawing no set-up names, listed from the drawing itself: called as the
// import will call it (the volume from the volume information "HOST<n>:", the OS form
// for an empty group), listed, closed. 0; 4002 when there is no lister, the drawing
// cannot be called or the lister fails; 261 for a drawing in use.
int32_t called_drawing_items(const char* volume_info, const char* group, const char* user, const char* id20,
                             std::vector<Item>* out) {
  int32_t volume = 0;
  char rest = 0;
  if (lister() == nullptr || volume_info == nullptr ||
      std::sscanf(volume_info, "HOST%d%c", &volume, &rest) != 2 || rest != ':' || volume < 1 || volume > 254)
    return 4002;
  int32_t model = 0;
  const int32_t called = C_dwgut_popcal_pre(32, volume, group, user, id20, 2048, 2, nullptr, &model);
  if (called == 261) return 261;
  if (called != 0 || model == 0) return 4002;
  unsigned char* records = nullptr;
  int32_t n = 0;
  const int32_t listed = lister()(model, &records, &n);
  C_dwgut_dwgclose(model);
  if (listed != 0 || n < 0 || (n > 0 && records == nullptr)) {
    std::free(records);
    return 4002;
  }
  out->resize(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    std::memcpy((*out)[static_cast<std::size_t>(i)].data(), records + KQ_PARTS2_ITEM * static_cast<std::size_t>(i),
                KQ_PARTS2_ITEM);
  std::free(records);
  kq_trace("parts2", "drawing listed: %d parts", n);
  return 0;
}

}  // namespace

KQ_EXPORT int32_t C_parts_gtlibcnt(int32_t* count) {
  if (count != nullptr) *count = 0;
  int32_t code = 0;
  if (armed("C_parts_gtlibcnt", &code)) return code != 0 ? code : 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (kqdm::parts_store::connected()) {
    int32_t n = 0;
    const int32_t rc = kqdm::parts_store::library_count(&n);
    if (rc == 0 && count != nullptr) *count = n;
    return rc;
  }
  if (count != nullptr) *count = static_cast<int32_t>(st().libraries.size());
  return 0;
}

KQ_EXPORT int32_t C_parts_gtlibdt(int32_t from, int32_t to, int32_t* count, unsigned char* records) {
  kq_trace("parts2", "C_parts_gtlibdt(%d, %d)", from, to);
  if (count != nullptr) *count = 0;
  int32_t code = 0;
  if (armed("C_parts_gtlibdt", &code)) return code != 0 ? code : 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (kqdm::parts_store::connected()) {
    if (records == nullptr || count == nullptr || from < 1 || to < from) return 1;
    std::string got;
    if (const int32_t rc = kqdm::parts_store::library_records(from, to, &got); rc != 0) return rc;
    if (got.empty()) return 1;
    std::memcpy(records, got.data(), got.size());
    *count = static_cast<int32_t>(got.size() / 784);
    return 0;
  }
  const auto& libs = st().libraries;
  if (records == nullptr || count == nullptr || from < 1 || to < from ||
      static_cast<std::size_t>(from) > libs.size())
    return 1;
  int32_t n = 0;
  for (int32_t i = from; i <= to && static_cast<std::size_t>(i) <= libs.size(); ++i, ++n)
    std::memcpy(records + 784 * static_cast<std::size_t>(n), libs[static_cast<std::size_t>(i) - 1].data(), 784);
  *count = n;
  return 0;
}

KQ_EXPORT int32_t C_parts_getlibdt(int32_t number, unsigned char* record) {
  int32_t count = 0;
  const int32_t r = C_parts_gtlibdt(number, number, &count, record);
  return r != 0 ? r : (count == 1 ? 0 : 1);
}

// The part's library name comes from the first parts library (its library-name
// record, kq/kqparts_optional.h); a program without it (the drawing manager's own tools)
// finds no library.

KQ_EXPORT int32_t C_parts_srlibdt(const int32_t* element, unsigned char* record) {
  if (element == nullptr || record == nullptr) return 1;
  kq_trace("call", "C_parts_srlibdt(%d, %d)", element[0], element[1]);
  int32_t code = 0;
  if (armed("C_parts_srlibdt", &code)) return code != 0 ? code : 1;
  char name[8];
  if (C_parts_gtlibnam == nullptr || C_parts_gtlibnam(element, name) != 0) return 1;
  const std::string key = field(name, 8);
  if (key.empty()) return 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (kqdm::parts_store::connected()) {
    std::string got;
    const int32_t rc = kqdm::parts_store::library_by_name(key, &got);
    if (rc == 0) std::memcpy(record, got.data(), got.size());
    return rc;
  }
  for (const Record& r : st().libraries)
    if (field(reinterpret_cast<const char*>(r.data()), 8) == key) {
      std::memcpy(record, r.data(), r.size());
      return 0;
    }
  return 1;
}

// The group and user of a library found by name: the library record's fields at bytes
// 48 (4) and 52 (6), copied as they stand.
KQ_EXPORT int32_t C_parts_gtlibgu(const char* name, char* group, char* user) {
  const std::string key = field(name, 8);
  kq_trace("parts2", "C_parts_gtlibgu(\"%s\")", key.c_str());
  int32_t code = 0;
  if (armed("C_parts_gtlibgu", &code)) return code != 0 ? code : 1;
  if (key.empty() || group == nullptr || user == nullptr) return 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  std::string got;
  if (kqdm::parts_store::connected()) {
    if (const int32_t rc = kqdm::parts_store::library_by_name(key, &got); rc != 0) return rc;
  } else {
    for (const Record& r : st().libraries)
      if (field(reinterpret_cast<const char*>(r.data()), 8) == key)
        got.assign(reinterpret_cast<const char*>(r.data()), r.size());
    if (got.empty()) return 1;
  }
  std::memcpy(group, got.data() + 48, 4);
  std::memcpy(user, got.data() + 52, 6);
  return 0;
}

KQ_EXPORT int32_t C_par_gqrypcnt(const char* /*vcr1*/, const char* name, const char* /*vcr2*/,
                                 const char* /*group*/, const char* /*user*/, int32_t* count) {
  if (count != nullptr) *count = 0;
  const std::string key = field(name, 8);
  kq_trace("parts2", "C_par_gqrypcnt(\"%s\")", key.c_str());
  int32_t code = 0;
  if (armed("C_par_gqrypcnt", &code)) return code != 0 ? code : 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (kqdm::parts_store::connected()) {
    int32_t n = 0;
    const int32_t rc = kqdm::parts_store::catalogue_count(key, &n);
    if (rc != 0) return rc;
    if (unreachable(key)) return KQ_PAR_UNREACHABLE;
    if (count != nullptr) *count = n;
    return 0;
  }
  const auto it = st().catalogue.find(key);
  if (it == st().catalogue.end()) return 1;
  if (it->second.unreachable) return KQ_PAR_UNREACHABLE;
  if (count != nullptr) *count = static_cast<int32_t>(it->second.parts.size());
  return 0;
}

KQ_EXPORT int32_t C_par_gfndpid(const char* /*vcr1*/, const char* name, const char* /*vcr2*/,
                                const char* /*group*/, const char* /*user*/, int32_t from, int32_t to, char wildcard,
                                const char* key20, int32_t* found, unsigned char* records) {
  if (found != nullptr) *found = 0;
  const std::string key = field(name, 8);
  kq_trace("parts2", "C_par_gfndpid(\"%s\", %d, %d)", key.c_str(), from, to);
  int32_t code = 0;
  if (armed("C_par_gfndpid", &code)) return code != 0 ? code : 1;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (found == nullptr || records == nullptr || key20 == nullptr || from < 1 || to < from) return 1;
  std::string got;
  if (const int32_t rc = kqdm::catalogue_matching(key, wildcard, key20, from, to, &got); rc != 0) return rc;
  std::memcpy(records, got.data(), got.size());
  *found = static_cast<int32_t>(got.size() / KQ_PAR_CATALOGUE);
  return 0;
}

KQ_EXPORT int32_t C_parts_aplgtdat(int32_t /*mode*/, const char* volume_info, const char* group,
                                   const char* user, const char* id20, int32_t* handle, char* filename,
                                   int32_t* count) {
  if (handle != nullptr) *handle = 0;
  if (count != nullptr) *count = 0;
  if (filename != nullptr) filename[0] = '\0';
  const auto key = std::make_tuple(field(group, 4), field(user, 6), field(id20, 20));
  kq_trace("parts2", "C_parts_aplgtdat(\"%s\", \"%s\", \"%s\")", std::get<0>(key).c_str(), std::get<1>(key).c_str(),
           std::get<2>(key).c_str());
  int32_t code = 0;
  if (armed("C_parts_aplgtdat", &code)) return code != 0 ? code : 4002;
  if (!may_list()) return KQ_PARTS2_NO_RIGHT;
  if (handle == nullptr || filename == nullptr || count == nullptr) return 205;
  std::vector<Item> called;
  const auto it = st().drawings.find(key);
  const std::vector<Item>* items = it != st().drawings.end() ? &it->second : nullptr;
  if (items == nullptr) {
    const int32_t r = called_drawing_items(volume_info, group, user, id20, &called);
    if (r != 0) return r;
    items = &called;
  }
  char folder[260];
  char name[260];
  if (C_parts_gtflpath(2, folder, sizeof folder) != 0 || SYS_file_wfname(folder, ".APL", 0, name) != 0) return 205;
  const int32_t h = SYS_file_open(name, "w+b", 0);
  bool ok = h != 0;
  unsigned char rec[KQ_PARTS2_ITEM] = {};
  const int32_t n = static_cast<int32_t>(items->size());
  std::memcpy(rec, &n, 4);
  ok = ok && SYS_file_write(h, rec, KQ_PARTS2_ITEM) == KQ_PARTS2_ITEM;
  for (const Item& item : *items) {
    if (!ok) break;
    std::memcpy(rec, item.data(), KQ_PARTS2_ITEM);
    int32_t kind = 0;
    std::memcpy(&kind, rec + 8, 4);
    if (kind == 30) {  // the reference index's two length words, big-endian
      swap_word(rec + 40 + 52);
      swap_word(rec + 40 + 56);
    }
    ok = SYS_file_write(h, rec, KQ_PARTS2_ITEM) == KQ_PARTS2_ITEM;
  }
  if (!ok) {
    if (h != 0) SYS_file_close(h);
    SYS_file_delete(name, 0);
    return 205;
  }
  *handle = h;
  *count = n;
  std::snprintf(filename, 260, "%s", name);
  return 0;
}

KQ_EXPORT int32_t C_dwg_list(const char* /*info*/, const char* path, const char* group, const char* user,
                             const char* pattern, int32_t /*option*/, int32_t /*mode*/, int32_t* first, int32_t* last1,
                             int32_t* count, unsigned char* entries) {
  if (count != nullptr) *count = 0;
  int32_t code = 0;
  if (armed("C_dwg_list", &code)) return code != 0 ? code : 99;
  if (path == nullptr || first == nullptr || last1 == nullptr || count == nullptr || entries == nullptr || *first < 1 ||
      *last1 < *first)
    return 99;
  IDM_DWGREC rec{};
  rec.vol = static_cast<unsigned char>(path[0] >= 'A' && path[0] <= 'Z' ? path[0] - 'A' + 1 : 0);
  const std::string g = field(group, 4), u = field(user, 6), pat = field(pattern, 20);
  std::snprintf(rec.group, sizeof rec.group, "%s", g.c_str());
  std::snprintf(rec.user, sizeof rec.user, "%s", u.c_str());
  kq_trace("parts2", "C_dwg_list(%d, \"%s\", \"%s\", \"%s\", %d, %d)", rec.vol, g.c_str(), u.c_str(), pat.c_str(), *first,
           *last1);
  IDM_SELECTOR sel{};
  sel.mode = pat.find_first_not_of('?') == std::string::npos ? 0 : 1;
  if (sel.mode == 1) IDM_idm_idmmodel_putModelnameS(&sel, pat.c_str());
  // The store's drawings and those filed by name under the group and user.
  std::vector<kqdm::ListedDrawing> lines;
  if (const int32_t r = kqdm::drawing_list_lines(rec, sel, &lines); r != 0) return r;
  const auto total = static_cast<int32_t>(lines.size());
  const int32_t want = std::min(*last1, *first + 25);
  int32_t n = 0;
  for (int32_t k = *first; k <= want && k <= total; ++k, ++n) {
    const kqdm::ListedDrawing& line = lines[static_cast<std::size_t>(k - 1)];
    unsigned char* out = entries + KQ_DWG_ENTRY * static_cast<std::size_t>(n);
    std::memset(out, 0, KQ_DWG_ENTRY);
    std::memcpy(out, line.name.data(), std::min<std::size_t>(line.name.size(), 20));
    std::memset(out + 20, ' ', 12);
    if (!line.stored) continue;
    IDM_DWGREC e = rec;
    std::snprintf(e.name, sizeof e.name, "%s", line.name.c_str());
    int32_t protect = 1;
    if (IDM_idm_model_protection(&e, &protect) == 0) out[21] = protect == 3 ? '3' : protect == 4 ? '4' : ' ';
  }
  *count = n;
  if (*last1 > total) {
    *last1 = total;
    return 40;
  }
  return 0;
}

KQ_EXPORT void C_parts_stwinrec(int32_t on) { st().winrec = on != 0 ? 1 : 0; }
KQ_EXPORT int32_t C_parts_gtwinrec(void) { return st().winrec; }

KQ_EXPORT int32_t C_parts_gtflpath(int32_t operation, char* text, int32_t size) {
  if (text == nullptr || size < 1) return 1;
  int32_t code = 0;
  if (armed("C_parts_gtflpath", &code)) {
    text[0] = '\0';
    return 1;
  }
  if (operation == 2) {
    const char* folder = "C:\\KTOLVA";
    if (static_cast<int32_t>(std::strlen(folder)) >= size) {
      text[0] = '\0';
      return 1;
    }
    std::snprintf(text, static_cast<std::size_t>(size), "%s", folder);
    return 0;
  }
  if (operation == 0) {
    // A path that would leave its drive, or one the drive map cannot take, is refused.
    if (std::memchr(text, '\0', static_cast<std::size_t>(size)) == nullptr) {
      text[0] = '\0';
      return 1;
    }
    int32_t state[4] = {};
    if (text[0] == '\0') return 0;
    const int32_t r = SYS_file_stat(text, 0, state);
    if (r == KQ_SYS_EACCES || r == KQ_SYS_EOTHER) {
      text[0] = '\0';
      return 1;
    }
    return 0;
  }
  text[0] = '\0';
  return 1;
}


// The active part: derived from the part-edit mode state (parts_mode.cpp) while it is
// on, else the element a test or tool named.
KQ_EXPORT int32_t C_parts_gtactpa(int32_t* element) {
  if (element == nullptr) return 1;
  if (kq_parts2_derived_active(element) != 0) return 0;
  element[0] = st().active[0];
  element[1] = st().active[1];
  return 0;
}

KQ_EXPORT int32_t C_parts_getvdp(int32_t* view_or_detail, int32_t* part) {
  const int32_t* c = st().context;
  if (!st().has_context && view_or_detail != nullptr && C_meqry_getvdp != nullptr) {
    // Nothing saved: the current view or detail.
    int32_t kind = 0, a = 0, b = 0;
    view_or_detail[0] = view_or_detail[1] = 0;
    C_meqry_getvdp(&kind, view_or_detail, &a, &b);
    if (part != nullptr) part[0] = part[1] = 0;
    return 1;
  }
  if (view_or_detail != nullptr) view_or_detail[0] = c[0], view_or_detail[1] = c[1];
  if (part != nullptr) part[0] = c[2], part[1] = c[3];
  return st().has_context ? 0 : 1;
}

KQ_EXPORT int32_t C_flut_mkqdmdl(int32_t mode, int32_t* volume, char* group, char* user, char* id) {
  kq_trace("parts2", "C_flut_mkqdmdl(%d)", mode);
  int32_t code = 0;
  if (armed("C_flut_mkqdmdl", &code)) return code;
  auto& q = st().drawing_answers;
  if (q.empty()) return 0;
  const State::Drawing a = q.front();
  q.pop_front();
  if (a.result == 1) {
    if (volume != nullptr) *volume = a.volume;
    // Drawing-manager answers: group 4, user 6, id 20; an answer without a group is an
    // OS-file one: path 255, file name 24. Fields are blank-padded to their widths.
    const bool os = a.group.empty();
    auto put = [](char* to, const std::string& v, std::size_t width) {
      if (to == nullptr) return;
      std::memset(to, ' ', width);
      std::memcpy(to, v.data(), std::min(v.size(), width));
    };
    if (!os) put(group, a.group, 4);
    put(user, a.user, os ? 255 : 6);
    put(id, a.id, os ? 24 : 20);
  }
  return a.result;
}

KQ_EXPORT int32_t C_flut_selfile(int32_t mode, int32_t kind, char* path, char* /*second*/) {
  kq_trace("parts2", "C_flut_selfile(%d, %d)", mode, kind);
  auto& q = st().file_answers;
  if (q.empty() || path == nullptr) return 1;
  const auto a = q.front();
  q.pop_front();
  if (a.first == 0) std::snprintf(path, 260, "%s", a.second.c_str());
  return a.first;
}

KQ_EXPORT void kq_parts2_set_active(const int32_t* element) {
  st().active[0] = element != nullptr ? element[0] : 0;
  st().active[1] = element != nullptr ? element[1] : 0;
}

KQ_EXPORT void kq_parts2_set_context(const int32_t* view_or_detail, const int32_t* part) {
  int32_t* c = st().context;
  c[0] = view_or_detail != nullptr ? view_or_detail[0] : 0;
  c[1] = view_or_detail != nullptr ? view_or_detail[1] : 0;
  c[2] = part != nullptr ? part[0] : 0;
  c[3] = part != nullptr ? part[1] : 0;
  st().has_context = view_or_detail != nullptr || part != nullptr;
}

KQ_EXPORT void kq_flut_answer_drawing(int32_t result, int32_t volume, const char* group, const char* user,
                                      const char* id) {
  st().drawing_answers.push_back({result, volume, group ? group : "", user ? user : "", id ? id : ""});
}

KQ_EXPORT void kq_flut_answer_file(int32_t result, const char* path) {
  st().file_answers.emplace_back(result, path ? path : "");
}

KQ_EXPORT int32_t kq_parts2_add_library(const unsigned char* record) {
  if (record == nullptr) return 0;
  if (kqdm::parts_store::connected())
    return kqdm::parts_store::add_library(field(reinterpret_cast<const char*>(record), 8),
                                          std::string(reinterpret_cast<const char*>(record), 784));
  Record r;
  std::memcpy(r.data(), record, r.size());
  st().libraries.push_back(r);
  st().catalogue.emplace(field(reinterpret_cast<const char*>(record), 8), Catalogue{});
  return static_cast<int32_t>(st().libraries.size());
}

KQ_EXPORT int32_t kq_par_add_part(const char* name, const unsigned char* record) {
  if (record == nullptr) return 0;
  if (kqdm::parts_store::connected()) {
    int32_t kind = 0, level = 0;
    std::memcpy(&kind, record, 4);
    std::memcpy(&level, record + 8, 4);
    return kqdm::parts_store::add_part(field(name, 8), kind, level,
                                       std::string(reinterpret_cast<const char*>(record), KQ_PAR_CATALOGUE));
  }
  Catalogue& c = st().catalogue[field(name, 8)];
  Part p;
  std::memcpy(p.data(), record, p.size());
  c.parts.push_back(p);
  return static_cast<int32_t>(c.parts.size());
}

KQ_EXPORT void kq_par_set_unreachable(const char* name, int32_t on) { st().catalogue[field(name, 8)].unreachable = on != 0; }

KQ_EXPORT int32_t kq_parts2_set_drawing(const char* group, const char* user, const char* id20,
                                        const unsigned char* records, int32_t n) {
  const auto key = std::make_tuple(field(group, 4), field(user, 6), field(id20, 20));
  if (records == nullptr || n <= 0) {
    st().drawings.erase(key);
    return 0;
  }
  std::vector<Item> items(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    std::memcpy(items[static_cast<std::size_t>(i)].data(), records + KQ_PARTS2_ITEM * static_cast<std::size_t>(i),
                KQ_PARTS2_ITEM);
  st().drawings[key] = std::move(items);
  return n;
}

KQ_EXPORT void kq_parts2_libraries_reset(void) { st() = State{}; }

KQ_EXPORT void kq_parts2_set_lister(KqPartsLister list) { lister() = list; }

// The in-memory catalogue of a library for the catalogue's writers
// (parts_catalogue.cpp): its parts, kind and level in host order; null for a library
// the catalogue does not know.
namespace kqdm {
std::vector<std::array<unsigned char, KQ_PAR_CATALOGUE>>* memory_catalogue(const std::string& library) {
  const auto it = st().catalogue.find(library);
  return it == st().catalogue.end() ? nullptr : &it->second.parts;
}
bool catalogue_unreachable(const std::string& library) { return unreachable(library); }
std::string library_key(const char* name) { return field(name, 8); }
void put_word_be(unsigned char* at, int32_t v) { put_be(at, v); }
}  // namespace kqdm
