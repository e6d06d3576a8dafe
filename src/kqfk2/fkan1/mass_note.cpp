// The mass result note: the 14 mass values written into the drawing as text elements
// that other sub-commands read back. A note is a header line of labels and one or more
// data lines (188 ASCII columns: the ID in columns 1 to 4, then WT to LENG in fields of
// 14, each a blank, a 12-character number and a blank), each line a text element, the
// data line 1.5 text heights below the header. Labels are English, or Japanese
// (Shift-JIS, text mode 10) while SCTON.lang is set.
//
//   kq_mass_field, kq_mass_data_line, kq_mass_header_line   the text format
//   kq_mass_scan, kq_mass_read_line, kq_mass_picked_line   the one data-line reader
//   kq_mass_placeholder, kq_mass_fill                       placeholder texts
//   kq_mass_write_note, kq_mass_pitch                       writing a note's lines
//   C_fkan1_mpmsg, C_fkan1_mpnte                            the note step after a computation
//   C_fkan1_mpfmt                                           the fill-in of placeholders
//   C_fkan1_msgcmn                                          the view name of a start point
//
// Numbers are written and read without the C library's locale: the field is built from
// "%e" output whose only locale-dependent character (the decimal point) is put in
// place, and the reader parses with std::from_chars. A value whose exponent has three
// digits keeps its whole exponent and gives up mantissa digits; a value that is not a
// number fills its field with '*' so that the line can never be read back as data. A
// line is mass data only when its 14 numbers are all finite.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqset_services.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_parts.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "src/kqfk2/fkan1/mass.h"

namespace {

constexpr int32_t kFieldWidth = 12;
constexpr double kZero = 1e-06;         // values below this are written as zero
constexpr int32_t kJapaneseMode = 10;   // text mode: ASCII as a zero byte and the character
constexpr int32_t kMaskPlace = 0xb;     // pick, indicated point, yes
constexpr int32_t kMaskId = 0xc;        // key-in, yes
constexpr int32_t kMaskYes = 8;
constexpr int32_t kMaskPick = 1;
constexpr int32_t kMaskPickYes = 9;
constexpr int32_t kGtText = 1000;
constexpr int32_t kGtPoint = 1;
constexpr int32_t kLineMax = 512;       // the longest text a reader looks at

constexpr const char* kEnglish[14] = {"ID    ", "WT    ", "XBAR  ", "YBAR  ", "ZBAR  ", "IXX   ", "IYY   ",
                                      "IZZ   ", "PXY   ", "PXZ   ", "PYZ   ", "DENS  ", "VOL   ", "LENG  "};
// Sixteen bytes of Shift-JIS each (eight full-width characters).
constexpr const char* kJapanese[14] = {
    "\x8E\xAF\x95\xCA\x94\xD4\x8D\x86\x81\x40\x81\x40\x81\x40\x81\x40",  // identification number
    "\x8F\x64\x97\xCA\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // weight
    "\x8F\x64\x90\x53\x81\x69\x82\x77\x81\x6A\x81\x40\x81\x40\x81\x40",  // centroid (X)
    "\x8F\x64\x90\x53\x81\x69\x82\x78\x81\x6A\x81\x40\x81\x40\x81\x40",  // centroid (Y)
    "\x8F\x64\x90\x53\x81\x69\x82\x79\x81\x6A\x81\x40\x81\x40\x81\x40",  // centroid (Z)
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x77\x81\x6A\x81\x40",  // moment of inertia (X)
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x78\x81\x6A\x81\x40",  // moment of inertia (Y)
    "\x8A\xB5\x90\xAB\x94\x5C\x97\xA6\x81\x69\x82\x79\x81\x6A\x81\x40",  // moment of inertia (Z)
    "\x8A\xB5\x90\xAB\x8F\xE6\x90\xCF\x81\x69\x82\x77\x82\x78\x81\x6A",  // product of inertia (XY)
    "\x8A\xB5\x90\xAB\x8F\xE6\x90\xCF\x81\x69\x82\x77\x82\x79\x81\x6A",  // product of inertia (XZ)
    "\x8A\xB5\x90\xAB\x8F\xE6\x90\xCF\x81\x69\x82\x78\x82\x79\x81\x6A",  // product of inertia (YZ)
    "\x96\xA7\x93\x78\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // density
    "\x91\xCC\x90\xCF\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40",  // volume
    "\x92\x66\x96\xCA\x82\xCC\x8E\xFC\x92\xB7\x81\x40\x81\x40\x81\x40",  // perimeter of the section
};
constexpr char kWideSpace[] = "\x81\x40";
constexpr char kWideEquals[] = "\x81\x81\x81\x40";  // full-width "=" and a full-width space
constexpr char kTags[] = "****ID****WT**XBAR**YBAR**ZBAR***IXX***IYY***IZZ***PXY***PXZ***PYZ**DENS***VOL**LENG";

// "%.*e" of v as mantissa and exponent, the decimal point always '.'.
void split_e(double v, int digits, std::string& mantissa, int& exponent) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits, v);
  std::string s(buf);
  const size_t e = s.find_first_of("eE");
  mantissa = s.substr(0, e);
  for (char& c : mantissa)
    if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) c = '.';
  exponent = std::atoi(s.c_str() + e + 1);
}

// Centres a label without its trailing blanks (two-byte blanks in Japanese) in a field
// of width bytes filled with blanks; a Japanese label starts on an even byte.
void C_center(std::string& dest, const char* label, int32_t width, bool japanese) {
  std::string l(label, japanese ? 16 : 6);
  if (japanese) {
    while (l.size() >= 2 && l.compare(l.size() - 2, 2, kWideSpace) == 0) l.resize(l.size() - 2);
    std::string field;
    for (int32_t i = 0; i < width / 2; ++i) field += kWideSpace;
    const size_t start = ((width - l.size()) / 2) & ~size_t{1};
    field.replace(start, l.size(), l);
    dest += field;
  } else {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    std::string field(static_cast<size_t>(width), ' ');
    field.replace((width - l.size()) / 2, l.size(), l);
    dest += field;
  }
}

void text_parameters(int32_t* p14) {
  for (int i = 0; i < 5; ++i) {
    double d = 0.0;
    std::memcpy(&d, TXTDF.b + 8 * i, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(p14 + i, &f, sizeof f);
  }
  for (int i = 0; i < 5; ++i) p14[5 + i] = TXTDF.w[10 + i];
  p14[10] = 1, p14[11] = 3, p14[12] = 0, p14[13] = 0;
}

// Makes one text element at the point in text mode `mode` and draws it: 0, or the
// store's status (100 model full).
int32_t make_line(const std::string& text, const double* point, int32_t mode, int32_t* e) {
  const int32_t saved = KANJI.w[8];
  KANJI.w[8] = mode;
  int32_t parameters[14], status = 0;
  text_parameters(parameters);
  C_cptxt_maktxt(0, nullptr, point, parameters, static_cast<int32_t>(text.size()), text.data(), e, &status);
  KANJI.w[8] = saved;
  if (status != 0) {
    e[0] = e[1] = 0;
    return status;
  }
  SSR_ssr_ssr(5, 0, e, nullptr);
  return 0;
}

// Takes a line off the screen and erases it ((0, 0) afterwards).
void erase_line(int32_t* e) {
  if (e[1] == 0) return;
  SSR_ssr_ssr(5, 1, e, nullptr);
  int32_t status = 0;
  C_mgers_erasee(e, &status);
  e[0] = e[1] = 0;
}

// The preview of a computation: a line per value 1 to 13 stacked downward.
struct Preview {
  int32_t lines[14][2] = {};
  // 0, or 100 (model full: the lines made so far erased).
  int32_t write(const double* values, const double* point, bool japanese) {
    double at[2] = {point[0], point[1]};
    for (int i = 1; i <= 13; ++i) {
      std::string text;
      const std::string number = kq_mass_field(values[i]);
      if (japanese) {
        text.assign(kJapanese[i], 16);
        text += kWideEquals;
        for (char c : number) text += '\0', text += c;
      } else {
        text = std::string(kEnglish[i]) + "= " + number;
      }
      const int32_t status = make_line(text, at, japanese ? kJapaneseMode : 0, lines[i]);
      if (status != 0) {
        erase();
        return status;
      }
      at[1] -= kq_mass_pitch();
    }
    return 0;
  }
  void erase() {
    for (auto& l : lines) erase_line(l);
  }
};

// Reads the picked element of the last attention.
void read_pick(int32_t* e, double* point) {
  int32_t type[2] = {0, 0};
  DLM_attn_select(e, type, nullptr, nullptr, point);
}

// The menu attention of a note step: 181 with the value for the step's own pair, 5 for
// another menu's item, 0 (wait again) for any other choice.
int32_t menu_choice(const int32_t* menu, double value) {
  int32_t field = 0, item = 0;
  DLM_attn_mnuslt(&field, &item);
  if (field == -1) return KQ_ATTN_MENU;
  if (field == menu[0] && item == menu[1]) DLM_msg_pcmsgd(181, 1, &value);
  return 0;
}

// The ID step: a key-in of 1 to 99, or the yes key for 1, into columns 1 to 5.
int32_t get_id(const int32_t* menu, double value, std::string& dataline) {
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsg(220);
  for (;;) {
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(kMaskId, record);
    int32_t id = 0;
    if (kind == KQ_ATTN_KEYIN) {
      int32_t count = 0, v = 0;
      if (DLM_attn_keyint(1, &count, &v) == 0 && count == 1) id = v;
    } else if (kind == KQ_ATTN_YES) {
      id = 1;
    } else if (kind == KQ_ATTN_MENU) {
      if (menu_choice(menu, value) == KQ_ATTN_MENU) return KQ_ATTN_MENU;
      continue;
    } else if (kind == KQ_ATTN_FKEY) {
      return KQ_ATTN_FKEY;  // the user leaves the note step
    } else {
      continue;
    }
    if (id >= 1 && id <= 99) {
      char cols[16];
      std::snprintf(cols, sizeof cols, "%4d ", id);
      dataline.replace(0, 5, cols, 5);
      return 0;
    }
    DLM_msg_pcmsg(221);
  }
}

// Where the note goes: 0 (position found, data line completed), -1 (a pick that is no
// place for a note: wait again), or the attention that ended the ID step.
int32_t get_pos(int32_t kind, const int32_t* menu, double value, int32_t* havelabel, double* point,
                std::string& dataline) {
  int32_t e[2] = {0, 0};
  double at[2] = {0.0, 0.0};
  if (kind == KQ_ATTN_POINT) {
    DLM_attn_ind(at);
  } else {
    read_pick(e, at);
  }
  const bool picked_point = kind == KQ_ATTN_PICK && e[1] != 0 && C_mgqry_getgt(e) == kGtPoint;
  if (kind == KQ_ATTN_POINT || picked_point) {
    const int32_t r = get_id(menu, value, dataline);
    if (r != 0) return r;
    if (picked_point) C_mgqry_retrve(e, 2, 0, at);
    point[0] = at[0], point[1] = at[1];
    *havelabel = 0;
    return 0;
  }
  double values[14];
  if (kind != KQ_ATTN_PICK || !kq_mass_picked_line(e, values)) return -1;
  const int32_t id = static_cast<int32_t>(values[kMassId]);
  char cols[16];
  std::snprintf(cols, sizeof cols, "%4d ", id < 99 ? id + 1 : 99);
  dataline.replace(0, 5, cols, 5);
  int32_t words[4];
  C_mgqry_retrve_l(e, 4, 3, words);
  std::memcpy(point, words, 2 * sizeof(double));
  point[1] -= kq_mass_pitch();
  *havelabel = 1;
  return 0;
}

// The undo step of a written note: the yes key erases it (4); 5 or 6 keep it.
int32_t yn_ers(int32_t havelabel, int32_t* header, int32_t* data, const int32_t* menu, double value) {
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsg(275);
  for (;;) {
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(kMaskYes, record);
    if (kind == KQ_ATTN_YES) {
      erase_line(data);
      if (havelabel == 0) erase_line(header);
      return 4;
    }
    if (kind == KQ_ATTN_MENU) {
      if (menu_choice(menu, value) == KQ_ATTN_MENU) return KQ_ATTN_MENU;
      continue;
    }
    if (kind == KQ_ATTN_FKEY) return KQ_ATTN_FKEY;
  }
}

}  // namespace

// ---- the text format ----

std::string kq_mass_field(double v) {
  if (!std::isfinite(v)) return std::string(kFieldWidth, '*');
  if (std::fabs(v) < kZero) return "0.0000000000";
  // One digit, the point and 7 digits (6 when negative), 'E', the exponent: two digits,
  // or '-' and one digit. A three-digit exponent takes a mantissa digit.
  for (int digits = v < 0 ? 6 : 7; digits >= 1; --digits) {
    std::string mantissa;
    int exponent = 0;
    split_e(v, digits, mantissa, exponent);
    char exp[16];
    if (exponent >= 0) std::snprintf(exp, sizeof exp, "%02d", exponent);
    else std::snprintf(exp, sizeof exp, "-%d", -exponent);
    const std::string field = mantissa + "E" + exp;
    if (field.size() <= static_cast<size_t>(kFieldWidth))
      return std::string(kFieldWidth - field.size(), ' ') + field;
  }
  return std::string(kFieldWidth, '*');
}

std::string kq_mass_data_line(const double* values, int32_t id) {
  std::string line(6, ' ');
  if (id > 0) {
    char cols[16];
    std::snprintf(cols, sizeof cols, "%4d  ", id);
    line.assign(cols, 6);
  }
  for (int i = 1; i <= 13; ++i) {
    const double v = i == kMassLeng ? std::fabs(values[i]) : values[i];
    line += ' ' + kq_mass_field(v) + ' ';
  }
  return line;
}

std::string kq_mass_header_line(bool japanese) {
  std::string line;
  for (int i = 0; i < 14; ++i) {
    const int32_t width = (i == 0 ? 6 : 14) * (japanese ? 2 : 1);
    C_center(line, japanese ? kJapanese[i] : kEnglish[i], width, japanese);
  }
  return line;
}

int32_t kq_mass_scan(const char* text, int32_t length, double* values) {
  if (text == nullptr || length <= 0) return 0;
  const char* p = text;
  const char* end = text + std::min(length, kLineMax);
  end = std::find(p, end, '\0');
  int32_t n = 0;
  while (n < 14) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ptr == p) break;
    if (r.ec == std::errc::result_out_of_range) {
      // As the C library reads it: a tiny number is 0, a huge one infinite.
      const char* e = std::find_if(p, r.ptr, [](char c) { return c == 'e' || c == 'E'; });
      v = e + 1 < r.ptr && e[1] == '-' ? 0.0 : HUGE_VAL;
      if (*p == '-') v = -v;
    } else if (r.ec != std::errc()) {
      break;
    }
    values[n++] = v;
    p = r.ptr;
  }
  return n;
}

bool kq_mass_read_line(const char* text, int32_t length, double* values) {
  double v[14];
  if (kq_mass_scan(text, length, v) != 14) return false;
  for (double x : v)
    if (!std::isfinite(x)) return false;
  if (!(v[kMassId] >= 1.0 && v[kMassId] <= 99.0)) return false;
  std::memcpy(values, v, sizeof v);
  return true;
}

bool kq_mass_picked_line(const int32_t* e, double* values) {
  if (e == nullptr || e[1] == 0 || C_mgqry_getgt(e) != kGtText || C_mgqry_getsgt(e) != 0) return false;
  char text[260] = {};
  int32_t n = 0, status = 1;
  C_cptxt_brktxt(3, e, nullptr, nullptr, nullptr, &n, text, &status);
  return status == 0 && kq_mass_read_line(text, std::min(n, 256), values);
}

int32_t kq_mass_placeholder(const char* text, int32_t length) {
  if (text == nullptr || length < 8 || length > 12) return -1;
  char upper[13] = {};
  std::memcpy(upper, text, static_cast<size_t>(length));
  C_tool2_drmupp(upper, length);
  for (int i = 0; i < 14; ++i) {
    const std::string pattern = "**" + std::string(kTags + 6 * i, 6) + "****";
    if (pattern.compare(0, static_cast<size_t>(length), upper, static_cast<size_t>(length)) == 0) return i;
  }
  return -1;
}

std::string kq_mass_fill(int32_t index, double value, int32_t length) {
  const size_t l = static_cast<size_t>(std::clamp(length, 0, 64));
  if (index == kMassId) {
    // An id the field cannot show (not a number, or beyond any id) is starred.
    if (!(std::fabs(value) < 1e9)) return std::string(l, '*');
    char id[16];
    std::snprintf(id, sizeof id, "%2d", static_cast<int32_t>(value));
    std::string s(id);
    s.resize(l, ' ');
    return s.substr(0, l);
  }
  if (!(std::fabs(value) >= kZero) || !std::isfinite(value)) {
    std::string s(l, '0');
    if (l >= 2) s[1] = '.';
    if (!std::isfinite(value)) s.assign(l, '*');
    return s;
  }
  std::string field = kq_mass_field(value);
  field.erase(0, field.find_first_not_of(' '));
  const size_t e = field.find('E');
  const std::string exponent = field.substr(e);
  if (exponent.size() >= l) return std::string(l, '*');
  return field.substr(0, l - exponent.size()) + exponent;
}

double kq_mass_pitch() {
  double h = 0.0;
  std::memcpy(&h, TXTDF.b, sizeof h);
  return h + h / 2.0;
}

int32_t kq_mass_write_note(int32_t havelabel, const std::string& dataline, const double* point, int32_t* header,
                           int32_t* data) {
  header[0] = header[1] = data[0] = data[1] = 0;
  const bool japanese = SCTON.lang != 0;
  double at[2] = {point[0], point[1]};
  if (havelabel == 0) {
    const int32_t status = make_line(kq_mass_header_line(japanese), at, japanese ? kJapaneseMode : 0, header);
    if (status != 0) return status;
    at[1] -= kq_mass_pitch();
  }
  const int32_t status = make_line(dataline, at, 0, data);
  if (status != 0) {
    erase_line(header);
    return status;
  }
  return 0;
}

// ---- the note step ----

int32_t C_fkan1_mpmsg(int32_t attention, int32_t field, int32_t item, double value) {
  double point[2] = {0.0, 0.0};
  int32_t notpoint = 0;
  if (attention == KQ_ATTN_PICK) {
    int32_t e[2] = {0, 0};
    read_pick(e, point);
    if (e[1] != 0 && C_mgqry_getgt(e) == kGtPoint) {
      C_mgqry_retrve(e, 2, 0, point);
    } else {
      point[0] = point[1] = 0.0;
      notpoint = 1;
    }
  } else if (attention == KQ_ATTN_POINT) {
    DLM_attn_ind(point);
  } else {
    return attention;
  }
  const int32_t menu[2] = {field, item};
  return C_fkan1_mpnte(notpoint, attention, point, value, menu);
}

int32_t C_fkan1_mpnte(int32_t notpoint, int32_t attention, double* point, double value, const int32_t* menu) {
  const int32_t saved = KANJI.w[8];
  const bool japanese = SCTON.lang != 0;
  double values[14];
  values[kMassId] = 0.0;
  for (int i = 1; i < 14; ++i) values[i] = SCTON.results[i];
  std::string dataline = kq_mass_data_line(values, 0);
  Preview preview;
  int32_t kind = attention, result = 0;
  bool pending = notpoint != 0;
  if (notpoint == 0) {
    if (preview.write(values, point, japanese) != 0) {
      KANJI.w[8] = saved;
      C_mgqry_update(1);
      return 100;
    }
    DLM_msg_clrlin(2);
    DLM_msg_clrlin(3);
    DLM_msg_pcmsg(222);
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 0, 0, 1);
  }
  for (;;) {
    if (!pending) {
      int32_t record[8] = {};
      kind = DLM_attn_attn(kMaskPlace, record);
    }
    pending = false;
    if (kind == KQ_ATTN_PICK || kind == KQ_ATTN_POINT) {
      int32_t havelabel = 0;
      double at[2] = {0.0, 0.0};
      const int32_t r = get_pos(kind, menu, value, &havelabel, at, dataline);
      if (r == -1) continue;
      if (r != 0) {
        result = r;
        break;
      }
      preview.erase();
      int32_t header[2], data[2];
      if (kq_mass_write_note(havelabel, dataline, at, header, data) != 0) {
        result = 100;
        break;
      }
      const int32_t u = yn_ers(havelabel, header, data, menu, value);
      if (u == 4) continue;
      result = u;
      break;
    }
    if (kind == KQ_ATTN_YES) {
      result = 0;
      break;
    }
    if (kind == KQ_ATTN_MENU) {
      if (menu_choice(menu, value) == KQ_ATTN_MENU) {
        result = KQ_ATTN_MENU;
        break;
      }
      continue;
    }
    if (kind == KQ_ATTN_FKEY) {
      result = KQ_ATTN_FKEY;
      break;
    }
  }
  preview.erase();
  C_mgqry_update(1);
  KANJI.w[8] = saved;
  return result;
}

// ---- the fill-in ----

int32_t C_fkan1_mpfmt() {
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(5, 0, 0, 0, 0, 0, 0, 0, 0);
  DLM_msg_clrlin(3);
  int32_t chosen[2] = {0, 0};
  double values[14] = {};
  int32_t result = 0;
  for (;;) {
    DLM_msg_pcmsg(chosen[1] == 0 ? 215 : 205);
    int32_t record[8] = {};
    const int32_t kind = DLM_attn_attn(chosen[1] == 0 ? kMaskPick : kMaskPickYes, record);
    if (kind == KQ_ATTN_PICK) {
      int32_t e[2] = {0, 0};
      double at[2];
      read_pick(e, at);
      double v[14];
      if (!kq_mass_picked_line(e, v)) continue;
      std::memcpy(values, v, sizeof v);
      if (chosen[1] != 0) C_disp_compbr(1, chosen);
      chosen[0] = e[0], chosen[1] = e[1];
      C_disp_compbr(2, chosen);
    } else if (kind == KQ_ATTN_YES && chosen[1] != 0) {
      int32_t prev[2] = {0, 0}, next[2] = {0, 0};
      while (C_mgqry_nxtelm(kGtText, prev, next) == 0 && next[1] != 0) {
        prev[0] = next[0], prev[1] = next[1];
        if (C_mgqry_getsgt(next) != 0) continue;
        char text[260] = {};
        int32_t n = 0, status = 1;
        C_cptxt_brktxt(3, next, nullptr, nullptr, nullptr, &n, text, &status);
        const int32_t index = status == 0 ? kq_mass_placeholder(text, n) : -1;
        if (index < 0) continue;
        std::string fill = kq_mass_fill(index, values[index], n);
        SSR_ssr_ssr(5, 1, next, nullptr);
        C_cptxt_modtxt(3, next, nullptr, nullptr, nullptr, &n, fill.data(), &status);
        SSR_ssr_ssr(5, 0, next, nullptr);
      }
      C_disp_compbr(1, chosen);
      chosen[0] = chosen[1] = 0;
    } else if (kind == KQ_ATTN_MENU) {
      int32_t field = 0, item = 0;
      DLM_attn_mnuslt(&field, &item);
      if (field == 1 && item == 4) {
        if (chosen[1] != 0) C_disp_compbr(1, chosen);
        chosen[0] = chosen[1] = 0;
        continue;
      }
      result = KQ_ATTN_MENU;
      break;
    } else if (kind == KQ_ATTN_FKEY) {
      result = KQ_ATTN_FKEY;
      break;
    }
  }
  if (chosen[1] != 0) C_disp_compbr(1, chosen);
  C_mgoper_rsttrv(2);
  return result;
}

// ---- the view name of a start point ----

void C_fkan1_msgcmn(const int32_t* element) {
  if (element == nullptr) return;
  const int32_t view[2] = {element[0], C_mgqry_getvwptr(element)};
  char name[16] = {};
  int32_t length = 0;
  if (C_meqry_vuid(2, view, name, &length) != 0) std::memset(name, ' ', 2);
  name[2] = '\0';
  DLM_msg_setblock(25);
  int32_t current[12] = {}, own[12] = {};
  C_meoper_ptrax(1, current);
  C_meoper_ptrax(4, own);
  double axis[5] = {};
  int32_t status = 0;
  C_meqry_getax(&status, axis);
  const bool same = current[0] == own[0] && current[1] == own[1];
  DLM_msg_pcmsgd(same ? 3 : 11, 1, &axis[4]);
  DLM_msg_pcmsgc(2, 2, name);
  DLM_msg_endblock(25);
}
