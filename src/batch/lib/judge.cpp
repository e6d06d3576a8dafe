// Batch library: the log-on, the judge registry and the judge protocol.
//
// The drawing manager calls the program's judge once per drawing, after the drawing's
// change is committed (or refused). The judge writes the result line (the drawing's
// identification, a blank and the message), counts drawings done, records the last
// error, and on a device problem asks the operator on the console whether to go on.
// The answer is one word read with a bound; the end of input counts as N, so an
// unattended run stops instead of asking for ever.
//
//   DMN_dmnbat1_getparm_id, DMN_dmnbat1_judge_set, _get, _copy, _protocol, _ask;
//   DMN_dmnbat1_target_list
#include <cstdio>
#include <cstring>
#include <string>

#include "src/batch/lib/batch_internal.h"

namespace {

IDM_JUDGE g_judge = nullptr;

int32_t print_result(const void* entry, const char* text) {
  char ident[128] = "";
  IDM_idm1_idmstr_msgformat(2, entry, ident);
  char line[DMN_TEXT_MAX + 160];
  std::snprintf(line, sizeof line, "%s %s", ident, text ? text : "");
  return DMN_dmnbat1_dmnlog_print(line);
}

std::string message_of(int32_t code) {
  char text[DMN_TEXT_MAX] = "";
  int32_t m = DMN_dmnbat1_dmnrcode_dmnmsg(code);
  if (m) DMN_dmnbat1_dmnlog_getmsg(m, text);
  return text;
}

void console(int32_t m, bool line_end) {
  char text[DMN_TEXT_MAX] = "";
  DMN_dmnbat1_dmnlog_getmsg(m, text);
  std::fputs(text, stdout);
  if (line_end) std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool device(int32_t c) { return c == 108 || c == 120 || c == 121; }

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_getparm_id(int32_t k, DMN_LOGON_RESULT* logon) {
  if (!logon) return 0;
  logon->idpw_mode = logon->priv_mode = 0;
  int32_t mode = 0, code = 0;
  if (IDM_idm_system_chkprivilege(&mode) != 1) {
    IDM_idm_idmerr_get_error(&code);
    return DMN_dmnbat1_dmnrcode_idmapi(code);
  }
  logon->idpw_mode = mode;
  if (mode == 0) {
    IDM_LOGON rec{};
    if (IDM_idm_system_getprivilege(&rec) != 1) {
      IDM_idm_idmerr_get_error(&code);
      return DMN_dmnbat1_dmnrcode_idmapi(code);
    }
    char form[9] = "";
    DMN_dmnbat1_parms_getkeyword(k, 1, form);
    char word[40];
    std::snprintf(word, sizeof word, "%s=%s,%s", form, rec.userid, rec.password);
    char* w = word;
    DMN_dmnbat1_parms_setparm(1, &w);
    logon->priv_mode = 1;
    return 1;
  }
  const char* id = dmnbat1::value(k, 1);
  const char* pw = dmnbat1::value(k, 2);
  if (!id || !pw) return 2000;
  IDM_LOGON rec{};
  std::snprintf(rec.userid, sizeof rec.userid, "%.8s", id);
  std::snprintf(rec.password, sizeof rec.password, "%.8s", pw);
  int32_t ok = IDM_idm_system_setprivilege(&rec);
  explicit_bzero(&rec, sizeof rec);
  if (ok == 1) {
    IDM_idm_system_getprivmode(&logon->priv_mode);
    return 1;
  }
  IDM_idm_idmerr_get_error(&code);
  return DMN_dmnbat1_dmnrcode_idmapi(code);
}

int32_t DMN_dmnbat1_judge_set(IDM_JUDGE judge) {
  g_judge = judge;
  return 1;
}

int32_t DMN_dmnbat1_judge_get(IDM_JUDGE* judge) {
  if (judge) *judge = g_judge;
  return g_judge ? 1 : 0;
}

// Asks on the console after device code c: 3 for Y, 2 for N or the end of input.
int32_t DMN_dmnbat1_judge_ask(int32_t c) {
  int32_t code = DMN_dmnbat1_dmnrcode_idmapi(c);
  if (c == 108) {
    console(71, true);
    console(75, true);
  } else if (c == 120) {
    console(72, true);
  } else {
    console(73, true);
  }
  for (;;) {
    console(74, false);
    std::fputc(' ', stdout);
    std::fflush(stdout);
    char buf[64];
    char word[64] = "N";  // the end of input: no answer can come
    if (std::fgets(buf, sizeof buf, stdin)) {
      size_t len = std::strlen(buf);
      if (len > 0 && buf[len - 1] != '\n') {
        int ch;
        while ((ch = std::fgetc(stdin)) != EOF && ch != '\n') {
        }
      }
      const char* p = buf;
      while (*p == ' ' || *p == '\t') ++p;
      size_t n = 0;
      while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && p[n] != '\r') ++n;
      std::memcpy(word, p, n);
      word[n] = 0;
      IDM_idm1_idmstr_strupr(word);
    }
    if (std::strcmp(word, "Y") == 0) return 3;
    if (std::strcmp(word, "N") == 0) {
      DMN_dmnbat1_status_set_error(code);
      DMN_dmnbat1_status_set_terminate(1);
      return 2;
    }
  }
}

int32_t DMN_dmnbat1_judge_protocol(void* entry, int32_t* c, const char* done_text, const char* already_text) {
  int32_t code = c ? *c : 0;
  if (code == 0 || code == 1) {
    DMN_dmnbat1_status_set_error(DMN_dmnbat1_dmnrcode_idmapi(code));
    DMN_dmnbat1_status_increase_count();
    if (print_result(entry, done_text) != 1) DMN_dmnbat1_status_set_error(1104);
    return 1;
  }
  if (already_text && code == 254) {
    DMN_dmnbat1_status_set_error(1254);
    if (print_result(entry, already_text) != 1) DMN_dmnbat1_status_set_error(1104);
    return 0;
  }
  if (device(code)) return DMN_dmnbat1_judge_ask(code);
  int32_t rc = DMN_dmnbat1_dmnrcode_idmapi(code);
  DMN_dmnbat1_status_set_error(rc);
  if (print_result(entry, message_of(rc).c_str()) != 1) DMN_dmnbat1_status_set_error(1104);
  return dmnbat1::store_failure_code(rc) ? 2 : 0;  // the store failed: stop
}

int32_t DMN_dmnbat1_judge_copy(int32_t vol, const char* group, const char* user, int32_t, const char* name,
                               int32_t* c) {
  int32_t code = c ? *c : 0;
  if (device(code)) return DMN_dmnbat1_judge_ask(code);
  const char* vname = IDM_idm_vvtbl_vvname(vol, 0);
  char head[64];
  std::snprintf(head, sizeof head, "%-4.4s:%-4.4s,%-6.6s:", vname ? vname : "", group ? group : "",
                user ? user : "");
  char text[DMN_TEXT_MAX] = "";
  int32_t result;
  if (code == 0 || code == 1) {
    DMN_dmnbat1_dmnlog_getmsg(202, text);
    result = 1;
  } else {
    int32_t m = DMN_dmnbat1_dmnrcode_dmnmsg(DMN_dmnbat1_dmnrcode_idmapi(code));
    if (m) DMN_dmnbat1_dmnlog_getmsg(m, text);
    result = 0;
  }
  char line[DMN_TEXT_MAX + 160];
  std::snprintf(line, sizeof line, "%s%s %s", head, name && *name ? name : "                    ", text);
  if (DMN_dmnbat1_dmnlog_print(line) != 1) return 1104;
  return result;
}

int32_t DMN_dmnbat1_target_list(const IDM_DWGREC* tmpl, IDM_LIST* src, IDM_LIST* dst) {
  if (!tmpl || !src || !dst) return 0;
  if (dst->capacity < src->count && IDM_idm_idmmem_reallocate(dst, src->count) != 1) return 1140;
  IDM_idm_memarray_open(src);
  IDM_idm_memarray_open(dst);
  int32_t result = 1;
  if (IDM_idm_memarray_querytype(src) == 1 && IDM_idm_memarray_querytype(dst) == 1) {
    dst->count = 0;
    IDM_DWGREC rec;
    while (IDM_idm_memarray_readsp(src, &rec)) {
      if (tmpl->vol != 0) rec.vol = tmpl->vol;
      if (tmpl->group[0]) std::memcpy(rec.group, tmpl->group, sizeof rec.group);
      if (tmpl->user[0]) std::memcpy(rec.user, tmpl->user, sizeof rec.user);
      if (IDM_idm_memarray_writes(dst, &rec, 1) != 1) {
        result = 1140;
        break;
      }
    }
  } else {
    result = 0;
  }
  IDM_idm_memarray_close(src);
  IDM_idm_memarray_close(dst);
  return result;
}

}  // extern "C"
