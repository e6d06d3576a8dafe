// The attribute commands' own forms of calls that other libraries of the set do not
// provide yet, and their use of those that exist: messages of block 11 with inserts,
// highlighting, the key-in readers (the dialogue layer's), the current set with the set
// key-in and set message (the set layer's), the temporary group hand-over, the list
// window (the set layer's) and the national-language codes of attribute texts.
// Each is the least the attribute commands need; see DESIGN.md beside this file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dialogue/trace.h"
#include "src/kqgp2/fkgp3/sets.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"

namespace kq::fkgp4 {

namespace {

void put_ints(std::vector<int32_t>& ins, std::initializer_list<int32_t> ints) {
  for (int32_t v : ints) {
    ins.push_back(2);
    ins.push_back(v);
  }
}

void put_text(std::vector<int32_t>& ins, const char* text) {
  ins.push_back(1);
  int32_t words[2] = {0, 0};
  std::memcpy(words, &text, sizeof text);
  ins.push_back(words[0]);
  ins.push_back(words[1]);
}

}  // namespace

void message(int32_t number, std::initializer_list<int32_t> ints) {
  std::vector<int32_t> ins;
  put_ints(ins, ints);
  ins.push_back(0);
  DLM_msg_pcmsgxb(kBlock, number, ins.data(), 0);
}

void message_text(int32_t number, const char* text, int32_t length, std::initializer_list<int32_t> ints) {
  std::string copy(text != nullptr ? text : "", text != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0);
  std::vector<int32_t> ins;
  put_ints(ins, ints);
  put_text(ins, copy.c_str());
  ins.push_back(0);
  DLM_msg_pcmsgxb(kBlock, number, ins.data(), 0);
}

void clear_line(int32_t line) { DLM_msg_clrlin(line); }
void clear_field(int32_t number) { DLM_msg_clrfld(number); }

void highlight(int32_t mode, const int32_t* e) { C_disp_compbr(mode, e); }

void all_highlight_off() { C_disp_allbrt(1); }

int32_t key_int(int32_t* value) {
  int32_t count = 0, v = 0;
  if (DLM_attn_keyint(1, &count, &v) != 0 || count != 1) return 1;
  *value = v;
  return 0;
}

int32_t key_chars(int32_t max, int32_t* length, char* buffer) { return DLM_attn_keychar(max, length, buffer); }

void edit_text(int32_t length, const char* text) { DLM_attn_edttxt(length > 0 ? length : 0, text != nullptr ? text : ""); }

void current_set(int32_t* set) {
  set[0] = GPCOM.w[31];
  set[1] = GPCOM.w[32];
}

void set_current_set(const int32_t* set) {
  GPCOM.w[31] = set[0];
  GPCOM.w[32] = set[1];
}

// A set named by the key-in: "@n" its number, anything else its name (the set layer's
// set key-in reads the last attention).
int32_t set_keyin(const char* /*text*/, int32_t* set) {
  set[0] = set[1] = 0;
  int32_t number = 0, status = 0;
  char name[20];
  C_fkgp3_setkin(&number, name, &status);
  int32_t found[2] = {0, 0};
  if (status == 1) {
    if (number < 1 || C_meqry_setchk(2, found, &number) != 0) return 1;
  } else if (status == 2) {
    if (C_meqry_namset(name, found) != 0) return 1;
  } else {
    return 1;
  }
  if (found[1] == 0) return 1;
  set[0] = found[0];
  set[1] = found[1];
  return 0;
}

void set_name(const int32_t* set, char* name20) {
  std::memset(name20, ' ', 20);
  if (set[1] != 0) C_meqry_getnam(set, name20);
}

void set_message(int32_t number, const int32_t* set, const char* name) {
  char name20[20];
  std::memset(name20, ' ', 20);
  if (name != nullptr) std::memcpy(name20, name, strnlen(name, 20));
  C_fkgp3_setmsg(number, set, name20);
}

void group_take_over() { kq_trace("call", "C_group_intcptmp()"); }
void group_clear() { C_group_cltmplst(); }
// The group's highlight goes with the commands' own highlight calls; the utility
// layer's C_group_nshgrp(11) also blanks the group's elements, which the attribute
// commands must not do to the carriers they leave.
void group_display_off() { kq_trace("call", "C_group_nshgrp(11)"); }

int32_t list_open(int32_t window, const std::vector<Row>& rows) {
  const std::size_t n = rows.empty() ? 1 : rows.size();
  std::vector<char> numbers(n * 513, 0), texts(n * 513, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(&numbers[i * 513], rows[i].number.data(), std::min<std::size_t>(rows[i].number.size(), 512));
    std::memcpy(&texts[i * 513], rows[i].text.data(), std::min<std::size_t>(rows[i].text.size(), 512));
  }
  return C_fkgp3_pplstopn(window, static_cast<int32_t>(rows.size()), numbers.data(), texts.data()) == 0 ? 0 : 1;
}

int32_t list_select(int32_t /*window*/, int32_t* line) { return C_fkgp3_pplstsel(line); }

void list_close(int32_t window) { C_fkgp3_pplstcls(window); }

int32_t nls_double_kind() { return 11; }
int32_t nls_double_subtype() { return 10; }
bool nls_is_double(int32_t kind) { return kind == 11; }

// The length of the text that counts: 0 when it holds only blanks of its kind.
int32_t nls_text_length(int32_t kind, const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int32_t n = length;
  for (;;) {
    if (n >= 1 && p[n - 1] == ' ' && (n < 2 || p[n - 2] != 0 || kind != nls_double_kind())) {
      --n;
    } else if (n >= 2 && ((p[n - 2] == 0x81 && p[n - 1] == 0x40) || (p[n - 2] == 0 && p[n - 1] == ' '))) {
      n -= 2;
    } else {
      break;
    }
  }
  return n;
}

}  // namespace kq::fkgp4
