// KQPARTS1 inside: message numbers and the parts message, text and dialog functions.
// Hidden functions of the library (the parts commands and windows call them); the
// library exports only C_parts_dsperror of them (kq/kqparts1.h).
#ifndef KQ_SRC_KQPARTS1_PARTS_MESSAGES_H
#define KQ_SRC_KQPARTS1_PARTS_MESSAGES_H

#include <cstdint>

// ---- message numbers ----
// A message number: bits 28-30 class (1 message line, 2 dialog, 3 pop-up text),
// 22-27 block, 18-21 default button, 14-17 button set, 0-11 number.
constexpr uint32_t kMsgClassMask = 0x70000000u;
constexpr uint32_t kMsgLine = 0x10000000u, kMsgDialog = 0x20000000u, kMsgText = 0x30000000u;

uint32_t C_parts_gtmsginf(uint32_t number, int32_t* block, int32_t* button, int32_t* set, int32_t* num);
int32_t C_parts_gtmsgno(uint32_t number, int32_t* num);
uint32_t C_parts_gttxtinf(uint32_t number, int32_t* block, int32_t* zero1, int32_t* zero2, int32_t* num);
int32_t C_parts_gttxtno(uint32_t number, int32_t* num);
// Reads a pop-up text into buffer (513 bytes).
int32_t C_parts_gttxtdat(uint32_t number, char* buffer);

// ---- insert records (passed by value, count first) ----
struct PartsIntInserts {
  int32_t count;
  int32_t value[10];
};
struct PartsRealInserts {
  int32_t count;
  double value[10];
};
struct PartsTextInserts {
  int32_t count;
  char text[10][20];  // not necessarily NUL-terminated
};
struct PartsOneText {
  int32_t length;  // 1 to 80
  char text[80];
};

// ---- message lines (nothing in batch mode; class-1 numbers only) ----
int32_t C_parts_dspmsg(uint32_t number);
int32_t C_parts_clrmsg(uint32_t number);
int32_t C_parts_dspmsgi(uint32_t number, PartsIntInserts inserts);
int32_t C_parts_dspmsgd(uint32_t number, PartsRealInserts inserts);
int32_t C_parts_dspmsgc(uint32_t number, PartsTextInserts inserts);
int32_t C_parts_dspmsga(uint32_t number, PartsOneText insert);

// ---- pop-up texts in the running parts window: 0, 300 no window, 3003 label failed ----
int32_t C_parts_dsptxt(uint32_t number);
int32_t C_parts_dsptxti(uint32_t number, PartsIntInserts inserts);
int32_t C_parts_dsptxtd(uint32_t number, PartsRealInserts inserts);
int32_t C_parts_dsptxtc(uint32_t number, PartsTextInserts inserts);
int32_t C_parts_dsptxta(uint32_t number, PartsOneText insert);
int32_t C_parts_clrtxt(uint32_t number);
// The text place record: words 0-2 zero, 3 the running window, 4 the object.
int32_t C_parts_gttxtatr(uint32_t number, int32_t* place);
int32_t C_parts_sttxtmsg(int32_t window, int32_t object, const char* text);

// ---- dialogs and the abort box ----
int32_t C_parts_dspdlg(uint32_t number);
int32_t C_parts_dspabort(int32_t operation, uint32_t number);

#endif
