// User variables: named numeric expressions that other commands use in their key-in
// fields. The store (add, read, evaluate, clear) is the utility library's; this file
// holds the definition syntax, the definition file and its reader, and the variable
// command with its list window 104.
//
//   C_fkan1_vardef     one definition line into the store
//   C_fkan1_varfile    the definition file into the store (exported)
//   C_fkan1_variable   the command
//   C_fkan1_varpop_dsp, C_fkan1_varpop_evt, C_fkan1_varpop_add, variable_clear, get_str
//
// A definition is NAME[@COMMENT]=EXPRESSION: the name 1 to 6 characters, upper-cased,
// not beginning with a digit and without any of "./+-*,()" (blanks inside are dropped),
// or a quoted name of at most 6 characters with its quotes (a text variable, never
// evaluated); comment and expression are cut to 30 characters. The file (path in KQFILE
// byte 549, trailing blanks trimmed, read through the drive map) is read line by line:
// empty lines and lines beginning with '*' are skipped, lines are cut to 80 characters,
// and a line with a double-byte lead byte in its first 80 bytes is skipped whole.
// Expressions reach only the store's arithmetic evaluator.
//
// Reading a file into the list window costs what the file holds: each definition is
// stored (and a redefined name keeps its index, stored with value 0 before its new
// expression is evaluated), and after the file one pass re-evaluates every variable in
// index order and shows its line once. A typed definition re-evaluates the others at
// once, as it comes. Re-evaluating all others after every line of a file made the
// reading grow with the square of its lines (4,000 lines: 69 s).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqut_analysis.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/os/sys.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

constexpr size_t kNameMax = 6, kTextMax = 30, kLineCut = 80;
constexpr int32_t kList = 1, kKeyin = 2, kClearAll = 5;
constexpr int32_t kKeyinMax = 100;

bool quoted(const char* name) { return name[0] == '"'; }

std::string padded(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Re-evaluates variable i and stores it again with its new value.
void reevaluate(int32_t i) {
  char name[8] = {}, expression[32] = {}, comment[32] = {};
  double value = 0;
  if (C_adm_varget(i, name, expression, &value, comment) != 0 || quoted(name)) return;
  C_adm_varadd(name, expression, comment, 0.0);
  C_adm_reval(expression, &value);
  C_adm_varadd(name, expression, comment, value);
}

void show_line(int32_t window, int32_t i) {
  char name[8] = {}, expression[32] = {}, comment[32] = {};
  double value = 0;
  if (C_adm_varget(i, name, expression, &value, comment) != 0) return;
  const std::string line = get_str(i, name, expression, comment, value);
  const int32_t position[2] = {i + 1, 1};
  DLM_pop_AddListItem(window, kList, 1, line.c_str(), 3, position);
}

// Every variable but `except` (-1: none) re-evaluated in index order and its line shown.
void refresh_list(int32_t window, int32_t except) {
  char name[8] = {};
  for (int32_t i = 0; C_adm_varget(i, name, nullptr, nullptr, nullptr) == 0; ++i) {
    if (i == except) continue;
    reevaluate(i);
    show_line(window, i);
  }
}

}  // namespace

std::string get_str(int32_t index, const char* name, const char* expression, const char* comment, double value) {
  char head[16];
  std::snprintf(head, sizeof head, "[%2d] ", index + 1);
  std::string line = head;
  line += padded(name, kNameMax);
  line += " = ";
  if (quoted(name)) {
    line += std::string(12, ' ');
  } else {
    const int e = value == 0 || !std::isfinite(value) ? 2 : static_cast<int>(std::trunc(std::log10(std::fabs(value))));
    const int decimals = std::max(-1, std::min(9, 5 - e));
    char v[16] = {};
    C_func1_dchar(value, 12, decimals, v);
    line += padded(v, 12);
  }
  line += "  " + padded(expression, kTextMax) + "  " + padded(comment, kTextMax);
  return line;
}

int32_t C_fkan1_vardef(const char* line) {
  if (line == nullptr) return -2;
  const std::string text(line, strnlen(line, 512));
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return -2;
  std::string expression = text.substr(eq + 1, kTextMax);
  size_t start = 0;
  while (start < eq && (text[start] == ' ' || text[start] == '?')) ++start;
  std::string name, comment;
  size_t marker = text.find('@', start);
  if (marker != std::string::npos && marker > eq) marker = std::string::npos;
  const bool is_quoted = start < eq && text[start] == '"';
  if (is_quoted) {
    const size_t close = text.find('"', start + 1);
    if (close == std::string::npos || close > eq || expression.empty()) return -3;
    name = text.substr(start, close - start + 1);
    if (name.size() > kNameMax) return -3;
    marker = text.find('@', close + 1);
    if (marker != std::string::npos && marker > eq) marker = std::string::npos;
  }
  if (marker != std::string::npos) comment = text.substr(marker + 1, std::min(eq - marker - 1, kTextMax));
  double value = 0;
  if (!is_quoted) {
    const size_t end = marker != std::string::npos ? marker : eq;
    for (size_t i = start; i < end; ++i)
      if (text[i] != ' ') name += text[i];
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name.find_first_of("./+-*,()") != std::string::npos)
      return -3;
    name.resize(std::min(name.size(), kNameMax));
    C_tool2_drmupp(name.data(), static_cast<int32_t>(name.size()));
    C_tool2_drmupp(expression.data(), static_cast<int32_t>(expression.size()));
    // A variable of that name is stored again with value 0 before the new expression is
    // evaluated (so that it does not see its old value).
    if (kq_adm_varfind(name.c_str()) >= 0) C_adm_varadd(name.c_str(), expression.c_str(), comment.c_str(), 0.0);
    C_adm_reval(expression.c_str(), &value);
  }
  return C_adm_varadd(name.c_str(), expression.c_str(), comment.c_str(), value);
}

KQ_EXPORT int32_t C_fkan1_varfile(int32_t window) {
  try {
    char path[51];
    std::memcpy(path, KQFILE.setval, 50);
    path[50] = '\0';
    size_t n = strnlen(path, 50);
    while (n > 0 && path[n - 1] == ' ') path[--n] = '\0';
    if (n == 0 || C_tool2_access(path, 0) != 0) return 1;
    const int32_t h = SYS_file_open(path, "r", 3);
    if (h == 0) return 1;
    char buffer[513];
    int32_t result = 0;
    bool stored = false;
    while (SYS_file_getln(h, buffer, 512) == 0) {
      std::string line(buffer, strnlen(buffer, 512));
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (line.empty() || line[0] == '*') continue;
      if (line.size() > kLineCut) line.resize(kLineCut);
      bool lead = false;
      for (unsigned char c : line) lead = lead || kq_sjis_lead(c);
      if (lead) continue;
      const int32_t r = C_fkan1_vardef(line.c_str());
      if (r == -1) {
        result = 2;
        break;
      }
      stored = stored || r >= 0;
    }
    SYS_file_close(h);
    // The list after the file: a definition later in the file reaches every variable
    // that names it, each line shown once.
    if (window != 0 && stored) refresh_list(window, -1);
    return result;
  } catch (...) {
    return 1;
  }
}

int32_t variable_clear(int32_t window) {
  C_adm_varini();
  if (window != 0) DLM_pop_DelListItem(window, kList, 0, 0);
  return 0;
}

int32_t C_fkan1_varpop_add(int32_t window, int32_t index) {
  char name[8] = {};
  if (C_adm_varget(index, name, nullptr, nullptr, nullptr) != 0) return -1;
  show_line(window, index);
  refresh_list(window, index);
  return 0;
}

int32_t C_fkan1_varpop_dsp() {
  if (DLM_pop_MakeWindow(kVariableWindow) != 0) return 0;
  if (DLM_pop_DisplayWindow(kVariableWindow) != 0) {
    DLM_pop_CloseWindow(kVariableWindow);
    return 0;
  }
  DLM_pop_SetKeyinMax(kVariableWindow, kKeyin, kKeyinMax);
  DLM_pop_SetKeyinText(kVariableWindow, kKeyin, "");
  DLM_pop_ChangeFocus(kVariableWindow, kKeyin);
  char name[8] = {};
  for (int32_t i = 0; C_adm_varget(i, name, nullptr, nullptr, nullptr) == 0; ++i) show_line(kVariableWindow, i);
  return kVariableWindow;
}

int32_t C_fkan1_varpop_evt(int32_t window) {
  int32_t w = 0, o = 0, type = 0;
  const int32_t detail = DLM_pop_QryEventType(&w, &o, &type);
  if (w != window || window == 0) return 0;
  if (type == 4) {
    if (o == kClearAll) {
      DLM_pop_ChangeFocus(window, kKeyin);
      return 2;
    }
    DLM_pop_CloseWindow(window);
    return 1;
  }
  if (type == 7) {
    const int32_t line = chosen_line(window, o);
    if (line > 0) DLM_pop_SetListHighlight(window, o, 5, &line);
    DLM_pop_ChangeFocus(window, kKeyin);
    return 0;
  }
  if (type == 6 && o == kKeyin && detail == 10) {
    char text[258] = {};
    DLM_pop_GetKeyinText(window, kKeyin, text);
    const int32_t r = C_fkan1_vardef(text);
    if (r >= 0) C_fkan1_varpop_add(window, r);
    DLM_pop_SetKeyinText(window, kKeyin, "");
    return r == -1 ? -1 : 0;
  }
  DLM_pop_ChangeFocus(window, kKeyin);
  return 0;
}

int32_t C_fkan1_variable() {
  int32_t window = C_fkan1_varpop_dsp();
  DLM_msg_pcmsg(171);
  int32_t kind = 0;
  for (;;) {
    int32_t record[8] = {};
    kind = DLM_attn_attn(0x48, record);
    DLM_msg_clrfld(172);
    if (kind == KQ_ATTN_YES) {
      const int32_t r = C_fkan1_varfile(window);
      if (r == 1) DLM_msg_pcmsg(172);
      else if (r == 2) DLM_msg_pcmsg(180);
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1 && item == 4) continue;
      break;
    }
    if (kind == KQ_ATTN_POPUP) {
      const int32_t r = C_fkan1_varpop_evt(window);
      if (r == -1) DLM_msg_pcmsg(180);
      else if (r == 2) variable_clear(window);
      else if (r == 1) {
        window = 0;
        kind = 0;
        break;
      }
      continue;
    }
    break;
  }
  if (window != 0) DLM_pop_CloseWindow(window);
  DLM_msg_clrlin(3);
  return kind;
}
