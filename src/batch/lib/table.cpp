// Batch library: the keyword tables of the programs.
//
// The three programs share most of their keywords (PARM, DM, FROM, DWG, ID, BY, MSG,
// QUE, with the same forms, help texts, checks and value slots) and the steps around
// their tables: registering the table, the matching and its file errors, the DM and
// same-file cross checks, the message lookup, the usage or message line of a parameter
// error, and the echo of dwgflag and dwgpurge. Each program gives only its own keyword rows, its own cross checks
// and its texts.
//
//   DMN_dmnbat1_table_common, _settbl, _value, _setparm, _sources, _message, _inputerr,
//   _echo
#include <cstdio>
#include <cstring>

#include "src/batch/lib/batch_internal.h"

namespace {

// The shared rows by keyword (forms, help text, check, value count, width).
struct CommonRow {
  const char* form1;
  const char* form2;
  const char* help;
  DMN_CHECK check;
  int32_t maxvals, width;
};

constexpr CommonRow kCommon[] = {
    {"PARM", "P", "parameter file name", DMN_dmnbat1_ckparm_parm, 1, 129},
    {"DM", nullptr, "change character to space", DMN_dmnbat1_ckparm_dm, 1, 3},
    {"FROM", "F", "vol:group,user", DMN_dmnbat1_ckparm_from, 3, 7},
    {"DWG", "DW", "drawing name or wildcard", DMN_dmnbat1_ckparm_dwg, 0, 36},
    {"ID", "I", "userid,password", DMN_dmnbat1_ckparm_id, 2, 9},
    {"BY", "B", "G/U/D", DMN_dmnbat1_ckparm_by, 1, 2},
    {"MSG", "M", "msg file name,F", DMN_dmnbat1_ckparm_msg, 2, 129},
    {"QUE", nullptr, "request file name", DMN_dmnbat1_ckparm_queue, 1, 129},
};

}  // namespace

extern "C" {

DMN_KEYROW DMN_dmnbat1_table_common(int32_t key, const char* name) {
  for (const CommonRow& c : kCommon)
    if (name != nullptr && std::strcmp(c.form1, name) == 0)
      return DMN_KEYROW{key, c.form1, c.form2, c.help, c.check, c.maxvals, c.width};
  return DMN_KEYROW{key, name, nullptr, "", nullptr, 1, 1};
}

int32_t DMN_dmnbat1_table_settbl(DMN_KEYWORD* table, int32_t count, const char* title, const DMN_KEYROW* rows,
                                 int32_t nrows) {
  DMN_dmnbat1_parms_term();  // a table registered before gives its value buffers back
  std::memset(table, 0, sizeof *table * static_cast<size_t>(count + 1));
  table[0].nforms = count;
  std::snprintf(table[0].help, sizeof table[0].help, "%s", title);
  for (int32_t i = 0; i < nrows; ++i) {
    const DMN_KEYROW& r = rows[i];
    if (r.key < 1 || r.key > count) continue;
    DMN_dmnbat1_keyword_fill(&table[r.key], r.form1, r.form2, r.help, r.check, r.maxvals, r.width);
  }
  DMN_TBLHD* head = DMN_dmnbat1_parms_gettblhd();
  head->table = table;
  head->valid = 1;
  return 1;
}

const char* DMN_dmnbat1_table_value(int32_t k, int32_t n) {
  // Four buffers in turn, so a cross check can hold a few values at once.
  static char buf[4][1100];
  static int next = 0;
  char* b = buf[next++ & 3];
  return DMN_dmnbat1_parms_getparm(k, n, b) ? b : nullptr;
}

int32_t DMN_dmnbat1_table_setparm(int32_t count, char** words, const DMN_TABLEKEYS* keys, int32_t (*own)(void)) {
  if (count <= 0) return 0;
  DMN_dmnbat1_parms_setparm(count, words);
  int32_t k = 0, code = 1;
  if (DMN_dmnbat1_parms_chkparm(&k, &code) == 0) {
    if (k == keys->parm) return code == 220 ? 2011 : 2006;
    if (k == keys->msg) return 2009;
    return 0;
  }
  if (own != nullptr) {
    const int32_t r = own();
    if (r != 1) return r;
  }
  if (const char* dm = DMN_dmnbat1_table_value(keys->dm, 1)) {
    const int32_t r = DMN_dmnbat1_check_dm(dm);
    if (r != 1) return r;
  }
  const char* parm = DMN_dmnbat1_table_value(keys->parm, 1);
  const char* msg = DMN_dmnbat1_table_value(keys->msg, 1);
  if (DMN_dmnbat1_same_file(parm, msg)) return 2001;
  if (keys->que != 0) {
    const char* que = DMN_dmnbat1_table_value(keys->que, 1);
    if (DMN_dmnbat1_same_file(parm, que)) return 2003;
    if (DMN_dmnbat1_same_file(que, msg)) return 2002;
  }
  return 1;
}

int32_t DMN_dmnbat1_table_sources(const DMN_TABLEKEYS* keys) {
  const bool from = DMN_dmnbat1_parms_used(keys->from) > 0, que = DMN_dmnbat1_parms_used(keys->que) > 0;
  if (from == que) return 0;
  if (que && DMN_dmnbat1_parms_used(keys->dwg) > 0) return 0;
  const char* by = DMN_dmnbat1_table_value(keys->by, 1);
  if (!by) return 0;
  if (std::strcmp(by, "D") == 0 && from && DMN_dmnbat1_parms_used(keys->dwg) == 0) return 0;
  return 1;
}

int32_t DMN_dmnbat1_table_message(const DMN_TEXT* texts, int32_t ntexts, int32_t n, char* out) {
  if (!out) return 0;
  out[0] = 0;
  for (int32_t i = 0; i < ntexts; ++i) {
    if (texts[i].number != n) continue;
    const char* s = DMN_dmnbat1_dmnmsg_getlang() == 2 ? texts[i].japanese : texts[i].english;
    std::memcpy(out, s, std::strlen(s) + 1);
  }
  return 1;
}

int32_t DMN_dmnbat1_table_inputerr(int32_t result, const int32_t* usage, int32_t nusage, int32_t required) {
  if (result == 0) return DMN_dmnbat1_dmnlog_inputerr(usage, nusage, required);
  DMN_dmnbat1_dmnlog_print("");
  return DMN_dmnbat1_dmnlog_putmsg(DMN_dmnbat1_dmnrcode_dmnmsg(result));
}

int32_t DMN_dmnbat1_table_echo(const DMN_TABLEKEYS* keys, int32_t id, int32_t opt) {
  const bool que = DMN_dmnbat1_parms_used(keys->que) > 0;
  const char* by = DMN_dmnbat1_table_value(keys->by, 1);
  const bool dwg = !que && by && std::strcmp(by, "D") == 0;
  const int32_t parm[] = {keys->parm}, queue[] = {keys->que}, bys[] = {keys->by}, opts[] = {opt}, ids[] = {id},
                dm[] = {keys->dm};
  int32_t r = DMN_dmnbat1_dmnlog_shotitle();
  if (r == 1 && DMN_dmnbat1_parms_used(keys->parm) > 0) r = DMN_dmnbat1_dmnlog_shoparm(parm, 1);
  if (r == 1 && que) r = DMN_dmnbat1_dmnlog_shoparm(queue, 1);
  if (r == 1 && !que) r = DMN_dmnbat1_dmnlog_shofrom(keys->from);
  if (r == 1 && !que) r = DMN_dmnbat1_dmnlog_shoparm(bys, 1);
  if (r == 1 && opt != 0) r = DMN_dmnbat1_dmnlog_shoparm(opts, 1);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shomsg(keys->msg);
  if (r == 1) r = DMN_dmnbat1_dmnlog_shoparm(ids, 1);
  if (r == 1 && dwg) r = DMN_dmnbat1_dmnlog_shoparm(dm, 1);
  if (r == 1 && dwg) r = DMN_dmnbat1_dmnlog_shodwg(keys->dwg);
  if (r == 1) r = DMN_dmnbat1_dmnlog_print("");
  return r == 1 ? 1 : 1104;
}

}  // extern "C"
