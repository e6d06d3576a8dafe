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

constexpr DMN_TEXT kMessages[] = {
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

constexpr DMN_TABLEKEYS kKeys = {kPARM, kDM, kFROM, kDWG, kBY, kMSG, kQUE};

int32_t sources() { return DMN_dmnbat1_table_sources(&kKeys); }

int32_t delete_page(IDM_LIST* page, IDM_JUDGE judge) { return IDM_idm_model_delete(page, judge); }

DMN_WALK walk_of() {
  DMN_WALK w = DMN_dmnbat1_walk_of(&kKeys, delete_page, DMN_dmnbat1_delmsg_judge, 201, 204);
  w.from = DMN_dmnbat1_dwgpurge_from;
  w.queue = DMN_dmnbat1_dwgpurge_queue;
  w.volume = DMN_dmnbat1_dwgpurge_volume;
  w.group = DMN_dmnbat1_dwgpurge_group;
  w.user = DMN_dmnbat1_dwgpurge_user;
  w.dwg = DMN_dmnbat1_dwgpurge_dwg;
  return w;
}

// The run's walk: set up by the process step, walked through the program's steps.
DMN_RUNWALK g_run{};

DMN_WALK* current_walk() { return DMN_dmnbat1_walk_current(&g_run, walk_of); }

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_delparm_settbl(void) {
  const DMN_KEYROW rows[] = {
      DMN_dmnbat1_table_common(kPARM, "PARM"), DMN_dmnbat1_table_common(kDM, "DM"),
      DMN_dmnbat1_table_common(kFROM, "FROM"), DMN_dmnbat1_table_common(kDWG, "DWG"),
      DMN_dmnbat1_table_common(kID, "ID"),     DMN_dmnbat1_table_common(kBY, "BY"),
      DMN_dmnbat1_table_common(kMSG, "MSG"),   DMN_dmnbat1_table_common(kQUE, "QUE"),
  };
  return DMN_dmnbat1_table_settbl(g_table, kCount, " COMMAND-->DWGPURGE V4.0", rows, kCount);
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
  return DMN_dmnbat1_table_setparm(count, words, &kKeys, sources);
}

int32_t DMN_dmnbat1_dwgpurge_inputerr(int32_t result) {
  static constexpr int32_t kUsage[] = {kFROM, kDWG, kBY, kID, kMSG, kDM, kPARM, kQUE};
  return DMN_dmnbat1_table_inputerr(result, kUsage, 8, 3);
}

int32_t DMN_dmnbat1_dwgpurge_shoparm(void) { return DMN_dmnbat1_table_echo(&kKeys, kID, 0); }

int32_t DMN_dmnbat1_dwgpurge_process(void) {
  return DMN_dmnbat1_walk_start(&g_run, walk_of);
}

int32_t DMN_dmnbat1_dwgpurge_from(void) { return DMN_dmnbat1_walk_from(current_walk()); }
int32_t DMN_dmnbat1_dwgpurge_queue(void) { return DMN_dmnbat1_walk_queue(current_walk()); }
int32_t DMN_dmnbat1_dwgpurge_volume(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_volume(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgpurge_group(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_group(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgpurge_user(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_user(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgpurge_dwg(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_dwg(current_walk(), rec); }

int32_t DMN_dmnbat1_delmsg_message(int32_t n, char* out) {
  return DMN_dmnbat1_table_message(kMessages, sizeof kMessages / sizeof kMessages[0], n, out);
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
