// Batch library: the typed readers of keyword values.
//
// Each reader takes value 1 of a keyword (unless it says otherwise) and turns it into
// what a program needs: a text, a number for an option, the bits of a level or type
// list, a date, a drawing name in the form the drawing walk searches with, or the source
// record (volume, group, user) of a walk. They return 0 when the value is absent or
// not one they know.
//
//   DMN_dmnbat1_getparm_queue, _text, _keyword, _dm, _dos, _txt, _userid, _opt, _optRLR,
//   _optSR, _optCU, _opt123M, _opt123L, _by, _type, _attr, _lo, _sht, _date, _dwg,
//   _from, _from_cf
#include <cstdlib>
#include <cstring>

#include "src/batch/lib/batch_internal.h"

using namespace dmnbat1;

namespace {

// Copies the value with its NUL and without a limit, so out must have room for the longest value
// the keyword can hold. When the value is absent, out is left untouched.
int32_t copy_text(int32_t k, char* out) {
  const char* v = value(k, 1);
  if (!v || !out) return 0;
  std::memcpy(out, v, std::strlen(v) + 1);
  return 1;
}

// One accepted spelling and the number it stands for.
struct Pair {
  const char* text;
  int32_t value;
};

// The comparison is exact and case-sensitive. An unknown word returns 0 and leaves *v as it was,
// so a default set beforehand survives.
template <size_t N>
int32_t lookup(int32_t k, const Pair (&table)[N], int32_t* v) {
  const char* t = value(k, 1);
  if (!t || !v) return 0;
  for (const Pair& p : table)
    if (std::strcmp(p.text, t) == 0) return *v = p.value, 1;
  return 0;
}

constexpr Pair kRLR[] = {{"RO", 3}, {"LK", 4}, {"RW", 1}};
// R stands for 0, as CP does below, so a caller has to test the return value and not the number to
// learn whether an option was given.
constexpr Pair kSR[] = {{"S", 1}, {"R", 0}};
constexpr Pair kCU[] = {{"CP", 0}, {"UC", 1}};
// The digit times ten, plus 1 for A or 2 for D: 2D gives 2 * 10 + 2 = 22.
constexpr Pair kLO[] = {{"00", 0}, {"1A", 11}, {"1D", 12}, {"2A", 21}, {"2D", 22}, {"3A", 31}, {"3D", 32}};

// Only the first character counts; 1, 2 and 3 become the bits 1, 2 and 4. The presence of a second
// value, whatever its text, adds 16, so 3 with a second value gives 4 + 16 = 20.
int32_t opt123(int32_t k, int32_t* v) {
  const char* t = value(k, 1);
  if (!t || !v) return 0;
  int32_t n = t[0] == '1' ? 1 : t[0] == '2' ? 2 : t[0] == '3' ? 4 : 0;
  if (n == 0) return 0;
  *v = n + (value(k, 2) ? 16 : 0);
  return 1;
}

}  // namespace

extern "C" {

// Unlike the plain text readers, an empty value counts as absent here.
int32_t DMN_dmnbat1_getparm_queue(int32_t k, char* out) {
  const char* v = value(k, 1);
  if (!v || !*v) return 0;
  return copy_text(k, out);
}

// Fetches the keyword's own text, the one DMN_dmnbat1_dmnlog_inputerr shows as help, and not a
// value. The callers in log.cpp provide 81 bytes for it.
int32_t DMN_dmnbat1_getparm_text(int32_t k, char* out) {
  if (!out) return 0;
  DMN_dmnbat1_parms_gettext(k, out);
  return out[0] ? 1 : 0;
}

// Fills out, 27 bytes, with up to three spellings in fixed slots of 9 bytes at offsets 0, 9 and
// 18. Unused slots stay zero and further forms are left out.
int32_t DMN_dmnbat1_getparm_keyword(int32_t k, int32_t* count, char* out) {
  DMN_KEYWORD* e = entry(k);
  if (count) *count = 0;
  if (!e || !out) return 0;
  std::memset(out, 0, 27);
  int32_t n = std::min(e->nforms, 3);
  for (int32_t s = 0; s < n; ++s) std::memcpy(out + 9 * s, e->forms[s], 9);
  if (count) *count = n;
  return n > 0 ? 1 : 0;
}

// Clears out first, so an absent value reads as an empty string even if the result is not checked.
int32_t DMN_dmnbat1_getparm_dm(int32_t k, char* out) {
  if (!out) return 0;
  out[0] = 0;
  return copy_text(k, out);
}

int32_t DMN_dmnbat1_getparm_dos(int32_t k, char* out) { return copy_text(k, out); }
int32_t DMN_dmnbat1_getparm_txt(int32_t k, char* out) { return copy_text(k, out); }
int32_t DMN_dmnbat1_getparm_userid(int32_t k, char* out) { return copy_text(k, out); }

int32_t DMN_dmnbat1_getparm_opt(int32_t k, int32_t* v) {
  const char* t = value(k, 1);
  if (!t || !v) return 0;
  *v = static_cast<int32_t>(std::strtol(t, nullptr, 10));
  return 1;
}

int32_t DMN_dmnbat1_getparm_optRLR(int32_t k, int32_t* v) { return lookup(k, kRLR, v); }
int32_t DMN_dmnbat1_getparm_optSR(int32_t k, int32_t* v) { return lookup(k, kSR, v); }
int32_t DMN_dmnbat1_getparm_optCU(int32_t k, int32_t* v) { return lookup(k, kCU, v); }
int32_t DMN_dmnbat1_getparm_opt123M(int32_t k, int32_t* v) { return opt123(k, v); }
int32_t DMN_dmnbat1_getparm_opt123L(int32_t k, int32_t* v) { return opt123(k, v); }
int32_t DMN_dmnbat1_getparm_lo(int32_t k, int32_t* v) { return lookup(k, kLO, v); }

// Letters are combined with OR, so order and repetition do not matter: GU gives 2 + 4 = 6. One
// unknown letter discards all bits already gathered.
int32_t DMN_dmnbat1_getparm_by(int32_t k, int32_t* bits) {
  if (!bits) return 0;
  *bits = 0;
  const char* t = value(k, 1);
  if (!t) return 0;
  for (const char* p = t; *p; ++p) {
    switch (*p) {
      case 'G': *bits |= 2; break;
      case 'U': *bits |= 4; break;
      case 'D': *bits |= 8; break;
      case 'R': *bits |= 16; break;
      default: *bits = 0; return 0;
    }
  }
  return 1;
}

// V2 covers the three lowest bits, V3 and SD one bit each, so V2,V3 gives 7 + 8 = 15. The numbers
// are added, which equals OR only while each type is listed once.
int32_t DMN_dmnbat1_getparm_type(int32_t k, int32_t* bits) {
  if (!bits) return 0;
  *bits = 0;
  int32_t n = DMN_dmnbat1_parms_used(k);
  for (int32_t i = 1; i <= n; ++i) {
    const char* t = value(k, i);
    if (std::strcmp(t, "V2") == 0) *bits += 7;
    else if (std::strcmp(t, "V3") == 0) *bits += 8;
    else if (std::strcmp(t, "SD") == 0) *bits += 16;
    else return *bits = 0, 0;
  }
  return n > 0 ? 1 : 0;
}

// A word other than P or R adds no bit and does not fail the call, in contrast to the type list.
int32_t DMN_dmnbat1_getparm_attr(int32_t k, int32_t* bits) {
  if (!bits) return 0;
  *bits = 0;
  int32_t n = DMN_dmnbat1_parms_used(k);
  for (int32_t i = 1; i <= n; ++i) {
    const char* t = value(k, i);
    if (std::strcmp(t, "P") == 0) *bits += 2;
    else if (std::strcmp(t, "R") == 0) *bits += 4;
  }
  return n > 0 ? 1 : 0;
}

int32_t DMN_dmnbat1_getparm_sht(int32_t k, int32_t* v) {
  const char* t = value(k, 1);
  if (!t || !v) return 0;
  if (t[0] == 'J') return *v = 1, 1;
  if (t[0] == 'C') return *v = 2, 1;
  return 0;
}

int32_t DMN_dmnbat1_getparm_date(int32_t k, IDM_DATE* out) {
  const char* t = value(k, 1);
  // The form is YYMMDD; the length test must come first because the digits are then read by
  // position.
  if (!t || !out || std::strlen(t) != 6) return 0;
  int32_t yy = (t[0] - '0') * 10 + (t[1] - '0');
  // Two-digit years above 64 belong to the 1900s: 65 gives 1965 and 64 gives 2064. Thus 240315 is
  // passed on as 2024, 3, 15, and the conversion decides whether it is a date.
  int32_t fields[5] = {yy > 64 ? 1900 + yy : 2000 + yy, (t[2] - '0') * 10 + (t[3] - '0'),
                       (t[4] - '0') * 10 + (t[5] - '0'), 0, 0};
  return IDM_idm1_idmdate_toidmdate(fields, out) == 1 ? 1 : 0;
}

// The drawing name of value 1 with the space-replacing character of k_dm turned into
// blanks, back in EUC-JP. out needs 2 * 36 + 1 bytes. 0 when the name is not valid EUC.
int32_t DMN_dmnbat1_getparm_dwg(int32_t k, int32_t k_dm, char* out) {
  const char* v = value(k, 1);
  if (!v || !out) return 0;
  bool ok = true;
  std::string sj = euc_to_sjis(v, &ok);
  if (!ok) return out[0] = 0, 0;
  if (const char* dm = value(k_dm, 1); dm && *dm) {
    // The replacing character counts only if it is one byte in Shift-JIS. A half-width katakana
    // takes two bytes in EUC-JP but one here, so it qualifies.
    std::string dsj = euc_to_sjis(dm, &ok);
    if (ok && dsj.size() == 1) IDM_idm1_idmstr_replace(sj.data(), static_cast<unsigned char>(dsj[0]), ' ');
  }
  std::string euc = sjis_to_euc(sj, &ok);
  if (!ok) return out[0] = 0, 0;
  std::memcpy(out, euc.c_str(), euc.size() + 1);
  return 1;
}

int32_t DMN_dmnbat1_getparm_from(int32_t k_from, int32_t k_by, IDM_DWGREC* rec) {
  if (!rec) return 0;
  // Group and user are cleared before any return code is chosen, so no part of an earlier source
  // stays in the record.
  std::memset(rec->group, 0, sizeof rec->group);
  std::memset(rec->user, 0, sizeof rec->user);
  const char* vol = value(k_from, 1);
  if (!vol) return 1200;
  int32_t no = IDM_idm_vvtbl_vvfind(vol);
  // The record holds the volume number in one byte; a number outside 0 to 255 is stored as 0 and
  // does not fail the call.
  rec->vol = static_cast<unsigned char>(no >= 0 && no <= 255 ? no : 0);
  const char* g = value(k_from, 2);
  const char* u = value(k_from, 3);
  auto put = [&](const char* group, const char* user) {
    if (group) IDM_idm_idmmodel_putGroup(1, rec, group);
    if (user) IDM_idm_idmmodel_putUser(1, rec, user);
  };
  // Without a level keyword the user is used only together with a group.
  if (k_by <= 0) {
    put(g, g ? u : nullptr);
    return 1;
  }
  const char* by = value(k_by, 1);
  if (!by) by = "";
  // Checks that each level asked for has its value: GU with a group but no user returns 1206,
  // which maps to message 53 and exit status 100.
  for (const char* p = by; *p; ++p) {
    if (*p == 'G') {
      if (!g) return 1203;
    } else if (*p == 'U' || *p == 'D') {
      if (!g) return 1203;
      if (!u) return 1206;
    } else if (*p == 'R') {
      if (std::strcmp(by, "RG") != 0 && std::strcmp(by, "RGU") != 0) return 0;
      // Leaves the loop, so the letters after R are not checked and RG is accepted without a
      // group.
      break;
    }
  }
  put(g, u);
  return 1;
}

// out needs 1,026 bytes: one for the drive, then a path of up to 1,024 bytes and its NUL.
int32_t DMN_dmnbat1_getparm_from_cf(int32_t k, int32_t, char* out) {
  if (!out) return 0;
  const char* v1 = value(k, 1);
  if (!v1) return 1200;
  out[0] = static_cast<char>(CFU_osut_getdrv((std::string(v1) + ":").c_str()));
  std::memset(out + 1, 0, 1025);
  const char* v2 = value(k, 2);
  // The drive byte is already set at this point and the path is empty.
  if (!v2) return 1100;
  std::memcpy(out + 1, v2, std::min<size_t>(std::strlen(v2), 1024));
  return 1;
}

}  // extern "C"
