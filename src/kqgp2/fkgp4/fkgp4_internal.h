// The attribute commands' functions shared inside KQGP2 (not exported), and the
// outside calls they make that no library of the set provides yet (outside_calls.cpp).
#ifndef KQ_KQGP2_FKGP4_INTERNAL_H
#define KQ_KQGP2_FKGP4_INTERNAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "kq/kqfkgp4.h"

extern "C" {
int32_t C_fkgp4_attfgets(char* buffer, int32_t n, int32_t handle);
int32_t C_fkgp4_attrib_no_check(const char* text, int32_t n);
int32_t C_fkgp4_attrib_byte_check(int32_t n, const char* text);
int32_t C_fkgp4_attmode(void);
void C_fkgp4_attclr1(void);
void C_fkgp4_attclr2(void);
int32_t C_fkgp4_attset(int32_t mode, int32_t* set, int32_t* number, char* name);
int32_t C_fkgp4_attdat(int32_t mode, char* text, int32_t* length, int32_t* kind);
int32_t C_fkgp4_attatn(int32_t mask, int32_t* attention);
int32_t C_fkgp4_attadd(void);
int32_t C_fkgp4_qryatt(void);
int32_t C_fkgp4_qrylist(void);
void C_fkgp4_alatbrt(void);
void C_fkgp4_chgspace(int32_t length, const char* text, char* out);
int32_t C_fkgp4_pptblopn(void);
int32_t C_fkgp4_pptblsel(void);
void C_fkgp4_pptblclr(void);
int32_t C_fkgp4_attedt(void);
int32_t C_fkgp4_attdel(void);
}

namespace kq::fkgp4 {

constexpr int32_t kBlock = 11;          // menu and message block of the group commands
constexpr int32_t kTableWindow = 44;    // attribute table window
constexpr int32_t kListWindow = 45;     // attribute list window
constexpr int32_t kTableList = 8;       // window 44: table list
constexpr int32_t kEntryList = 2;       // window 44 and 45: entry list
constexpr int32_t kCloseButton = 3;
constexpr int32_t kMaxNumber = 32767;
constexpr int32_t kTextMax = 512;       // a text's bytes (double-byte); 256 single-byte
constexpr int32_t kAttributeType = 3008;
constexpr int32_t kSetType = 3012;

// One row of a list window: the number as shown and the text (length bytes).
struct Row {
  std::string number;
  std::string text;
};

// Window 44's entry rows as loaded by C_fkgp4_tblread.
std::vector<Row>& entry_rows();
// Whether window 44 is open (made and shown by C_fkgp4_pptblopn).
bool table_window_open();
// The last attribute number of the add command (kept while the library is loaded).
int32_t& last_number();
// Forgets the table window's kept code, line count and report flag.
void reset_table_window();

// Messages of block 11: the number with integer inserts, or with one text insert.
void message(int32_t number, std::initializer_list<int32_t> ints = {});
void message_text(int32_t number, const char* text, int32_t length, std::initializer_list<int32_t> ints = {});
void clear_line(int32_t line);
void clear_field(int32_t number);

// Highlight of one element (mode 2 on, 1 off) and of every element (allbrt).
void highlight(int32_t mode, const int32_t* e);
void all_highlight_off();

// Key-in readers over the last delivered attention (DLM_attn_keyint, keychar, edttxt).
int32_t key_int(int32_t* value);                       // 0 one integer read, 1 not
int32_t key_chars(int32_t max, int32_t* length, char* buffer);
void edit_text(int32_t length, const char* text);      // puts a text into the key-in line

// The current set (GPCOM.setptr) and the set key-in (a number "@n" or a name).
void current_set(int32_t* set);
void set_current_set(const int32_t* set);
int32_t set_keyin(const char* text, int32_t* set);     // 0 found
void set_message(int32_t number, const int32_t* set, const char* name);
void set_name(const int32_t* set, char* name20);       // 20 bytes, blank padded

// The temporary group calls of the add command.
void group_take_over();   // the temporary group becomes the target group
void group_clear();
void group_display_off();

// List window 45 (two columns) and its events.
int32_t list_open(int32_t window, const std::vector<Row>& rows);
int32_t list_select(int32_t window, int32_t* line);  // 0 line chosen, 1 closed, -1 other
void list_close(int32_t window);

// National-language codes the attribute element uses.
int32_t nls_double_kind();        // NLS_code_asptxsgt(11): kind of a double-byte text
int32_t nls_double_subtype();     // NLS_code_asptxsgt(10)
bool nls_is_double(int32_t kind); // NLS_code_aspstxdm(kind) == 11
int32_t nls_text_length(int32_t kind, const char* text, int32_t length);

}  // namespace kq::fkgp4

#endif
