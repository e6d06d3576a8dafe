// Batch library: the drawing walks of dwgflag and dwgpurge.
//
// A source (FROM with BY, or the entries of a request file named by QUE) becomes walks
// at four levels: a volume walks its groups, a group its users, a user all its drawings,
// and the drawing level the DWG names or patterns of one user. Drawings reach the
// program's operation in pages of 100 from the drawing manager's listing; the manager
// calls the judge per drawing. The operator's N (the stop request) ends every loop:
// requests, groups, users, pages and the DWG names alike, so nothing more is changed
// once the operator has said stop.
//
// The run status (count, last error, stop request) is reset at the start of each walk
// and gives the run result at its end: 1 when a drawing was done, else the last error.
//
//   DMN_dmnbat1_walk_process, _from, _queue, _volume, _group, _user, _dwg
//   DMN_dmnbat1_walk_of, _current, _start  (the walk a program builds and keeps for its run)
#include <cstdio>
#include <cstring>
#include <string>

#include "src/batch/lib/batch_internal.h"

using namespace dmnbat1;

namespace {

// The steps from level to level go through the program's own steps when it gives them
// (dwgflag's DMN_dmnbat1_dwgflag_group and kin, which walk the program's current walk),
// else straight to the library's.
int32_t step_from(DMN_WALK* w) { return w->from ? w->from() : DMN_dmnbat1_walk_from(w); }
int32_t step_queue(DMN_WALK* w) { return w->queue ? w->queue() : DMN_dmnbat1_walk_queue(w); }
int32_t step_volume(DMN_WALK* w, IDM_DWGREC* r) { return w->volume ? w->volume(r) : DMN_dmnbat1_walk_volume(w, r); }
int32_t step_group(DMN_WALK* w, IDM_DWGREC* r) { return w->group ? w->group(r) : DMN_dmnbat1_walk_group(w, r); }
int32_t step_user(DMN_WALK* w, IDM_DWGREC* r) { return w->user ? w->user(r) : DMN_dmnbat1_walk_user(w, r); }
int32_t step_dwg(DMN_WALK* w, IDM_DWGREC* r) { return w->dwg ? w->dwg(r) : DMN_dmnbat1_walk_dwg(w, r); }

void blank() { DMN_dmnbat1_dmnlog_print(""); }

void show_code(int32_t code) { DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(code)); }

int32_t last_code() {
  int32_t c = 0;
  IDM_idm_idmerr_get_error(&c);
  return DMN_dmnbat1_dmnrcode_idmapi(c);
}

void summary(const DMN_WALK* w) {
  char text[DMN_TEXT_MAX] = "", line[DMN_TEXT_MAX + 32];
  DMN_dmnbat1_dmnlog_getmsg(w->summary_msg, text);
  std::snprintf(line, sizeof line, " %ld%s", static_cast<long>(DMN_dmnbat1_status_get_count()), text);
  blank();
  DMN_dmnbat1_dmnlog_print(line);
}

void reset_status(const DMN_WALK* w) {
  dmnbat1::clear_store_failure();
  DMN_dmnbat1_judge_set(w->judge);
  DMN_dmnbat1_status_set_count(0);
  DMN_dmnbat1_status_set_error(1);
  DMN_dmnbat1_status_set_terminate(0);
}

// The level walks over a list of groups or users: each entry goes one level down.
int32_t walk_list(DMN_WALK* w, IDM_DWGREC* rec, bool groups) {
  IDM_LIST list;
  IDM_idm_idmmem_init(&list, 1);
  int32_t ok = groups ? IDM_idm_group_list(rec, 0, &list) : IDM_idm_user_list(rec, 0, &list);
  if (ok != 1) {
    int32_t code = last_code();
    if (code == 0) code = groups ? 1200 : 1203;
    blank();
    show_code(code);
    DMN_dmnbat1_status_set_error(code);
    IDM_idm_idmmem_free(&list);
    return code;
  }
  int32_t result = 1;
  IDM_DWGREC e;
  IDM_idm_memarray_open(&list);
  while (IDM_idm_memarray_readsp(&list, &e)) {
    IDM_DWGREC copy = *rec;
    if (groups) {
      IDM_idm_idmmodel_putGroup(1, &copy, IDM_idm_idmmodel_getGroup(1, &e));
      result = step_group(w, &copy);
    } else {
      IDM_idm_idmmodel_putUser(1, &copy, IDM_idm_idmmodel_getUser(1, &e));
      result = step_user(w, &copy);
    }
    if (DMN_dmnbat1_status_get_terminate()) break;
  }
  IDM_idm_memarray_close(&list);
  IDM_idm_idmmem_free(&list);
  return result;
}

// Every page of the open listing to the operation, until the end or the stop request.
// The end of the listing is no error; a failure code is recorded and returned.
int32_t pages(DMN_WALK* w, IDM_DWGREC* rec) {
  IDM_LIST list;
  IDM_idm_idmmem_init(&list, 1);
  if (IDM_idm_idmmem_allocate(&list, 100) != 1) {
    DMN_dmnbat1_status_set_error(1140);
    return 1140;
  }
  IDM_PAGE page{0, 100};
  int32_t result = 1;
  for (;;) {
    list.count = 0;
    if (IDM_idm_model_listg(rec, &page, &list) != 1) {
      int32_t code = last_code();
      if (code != 0) {
        DMN_dmnbat1_status_set_error(code);
        result = code;
      }
      break;
    }
    w->operation(&list, w->judge);
    if (DMN_dmnbat1_status_get_terminate()) break;
  }
  IDM_idm_idmmem_free(&list);
  return result;
}

void copy_field(char* dst, size_t width, const char* src) {
  std::memset(dst, 0, width + 1);
  size_t n = 0;
  while (n < width && src[n]) ++n;
  std::memcpy(dst, src, n);
}

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_walk_process(DMN_WALK* w) {
  return dmnbat1::value(w->k_que, 1) ? step_queue(w) : step_from(w);
}

int32_t DMN_dmnbat1_walk_from(DMN_WALK* w) {
  IDM_DWGREC rec{};
  int32_t r = DMN_dmnbat1_getparm_from(w->k_from, w->k_by, &rec);
  if (r != 1) {
    blank();
    show_code(r);
    return r;
  }
  if (!DMN_dmnbat1_check_vol(rec.vol)) {
    blank();
    DMN_dmnbat1_dmnlog_putmsg(51);
    return 1200;
  }
  DMN_dmnbat1_getparm_by(w->k_by, &w->by_bits);
  reset_status(w);
  if (w->by_bits & 2) step_group(w, &rec);
  else if (w->by_bits & 4) step_user(w, &rec);
  else if (w->by_bits & 8) step_dwg(w, &rec);
  summary(w);
  if (int32_t failed = dmnbat1::store_failure()) return failed;
  return DMN_dmnbat1_status_get_count() > 0 ? 1 : DMN_dmnbat1_status_get_error();
}

int32_t DMN_dmnbat1_walk_queue(DMN_WALK* w) {
  reset_status(w);
  DMN_dmnbat1_getparm_by(w->k_by, &w->by_bits);
  const char* name = dmnbat1::value(w->k_que, 1);
  int32_t h = name ? QUE_que_FileOpen(name, 1) : 0;
  if (!h) {
    blank();
    DMN_dmnbat1_dmnlog_putmsg(33);
    return 1102;
  }
  IDM_DWGREC rec{};
  std::string dwg;
  bool read_error = false;
  for (;;) {
    int32_t skip = 0, count = 0;
    char identity[QUE_ID_SIZE];
    static char block[QUE_BLOCK_SIZE], entries[QUE_ENTRY_SIZE * QUE_ENTRY_MAX];
    int32_t r = QUE_que_GetQueue(h, &skip, identity, block, &count, entries);
    if (r == 1) break;
    if (r != 0) {
      blank();
      DMN_dmnbat1_dmnlog_putmsg(34);
      DMN_dmnbat1_status_set_error(1103);
      read_error = true;
      break;
    }
    if (skip) continue;
    identity[QUE_ID_SIZE - 1] = 0;
    const char* ev = identity + QUE_ID_VOL;
    const char* eg = identity + QUE_ID_GROUP;
    const char* eu = identity + QUE_ID_USER;
    const char* ed = identity + QUE_ID_DWG;
    int32_t vol = IDM_idm_vvtbl_vvfind(ev);
    rec.vol = static_cast<unsigned char>(vol >= 0 && vol <= 255 ? vol : 0);
    if (*eg) copy_field(rec.group, 4, eg);
    if (*eu) copy_field(rec.user, 6, eu);
    if (*ed) dwg.assign(ed, strnlen(ed, 20));
    if (!DMN_dmnbat1_check_vol(rec.vol)) {
      char text[DMN_TEXT_MAX] = "", line[DMN_TEXT_MAX + 64];
      DMN_dmnbat1_dmnlog_getmsg(w->source_msg, text);
      std::snprintf(line, sizeof line, "%s%-4.4s:%-4.4s,%-6.6s", text, ev, rec.group, rec.user);
      DMN_dmnbat1_dmnlog_print(line);
      blank();
      DMN_dmnbat1_dmnlog_putmsg(51);
      blank();
      DMN_dmnbat1_status_set_error(1200);
      continue;
    }
    int32_t level = rec.group[0] == '*' ? 1 : rec.user[0] == '*' ? 2 : (!dwg.empty() && dwg[0] == '*') ? 4 : 8;
    if (dwg.empty()) dwg = "*";
    // Request files hold Shift-JIS names; the DWG keyword holds command-line (EUC) text.
    bool ok = true;
    std::string euc = sjis_to_euc(dwg, &ok);
    if (!ok) euc = dwg;
    if (DMN_dmnbat1_parms_used(w->k_dwg) > 0) {
      DMN_dmnbat1_parms_modparm(w->k_dwg, 1, euc.c_str());
    } else {
      char form[9] = "";
      DMN_dmnbat1_parms_getkeyword(w->k_dwg, 1, form);
      std::string word = std::string(form) + "=" + euc;
      char* p = word.data();
      DMN_dmnbat1_parms_setparm(1, &p);
    }
    if (level == 1) step_volume(w, &rec);
    else if (level == 2) step_group(w, &rec);
    else if (level == 4) step_user(w, &rec);
    else step_dwg(w, &rec);
    if (DMN_dmnbat1_status_get_terminate()) break;
  }
  QUE_que_FileClose(h);
  summary(w);
  if (int32_t failed = dmnbat1::store_failure()) return failed;
  if (read_error) return 1103;  // requests were left undone: never a success
  if (DMN_dmnbat1_status_get_count() >= 1) return 1;
  int32_t e = DMN_dmnbat1_status_get_error();
  return e == 1 ? 104 : e;
}

int32_t DMN_dmnbat1_walk_volume(DMN_WALK* w, IDM_DWGREC* rec) { return walk_list(w, rec, true); }
int32_t DMN_dmnbat1_walk_group(DMN_WALK* w, IDM_DWGREC* rec) { return walk_list(w, rec, false); }

int32_t DMN_dmnbat1_walk_user(DMN_WALK* w, IDM_DWGREC* rec) {
  IDM_SELECTOR sel{};
  sel.mode = 0;
  int32_t total = 0;
  if (IDM_idm_model_listm(rec, &sel, &total) != 1) {
    int32_t code = last_code();
    if ((w->by_bits & 4) || DMN_dmnbat1_dmnrcode_dmnmsg(code) != 61) {
      show_code(code);
      blank();
    }
    DMN_dmnbat1_status_set_error(code);
    return code;
  }
  if (total == 0) {
    if (w->by_bits & 4) {
      DMN_dmnbat1_dmnlog_putmsg(61);
      blank();
    }
    IDM_idm_model_listc();
    DMN_dmnbat1_status_set_error(1212);
    return 1212;
  }
  int32_t result = pages(w, rec);
  IDM_idm_model_listc();
  return result;
}

int32_t DMN_dmnbat1_walk_dwg(DMN_WALK* w, IDM_DWGREC* rec) {
  bool ok = true;
  char dmv[8] = "";
  std::string dm;
  if (DMN_dmnbat1_getparm_dm(w->k_dm, dmv)) dm = euc_to_sjis(dmv, &ok);
  IDM_PNFIELDS fields{};
  if (IDM_idm_system_pnfields(rec, &fields) != 1 || IDM_idm_system_setpnfield(rec) != 1) {
    // No name fields (a damaged row): the store's failure, which ends the run.
    int32_t code = last_code();
    if (code == 0 || code == 1) code = 1185;
    show_code(code);
    blank();
    DMN_dmnbat1_status_set_error(code);
    return code;
  }
  int32_t n = DMN_dmnbat1_parms_used(w->k_dwg);
  for (int32_t i = 1; i <= n; ++i) {
    if (DMN_dmnbat1_status_get_terminate()) break;
    const char* v = dmnbat1::value(w->k_dwg, i);
    std::string name = euc_to_sjis(v, &ok);
    bool valid = ok;
    if (valid) {
      if (dm.size() == 1) IDM_idm1_idmstr_replace(name.data(), static_cast<unsigned char>(dm[0]), ' ');
      name = upper(name);
    }
    IDM_SELECTOR sel{};
    sel.mode = 1;
    IDM_idm_idmmodel_putModelnameS(&sel, name.c_str());
    int32_t total = 0;
    if (valid && IDM_idm_model_listm(rec, &sel, &total) == 1) {
      pages(w, rec);
      IDM_idm_model_listc();
      continue;
    }
    int32_t c = 212;
    if (valid) IDM_idm_idmerr_get_error(&c);
    if (c == 0 || c == 1) c = 212;  // a refusal is never a drawing done
    IDM_DWGREC e = *rec;
    std::memset(e.name, 0, sizeof e.name);
    std::string back = valid ? sjis_to_euc(name, &ok) : std::string(v);
    if (!ok) back = v;
    IDM_idm1_idmstr_filldwgname(back.c_str(), &fields, e.name);
    int32_t code = c;
    w->judge(&e, 0, 0, 0, &code);
  }
  return 1;
}

DMN_WALK DMN_dmnbat1_walk_of(const DMN_TABLEKEYS* keys, DMN_OPERATION operation, IDM_JUDGE judge,
                             int32_t summary_msg, int32_t source_msg) {
  DMN_WALK w{};
  w.k_from = keys->from;
  w.k_dwg = keys->dwg;
  w.k_by = keys->by;
  w.k_dm = keys->dm;
  w.k_que = keys->que;
  w.operation = operation;
  w.judge = judge;
  w.summary_msg = summary_msg;
  w.source_msg = source_msg;
  return w;
}

DMN_WALK* DMN_dmnbat1_walk_current(DMN_RUNWALK* run, DMN_WALK (*make)(void)) {
  if (!run->made) {
    run->walk = make();
    run->made = 1;
  }
  return &run->walk;
}

int32_t DMN_dmnbat1_walk_start(DMN_RUNWALK* run, DMN_WALK (*make)(void)) {
  run->walk = make();
  run->made = 1;
  return DMN_dmnbat1_walk_process(&run->walk);
}

}  // extern "C"
