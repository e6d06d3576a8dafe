// Batch library: the keyword language.
//
// One keyword table per process, registered by the program's settbl step: entry 0 is the
// header (the number of keywords and the program's title), entries 1..n the keywords,
// each with its forms, help text, check function and value slots. Words KEYWORD=value
// come from the command line and from parameter files (PARM); they are matched keyword
// by keyword, form by form, word by word, so the values of a list keyword keep the
// word order with full forms before abbreviations, and the last word of a single-valued
// keyword wins. A list keyword keeps the first refusal it met, so a refused drawing name
// is never hidden by a later good one.
//
// A parameter file is read inside the check of PARM, which re-enters the matching once
// per line; the nesting depth is kept apart from the slots, and a PARM word inside a
// parameter file makes every later PARM check answer 220 for the rest of the run.
//
//   DMN_dmnbat1_parms_gettblhd, _init, _term, _allocate, _reallocate, _free, _break,
//   _setparm, _getparm, _modparm, _getkeyword, _gettext, _chkparm, _chkstatus, _used;
//   DMN_dmnbat1_ckparm_parm; the typed readers DMN_dmnbat1_getparm_*
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/batch/lib/batch_internal.h"

namespace dmnbat1 {
namespace {
DMN_TBLHD g_head{};
int32_t g_parm_depth = 1;  // 1 at rest; 2 while a parameter file is read
}  // namespace

DMN_KEYWORD* entry(int32_t k) {
  if (g_head.valid != 1 || !g_head.table || k < 1 || k > g_head.table[0].nforms) return nullptr;
  return &g_head.table[k];
}

const char* value(int32_t k, int32_t n) {
  DMN_KEYWORD* e = entry(k);
  if (!e || n < 1 || n > e->values.used || !e->values.buf) return nullptr;
  return e->values.buf + static_cast<size_t>(e->values.width) * static_cast<size_t>(n - 1);
}

void clear(DMN_VALUES* d) {
  int32_t slots = d->maxvals > 0 ? d->maxvals : d->used;
  if (d->buf && slots > 0) std::memset(d->buf, 0, static_cast<size_t>(slots) * static_cast<size_t>(d->width));
  d->used = 0;
}

void store(DMN_VALUES* d, int32_t slot, std::string_view v) {
  if (!d->buf || slot < 1 || d->width < 1) return;
  char* p = d->buf + static_cast<size_t>(d->width) * static_cast<size_t>(slot - 1);
  size_t n = std::min(v.size(), static_cast<size_t>(d->width - 1));
  std::memset(p, 0, static_cast<size_t>(d->width));
  std::memcpy(p, v.data(), n);
}

bool add_slot(DMN_VALUES* d) {
  int32_t have = d->maxvals > 0 ? d->maxvals : std::max(d->used, 1);
  if (d->used + 1 <= have && d->buf) return true;
  return DMN_dmnbat1_parms_reallocate(d, d->used + 1) == 1;
}

// The status of a keyword whose value is longer than a value slot can hold.
constexpr int32_t kValueTooLong = 205;

// True when word is form=value with a value too long to be a keyword word.
static bool too_long_for(const char* word, const char* form) {
  const char* eq = std::strchr(word, '=');
  if (!eq || eq - word > 8 || std::strlen(eq + 1) < DMN_VALUE_MAX) return false;
  char kw[9] = {};
  std::memcpy(kw, word, static_cast<size_t>(eq - word));
  IDM_idm1_idmstr_strupr(kw);
  return kw[0] != 0 && std::strcmp(kw, form) == 0;
}

}  // namespace dmnbat1

using namespace dmnbat1;

extern "C" {

DMN_TBLHD* DMN_dmnbat1_parms_gettblhd(void) { return &g_head; }

int32_t DMN_dmnbat1_parms_allocate(DMN_VALUES* d, int32_t slots) {
  if (!d) return 0;
  size_t bytes = static_cast<size_t>(std::max(slots, 0)) * static_cast<size_t>(std::max(d->width, 0));
  if (bytes == 0) return 1;
  char* p = static_cast<char*>(std::calloc(1, bytes));
  if (!p) return 140;
  std::free(d->buf);
  d->buf = p;
  return 1;
}

int32_t DMN_dmnbat1_parms_reallocate(DMN_VALUES* d, int32_t slots) {
  if (!d) return 0;
  size_t bytes = static_cast<size_t>(std::max(slots, 0)) * static_cast<size_t>(std::max(d->width, 0));
  if (bytes == 0) return 1;
  size_t old = static_cast<size_t>(std::max(d->used, d->maxvals > 0 ? d->maxvals : 1)) *
               static_cast<size_t>(d->width);
  char* p = static_cast<char*>(std::realloc(d->buf, bytes));
  if (!p) return 140;
  if (bytes > old) std::memset(p + old, 0, bytes - old);
  d->buf = p;
  return 1;
}

int32_t DMN_dmnbat1_parms_free(DMN_VALUES* d) {
  if (d && d->buf) {
    std::free(d->buf);
    d->buf = nullptr;
  }
  return 1;
}

int32_t DMN_dmnbat1_parms_init(void) {
  if (g_head.valid != 1 || !g_head.table) return 0;
  g_parm_depth = 1;
  for (int32_t k = 1; k <= g_head.table[0].nforms; ++k) {
    DMN_VALUES* d = &g_head.table[k].values;
    d->used = 0;
    if (DMN_dmnbat1_parms_allocate(d, std::max(d->maxvals, 1)) != 1) return 140;
  }
  return 1;
}

int32_t DMN_dmnbat1_parms_term(void) {
  if (g_head.valid != 1 || !g_head.table) return 0;
  for (int32_t k = 1; k <= g_head.table[0].nforms; ++k) {
    DMN_dmnbat1_parms_free(&g_head.table[k].values);
    g_head.table[k].values.used = 0;
  }
  return 1;
}

// keyword needs 9 bytes, value 128.
int32_t DMN_dmnbat1_parms_break(const char* word, char* keyword, char* value_out) {
  if (!word || !keyword || !value_out) return 0;
  int32_t eq = IDM_idm1_idmstr_chrsearch(word, '=');
  if (eq < 0 || eq > 8) return 0;
  const char* v = word + eq + 1;
  size_t vl = std::strlen(v);
  if (vl >= DMN_VALUE_MAX) return 0;
  std::memcpy(keyword, word, static_cast<size_t>(eq));
  keyword[eq] = 0;
  IDM_idm1_idmstr_strupr(keyword);
  std::memcpy(value_out, v, vl + 1);
  return 1;
}

int32_t DMN_dmnbat1_parms_setparm(int32_t count, char** words) {
  if (g_head.valid != 1 || !g_head.table) return 0;
  int32_t n = g_head.table[0].nforms;
  for (int32_t k = 1; k <= n; ++k) {
    DMN_KEYWORD* e = &g_head.table[k];
    for (int32_t s = 0; s < e->nforms && s < 3; ++s) {
      for (int32_t i = 0; i < count; ++i) {
        char kw[9], val[DMN_VALUE_MAX];
        if (!words[i]) continue;
        int32_t r = 0;
        if (!DMN_dmnbat1_parms_break(words[i], kw, val)) {
          // A value too long to hold is refused, not passed over: otherwise a mistyped
          // value would leave the keyword at its start value and the run go on with it.
          if (!too_long_for(words[i], e->forms[s])) continue;
          r = kValueTooLong;
        } else {
          if (kw[0] == 0 || std::strcmp(kw, e->forms[s]) != 0 || !e->check) continue;
          r = e->check(val, &e->values);
        }
        if (e->values.maxvals == 0 && e->status != 1) continue;  // a list keeps its first refusal
        e->status = r;
      }
    }
  }
  return 1;
}

int32_t DMN_dmnbat1_ckparm_parm(const char* v, DMN_VALUES* d) {
  if (g_parm_depth >= 2) {
    ++g_parm_depth;
    return 220;
  }
  if (!v || std::strlen(v) > DMN_VALUE_MAX) return 205;
  clear(d);
  store(d, 1, v);
  d->used = 1;
  // Only a regular file is read: a device, pipe or folder may never end (PARM=/dev/zero),
  // and opening a pipe would wait for a writer. Looked at before the open and again on
  // the open file.
  struct stat st {};
  if (::stat(v, &st) == 0 && !S_ISREG(st.st_mode)) return 205;
  int32_t h = DMN_dmnbat1_fileio_open(v, 1);
  if (!h) return 205;
  if (!dmnbat1::regular_file(h)) {
    DMN_dmnbat1_fileio_close(h);
    return 205;
  }
  ++g_parm_depth;
  char line[DMN_WORD_MAX + 1];
  int32_t r;
  while ((r = DMN_dmnbat1_fileio_read(h, line)) == 1) {
    IDM_idm1_strblnks_Strip_BlanksB(line);
    char* word = line;
    DMN_dmnbat1_parms_setparm(1, &word);
  }
  --g_parm_depth;
  DMN_dmnbat1_fileio_close(h);
  if (g_parm_depth > 1) return 220;
  return r == 0 ? 1 : 205;
}

int32_t DMN_dmnbat1_parms_getparm(int32_t k, int32_t n, char* out) {
  const char* p = value(k, n);
  if (!p || !out) return 0;
  std::memcpy(out, p, static_cast<size_t>(entry(k)->values.width));
  return 1;
}

int32_t DMN_dmnbat1_parms_modparm(int32_t k, int32_t n, const char* text) {
  DMN_KEYWORD* e = entry(k);
  if (!e || !text || !value(k, n)) return 0;
  store(&e->values, n, text);
  return 1;
}

int32_t DMN_dmnbat1_parms_getkeyword(int32_t k, int32_t s, char* out) {
  DMN_KEYWORD* e = entry(k);
  if (!e || !out || s < 1 || s > e->nforms || s > 3) return 0;
  std::memcpy(out, e->forms[s - 1], 9);
  return 1;
}

int32_t DMN_dmnbat1_parms_gettext(int32_t k, char* out) {
  if (!out) return 0;
  out[0] = 0;
  if (k == 0 && g_head.valid == 1 && g_head.table) std::memcpy(out, g_head.table[0].help, 81);
  else if (DMN_KEYWORD* e = entry(k)) std::memcpy(out, e->help, 81);
  return 1;
}

int32_t DMN_dmnbat1_parms_chkparm(int32_t* k, int32_t* code) {
  if (g_head.valid != 1 || !g_head.table) return 0;
  for (int32_t i = 1; i <= g_head.table[0].nforms; ++i) {
    if (g_head.table[i].status != 1) {
      if (k) *k = i;
      if (code) *code = g_head.table[i].status;
      return 0;
    }
  }
  return 1;
}

int32_t DMN_dmnbat1_parms_chkstatus(int32_t k) {
  DMN_KEYWORD* e = entry(k);
  return e ? e->status : 0;
}

int32_t DMN_dmnbat1_parms_used(int32_t k) {
  DMN_KEYWORD* e = entry(k);
  return e ? e->values.used : 0;
}

void DMN_dmnbat1_keyword_fill(DMN_KEYWORD* e, const char* f1, const char* f2, const char* help, DMN_CHECK check,
                              int32_t maxvals, int32_t width) {
  std::memset(e, 0, sizeof *e);
  e->status = 1;
  e->nforms = f2 ? 2 : 1;
  std::snprintf(e->forms[0], 9, "%s", f1);
  if (f2) std::snprintf(e->forms[1], 9, "%s", f2);
  std::snprintf(e->help, 81, "%s", help);
  e->check = check;
  e->values.maxvals = maxvals;
  e->values.width = width;
}

}  // extern "C"
