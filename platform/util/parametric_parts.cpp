// Utility layer: the parametric-dimension library as the parametric preview asks it,
// beside the constraint marks of parametric_marks.cpp. Per model (the model of the
// parametric part's drawing): named parameters with or without a parameter text,
// dimensions (a value element whose data words 0-1 are the value, a text element and
// the line it drives; angles too), pick classes, and the problems the next
// recomputation reports, all set up by tests and tools (kq_pd_*). One update list
// records what each change replaced; restoring it writes back through the store's
// checked calls and only into elements that still live. The recomputation moves the
// far end of each dimension's driven line so that its length is the dimension's value
// (angles are kept), and the take-back puts the ends where they were. The parameter
// list is pop-up window 118 (list 1, close button 2).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/popup.h"
#include "platform/os/trace.h"
#include "platform/util/util_internal.h"

namespace {

struct Ep {
  int32_t m = 0, p = 0;
};
struct Param {
  std::string name;
  double value = 0;
  Ep text;  // the parameter text showing it, (0, 0) none
};
struct Dim {
  Ep value, text, line;
  bool angle = false;
};
struct Entry {
  int32_t mode = 0;
  Ep e;
  int32_t index = 0;
  double value = 0;
  std::string text;
};
struct State {
  std::vector<Param> params;
  std::map<std::pair<int32_t, int32_t>, Dim> dims;
  std::map<std::pair<int32_t, int32_t>, int32_t> classes;
  std::vector<Entry> updates;
  int32_t newdim = 0, form = 0, flags[6] = {};
  int32_t list_window = 0;
  std::vector<std::pair<Ep, std::vector<int32_t>>> moved;  // lines before a recomputation
};
State& st() {
  static State s;
  return s;
}
constexpr int32_t kListWindow = 118, kUpdateMax = 256;

bool alive(Ep e) {
  const int32_t w[2] = {e.m, e.p};
  int32_t s = 1;
  if (e.p == 0) return false;
  C_mgqry_ptrchk(w, &s);
  return s == 0;
}
Ep ep(const int32_t* e) { return e ? Ep{e[0], e[1]} : Ep{}; }
void put(int32_t* out, Ep e) {
  if (out) out[0] = e.m, out[1] = e.p;
}
std::string cut(const char* text, int32_t len) {
  if (text == nullptr || len <= 0) return {};
  return std::string(text, ::strnlen(text, static_cast<size_t>(std::min(len, 256))));
}
int32_t find_param(const std::string& name) {
  for (size_t i = 0; i < st().params.size(); ++i)
    if (st().params[i].name == name) return static_cast<int32_t>(i);
  return -1;
}
std::string trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}
bool number(const std::string& t, double& v) {
  const std::string s = trim(t);
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && *end == '\0' && std::isfinite(v);
}
std::string format(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}
// A text element's characters (kq/kqut_text.h).
bool read_text(Ep e, std::string& out) {
  const int32_t w[2] = {e.m, e.p};
  int32_t n = 0;
  if (!alive(e) || kq_text_chars(w, nullptr, 0, &n) != 0) return false;
  out.assign(static_cast<size_t>(n), '\0');
  return kq_text_chars(w, out.data(), n, &n) == 0;
}
bool write_text(Ep e, const std::string& text) {
  const int32_t w[2] = {e.m, e.p};
  return alive(e) && kq_text_rewrite(w, text.data(), static_cast<int32_t>(text.size())) == 0;
}
// A text element moved: its position (data words 3-6) becomes the two doubles given.
bool move_text(Ep e, const double* position) {
  const int32_t w[2] = {e.m, e.p};
  std::string t;
  if (position == nullptr || !read_text(e, t)) return false;
  int32_t words[4];
  std::memcpy(words, position, sizeof words);
  return C_mgrpl_replce_l(w, 4, 3, words) == 0;
}
bool read_value(Ep e, double& v) {
  const int32_t w[2] = {e.m, e.p};
  int32_t d[2];
  if (!alive(e) || C_mgqry_getdleng(w) < 2 || C_mgqry_retrve_l(w, 2, 0, d) != 0) return false;
  std::memcpy(&v, d, 8);
  return true;
}
bool write_value(Ep e, double v) {
  const int32_t w[2] = {e.m, e.p};
  int32_t d[2];
  std::memcpy(d, &v, 8);
  return alive(e) && C_mgqry_getdleng(w) >= 2 && C_mgrpl_replce_l(w, 2, 0, d) == 0;
}
void list_lines() {
  if (st().list_window == 0) return;
  DLM_pop_DelListItem(kListWindow, 1, 0, 0);
  for (const Param& p : st().params) {
    char line[128];
    std::snprintf(line, sizeof line, "%-8.8s %-12G%s", p.name.c_str(), p.value, p.text.p != 0 ? " (text)" : "");
    DLM_pop_LBoxAddEnd(kListWindow, 1, line);
  }
}

}  // namespace

// ---- set-up by tests and tools ----

KQ_EXPORT int32_t kq_pd_param(const char* name, double value, const int32_t* text) {
  if (name == nullptr || *name == '\0' || std::strlen(name) > 8 || !std::isfinite(value)) return 1;
  try {
    const int32_t i = find_param(name);
    Param p{name, value, ep(text)};
    if (i >= 0) st().params[static_cast<size_t>(i)] = p;
    else st().params.push_back(p);
    list_lines();
    return 0;
  } catch (...) {
    return 1;
  }
}

KQ_EXPORT int32_t kq_pd_dim(const int32_t* dim, const int32_t* value, const int32_t* text, const int32_t* line,
                            int32_t angle) {
  if (!alive(ep(dim)) || !alive(ep(value)) || !alive(ep(text)) || (line != nullptr && !alive(ep(line)))) return 1;
  st().dims[{dim[0], dim[1]}] = Dim{ep(value), ep(text), ep(line), angle != 0};
  st().classes[{dim[0], dim[1]}] = 1;
  return 0;
}

KQ_EXPORT int32_t kq_pd_class(const int32_t* e, int32_t cls) {
  if (e == nullptr) return 1;
  st().classes[{e[0], e[1]}] = cls;
  return 0;
}

KQ_EXPORT void kq_pd_flags(int32_t newdim, int32_t form, const int32_t* flags) {
  st().newdim = newdim;
  st().form = form;
  for (int k = 0; k < 6; ++k) st().flags[k] = flags != nullptr ? flags[k] : 0;
}

KQ_EXPORT double kq_pd_value(const char* name) {
  const int32_t i = name ? find_param(name) : -1;
  return i >= 0 ? st().params[static_cast<size_t>(i)].value : NAN;
}

KQ_EXPORT void kq_pd_reset(void) {
  if (st().list_window != 0) DLM_pop_CloseWindow(kListWindow);
  st() = State{};
}

// ---- parameters ----

KQ_EXPORT int32_t C_pdu_prmcnt(void) { return static_cast<int32_t>(st().params.size()); }

KQ_EXPORT int32_t C_pdu_prmfind(const char* name) { return name ? find_param(trim(name)) : -1; }

KQ_EXPORT int32_t C_pdu_rtcprm(const int32_t*, int32_t i, char* name, int32_t* word, double* value, int32_t* kind) {
  if (i < 0 || i >= static_cast<int32_t>(st().params.size())) return 1;
  const Param& p = st().params[static_cast<size_t>(i)];
  if (name) std::snprintf(name, 9, "%-8.8s", p.name.c_str());
  if (word) *word = 0;
  if (value) *value = p.value;
  if (kind) *kind = p.text.p != 0 ? 1 : 0;
  return 0;
}

KQ_EXPORT int32_t C_pdu_fndparm(const char* name, int32_t* text) {
  const int32_t i = name ? find_param(trim(name)) : -1;
  if (i < 0 || st().params[static_cast<size_t>(i)].text.p == 0) return 1;
  put(text, st().params[static_cast<size_t>(i)].text);
  return 0;
}

// Mode 2 sets the parameter to *value; mode 3 exchanges: the parameter takes *value
// and *value receives the value it had. The index, -1 for an unknown name.
KQ_EXPORT int32_t C_pdu_prmval(int32_t mode, const char* name, double* value) {
  const int32_t i = name ? find_param(trim(name)) : -1;
  if (i < 0 || value == nullptr || (mode != 2 && mode != 3) || !std::isfinite(*value)) return -1;
  Param& p = st().params[static_cast<size_t>(i)];
  const double old = p.value;
  p.value = *value;
  if (mode == 3) *value = old;
  kq_trace("call", "C_pdu_prmval(%d, %s, %g)", mode, p.name.c_str(), p.value);
  list_lines();
  return i;
}

// A keyed "NAME" (2) or "NAME VALUE" / "NAME=VALUE" (0, *pos at the value); 1 when the
// text starts with no name.
KQ_EXPORT int32_t C_pdu_lexprm(const char* text, int32_t len, char* name, int32_t* pos) {
  const std::string t = cut(text, len);
  size_t a = t.find_first_not_of(' ');
  if (a == std::string::npos || !std::isalpha(static_cast<unsigned char>(t[a]))) return 1;
  size_t b = a;
  while (b < t.size() && (std::isalnum(static_cast<unsigned char>(t[b])) || t[b] == '_')) ++b;
  if (b - a > 8) return 1;
  if (name) std::snprintf(name, 9, "%s", t.substr(a, b - a).c_str());
  size_t c = t.find_first_not_of(' ', b);
  if (c == std::string::npos) return 2;
  if (t[c] == '=') c = t.find_first_not_of(' ', c + 1);
  if (c == std::string::npos) return 1;
  if (pos) *pos = static_cast<int32_t>(c);
  return 0;
}

// The value text of a keyed value: 1 when it is no number.
KQ_EXPORT int32_t C_pdu_rtext(const char* text, int32_t len, char* out, int32_t* out_len, double* value) {
  const std::string t = trim(cut(text, len));
  double v = 0;
  if (!number(t, v)) return 1;
  if (out) std::snprintf(out, 257, "%s", t.c_str());
  if (out_len) *out_len = static_cast<int32_t>(t.size());
  if (value) *value = v;
  return 0;
}

// ---- picks and dimensions ----

KQ_EXPORT int32_t C_pdu_qrypls(const int32_t* picked, int32_t* pe) {
  if (!alive(ep(picked))) return 0;
  auto it = st().classes.find({picked[0], picked[1]});
  if (it == st().classes.end()) return 0;
  put(pe, ep(picked));
  return it->second;
}

KQ_EXPORT int32_t C_pdu_getdmem(const int32_t* dim, int32_t* value, int32_t* text) {
  auto it = dim ? st().dims.find({dim[0], dim[1]}) : st().dims.end();
  if (it == st().dims.end() || !alive(ep(dim))) return 1;
  put(value, it->second.value);
  put(text, it->second.text);
  return 0;
}

// The constraint element of a dimension: its driven line (C_pdu_tstpcs type 3031).
int32_t kq_pd_constraint(const int32_t* dim, int32_t* constraint) {
  auto it = dim ? st().dims.find({dim[0], dim[1]}) : st().dims.end();
  if (it == st().dims.end() || !alive(it->second.line)) return -1;
  put(constraint, it->second.line);
  return 0;
}

// Non-zero when the value does not suit the constraint: a length must be above 0, an
// angle within one turn.
KQ_EXPORT int32_t C_pdu_chkdmval(int32_t, int32_t type, int32_t, double value) {
  if (!std::isfinite(value)) return 1;
  return type == 2 ? (value > 0 ? 0 : 1) : (std::fabs(value) < 360 ? 0 : 1);
}

KQ_EXPORT int32_t C_pdu_brtset(int32_t mode, const int32_t* e) {
  if (mode != 1 && mode != 2) return 1;
  return C_disp_bright(mode, e) == 0 ? 0 : 1;
}

// ---- recomputation ----

KQ_EXPORT void C_pdu_dspctl(int32_t on, int32_t b) { kq_trace("call", "C_pdu_dspctl(%d, %d)", on, b); }
KQ_EXPORT void C_pdu_varyutl_set(int32_t on) { kq_trace("call", "C_pdu_varyutl_set(%d)", on); }
KQ_EXPORT void C_pdu_showbad(int32_t code) { kq_trace("call", "C_pdu_showbad(%d)", code); }

KQ_EXPORT int32_t C_pdu_newdim(int32_t on) {
  kq_trace("call", "C_pdu_newdim(%d) -> %d", on, on != 0 ? st().newdim : 0);
  return on != 0 ? st().newdim : 0;
}

KQ_EXPORT int32_t C_pdu_newform(int32_t, const int32_t*, int32_t* flags) {
  State& s = st();
  s.moved.clear();
  for (const auto& [key, d] : s.dims) {
    double v = 0;
    const int32_t line[2] = {d.line.m, d.line.p};
    if (d.angle || !alive(d.line) || C_mgqry_getgt(line) != 2 || !read_value(d.value, v) || !(v > 0)) continue;
    std::vector<int32_t> words(10);
    if (C_mgqry_retrve_l(line, 10, 0, words.data()) != 0) continue;
    double l[5];
    std::memcpy(l, words.data(), sizeof l);
    s.moved.push_back({d.line, words});
    l[4] = l[3] + v;  // the far end at the value's distance along the line
    std::memcpy(words.data(), l, sizeof l);
    C_mgrpl_replce_l(line, 10, 0, words.data());
  }
  if (flags != nullptr) std::memcpy(flags, s.flags, sizeof s.flags);
  kq_trace("call", "C_pdu_newform() -> %d", s.form);
  return s.form;
}

KQ_EXPORT void C_pdu_oldform(void) {
  for (const auto& [e, words] : st().moved) {
    const int32_t line[2] = {e.m, e.p};
    if (alive(e)) C_mgrpl_replce_l(line, 10, 0, words.data());
  }
  st().moved.clear();
  kq_trace("call", "C_pdu_oldform()");
}

// ---- texts ----

// The text calls of the utility library take (op, element, a, layout, c, n, text,
// status) as the group edit calls them too: n the length, text the characters (at
// least 257 bytes). a is the text record: word 0 the type (1000), word 1 the text's
// code (its sub type), filled when given; layout and c are not kept by this store and
// are left as they are. Only ops 3 (a parameter text) and 4 (a dimension text) act;
// another op reads nothing (status 1) and writes nothing (status 0), as without the
// library.
KQ_EXPORT void C_cptxt_brktxt(int32_t op, const int32_t* element, int32_t* a, double*, int32_t*, int32_t* n,
                              char* text, int32_t* status) {
  if (op == 2) {  // the parameter record into a
    if (status) *status = kq_text_params(element, a);
    return;
  }
  std::string t;
  const bool ok = (op == 0 || op == 3 || op == 4) && read_text(ep(element), t);
  if (ok) {
    t = t.substr(0, 256);
    if (text) {
      std::memcpy(text, t.data(), t.size());  // a text of mode 10 holds zero bytes: copied whole
      text[t.size()] = '\0';
    }
    if (n) *n = static_cast<int32_t>(t.size());
    if (a) {
      a[0] = 1000;
      a[1] = C_mgqry_getsgt(element);
    }
  }
  if (status) *status = ok ? 0 : 1;
}

KQ_EXPORT void C_cptxt_modtxt(int32_t op, const int32_t* element, int32_t* a, double* layout, int32_t*, int32_t* n,
                              char* text, int32_t* status) {
  int32_t st = 0;
  if (op == 2) st = kq_text_set_params(element, a);  // the parameter record from a
  if (op == 3 || op == 4) st = n != nullptr && write_text(ep(element), cut(text, *n)) ? 0 : 1;
  if (op == 1) st = move_text(ep(element), layout) ? 0 : 1;
  if (status) *status = st;
}

KQ_EXPORT int32_t C_fkgp1_strdtx(const int32_t* text, double value) {
  return write_text(ep(text), format(value)) ? 0 : 1;
}

// "NAME=VALUE" of a parameter text's name member.
KQ_EXPORT int32_t C_fkpd_asignprm(const char* text, int32_t len, char* name, double* value) {
  int32_t pos = 0;
  const std::string t = cut(text, len);
  if (C_pdu_lexprm(t.c_str(), static_cast<int32_t>(t.size()), name, &pos) != 0) return 1;
  double v = 0;
  if (!number(t.substr(static_cast<size_t>(pos)), v)) return 1;
  if (value) *value = v;
  return 0;
}

KQ_EXPORT int32_t C_fkpd_asignval(const char* text, int32_t len, double* value) {
  double v = 0;
  if (!number(cut(text, len), v)) return 1;
  if (value) *value = v;
  return 0;
}

// ---- the update list ----

KQ_EXPORT int32_t C_fkpd_udadd(int32_t mode, const int32_t* e, int32_t index, double value, const char* text,
                               int32_t len) {
  if (mode < 1 || mode > 3 || static_cast<int32_t>(st().updates.size()) >= kUpdateMax) return -1;
  try {
    st().updates.push_back(Entry{mode, ep(e), index, value, cut(text, len)});
  } catch (...) {
    return -1;
  }
  return static_cast<int32_t>(st().updates.size()) - 1;
}

KQ_EXPORT int32_t C_fkpd_udelm(const int32_t* e) {
  for (size_t i = 0; e != nullptr && i < st().updates.size(); ++i)
    if (st().updates[i].mode != 3 && st().updates[i].e.m == e[0] && st().updates[i].e.p == e[1])
      return static_cast<int32_t>(i);
  return -1;
}

KQ_EXPORT int32_t C_fkpd_udix(int32_t index) {
  for (size_t i = 0; i < st().updates.size(); ++i)
    if (st().updates[i].mode != 1 && st().updates[i].index == index) return static_cast<int32_t>(i);
  return -1;
}

// The entry's mode (1-3), or -1 past the last entry.
KQ_EXPORT int32_t C_fkpd_udget(int32_t entry, int32_t* e, int32_t* index, double* value, char* text, int32_t* len) {
  if (entry < 0 || entry >= static_cast<int32_t>(st().updates.size())) return -1;
  const Entry& u = st().updates[static_cast<size_t>(entry)];
  put(e, u.e);
  if (index) *index = u.index;
  if (value) *value = u.value;
  if (text) std::snprintf(text, 257, "%s", u.text.c_str());
  if (len) *len = static_cast<int32_t>(u.text.size());
  return u.mode;
}

KQ_EXPORT int32_t C_fkpd_uddel(int32_t entry) {
  if (entry < 0 || entry >= static_cast<int32_t>(st().updates.size())) return 1;
  st().updates.erase(st().updates.begin() + entry);
  return 0;
}

KQ_EXPORT int32_t C_fkpd_uduse(void) { return static_cast<int32_t>(st().updates.size()); }
KQ_EXPORT void C_fkpd_udclear(void) { st().updates.clear(); }

// Every recorded value back, newest first, into the elements that still live.
KQ_EXPORT void C_fkpd_restall(void) {
  auto& u = st().updates;
  for (auto it = u.rbegin(); it != u.rend(); ++it) {
    if (it->mode == 1) {
      Dim d{};
      auto f = st().dims.find({it->e.m, it->e.p});
      if (f == st().dims.end() || !alive(it->e)) continue;
      d = f->second;
      if (alive(d.value)) write_value(d.value, it->value);
      if (alive(d.text)) write_text(d.text, it->text);
    } else if (it->index >= 0 && it->index < static_cast<int32_t>(st().params.size())) {
      st().params[static_cast<size_t>(it->index)].value = it->value;
      if (it->mode == 2 && alive(it->e)) write_text(it->e, it->text);
    }
  }
  kq_trace("call", "C_fkpd_restall() %zu", u.size());
  list_lines();
}

// ---- the parameter list window ----

KQ_EXPORT int32_t C_fkpd_prmpop_open(int32_t* window) {
  if (st().list_window == 0) {
    if (DLM_pop_MakeWindow(kListWindow) != 0) return 1;
    if (DLM_pop_SetObjectEvent(kListWindow, 1, 13) != 0 || DLM_pop_DisplayWindow(kListWindow) != 0) {
      DLM_pop_CloseWindow(kListWindow);
      return 1;
    }
    st().list_window = kListWindow;
    list_lines();
  }
  if (window) *window = kListWindow;
  return 0;
}

KQ_EXPORT int32_t C_fkpd_prmpop_close(void) {
  if (st().list_window == 0) return 1;
  st().list_window = 0;
  return DLM_pop_CloseWindow(kListWindow);
}

KQ_EXPORT int32_t C_fkpd_prmpop_brt(int32_t on, int32_t index) {
  if (st().list_window == 0) return 1;
  const int32_t line = index + 1;
  return DLM_pop_SetListHighlight(kListWindow, 1, on != 0 ? 3 : 8, &line);
}

KQ_EXPORT void C_fkpd_prmpop_draw(void) { list_lines(); }

// ---- selection of the library's own ----

KQ_EXPORT void C_pdu_mlink(void) { kq_trace("call", "C_pdu_mlink()"); }
KQ_EXPORT void C_pdu_mbreak(void) { kq_trace("call", "C_pdu_mbreak()"); }

// The parameter a picked parametric element stands for: the one whose parameter text
// is the element, else the first; 1 when there is no parameter.
KQ_EXPORT int32_t C_fkpd_selenum(const int32_t* pe, const int32_t* picked, int32_t* index) {
  (void)pe;
  if (st().params.empty()) return 1;
  int32_t i = 0;
  for (size_t k = 0; picked != nullptr && k < st().params.size(); ++k)
    if (st().params[k].text.m == picked[0] && st().params[k].text.p == picked[1]) i = static_cast<int32_t>(k);
  if (index) *index = i;
  return 0;
}

KQ_EXPORT int32_t C_fkpd_selfind(const int32_t* pe) {
  kq_trace("call", "C_fkpd_selfind(%d, %d)", pe ? pe[0] : 0, pe ? pe[1] : 0);
  return 0;
}

// ---- parametric dimension data of the show and erase command ----

// 1 when e carries parametric dimension data: a dimension or one of its value, text
// and driven line elements.
KQ_EXPORT int32_t kq_pd_carries(const int32_t* e) {
  if (e == nullptr) return 0;
  for (const auto& [key, d] : st().dims) {
    if ((key.first == e[0] && key.second == e[1]) || (d.value.m == e[0] && d.value.p == e[1]) ||
        (d.text.m == e[0] && d.text.p == e[1]) || (d.line.m == e[0] && d.line.p == e[1]))
      return 1;
  }
  return 0;
}

// 1 when the current model has parametric dimension data.
KQ_EXPORT int32_t C_meqry_pdchk(void) {
  const int32_t m = MD.w[2];
  for (const auto& entry : st().dims)
    if (entry.first.first == m) return 1;
  return 0;
}

// Erases the parametric dimension data of the current model: the dimensions are
// forgotten (their elements stay in the drawing as plain elements), with the updates
// and pick classes that named them.
KQ_EXPORT void C_meers_pders(void) {
  const int32_t m = MD.w[2];
  int32_t n = 0;
  for (auto it = st().dims.begin(); it != st().dims.end();) {
    if (it->first.first == m) {
      st().classes.erase(it->first);
      it = st().dims.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  kq_trace("call", "C_meers_pders() %d dimensions", n);
}
