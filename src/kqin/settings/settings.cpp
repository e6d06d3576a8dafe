// KQIN: colour defaults, redisplay switches and the settings read from the system
// files.
//
//   C_initdccl       CMPOPT colour numbers from the outside colour table KQCOLTBL
//   C_ckrcmd2        the 23 redisplay switches of RCSSR from a list of numbers
//   C_cmdhml         DITFIL, HCHSFT (main file), AROWHD, ARWGAP, COLORTBL (hard copy)
//   C_init4_showdup  toggles the show-duplicates switch and its menu check mark
//   C_aiconv         the decimal value of the digits of a short text
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "src/kqin/startup/outside_calls.h"

namespace {

constexpr int kSwitches = 23;
constexpr int32_t kListLimit = 80;

// The value buffer of the settings lookups: the scratch text of CONFG from byte 78.
char* scratch() { return reinterpret_cast<char*>(CONFG.b + 78); }

// Looks key up with width; the value, or an empty text when the key is absent.
std::string setting(char* (*lookup)(const char*, int32_t*, char*), const char* key, int32_t width) {
  char* buf = scratch();
  std::memset(buf, 0, 176 - 78);
  int32_t w = width;
  lookup(key, &w, buf);
  return w < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(w));
}

// The plot colour-table mask of a text: PLT1, PLT2, PLT3 items set bits 1, 2, 4.
int32_t plot_mask(const std::string& text) {
  if (text.size() < 4) return 0;
  int32_t mask = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item;
    for (std::size_t i = start; i < comma; ++i)
      if (text[i] != ' ') item += text[i];
    if (item.size() == 4 && (item[0] == 'P' || item[0] == 'p') && (item[1] == 'L' || item[1] == 'l') &&
        (item[2] == 'T' || item[2] == 't')) {
      if (item[3] == '1') mask |= 0x1;
      if (item[3] == '2') mask |= 0x2;
      if (item[3] == '3') mask |= 0x4;
    }
    start = comma + 1;
  }
  return mask;
}

}  // namespace

KQ_EXPORT void C_initdccl(void) {
  constexpr int32_t kDefaults[3] = {1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    const int32_t v = KQCOLTBL != nullptr ? KQCOLTBL[4872 / 4 + i] : -1;
    CMPOPT.w[24 + i] = v == -1 ? kDefaults[i] : v;
  }
}

KQ_EXPORT void C_ckrcmd2(int32_t all, int32_t length, const char* list) {
  const bool type3 = C_sgldbl_qrymtype() == 3;
  const int32_t switch5 = RCSSR.w[4];
  for (int i = 0; i < kSwitches; ++i) RCSSR.w[i] = 0;
  if (all != 0) {
    for (int i = 0; i < kSwitches; ++i) RCSSR.w[i] = 1;
  } else if (length > 0 && list != nullptr) {
    const int32_t n = length > kListLimit ? kListLimit : length;
    int taken[kSwitches];
    int count = 0;
    std::string item;
    for (int32_t i = 0; i < n && count < kSwitches; ++i) {
      const char c = list[i];
      const bool last = i == n - 1 || list[i + 1] == '\0';
      if (c != ',') item += c;
      if (c == ',' || last) {
        const long v = std::strtol(item.c_str(), nullptr, 10);
        if (v >= 1 && v <= kSwitches) taken[count++] = static_cast<int>(v);
        item.clear();
      }
      if (c == '\0' || last) break;
    }
    for (int i = 0; i < count; ++i) RCSSR.w[taken[i] - 1] = 1;
  }
  if (type3) RCSSR.w[4] = switch5;
}

KQ_EXPORT void C_cmdhml(void) {
  const std::string ditfil = setting(C_gtmsys, "DITFIL", 1);
  KQPF2.w[39] = (!ditfil.empty() && (ditfil[0] == 'S' || ditfil[0] == 's')) ? 1 : 0;
  const std::string shift = setting(C_gtmsys, "HCHSFT", 10);
  kq::setd<168>(KQPF2, shift.empty() ? 0.0 : std::strtod(shift.c_str(), nullptr));
  if (EXCOL.w[0] != 0) {
    if (KQCOLOR.w[45] == 1) LWLS2.w[44] = 1;
    for (int i = 0; i < 3; ++i)
      if (KQCOLOR.w[46 + i] != -1) LWLS2.w[45 + i] = KQCOLOR.w[46 + i];
  }
  const std::string head = setting(C_gthsys, "AROWHD", 1);
  const char h = head.empty() ? ' ' : head[0];
  MDFIL.b[1016] = (h == 'h' || h == 'H') ? 'H' : (h == 'm' || h == 'M') ? 'M' : 'L';
  const std::string gap = setting(C_gthsys, "ARWGAP", 20);
  kq::setd<1008>(MDFIL, gap.empty() ? 0.0 : std::fabs(std::strtod(gap.c_str(), nullptr)));
  MDFIL.b[1017] = static_cast<unsigned char>(plot_mask(setting(C_gthsys, "COLORTBL", 15)));
}

KQ_EXPORT int32_t C_init4_showdup(void) {
  KQPF3.w[69] = KQPF3.w[69] == 0 ? 1 : 0;
  DLM_mbar_atchange(57, 0, KQPF3.w[69] != 0 ? 1 : 0);
  return 0;
}

KQ_EXPORT int32_t C_aiconv(const char* text, int32_t length) {
  if (text == nullptr || length < 1 || length > 6) return 0;
  int32_t value = 0;
  for (int32_t i = 0; i < length && text[i] != '\0'; ++i)
    if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
  return value;
}
