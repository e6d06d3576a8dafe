// dwgpurge: the drawing delete program. Deletes the drawings a source names: FROM with
// BY and DWG, or the entries of a request file (QUE). Its keyword table, cross checks,
// echo, messages and judge; the frame, log-on and walks are the batch library's. Each
// drawing is deleted in its own transaction before its line is printed, so a run that
// is stopped or killed part-way leaves the drawings reported deleted deleted and the
// rest untouched.
//
//   DMN_dmnbat1_delparm_settbl, _init, _term, _default, _setparm;
//   DMN_dmnbat1_dwgpurge_inputerr, _shoparm, _process, _from, _queue, _volume, _group,
//   _user, _dwg; DMN_dmnbat1_delmsg_message, _judge; DMN_dmnbat1_dwgpurge_main
#include <cstring>

#include "src/batch/dwgpurge/dwgpurge.h"

namespace {

enum : int32_t { kPARM = 1, kDM, kFROM, kDWG, kID, kBY, kMSG, kQUE, kCount = kQUE };

DMN_KEYWORD g_table[kCount + 1];

struct Text {
  int32_t number;
  const char* english;
  const char* japanese;
};

constexpr Text kMessages[] = {
    {201, " Drawing(s) deleted",
     " \x96\x87\x82\xCC\x90}\x96\xCA\x82\xF0\x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 枚の図面を消去しました
    {202, " Deleted",
     " \x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 消去しました
    {204, " Source  ",
     " \x8Ai\x94[\x8C\xB3  "},  // 格納元
};

std::string text_of(int32_t n) {
  char t[DMN_TEXT_MAX] = "";
  DMN_dmnbat1_delmsg_message(n, t);
  return t;
}

const char* value(int32_t k, int32_t n) {
  static char buf[4][1100];
  static int next = 0;
  char* b = buf[next++ & 3];
  return DMN_dmnbat1_parms_getparm(k, n, b) ? b : nullptr;
}

int32_t delete_page(IDM_LIST* page, IDM_JUDGE judge) { return IDM_idm_model_delete(page, judge); }

DMN_WALK walk_of() {
  DMN_WALK w{};
  w.k_from = kFROM;
  w.k_dwg = kDWG;
  w.k_by = kBY;
  w.k_dm = kDM;
  w.k_que = kQUE;
  w.operation = delete_page;
  w.judge = DMN_dmnbat1_delmsg_judge;
  w.summary_msg = 201;
  w.source_msg = 204;
  return w;
}

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_delparm_settbl(void) {
  DMN_dmnbat1_parms_term();  // a table registered before gives its value buffers back
  DMN_KEYWORD* t = g_table;
  std::memset(t, 0, sizeof g_table);
  t[0].nforms = kCount;
  std::snprintf(t[0].help, sizeof t[0].help, "%s", " COMMAND-->DWGPURGE V4.0");
  DMN_dmnbat1_keyword_fill(&t[kPARM], "PARM", "P", "parameter file name", DMN_dmnbat1_ckparm_parm, 1, 129);
  DMN_dmnbat1_keyword_fill(&t[kDM], "DM", nullptr, "change character to space", DMN_dmnbat1_ckparm_dm, 1, 3);
  DMN_dmnbat1_keyword_fill(&t[kFROM], "FROM", "F", "vol:group,user", DMN_dmnbat1_ckparm_from, 3, 7);
  DMN_dmnbat1_keyword_fill(&t[kDWG], "DWG", "DW", "drawing name or wildcard", DMN_dmnbat1_ckparm_dwg, 0, 36);
  DMN_dmnbat1_keyword_fill(&t[kID], "ID", "I", "userid,password", DMN_dmnbat1_ckparm_id, 2, 9);
  DMN_dmnbat1_keyword_fill(&t[kBY], "BY", "B", "G/U/D", DMN_dmnbat1_ckparm_by, 1, 2);
  DMN_dmnbat1_keyword_fill(&t[kMSG], "MSG", "M", "msg file name,F", DMN_dmnbat1_ckparm_msg, 2, 129);
  DMN_dmnbat1_keyword_fill(&t[kQUE], "QUE", nullptr, "request file name", DMN_dmnbat1_ckparm_queue, 1, 129);
  DMN_TBLHD* head = DMN_dmnbat1_parms_gettblhd();
  head->table = t;
  head->valid = 1;
  return 1;
}

int32_t DMN_dmnbat1_delparm_init(void) { return DMN_dmnbat1_parms_init(); }
int32_t DMN_dmnbat1_delparm_term(void) { return DMN_dmnbat1_parms_term(); }

int32_t DMN_dmnbat1_delparm_default(void) {
  // Start values go into slot 1 before any word is read.
  g_table[kBY].values.used = 1;
  DMN_dmnbat1_parms_modparm(kBY, 1, "D");
  return 1;
}

int32_t DMN_dmnbat1_delparm_setparm(int32_t count, char** words) {
  if (count <= 0) return 0;
  DMN_dmnbat1_parms_setparm(count, words);
  int32_t k = 0, code = 1;
  if (DMN_dmnbat1_parms_chkparm(&k, &code) == 0) {
    if (k == kPARM) return code == 220 ? 2011 : 2006;
    if (k == kMSG) return 2009;
    return 0;
  }
  bool from = DMN_dmnbat1_parms_used(kFROM) > 0, que = DMN_dmnbat1_parms_used(kQUE) > 0;
  if (from == que) return 0;
  if (que && DMN_dmnbat1_parms_used(kDWG) > 0) return 0;
  const char* by = value(kBY, 1);
  if (!by) return 0;
  if (std::strcmp(by, "D") == 0 && from && DMN_dmnbat1_parms_used(kDWG) == 0) return 0;
  if (const char* dm = value(kDM, 1)) {
    int32_t r = DMN_dmnbat1_check_dm(dm);
    if (r != 1) return r;
  }
  if (DMN_dmnbat1_same_file(value(kPARM, 1), value(kMSG, 1))) return 2001;
  if (DMN_dmnbat1_same_file(value(kPARM, 1), value(kQUE, 1))) return 2003;
  if (DMN_dmnbat1_same_file(value(kQUE, 1), value(kMSG, 1))) return 2002;
  return 1;
}

int32_t DMN_dmnbat1_dwgpurge_inputerr(int32_t result) {
  if (result == 0) {
    static constexpr int32_t kUsage[] = {kFROM, kDWG, kBY, kID, kMSG, kDM, kPARM, kQUE};
    return DMN_dmnbat1_dmnlog_inputerr(kUsage, 8, 3);
  }
  DMN_dmnbat1_dmnlog_print("");
  return DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(result));
}

int32_t DMN_dmnbat1_dwgpurge_shoparm(void) {
  bool que = DMN_dmnbat1_parms_used(kQUE) > 0;
  const char* by = value(kBY, 1);
  bool dwg = !que && by && std::strcmp(by, "D") == 0;
  int32_t r = DMN_dmnbat1_dmnlog_shotitle();
  static constexpr int32_t kPARMs[] = {kPARM}, kQUEs[] = {kQUE}, kBYs[] = {kBY},
                           kIDs[] = {kID}, kDMs[] = {kDM};
  if (r == 1 && DMN_dmnbat1_parms_used(kPARM) > 0) r = DMN_dmnbat1_dmnlog_shoparm(kPARMs, 1);
  if (r == 1 && que) r = DMN_dmnbat1_dmnlog_shoparm(kQUEs, 1);
  if (r == 1 && !que) r = DMN_dmnbat1_dmnlog_shofrom(kFROM);
  if (r == 1 && !que) r = DMN_dmnbat1_dmnlog_shoparm(kBYs, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shomsg(kMSG);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(kIDs, 1);
  if (r == 1 && dwg) r = DMN_dmnbat1_dmnlog_shoparm(kDMs, 1);
  if (r == 1 && dwg) r = DMN_dmnbat1_dmnlog_shodwg(kDWG);
  if (r == 1) r = DMN_dmnbat1_dmnlog_print("");
  return r == 1 ? 1 : 1104;
}

int32_t DMN_dmnbat1_dwgpurge_process(void) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_process(&w);
}

int32_t DMN_dmnbat1_dwgpurge_from(void) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_from(&w);
}
int32_t DMN_dmnbat1_dwgpurge_queue(void) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_queue(&w);
}
int32_t DMN_dmnbat1_dwgpurge_volume(IDM_DWGREC* rec) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_volume(&w, rec);
}
int32_t DMN_dmnbat1_dwgpurge_group(IDM_DWGREC* rec) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_group(&w, rec);
}
int32_t DMN_dmnbat1_dwgpurge_user(IDM_DWGREC* rec) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_user(&w, rec);
}
int32_t DMN_dmnbat1_dwgpurge_dwg(IDM_DWGREC* rec) {
  DMN_WALK w = walk_of();
  return DMN_dmnbat1_walk_dwg(&w, rec);
}

int32_t DMN_dmnbat1_delmsg_message(int32_t n, char* out) {
  if (!out) return 0;
  out[0] = 0;
  for (const Text& t : kMessages) {
    if (t.number == n) {
      const char* s = DMN_dmnbat1_dmnmsg_getlang() == 2 ? t.japanese : t.english;
      std::memcpy(out, s, std::strlen(s) + 1);
    }
  }
  return 1;
}

int32_t DMN_dmnbat1_delmsg_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code) {
  std::string done = text_of(202);
  return DMN_dmnbat1_judge_protocol(entry, code, done.c_str(), nullptr);
}

int32_t DMN_dmnbat1_dwgpurge_main(int32_t argc, char** argv) {
  DMN_PROGRAM p{};
  p.settbl = DMN_dmnbat1_delparm_settbl;
  p.init = DMN_dmnbat1_delparm_init;
  p.defaults = DMN_dmnbat1_delparm_default;
  p.setparm = DMN_dmnbat1_delparm_setparm;
  p.inputerr = DMN_dmnbat1_dwgpurge_inputerr;
  p.shoparm = DMN_dmnbat1_dwgpurge_shoparm;
  p.process = DMN_dmnbat1_dwgpurge_process;
  p.term = DMN_dmnbat1_delparm_term;
  p.message = DMN_dmnbat1_delmsg_message;
  p.judge = DMN_dmnbat1_delmsg_judge;
  p.msg_keyword = kMSG;
  p.id_keyword = kID;
  return DMN_dmnbat1_frame_run(&p, argc, argv);
}

}  // extern "C"
