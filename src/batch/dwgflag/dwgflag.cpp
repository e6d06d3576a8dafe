// dwgflag: the drawing flag program. Sets drawings read-only or locked, or resets their
// protection, for the drawings a source names: FROM with BY and DWG, or the entries of
// a request file (QUE). Its keyword table, cross checks, echo, messages and judge; the
// frame, log-on and walks are the batch library's.
//
//   DMN_dmnbat1_setparm_settbl, _init, _term, _default, _setparm;
//   DMN_dmnbat1_dwgflag_inputerr, _shoparm, _process, _from, _queue, _volume, _group,
//   _user, _dwg; DMN_dmnbat1_setmsg_message, _judge; DMN_dmnbat1_dwgflag_main
#include <cstring>

#include "src/batch/dwgflag/dwgflag.h"

namespace {

// These numbers are subscripts of g_table, which has one slot more than there are keywords because
// they start at 1. kCount takes the value of the last name, so a keyword added after kQUE needs
// kCount moved to it.
enum : int32_t { kPARM = 1, kDM, kFROM, kDWG, kID, kBY, kOPT, kMSG, kQUE, kCount = kQUE };

DMN_KEYWORD g_table[kCount + 1];
int32_t g_option = 3;  // 3 read-only, 4 locked, 1 read-write

// Messages 207-209, 210-212 and 213-215 are three blocks in the same order: read-only, locked,
// read-write. Callers add option_index() to the first number of a block, so neither the order nor
// the gaps may change. Some literals are split before a plain b because a hex escape would
// otherwise take that letter as another hex digit.
constexpr DMN_TEXT kMessages[] = {
    {204, " Source  ",
     " \x8Ai\x94[\x8C\xB3  "},  // 格納元
    {207, " Drawing(s) ",
     " \x96\x87\x82\xCC\x90}\x96\xCA\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x90\xEA\x97p\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 枚の図面を読み込み専用にしました
    {208, " Drawing(s) ",
     " \x96\x87\x82\xCC\x90}\x96\xCA\x82\xF0\x83\x8D\x83" "b\x83N\x8F\xF3\x91\xD4\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 枚の図面をロック状態にしました
    {209, " Drawing(s) ",
     " \x96\x87\x82\xCC\x90}\x96\xCA\x82\xCC\x90}\x96\xCA\x95\xDB\x8C\xEC\x91\xAE\x90\xAB\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 枚の図面の図面保護属性を解除しました
    {210, " Set read only flag",
     " \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x90\xEA\x97p\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 読み込み専用にしました
    {211, " Set Locked flag",
     " \x83\x8D\x83" "b\x83N\x8F\xF3\x91\xD4\x82\xC9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // ロック状態にしました
    {212, " Reset protected flag",
     " \x90}\x96\xCA\x95\xDB\x8C\xEC\x91\xAE\x90\xAB\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},  // 図面保護属性を解除しました
    {213, " Already Read-Only flag",
     " \x8A\xF9\x82\xC9\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x90\xEA\x97p\x82\xC5\x82\xB7"},  // 既に読み込み専用です
    {214, " Already Locked flag",
     " \x8A\xF9\x82\xC9\x83\x8D\x83" "b\x83N\x8F\xF3\x91\xD4\x82\xC5\x82\xB7"},  // 既にロック状態です
    {215, " Already Read-Write flag",
     " \x8A\xF9\x82\xC9\x93\xC7\x82\xDD\x8F\x91\x82\xAB\x89\xC2\x94\\\x82\xC5\x82\xB7"},  // 既に読み書き可能です
};

// Offset into a block of three messages: option 3 gives 0, 4 gives 1 and 1 gives 2, and other
// values count as read-only. With option 4 the summary is 207 + 1 = 208.
int32_t option_index() { return g_option == 4 ? 1 : g_option == 1 ? 2 : 0; }

// Returns a copy, so a caller can hold two texts at once.
std::string text_of(int32_t n) {
  char t[DMN_TEXT_MAX] = "";
  DMN_dmnbat1_setmsg_message(n, t);
  return t;
}

// ID and OPT have no place in this set; the echo step receives them separately.
constexpr DMN_TABLEKEYS kKeys = {kPARM, kDM, kFROM, kDWG, kBY, kMSG, kQUE};

int32_t sources() { return DMN_dmnbat1_table_sources(&kKeys); }

// g_option is read at each call, so one callback serves all three options.
int32_t flag_page(IDM_LIST* page, IDM_JUDGE judge) { return IDM_idm_model_updateflags(page, g_option, 1, judge); }

// The summary number is fixed when this runs, so g_option must already hold the run's option. The
// program's own steps are put in after the library has filled the walk, and each of them hands the
// current walk back to the library's matching walker.
DMN_WALK walk_of() {
  DMN_WALK w = DMN_dmnbat1_walk_of(&kKeys, flag_page, DMN_dmnbat1_setmsg_judge, 207 + option_index(), 204);
  w.from = DMN_dmnbat1_dwgflag_from;
  w.queue = DMN_dmnbat1_dwgflag_queue;
  w.volume = DMN_dmnbat1_dwgflag_volume;
  w.group = DMN_dmnbat1_dwgflag_group;
  w.user = DMN_dmnbat1_dwgflag_user;
  w.dwg = DMN_dmnbat1_dwgflag_dwg;
  return w;
}

// The run's walk: set up by the process step, walked through the program's steps.
DMN_RUNWALK g_run{};

DMN_WALK* current_walk() { return DMN_dmnbat1_walk_current(&g_run, walk_of); }

}  // namespace

extern "C" {

int32_t DMN_dmnbat1_setparm_settbl(void) {
  // The rows stand in keyword order and kCount is passed as their number, so the array and the
  // enum must grow together.
  const DMN_KEYROW rows[] = {
      DMN_dmnbat1_table_common(kPARM, "PARM"), DMN_dmnbat1_table_common(kDM, "DM"),
      DMN_dmnbat1_table_common(kFROM, "FROM"), DMN_dmnbat1_table_common(kDWG, "DWG"),
      DMN_dmnbat1_table_common(kID, "ID"),     DMN_dmnbat1_table_common(kBY, "BY"),
      {kOPT, "OPT", "OP", "RO/LK/RW", DMN_dmnbat1_ckparm_optRLR, 1, 3},
      DMN_dmnbat1_table_common(kMSG, "MSG"),   DMN_dmnbat1_table_common(kQUE, "QUE"),
  };
  return DMN_dmnbat1_table_settbl(g_table, kCount, " COMMAND-->DWGFLAG V4.0", rows, kCount);
}

int32_t DMN_dmnbat1_setparm_init(void) { return DMN_dmnbat1_parms_init(); }
int32_t DMN_dmnbat1_setparm_term(void) { return DMN_dmnbat1_parms_term(); }

// BY starts as D and OPT as RO, which agrees with the start value 3 of g_option. The results of
// both modparm calls are ignored and the answer is 1.
int32_t DMN_dmnbat1_setparm_default(void) {
  // Start values go into slot 1 before any word is read.
  g_table[kBY].values.used = 1;
  DMN_dmnbat1_parms_modparm(kBY, 1, "D");
  g_table[kOPT].values.used = 1;
  DMN_dmnbat1_parms_modparm(kOPT, 1, "RO");
  return 1;
}

int32_t DMN_dmnbat1_setparm_setparm(int32_t count, char** words) {
  return DMN_dmnbat1_table_setparm(count, words, &kKeys, sources);
}

int32_t DMN_dmnbat1_dwgflag_inputerr(int32_t result) {
  // This order differs from the enum's, and the 9 below is the length of this list.
  static constexpr int32_t kUsage[] = {kFROM, kDWG, kBY, kID, kOPT, kMSG, kDM, kPARM, kQUE};
  return DMN_dmnbat1_table_inputerr(result, kUsage, 9, 3);
}

int32_t DMN_dmnbat1_dwgflag_shoparm(void) { return DMN_dmnbat1_table_echo(&kKeys, kID, kOPT); }

int32_t DMN_dmnbat1_dwgflag_process(void) {
  // Back to read-only first, so an option from an earlier call cannot carry over if the lookup
  // stores nothing.
  g_option = 3;
  DMN_dmnbat1_getparm_optRLR(kOPT, &g_option);
  return DMN_dmnbat1_walk_start(&g_run, walk_of);  // the summary message follows the option
}

// The steps take no walk argument, so each one fetches it from the file's shared run state.
int32_t DMN_dmnbat1_dwgflag_from(void) { return DMN_dmnbat1_walk_from(current_walk()); }
int32_t DMN_dmnbat1_dwgflag_queue(void) { return DMN_dmnbat1_walk_queue(current_walk()); }
int32_t DMN_dmnbat1_dwgflag_volume(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_volume(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgflag_group(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_group(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgflag_user(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_user(current_walk(), rec); }
int32_t DMN_dmnbat1_dwgflag_dwg(IDM_DWGREC* rec) { return DMN_dmnbat1_walk_dwg(current_walk(), rec); }

int32_t DMN_dmnbat1_setmsg_message(int32_t n, char* out) {
  return DMN_dmnbat1_table_message(kMessages, sizeof kMessages / sizeof kMessages[0], n, out);
}

int32_t DMN_dmnbat1_setmsg_judge(void* entry, int32_t, int32_t, int32_t, int32_t* code) {
  // Both strings live until the judge call returns, which keeps the c_str pointers valid. Option 1
  // has offset 2 and so picks messages 212 and 215.
  std::string done = text_of(210 + option_index()), already = text_of(213 + option_index());
  return DMN_dmnbat1_judge_protocol(entry, code, done.c_str(), already.c_str());
}

int32_t DMN_dmnbat1_dwgflag_main(int32_t argc, char** argv) {
  // Value-initialised, so a member not set below is null or zero when the frame gets it.
  DMN_PROGRAM p{};
  p.settbl = DMN_dmnbat1_setparm_settbl;
  p.init = DMN_dmnbat1_setparm_init;
  p.defaults = DMN_dmnbat1_setparm_default;
  p.setparm = DMN_dmnbat1_setparm_setparm;
  p.inputerr = DMN_dmnbat1_dwgflag_inputerr;
  p.shoparm = DMN_dmnbat1_dwgflag_shoparm;
  p.process = DMN_dmnbat1_dwgflag_process;
  p.term = DMN_dmnbat1_setparm_term;
  p.message = DMN_dmnbat1_setmsg_message;
  p.judge = DMN_dmnbat1_setmsg_judge;
  p.msg_keyword = kMSG;
  p.id_keyword = kID;
  return DMN_dmnbat1_frame_run(&p, argc, argv);
}

}  // extern "C"
