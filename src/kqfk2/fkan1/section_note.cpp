// The section result note: the centroid mark, the results paged on the message lines,
// the note of 22 text lines (label, equals sign, value) under a picked or indicated
// point, optionally laid out in three columns, and the fill-in of placeholder texts.
//
//   C_fkan1_sctmsg   mark, pages, placement
//   C_fkan1_sctnte   the note
//   C_fkan1_sctfmt   placeholder texts of the model filled with the results
//
// Labels are English, or Shift-JIS when SCTON.lang is set: a Japanese line is written in
// text mode 10, in which every value character is a zero byte and the character.
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqset_services.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqut_section.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/section.h"

namespace {

constexpr int32_t kLines = 22;
constexpr int32_t kJapaneseMode = 10;

const char* const kEnglish[kLines] = {"AREA  ", "XBAR  ", "YBAR  ", "IY-Y  ", "IX-Y  ", "IX-X  ",
                                      "RY-Y  ", "RX-X  ", "ZETA  ", "IPY-Y ", "IPX-X ", "RPY-Y ",
                                      "RPX-X ", "LEN   ", "MD_X1 ", "MD_X2 ", "MD_Y1 ", "MD_Y2 ",
                                      "MD_PX1", "MD_PX2", "MD_PY1", "MD_PY2"};
// Shift-JIS, 20 bytes each (ten full-width characters, full-width spaces after).
const char* const kJapanese[kLines] = {
    "\x92\x66\x96\xCA\x90\xCF\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // sectional area
    "\x90\x7D\x90\x53\x81\x69\x82\x77\x81\x6A\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // centroid (X)
    "\x90\x7D\x90\x53\x81\x69\x82\x78\x81\x6A\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // centroid (Y)
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x78\x81\x6A\x81\x40\x81\x40\x81\x40",  // moment (Y)
    "\x8A\xB5\x90\xAB\x8F\xE6\x90\xCF\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // product
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x77\x81\x6A\x81\x40\x81\x40\x81\x40",  // moment (X)
    "\x92\x66\x96\xCA\x82\x51\x8E\x9F\x94\xBC\x8C\x61\x81\x69\x82\x78\x81\x6A\x81\x40",  // radius (Y)
    "\x92\x66\x96\xCA\x82\x51\x8E\x9F\x94\xBC\x8C\x61\x81\x69\x82\x77\x81\x6A\x81\x40",  // radius (X)
    "\x90\x7D\x90\x53\x8E\xE5\x8E\xB2\x8A\x70\x93\x78\x81\x40\x81\x40\x81\x40\x81\x40",  // principal angle
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x78\x81\x66\x81\x6A\x81\x40\x81\x40",  // moment (Y')
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x77\x81\x66\x81\x6A\x81\x40\x81\x40",  // moment (X')
    "\x92\x66\x96\xCA\x82\x51\x8E\x9F\x94\xBC\x8C\x61\x81\x69\x82\x78\x81\x66\x81\x6A",  // radius (Y')
    "\x92\x66\x96\xCA\x82\x51\x8E\x9F\x94\xBC\x8C\x61\x81\x69\x82\x77\x81\x66\x81\x6A",  // radius (X')
    "\x92\x66\x96\xCA\x82\xCC\x91\x53\x8E\xFC\x92\xB7\x81\x40\x81\x40\x81\x40\x81\x40",  // perimeter
    "\x8D\xC5\x8F\xAC\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x77\x81\x6A\x81\x40",  // least modulus (X)
    "\x8D\xC5\x91\xE5\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x77\x81\x6A\x81\x40",  // largest modulus (X)
    "\x8D\xC5\x8F\xAC\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x78\x81\x6A\x81\x40",  // least modulus (Y)
    "\x8D\xC5\x91\xE5\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x78\x81\x6A\x81\x40",  // largest modulus (Y)
    "\x8D\xC5\x8F\xAC\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x77\x81\x66\x81\x6A",  // least modulus (X')
    "\x8D\xC5\x91\xE5\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x77\x81\x66\x81\x6A",  // largest modulus (X')
    "\x8D\xC5\x8F\xAC\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x78\x81\x66\x81\x6A",  // least modulus (Y')
    "\x8D\xC5\x91\xE5\x92\x66\x96\xCA\x8C\x57\x90\x94\x81\x69\x82\x78\x81\x66\x81\x6A",  // largest modulus (Y')
};
const char kJapaneseEquals[] = "\x81\x81\x81\x40";

// Placeholder tags: the 14 results, then the 8 moduli; the first match wins.
const char* const kTags[kLines] = {"**AREA", "**XBAR", "**YBAR", "*I Y-Y", "*I X-Y", "*I X-X", "*R Y-Y", "*R X-X",
                                   "**ZETA", "IP Y-Y", "IP X-X", "RP Y-Y", "RP X-X", "LENGTH", "*MD_X1", "*MD_X2",
                                   "*MD_Y1", "*MD_Y2", "MD_PX1", "MD_PX2", "MD_PY1", "MD_PY2"};

// Message of each result and modulus on the message lines.
int32_t value_message(int32_t i) { return i < 13 ? 78 + i : i == 13 ? 98 : 150 + (i - 14); }

// The 22 values in note order.
double value(int32_t i) { return i < 14 ? SCTON.results[i] : SCTON.moduli[i - 14]; }

int32_t* line_pointer(int32_t i) { return i < 14 ? SCTON.notelin + 2 * i : SCTON.modlin + 2 * (i - 14); }

void draw(const int32_t* e, int32_t mode) {
  int32_t w = 0;
  if (e[1] != 0) SSR_ssr_ssr(5, mode, e, &w);
}

double text_height() {
  double h = 0.0;
  std::memcpy(&h, TXTDF.b, sizeof h);
  return h;
}
double character_pitch() {
  double d[3];
  std::memcpy(d, TXTDF.b, sizeof d);
  return d[1] + d[2];
}

// The text attributes of a note line: five floats of the text defaults, five of its
// integers, then 1, 3, 0, 0.
void attributes(int32_t* a) {
  for (int32_t i = 0; i < 5; ++i) {
    double d = 0.0;
    std::memcpy(&d, TXTDF.b + 8 * i, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(a + i, &f, sizeof f);
  }
  for (int32_t i = 0; i < 5; ++i) a[5 + i] = TXTDF.w[10 + i];
  a[10] = 1, a[11] = 3, a[12] = 0, a[13] = 0;
}

// Line i of the note in the language chosen.
std::string note_line(int32_t i, bool japanese) {
  char digits[16] = {};
  C_tool1_sctcvt(value(i), 9, digits);
  std::string s;
  if (japanese) {
    s.assign(kJapanese[i], 20);
    s.append(kJapaneseEquals, 4);
    for (int32_t k = 0; k < 9; ++k) s.push_back('\0'), s.push_back(digits[k]);
  } else {
    s.assign(kEnglish[i]);
    s.append("= ");
    s.append(digits, 9);
  }
  return s;
}

void move_text(const int32_t* e, double x, double y) {
  double at[2] = {x, y};
  int32_t a = 0, c = 0, n = 0, st = 0;
  C_cptxt_modtxt(1, e, &a, at, &c, &n, nullptr, &st);
}

// The note's lines one under the other from the base point, or in three columns.
void lay_out(const double* base, bool columns, bool japanese) {
  const double pitch = 1.5 * text_height();
  const double column = (japanese ? 20 / 2 + 13 : 6 + 17) * character_pitch();
  for (int32_t i = 0; i < kLines; ++i) {
    const int32_t* e = line_pointer(i);
    if (e[1] == 0) continue;
    draw(e, 1);
    if (columns) move_text(e, base[0] + (i % 3) * column, base[1] - (i / 3) * pitch);
    else move_text(e, base[0], base[1] - i * pitch);
    draw(e, 0);
  }
}

void take_off() {
  for (int32_t i = 0; i < kLines; ++i) draw(line_pointer(i), 1);
}

// An attention other than a position or the yes key during the placement: the
// placeholder fill-in ends it (0), another item of field 5 waits again (-1), anything
// else ends it with its kind.
int32_t placement_menu(int32_t kind) {
  if (kind != KQ_ATTN_MENU) return kind;
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  if (field == 5 && item == 2) {
    C_fkan1_sctfmt();
    return 0;
  }
  return field == 5 ? -1 : kind;
}

// The interactive placement of a note written at base; the last attention.
int32_t place(double* base, bool japanese) {
  DLM_msg_clrlin(10);
  for (;;) {
    DLM_msg_pcmsg(69);
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(0xB, record);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_POINT) {
      double p[2] = {0.0, 0.0};
      if (kind == KQ_ATTN_PICK) {
        int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
        DLM_attn_select(e, type, &a, &b, p);
        if (e[1] == 0 || C_mgqry_getgt(e) != 1 || C_mgqry_retrve(e, 2, 0, p) != 0) continue;
      } else {
        DLM_attn_ind(p);
      }
      base[0] = p[0], base[1] = p[1];
      lay_out(base, false, japanese);
      continue;
    }
    if (kind == KQ_ATTN_YES) break;
    const int32_t r = placement_menu(kind);
    if (r >= 0) return r;
  }
  lay_out(base, true, japanese);
  DLM_msg_clrlin(10);
  for (;;) {
    DLM_msg_pcmsg(75);
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(8, record);
    DLM_msg_clrlin(3);
    if (kind == KQ_ATTN_YES) {
      take_off();
      C_mgqry_update(0);
      return 0;
    }
    const int32_t r = placement_menu(kind);
    if (r >= 0) return r;
  }
}

// The page (0 to 7) of results on the message lines.
void show_page(int32_t page) {
  static const int32_t kPages[8][5] = {{0, 1, 2, -1, -1},   {3, 4, 5, -1, -1},  {6, 7, 8, -1, -1},
                                       {9, 10, -1, -1, -1}, {11, 12, 13, -1, -1}, {11, 12, 14, 15, 16},
                                       {11, 12, 17, 18, 19}, {11, 12, 20, 21, -1}};
  for (int32_t i : kPages[page]) {
    if (i < 0) break;
    const double v = value(i);
    DLM_msg_pcmsgd(value_message(i), 1, &v);
  }
}

}  // namespace

int32_t C_fkan1_sctnte(int32_t mode, double* point) {
  const int32_t saved_mode = KANJI.w[8];
  const bool japanese = SCTON.lang != 0;
  KANJI.w[8] = japanese ? kJapaneseMode : 0;
  for (int32_t i = 0; i < kLines; ++i) line_pointer(i)[0] = line_pointer(i)[1] = 0;
  int32_t params[14];
  attributes(params);
  const double pitch = 1.5 * text_height();
  const int32_t type[2] = {1000, 0};
  for (int32_t i = 0; i < kLines; ++i) {
    const std::string text = note_line(i, japanese);
    const double at[2] = {point[0], point[1] - i * pitch};
    int32_t e[2] = {0, 0}, status = 0;
    C_cptxt_maktxt(0, type, at, params, static_cast<int32_t>(text.size()), text.data(), e, &status);
    if (status == 100) {
      KANJI.w[8] = saved_mode;
      return 100;
    }
    if (status != 0) continue;
    line_pointer(i)[0] = e[0], line_pointer(i)[1] = e[1];
    draw(e, 0);
  }
  if (mode == 1) {
    KANJI.w[8] = saved_mode;
    return 0;
  }
  const int32_t attention = place(point, japanese);
  C_mgqry_update(1);
  KANJI.w[8] = saved_mode;
  return attention;
}

int32_t C_fkan1_sctmsg(int32_t mode, int32_t attention) {
  if (mode == 0) {
    double axis[5] = {0, 0, 1, 0, 1}, c[2] = {SCTON.results[1], SCTON.results[2]}, p[2];
    int32_t status = 0;
    C_meqry_getax(&status, axis);
    C_geom_t2dpt(1, axis, c, p);
    int32_t words[11] = {};
    const double data[5] = {p[0], p[1], 1.0, 1.0, 8.0};
    std::memcpy(words, data, sizeof data);
    const int32_t header[8] = {2002, 3, 1, 0, 0, 0, 0, 0};
    int32_t scratch = 0;
    SCTON.cenmark[0] = SCTON.cenmark[1] = 0;
    C_mgcrt_stoelm_l(header, 11, words, &scratch, SCTON.cenmark, &status);
    if (status == 100) {
      C_mgqry_update(0);
      return 100;
    }
    // The mark is a temporary work element: the command's clean-up takes it away.
    C_mgrpl_setwrkb(1, SCTON.cenmark);
    draw(SCTON.cenmark, 0);
    C_mgqry_update(1);
    DLM_msg_clrlin(10);
    attention = 0;
  }
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t page = 0;
  int32_t result = 0;
  for (;;) {
    int32_t kind = attention;
    attention = 0;
    if (kind == 0) {
      DLM_msg_pcmsg(68);
      int32_t record[8] = {};
      kind = DLM_attn_attn(0xB, record);
    }
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_POINT) {
      double p[2] = {0.0, 0.0};
      if (kind == KQ_ATTN_PICK) {
        int32_t e[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
        DLM_attn_select(e, type, &a, &b, p);
        if (e[1] != 0) C_mgqry_retrve(e, 2, 0, p);
      } else {
        DLM_attn_ind(p);
      }
      result = C_fkan1_sctnte(mode == 0 ? 0 : 1, p);
      break;
    }
    if (kind == KQ_ATTN_YES) {
      DLM_msg_clrlin(3);
      show_page(page);
      page = (page + 1) % 8;
      continue;
    }
    if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == -1 || field == 1) {
        result = KQ_ATTN_MENU;
        break;
      }
      if (field == 5 && item == 2) {
        C_fkan1_sctfmt();
        result = 0;
        break;
      }
      continue;
    }
    result = kind;
    break;
  }
  C_mgoper_rsttrv(2);
  return result;
}

void C_fkan1_sctfmt() {
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nxtelm(1000, prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    int32_t gt = 0, sgt = 0, show = 0, length = 0;
    C_mgqry_gethdr(next, &gt, &sgt, &show, &length);
    if (gt != 1000 || sgt != 0) continue;
    char text[260] = {};
    int32_t record[2] = {0, 0}, c = 0, n = 0, st = 1;  // the text record: type and code
    double layout[2] = {0, 0};
    C_cptxt_brktxt(0, next, record, layout, &c, &n, text, &st);
    if (st != 0 || n < 8 || n > 12) continue;
    C_tool2_drmupp(text, n);
    for (int32_t i = 0; i < kLines; ++i) {
      const std::string wanted = std::string("**") + kTags[i] + "****";
      if (std::memcmp(text, wanted.data(), static_cast<size_t>(n)) != 0) continue;
      draw(next, 1);
      char filled[16] = {};
      C_tool1_sctcvt(value(i), n, filled);
      C_cptxt_modtxt(3, next, record, layout, &c, &n, filled, &st);
      draw(next, 0);
      break;
    }
  }
}
