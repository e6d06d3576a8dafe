// Batch library: the log, the file layer and the run status.
//
// Everything a program reports goes through dmnlog_print: to the message file when file
// output is on (a line that cannot be written makes the print fail with 1104 and is not
// shown either), then to standard output when console output is on. The log starts
// console-only, and is restarted once the MSG options are known; the new output takes
// effect only once its file has opened, so a failure can still be told on the console.
//
// Files are small integer handles over the C library's streams. Lines are read up to
// 1,024 bytes (the rest of a longer line is dropped, a CR before the LF is dropped, a
// line holding a NUL byte is a read error: no text file has one). The numbered work
// file IDMnnnn.WRK is created exclusively (never through a link, owner-only), trying the
// next number while a name is taken, so two runs never share or truncate one.
//
//   DMN_dmnbat1_dmnlog_init, _term, _print, _puttext, _putmsg, _getmsg, _shotitle,
//   _shoparm, _shofrom, _shodwg, _shotype, _shomsg, _shoopt, _inputerr, _getlineno,
//   _setlineno, _pagefeed, _delete; DMN_dmnbat1_getparm_msg; DMN_dmnbat1_fileio_open,
//   _wkopen, _read, _write, _close; DMN_dmnbat1_status_*
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "src/batch/lib/batch_internal.h"

namespace {

constexpr int kMaxFiles = 32;
FILE* g_files[kMaxFiles + 1] = {};
long g_open_files = 0;

int32_t g_flags = 0;  // 1 console, 2 file
int32_t g_file = 0;
int32_t g_lineno = 0;

int32_t g_count = 0, g_error = 1, g_terminate = 0;
int32_t g_store_failure = 0;  // the first store failure of the walk (a result code), or 0

int32_t add_file(FILE* f) {
  for (int32_t h = 1; h <= kMaxFiles; ++h) {
    if (!g_files[h]) {
      g_files[h] = f;
      ++g_open_files;
      return h;
    }
  }
  std::fclose(f);
  return 0;
}

bool debug_files() { return (IDM_idm_idmerr_query_debug() & 2) != 0; }

std::string form1(int32_t k) {
  char kw[9] = "";
  DMN_dmnbat1_parms_getkeyword(k, 1, kw);
  return kw;
}

int32_t line(const char* fmt, const std::string& a, const std::string& b = "") {
  char buf[DMN_TEXT_MAX];
  std::snprintf(buf, sizeof buf, fmt, a.c_str(), b.c_str());
  return DMN_dmnbat1_dmnlog_print(buf);
}

std::string val(int32_t k, int32_t n) {
  const char* v = dmnbat1::value(k, n);
  return v ? v : "";
}

}  // namespace

namespace dmnbat1 {
bool store_failure_code(int32_t code) { return code == 1185 || code == 1187 || code == 1189; }
int32_t store_failure() { return g_store_failure; }
bool regular_file(int32_t h) {
  struct stat st {};
  return h >= 1 && h <= kMaxFiles && g_files[h] != nullptr && ::fstat(::fileno(g_files[h]), &st) == 0 &&
         S_ISREG(st.st_mode);
}
void clear_store_failure() { g_store_failure = 0; }
}  // namespace dmnbat1

extern "C" {

int32_t DMN_dmnbat1_fileio_open(const char* name, int32_t mode) {
  const char* m = mode == 1 ? "r" : mode == 3 ? "r+" : mode == 7 ? "w+" : mode == 11 ? "a+" : nullptr;
  if (!m || !name) return 0;
  // A file opened for writing (the message file, a log) is never reached through a
  // link at its name: a planted link makes the open fail instead of writing elsewhere.
  const int flags = mode == 1 ? O_RDONLY
                    : mode == 3 ? O_RDWR | O_NOFOLLOW
                    : mode == 7 ? O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW
                                : O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW;
  const int fd = ::open(name, flags | O_CLOEXEC, 0666);
  FILE* f = fd >= 0 ? ::fdopen(fd, m) : nullptr;
  if (!f && fd >= 0) ::close(fd);
  if (!f) {
    if (debug_files()) std::printf("fileio open ERROR  filename %s\n", name);
    return 0;
  }
  if (mode == 11) std::fseek(f, 0, SEEK_END);
  return add_file(f);
}

// prefix: the folder and "IDM" on entry, the full name on return (1,025 bytes).
int32_t DMN_dmnbat1_fileio_wkopen(char* prefix) {
  if (!prefix) return 0;
  IDM_DATE today{};
  IDM_idm1_idmdate_localidmdate(&today);
  std::string base(prefix);
  for (int32_t i = 0; i < 1000; ++i) {
    char name[1100];
    std::snprintf(name, sizeof name, "%s%04d.WRK", base.c_str(), static_cast<int>(today.yday + i));
    if (std::strlen(name) > 1024) return 0;
    int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EACCES || errno == ELOOP) continue;
      return 0;
    }
    FILE* f = ::fdopen(fd, "w+");
    if (!f) {
      ::close(fd);
      return 0;
    }
    std::memcpy(prefix, name, std::strlen(name) + 1);
    return add_file(f);
  }
  return 0;
}

// buffer needs DMN_WORD_MAX + 1 bytes. 1 a line, 0 end of file, 103 read error.
int32_t DMN_dmnbat1_fileio_read(int32_t h, char* buffer) {
  if (h < 1 || h > kMaxFiles || !g_files[h] || !buffer) return 103;
  FILE* f = g_files[h];
  size_t n = 0;
  int c;
  bool any = false, nul = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == 0) nul = true;
    if (n < DMN_WORD_MAX) buffer[n++] = static_cast<char>(c);
  }
  if (std::ferror(f)) return 103;
  if (!any) return 0;
  if (nul) return 103;
  if (n > 0 && buffer[n - 1] == '\r') --n;
  buffer[n] = 0;
  return 1;
}

int32_t DMN_dmnbat1_fileio_write(int32_t h, const char* text) {
  if (h < 1 || h > kMaxFiles || !g_files[h] || !text) return 104;
  FILE* f = g_files[h];
  if (std::fputs(text, f) < 0 || std::fputc('\n', f) == EOF || std::fflush(f) != 0) return 104;
  return 1;
}

int32_t DMN_dmnbat1_fileio_close(int32_t h) {
  if (h < 1 || h > kMaxFiles || !g_files[h]) return 0;
  int rc = std::fclose(g_files[h]);
  g_files[h] = nullptr;
  if (rc != 0) return 0;
  --g_open_files;
  if (debug_files()) std::printf("fileio close %ld\n", g_open_files);
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_init(int32_t mode, int32_t, DMN_MSGF msgf, char* filename) {
  int32_t flags = 0, file = 0;
  if (mode & 1) flags |= 1;
  if (mode & 2) {
    file = filename ? DMN_dmnbat1_fileio_open(filename, (mode & 16) ? 11 : 7) : 0;
    if (!file) return 1102;
    flags |= 2;
  } else if (mode & 4) {
    int32_t wvol = IDMINI_idm_cfinfo_cfgwvol();
    const char* path = IDM_idm_vvtbl_vvname(wvol, 2);
    if (!path) return 1102;
    std::string folder = path;
    if (CFU_init_chkdrv(path, 8) != 0) {
      char svol[64] = "";
      if (CFU_init_GetSvol(svol) != 0) return 1102;
      const char* spath = IDM_idm_vvtbl_vvname(IDM_idm_vvtbl_vvfind(svol), 2);
      if (!spath) return 1102;
      folder = spath;
    }
    std::string dir = folder + "/KTOLVA";
    ::mkdir(dir.c_str(), 0700);
    char prefix[1100];
    std::snprintf(prefix, sizeof prefix, "%s/IDM", dir.c_str());
    file = DMN_dmnbat1_fileio_wkopen(prefix);
    if (!file) return 1102;
    if (filename) std::memcpy(filename, prefix, std::strlen(prefix) + 1);
    flags |= 2;
  }
  if (g_file) DMN_dmnbat1_fileio_close(g_file);
  g_flags = flags;
  g_file = file;
  DMN_dmnbat1_dmnmsg_setmsgf(msgf);
  g_lineno = 0;
  DMN_dmnbat1_dmnmsg_setlang(0);
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_term(void) {
  if ((g_flags & 2) && g_file) DMN_dmnbat1_fileio_close(g_file);
  g_file = 0;
  g_flags &= ~2;
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_print(const char* text) {
  if (!text) text = "";
  if (g_flags & 2) {
    if (DMN_dmnbat1_fileio_write(g_file, text) != 1) return 1104;
  }
  if (g_flags & 1) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_puttext(const char* text) { return DMN_dmnbat1_dmnlog_print(text); }

int32_t DMN_dmnbat1_dmnlog_getmsg(int32_t n, char* out) {
  if (!out) return 0;
  out[0] = 0;
  if (n > 200) {
    DMN_MSGF f = nullptr;
    if (DMN_dmnbat1_dmnmsg_getmsgf(&f) && f) f(n, out);
    return 1;
  }
  return DMN_dmnbat1_dmnmsg_commonmsg(n, out);
}

int32_t DMN_dmnbat1_dmnlog_putmsg(int32_t n) {
  char text[DMN_TEXT_MAX];
  DMN_dmnbat1_dmnlog_getmsg(n, text);
  return DMN_dmnbat1_dmnlog_print(text);
}

int32_t DMN_dmnbat1_dmnlog_shotitle(void) {
  char title[81] = "";
  DMN_dmnbat1_parms_gettext(0, title);
  time_t now = std::time(nullptr);
  if (const char* fake = std::getenv("KQ_DM_NOW")) now = static_cast<time_t>(std::strtoll(fake, nullptr, 10));
  struct tm tm {};
  localtime_r(&now, &tm);
  char when[64];
  std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &tm);  // the asctime form
  char buf[DMN_TEXT_MAX];
  std::snprintf(buf, sizeof buf, "%s    %s\n", title, when);
  return DMN_dmnbat1_dmnlog_print(buf);
}

int32_t DMN_dmnbat1_dmnlog_shoparm(const int32_t* list, int32_t count) {
  for (int32_t i = 0; list && i < count; ++i)
    if (int32_t r = line(" %-6.6s = %s", form1(list[i]), val(list[i], 1)); r != 1) return r;
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_shofrom(int32_t k) {
  std::string v = val(k, 1);
  if (DMN_dmnbat1_parms_used(k) >= 2) v += ":" + val(k, 2);
  if (DMN_dmnbat1_parms_used(k) >= 3) v += "," + val(k, 3);
  return line(" %-6.6s = %s", form1(k), v);
}

int32_t DMN_dmnbat1_dmnlog_shodwg(int32_t k) {
  if (int32_t r = line(" %-6.6s = %s", form1(k), val(k, 1)); r != 1) return r;
  for (int32_t i = 2; i <= DMN_dmnbat1_parms_used(k); ++i)
    if (int32_t r = line("          %s", val(k, i)); r != 1) return r;
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_shotype(int32_t k) { return DMN_dmnbat1_dmnlog_shodwg(k); }

int32_t DMN_dmnbat1_dmnlog_shomsg(int32_t k) {
  int32_t n = std::min(DMN_dmnbat1_parms_used(k), 3);
  std::string v;
  for (int32_t i = 1; i <= n; ++i) v += (i > 1 ? "," : "") + val(k, i);
  return line(" %-6.6s = %s", form1(k), v);
}

int32_t DMN_dmnbat1_dmnlog_shoopt(int32_t k) {
  int32_t n = std::min(DMN_dmnbat1_parms_used(k), 2);
  std::string v;
  for (int32_t i = 1; i <= n; ++i) v += (i > 1 ? "," : "") + val(k, i);
  return line(" %-6.6s = %s", form1(k), v);
}

// first_optional: the list position (from 1) of the first keyword shown in brackets.
int32_t DMN_dmnbat1_dmnlog_inputerr(const int32_t* list, int32_t count, int32_t first_optional) {
  for (int32_t m : {101, 81, 101, 82})
    if (int32_t r = DMN_dmnbat1_dmnlog_putmsg(m); r != 1) return r;
  for (int32_t i = 0; list && i < count; ++i) {
    int32_t k = list[i];
    bool optional = i + 1 >= first_optional;
    std::string text = optional ? "[" : "";
    text += form1(k);
    char form[9];
    DMN_KEYWORD* e = dmnbat1::entry(k);
    for (int32_t s = 2; e && s <= e->nforms; ++s)
      if (DMN_dmnbat1_parms_getkeyword(k, s, form)) text += std::string("(") + form + ")";
    char help[81] = "";
    DMN_dmnbat1_parms_gettext(k, help);
    text += std::string("=") + help + (optional ? "]" : "");
    if (int32_t r = DMN_dmnbat1_dmnlog_print(text.c_str()); r != 1) return r;
  }
  return 1;
}

int32_t DMN_dmnbat1_dmnlog_getlineno(void) { return g_lineno; }
int32_t DMN_dmnbat1_dmnlog_setlineno(int32_t n) {
  g_lineno = n;
  return 1;
}
int32_t DMN_dmnbat1_dmnlog_pagefeed(int32_t flag) {
  if (flag && g_lineno) return DMN_dmnbat1_dmnlog_print("\f");
  return 1;
}
int32_t DMN_dmnbat1_dmnlog_delete(const char* name) { return name && std::remove(name) == 0 ? 1 : 0; }

int32_t DMN_dmnbat1_getparm_msg(int32_t k, int32_t* mode, int32_t* page, char* filename) {
  if (!mode) return 0;
  if (page) page[0] = page[1] = 0;
  int32_t n = DMN_dmnbat1_parms_used(k);
  *mode = 1;
  const char* v1 = dmnbat1::value(k, 1);
  if (n >= 1 && v1) {
    if (filename) std::memcpy(filename, v1, std::strlen(v1) + 1);
    *mode = 3;
  }
  if (n >= 2) *mode = 2;
  if (n >= 3) {
    std::string v3 = val(k, 3);
    if (v3.size() >= 2 && v3[0] == 'P') {
      *mode = 4;
      if (page) page[0] = 4, page[1] = std::atoi(v3.c_str() + 1);
    } else if (v3 == "RC" || v3 == "RA") {
      *mode = 8;
      if (page) page[0] = 8, page[1] = v3 == "RC" ? 1 : 2;
    } else {
      return 0;
    }
  }
  return 1;
}

int32_t DMN_dmnbat1_status_set_count(int32_t n) { return g_count = n, 1; }
int32_t DMN_dmnbat1_status_increase_count(void) { return ++g_count, 1; }
int32_t DMN_dmnbat1_status_get_count(void) { return g_count; }
// A failure of the store itself (damaged, unreadable, not started) stops the run: no
// further drawing is touched, and it stays the run's result whatever was done before.
int32_t DMN_dmnbat1_status_set_error(int32_t code) {
  if (dmnbat1::store_failure_code(code)) {
    if (g_store_failure == 0) g_store_failure = code;
    g_terminate = 1;
  }
  return g_error = code, 1;
}
int32_t DMN_dmnbat1_status_get_error(void) { return g_error; }
int32_t DMN_dmnbat1_status_set_terminate(int32_t flag) { return g_terminate = flag, 1; }
int32_t DMN_dmnbat1_status_get_terminate(void) { return g_terminate; }

}  // extern "C"
