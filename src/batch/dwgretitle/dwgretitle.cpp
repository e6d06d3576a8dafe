// dwgretitle: the drawing rename program. Gives one drawing (FROM names its volume,
// group and user, DWG its present name) the new name NAME, through one rename call of
// the drawing manager. Names are checked against the installation's name fields before
// anything is asked of the store.
//
//   DMN_dmnbat1_renamprm_settbl, _init, _term, _default, _setparm;
//   DMN_dmnbat1_dwgretitle_inputerr, _shoparm, _process, _from, _dwg;
//   DMN_dmnbat1_renammsg_message, _judge; DMN_dmnbat1_dwgretitle_exit,
//   DMN_dmnbat1_dwgretitle_main
#include <cstring>
#include <string>

#include "src/batch/dwgretitle/dwgretitle.h"

namespace {

enum : int32_t { kPARM = 1, kDM, kFROM, kDWG, kID, kNAME, kMSG, kCount = kMSG };

DMN_KEYWORD g_table[kCount + 1];
std::string g_new_name;  // the new name as the result line shows it

constexpr DMN_TEXT kMessages[] = {
    {201, " has been changed to %s",
     " \x82\xF0%s\x82\xC9\x95\xCF\x8DX\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // を%sに変更しました
};

constexpr DMN_TABLEKEYS kKeys = {kPARM, kDM, kFROM, kDWG, 0, kMSG, 0};

// FROM, DWG and NAME are all needed.
int32_t required() {
  return DMN_dmnbat1_parms_used(kFROM) && DMN_dmnbat1_parms_used(kDWG) && DMN_dmnbat1_parms_used(kNAME) ? 1 : 0;
}

void blank() { DMN_dmnbat1_dmnlog_print(""); }

// The name of keyword k with blanks for the space-replacing character, in Shift-JIS,
// checked against the current name fields; false when it does not fit.
bool checked_name(int32_t k, std::string* out) {
  char euc[2 * 36 + 1];
  if (DMN_dmnbat1_getparm_dwg(k, kDM, euc) != 1) return false;
  char sj[2 * 36 + 1];
  if (IDM_idm1_idmstr_euctosj(euc, sj) < 0) return false;
  // A new name may not hold the wildcard characters (the manager's own check): a drawing
  // so named could only be reached again by a pattern that matches its neighbours too.
  if (k == kNAME && IDM_idm_system_pnnewck(sj) != 1) return false;
  char fixed[64];
  if (IDM_idm_system_pnfnck(sj, fixed) != 1) return false;
  *out = sj;
  return true;
}

// A one-entry kind-1 list holding the record with the full form of name; 1 or 1140.
int32_t one_entry(IDM_LIST* list, IDM_DWGREC rec, const std::string& name, const IDM_PNFIELDS* fields) {
  IDM_idm_idmmem_init(list, 1);
  if (IDM_idm_idmmem_allocate(list, 1) != 1) return 1140;
  std::string up = name;
  IDM_idm1_idmstr_strupr(up.data());
  IDM_idm1_idmstr_filldwgname(up.c_str(), fields, rec.name);
  std::memcpy(list->entries, &rec, sizeof rec);
  list->count = 1;
  return 1;
}

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_renamprm_settbl(void) {
  const DMN_KEYROW rows[] = {
      DMN_dmnbat1_table_common(kPARM, "PARM"),
      DMN_dmnbat1_table_common(kDM, "DM"),
      DMN_dmnbat1_table_common(kFROM, "FROM"),
      {kDWG, "DWG", "DW", "old drawing name", DMN_dmnbat1_ckparm_dwg, 1, 36},
      DMN_dmnbat1_table_common(kID, "ID"),
      {kNAME, "NAME", "NM", "new drawing name", DMN_dmnbat1_ckparm_dwg, 1, 36},
      DMN_dmnbat1_table_common(kMSG, "MSG"),
  };
  return DMN_dmnbat1_table_settbl(g_table, kCount, " COMMAND-->DWGRETITLE V4.0", rows, kCount);
}

int32_t DMN_dmnbat1_renamprm_init(void) { return DMN_dmnbat1_parms_init(); }
int32_t DMN_dmnbat1_renamprm_term(void) { return DMN_dmnbat1_parms_term(); }
int32_t DMN_dmnbat1_renamprm_default(void) { return 1; }

int32_t DMN_dmnbat1_renamprm_setparm(int32_t count, char** words) {
  return DMN_dmnbat1_table_setparm(count, words, &kKeys, required);
}

int32_t DMN_dmnbat1_dwgretitle_inputerr(int32_t result) {
  static constexpr int32_t kUsage[] = {kFROM, kDWG, kNAME, kID, kMSG, kDM, kPARM};
  return DMN_dmnbat1_table_inputerr(result, kUsage, 7, 4);
}

int32_t DMN_dmnbat1_dwgretitle_shoparm(void) {
  int32_t r = DMN_dmnbat1_dmnlog_shotitle();
  static constexpr int32_t kPARMs[] = {kPARM}, kDWGs[] = {kDWG}, kNAMEs[] = {kNAME}, kIDs[] = {kID},
                           kDMs[] = {kDM};
  if (r == 1 && DMN_dmnbat1_parms_used(kPARM) > 0) r = DMN_dmnbat1_dmnlog_shoparm(kPARMs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shofrom(kFROM);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(kDWGs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(kNAMEs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shomsg(kMSG);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(kIDs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(kDMs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_print("");
  return r == 1 ? 1 : 1104;
}

// The rename of one drawing of the record's user.
int32_t DMN_dmnbat1_dwgretitle_dwg(IDM_DWGREC* rec) {
  DMN_dmnbat1_judge_set(DMN_dmnbat1_renammsg_judge);
  DMN_dmnbat1_status_set_count(0);
  DMN_dmnbat1_status_set_error(1);
  DMN_dmnbat1_status_set_terminate(0);
  IDM_PNFIELDS fields{};
  if (IDM_idm_system_pnfields(rec, &fields) != 1 || IDM_idm_system_setpnfield(rec) != 1) {
    // The store could not give the name fields (a damaged row): its failure, before
    // any name is checked against fields that are not the installation's.
    int32_t c = 0;
    IDM_idm_idmerr_get_error(&c);
    int32_t result = DMN_dmnbat1_dmnrcode_idmapi(c);
    if (result == 0 || result == 1) result = 1185;
    blank();
    DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(result));
    return result;
  }
  std::string old_name, new_name;
  if (!checked_name(kDWG, &old_name) || !checked_name(kNAME, &new_name)) {
    blank();
    DMN_dmnbat1_dmnlog_putmsg(70);
    return 2008;
  }
  g_new_name = new_name;
  IDM_LIST l1, l2;
  if (one_entry(&l1, *rec, old_name, &fields) != 1) {
    IDM_idm_idmmem_free(&l1);
    blank();
    DMN_dmnbat1_dmnlog_putmsg(76);
    return 1140;
  }
  if (one_entry(&l2, *rec, new_name, &fields) != 1) {
    IDM_idm_idmmem_free(&l1);
    IDM_idm_idmmem_free(&l2);
    blank();
    DMN_dmnbat1_dmnlog_putmsg(76);
    return 1140;
  }
  int32_t result = 1;
  if (IDM_idm_model_rename(&l1, &l2, DMN_dmnbat1_renammsg_judge) != 1) {
    result = DMN_dmnbat1_status_get_error();
    if (result == 1 || result == 1000) {  // refused before any judge call: say why
      int32_t c = 0;
      IDM_idm_idmerr_get_error(&c);
      result = DMN_dmnbat1_dmnrcode_idmapi(c);
      if (result == 0 || result == 1000) result = 104;
      DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(result));
    }
  }
  blank();
  IDM_idm_idmmem_free(&l1);
  IDM_idm_idmmem_free(&l2);
  return result;
}

int32_t DMN_dmnbat1_dwgretitle_from(void) {
  IDM_DWGREC rec{};
  int32_t r = DMN_dmnbat1_getparm_from(kFROM, 0, &rec);
  if (r != 1) {
    blank();
    DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(r));
    return r;
  }
  if (!DMN_dmnbat1_check_vol(rec.vol)) {
    blank();
    DMN_dmnbat1_dmnlog_putmsg(51);
    return 1200;
  }
  return DMN_dmnbat1_dwgretitle_dwg(&rec);
}

int32_t DMN_dmnbat1_dwgretitle_process(void) { return DMN_dmnbat1_dwgretitle_from(); }

int32_t DMN_dmnbat1_renammsg_message(int32_t n, char* out) {
  if (!out) return 0;
  out[0] = 0;
  for (const DMN_TEXT& t : kMessages) {
    if (t.number == n) {
      const char* fmt = DMN_dmnbat1_dmnmsg_getlang() == 2 ? t.japanese : t.english;
      std::snprintf(out, DMN_TEXT_MAX, fmt, g_new_name.c_str());
    }
  }
  return 1;
}

int32_t DMN_dmnbat1_renammsg_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code) {
  char done[DMN_TEXT_MAX];
  DMN_dmnbat1_renammsg_message(201, done);
  return DMN_dmnbat1_judge_protocol(entry, code, done, nullptr);
}

// Read only, password set, locked, name taken, protected: exit status 109.
int32_t DMN_dmnbat1_dwgretitle_exit(int32_t result) {
  if (result == 1243 || result == 1246 || result == 1249 || result == 1252 || result == 1253) return 109;
  return DMN_dmnbat1_dmnrcode_exit(result);
}

int32_t DMN_dmnbat1_dwgretitle_main(int32_t argc, char** argv) {
  DMN_PROGRAM p{};
  p.settbl = DMN_dmnbat1_renamprm_settbl;
  p.init = DMN_dmnbat1_renamprm_init;
  p.defaults = DMN_dmnbat1_renamprm_default;
  p.setparm = DMN_dmnbat1_renamprm_setparm;
  p.inputerr = DMN_dmnbat1_dwgretitle_inputerr;
  p.shoparm = DMN_dmnbat1_dwgretitle_shoparm;
  p.process = DMN_dmnbat1_dwgretitle_process;
  p.term = DMN_dmnbat1_renamprm_term;
  p.message = DMN_dmnbat1_renammsg_message;
  p.judge = DMN_dmnbat1_renammsg_judge;
  p.msg_keyword = kMSG;
  p.id_keyword = kID;
  p.exit_status = DMN_dmnbat1_dwgretitle_exit;
  return DMN_dmnbat1_frame_run(&p, argc, argv);
}

}  // extern "C"
