// Batch library: the value checks.
//
// A check takes the value text of one word and the keyword's value slots; it answers 1
// and stores the (mostly upper-cased) value, or a check code 200-220 that becomes the
// keyword's status. A check that accepts first clears the slots, except the list checks,
// which add one slot; a value is stored with at most slot width - 1 bytes. The checks the
// programs run after matching (space-replacing character, volume, position, device)
// answer result codes.
//
//   DMN_dmnbat1_ckparm_dm, _from, _dwg, _id, _by, _optRLR, _msg, _queue, _from_cf, _dos,
//   _pw, _byGUD, _opt123, _opt12, _opt123M, _opt123L, _optSR, _optCU, _sht, _lo, _txt,
//   _userid, _type, _attr, _date, _pos; DMN_dmnbat1_check_dm, _vol, _pos, _device
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "src/batch/lib/batch_internal.h"

using namespace dmnbat1;

namespace {

// One value from a fixed set (after upper-casing when asked); stored as value 1.
int32_t one_of(const char* v, DMN_VALUES* d, std::initializer_list<const char*> allowed, int32_t code,
               bool up = true, bool clear_first = false, bool check_max = true) {
  // A keyword open to any number of values (maxvals 0) does not suit a check that fills slot 1
  // only, so it is answered with 200.
  if (check_max && d->maxvals == 0) return 200;
  if (clear_first) clear(d);
  std::string t = up ? upper(v) : std::string(v);
  for (const char* a : allowed) {
    if (t == a) {
      clear(d);
      store(d, 1, t);
      d->used = 1;
      return 1;
    }
  }
  return code;
}

// A text of at most max bytes, stored as value 1.
int32_t text_at_most(const char* v, DMN_VALUES* d, size_t max, int32_t code, bool up, bool check_max = true) {
  if (check_max && d->maxvals == 0) return 200;
  std::string t = up ? upper(v) : std::string(v);
  // Too long a text is refused before the slots are touched, rather than left to store(), which
  // would cut it at the slot width.
  if (t.size() > max) return code;
  clear(d);
  store(d, 1, t);
  d->used = 1;
  return 1;
}

// Returns the part of s before the first c and sets *next to the offset behind it. No separator
// gives npos, but one at the very end gives s.size(), from which substr still yields an empty
// text; that is how ckparm_msg accepts "LOG" and refuses "LOG,".
std::string before(const std::string& s, char c, size_t* next) {
  size_t p = s.find(c);
  if (p == std::string::npos) {
    *next = std::string::npos;
    return s;
  }
  *next = p + 1;
  return s.substr(0, p);
}

// Signs, blanks and an empty text all fail, so the atoi calls made after this test see plain
// digits only.
bool digits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The letter option with an optional ",M" or ",L" second part.
int32_t opt123x(const char* v, DMN_VALUES* d, char letter) {
  if (d->maxvals == 0) return 200;
  std::string t = upper(v);
  // With letter M, "2" fills one slot and "2,m" fills two, with 2 and M, while "2," and "2,L" get
  // 207. The size tests come first so that no index runs past the text.
  bool ok = t.size() >= 1 && t[0] >= '1' && t[0] <= '3' &&
            (t.size() == 1 || (t.size() == 3 && t[1] == ',' && t[2] == letter));
  if (!ok || (t.size() == 3 && d->maxvals < 2)) return 207;
  clear(d);
  store(d, 1, t.substr(0, 1));
  d->used = 1;
  if (t.size() == 3) {
    store(d, 2, t.substr(2, 1));
    d->used = 2;
  }
  return 1;
}

}  // namespace

extern "C" {

// The value must become exactly one Shift-JIS byte. Two EUC bytes are let in because a half-width
// katakana takes two in EUC but one in Shift-JIS; a kanji stays at two and gets 209. The slot
// keeps the EUC form.
int32_t DMN_dmnbat1_ckparm_dm(const char* v, DMN_VALUES* d) {
  if (d->maxvals == 0) return 200;
  if (std::strlen(v) > 2) return 209;
  bool ok = true;
  std::string sj = euc_to_sjis(v, &ok);
  if (!ok || sj.size() != 1) return 209;
  clear(d);
  store(d, 1, v);
  d->used = 1;
  return 1;
}

// Reads volume:group,user with at most 4, 4 and 6 bytes. The used count tells how deep the source
// goes: "v1" gives 1, "v1:ab" gives 2, and "v1:ab,joe" gives 3 with V1, AB and JOE.
int32_t DMN_dmnbat1_ckparm_from(const char* v, DMN_VALUES* d) {
  if (d->maxvals != 3) return 200;
  std::string t = upper(v);
  clear(d);
  size_t next;
  std::string vol = before(t, ':', &next);
  if (vol.empty() || vol.size() > 4) return 201;
  store(d, 1, vol);
  d->used = 1;
  if (next == std::string::npos || next >= t.size()) return 1;
  std::string rest = t.substr(next);
  std::string grp = before(rest, ',', &next);
  if (grp.size() > 4) return 201;
  if (grp.empty()) return 1;
  store(d, 2, grp);
  d->used = 2;
  if (next == std::string::npos || next >= rest.size()) return 1;
  std::string usr = rest.substr(next);
  if (usr.size() > 6) return 201;
  if (usr.empty()) return 1;
  store(d, 3, usr);
  d->used = 3;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_dwg(const char* v, DMN_VALUES* d) {
  std::string t = upper(v);
  if (t.size() > 35) return 203;
  // Slots count from 1 and a new name goes to used + 1, so setting used back to 0 makes a repeated
  // word replace the name of a single-value keyword; for a list keyword it adds another.
  if (d->maxvals == 1) d->used = 0;
  if (!add_slot(d)) return 140;
  store(d, d->used + 1, t);
  d->used += 1;
  return 1;
}

// Splits at the first comma and fills both slots, so used is 2 even without a password: "joe"
// stores JOE and an empty text. Both parts are upper-cased.
int32_t DMN_dmnbat1_ckparm_id(const char* v, DMN_VALUES* d) {
  if (d->maxvals != 2) return 200;
  std::string t = upper(v);
  clear(d);
  size_t next;
  std::string id = before(t, ',', &next);
  if (id.size() > 8) return d->used = 0, 204;
  store(d, 1, id);
  std::string pw = next == std::string::npos ? std::string() : t.substr(next);
  if (pw.size() > 8) {
    clear(d);
    return 204;
  }
  store(d, 2, pw);
  d->used = 2;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_by(const char* v, DMN_VALUES* d) { return one_of(v, d, {"G", "U", "D"}, 206); }
int32_t DMN_dmnbat1_ckparm_optRLR(const char* v, DMN_VALUES* d) { return one_of(v, d, {"RO", "LK", "RW"}, 207); }

int32_t DMN_dmnbat1_ckparm_msg(const char* v, DMN_VALUES* d) {
  if (d->maxvals == 0) return 200;
  clear(d);
  std::string t(v);
  size_t next;
  std::string file = before(t, ',', &next);
  // An empty file name leaves slot 1 empty, yet a following F still sets used to 2, so the count
  // alone does not show that a file was named.
  if (!file.empty()) {
    store(d, 1, file);
    d->used = 1;
  }
  if (next == std::string::npos) return 1;
  if (d->maxvals < 2) return clear(d), 208;
  std::string rest = t.substr(next);
  std::string f = upper(before(rest, ',', &next));
  if (f != "F") return clear(d), 208;
  store(d, 2, f);
  d->used = 2;
  if (next == std::string::npos) return 1;
  if (d->maxvals < 3) return clear(d), 208;
  std::string opt = upper(rest.substr(next));
  std::string stored;
  // A bare P is stored as P60. With a number the range is 9 to 99: P8 fails on the range and P100
  // on its length.
  if (opt == "P") stored = "P60";
  else if (opt.size() >= 2 && opt[0] == 'P' && opt.size() <= 3 && digits(opt.substr(1)) &&
           std::atoi(opt.c_str() + 1) >= 9 && std::atoi(opt.c_str() + 1) <= 99)
    stored = opt;
  else if (opt == "RA" || opt == "RC") stored = opt;
  else return clear(d), 208;
  store(d, 3, stored);
  d->used = 3;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_queue(const char* v, DMN_VALUES* d) {
  clear(d);
  size_t n = std::strlen(v);
  if (n == 0 || n > 128) return 210;
  store(d, 1, v);
  d->used = 1;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_from_cf(const char* v, DMN_VALUES* d) {
  if (d->maxvals != 2) return 200;
  clear(d);
  std::string t(v);
  size_t c1 = t.find(':');
  // A colon ends a volume name only if another colon or a slash comes later. So "AB:/x/y" gives
  // volume AB and path /x/y, while "AB:y" is taken whole as a path on the default volume.
  bool explicit_vol = c1 != std::string::npos && t.find_first_of(":/", c1 + 1) != std::string::npos;
  std::string vol = "KQLOCAL", path = t;
  if (explicit_vol) {
    vol = t.substr(0, c1);
    if (vol.empty() || vol.size() > 32) return 201;
    path = t.substr(c1 + 1);
  }
  store(d, 1, vol);
  d->used = 1;
  if (path.empty()) return 1;
  if (path.size() > 1024) return clear(d), 201;
  store(d, 2, path);
  d->used = 2;
  return 1;
}

// Keeps the case of the text and, unlike the other text checks, skips the maxvals test.
int32_t DMN_dmnbat1_ckparm_dos(const char* v, DMN_VALUES* d) { return text_at_most(v, d, 128, 202, false, false); }
int32_t DMN_dmnbat1_ckparm_pw(const char* v, DMN_VALUES* d) { return text_at_most(v, d, 8, 211, true); }
// The combinations are compared as whole texts, so the order of letters matters: GU is accepted
// and UG gets 206.
int32_t DMN_dmnbat1_ckparm_byGUD(const char* v, DMN_VALUES* d) {
  return one_of(v, d, {"G", "GU", "GUD", "D", "U", "UD", "GD", "RG", "RGU"}, 206);
}
int32_t DMN_dmnbat1_ckparm_opt123(const char* v, DMN_VALUES* d) { return one_of(v, d, {"1", "2", "3"}, 207, false); }
int32_t DMN_dmnbat1_ckparm_opt12(const char* v, DMN_VALUES* d) { return one_of(v, d, {"1", "2"}, 207, false); }
int32_t DMN_dmnbat1_ckparm_opt123M(const char* v, DMN_VALUES* d) { return opt123x(v, d, 'M'); }
int32_t DMN_dmnbat1_ckparm_opt123L(const char* v, DMN_VALUES* d) { return opt123x(v, d, 'L'); }
int32_t DMN_dmnbat1_ckparm_optSR(const char* v, DMN_VALUES* d) { return one_of(v, d, {"S", "R"}, 207); }
int32_t DMN_dmnbat1_ckparm_optCU(const char* v, DMN_VALUES* d) { return one_of(v, d, {"CP", "UC"}, 207); }
// The last argument clears the slots before the comparison, so a refused value also wipes what an
// earlier word stored.
int32_t DMN_dmnbat1_ckparm_sht(const char* v, DMN_VALUES* d) { return one_of(v, d, {"C", "J"}, 212, true, true); }
int32_t DMN_dmnbat1_ckparm_lo(const char* v, DMN_VALUES* d) {
  return one_of(v, d, {"00", "1A", "1D", "2A", "2D", "3A", "3D"}, 213, true, true);
}
int32_t DMN_dmnbat1_ckparm_txt(const char* v, DMN_VALUES* d) { return text_at_most(v, d, 58, 214, true); }
int32_t DMN_dmnbat1_ckparm_userid(const char* v, DMN_VALUES* d) { return text_at_most(v, d, 8, 215, true); }

int32_t DMN_dmnbat1_ckparm_type(const char* v, DMN_VALUES* d) {
  std::string t = upper(v);
  if (!add_slot(d)) return 140;
  if (t != "V2" && t != "V3" && t != "SD") {
    // Blanks the next slot without counting it, so the types accepted from earlier words stay
    // valid.
    store(d, d->used + 1, "");
    return 216;
  }
  store(d, d->used + 1, t);
  d->used += 1;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_attr(const char* v, DMN_VALUES* d) {
  if (d->maxvals == 0) return 200;
  std::string t = upper(v);
  auto letter = [](char c) { return c == 'R' || c == 'P'; };
  bool ok = (t.size() == 1 && letter(t[0])) || (t.size() == 3 && letter(t[0]) && t[1] == ',' && letter(t[2]));
  // The second letter needs a second slot, so "R,P" is refused for a keyword that holds one value.
  if (!ok || (t.size() == 3 && d->maxvals < 2)) return 216;
  clear(d);
  store(d, 1, t.substr(0, 1));
  d->used = 1;
  if (t.size() == 3) {
    store(d, 2, t.substr(2, 1));
    d->used = 2;
  }
  return 1;
}

int32_t DMN_dmnbat1_ckparm_date(const char* v, DMN_VALUES* d) {
  if (d->maxvals == 0) return 200;
  std::string t(v);
  if (t.size() != 6 || !digits(t)) return 218;
  int32_t yy = std::atoi(t.substr(0, 2).c_str()), mm = std::atoi(t.substr(2, 2).c_str()),
          dd = std::atoi(t.substr(4, 2).c_str());
  // Two-digit years run from 1965 to 2064: 65 becomes 1965 and 64 becomes 2064. The full year
  // serves the day check only; the slot keeps the six digits as given.
  int32_t year = yy > 64 ? 1900 + yy : 2000 + yy;
  if (mm < 1 || mm > 12 || dd < 1 || dd > IDM_idm1_idmdate_returndays(year, mm)) return 218;
  clear(d);
  store(d, 1, t);
  d->used = 1;
  return 1;
}

int32_t DMN_dmnbat1_ckparm_pos(const char* v, DMN_VALUES* d) {
  if (d->maxvals == 0) return 200;
  std::string t = upper(v);
  clear(d);
  size_t start = 0;
  // Each item between commas is checked but stored as text, so "3-7" takes one slot and is not
  // expanded. An empty item fails, which refuses "1,,3" and a trailing comma.
  for (;;) {
    size_t c = t.find(',', start);
    std::string item = t.substr(start, c == std::string::npos ? std::string::npos : c - start);
    int32_t s, n;
    if (DMN_dmnbat1_check_pos(item.c_str(), &s, &n) != 1) return 219;
    if (d->maxvals > 0 && d->used >= d->maxvals) return 219;
    store(d, d->used + 1, item);
    d->used += 1;
    if (c == std::string::npos) break;
    start = c + 1;
  }
  return 1;
}

int32_t DMN_dmnbat1_check_dm(const char* text) {
  if (!text) return 1;
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == '*' || c == '?') return 2013;
  // Only the first byte is judged. The test for 0 is needed because strchr also finds the
  // terminator, which would refuse an empty text.
  if (c != 0 && std::strchr("\"&=|\\`[+;:],>./", c)) return 2007;
  return 1;
}

int32_t DMN_dmnbat1_check_vol(int32_t vol) { return IDM_idm_vvtbl_vvname(vol, 0) ? 1 : 0; }

// Accepts one number or a range in either order: "5" gives start 5 and count 1, while "7-3" gives
// start 3 and count |7-3|+1 = 5. Numbers run from 1 to 99999. Either output may be null, and
// neither is written when the text is refused.
int32_t DMN_dmnbat1_check_pos(const char* text, int32_t* start, int32_t* count) {
  if (!text || text[0] == '-') return 0;
  std::string t(text);
  size_t next;
  std::string a = before(t, '-', &next);
  auto number = [](const std::string& s, int32_t* out) {
    if (s.empty() || s.size() > 5 || !digits(s)) return false;
    *out = std::atoi(s.c_str());
    return *out >= 1 && *out <= 99999;
  };
  int32_t n, m;
  if (!number(a, &n)) return 0;
  if (next == std::string::npos) {
    if (start) *start = n;
    if (count) *count = 1;
    return 1;
  }
  if (!number(t.substr(next), &m)) return 0;
  if (start) *start = std::min(n, m);
  if (count) *count = std::abs(n - m) + 1;
  return 1;
}

// A nonzero return from the device check means that the question itself failed and gives 1000;
// otherwise the code it filled in is translated to a batch result.
int32_t DMN_dmnbat1_check_device(int32_t vol) {
  int32_t code = 0;
  if (IDM_idm1_client_devcheck(IDM_idm_vvtbl_vvname(vol, 1), IDM_idm_vvtbl_vvname(vol, 2), &code) != 0) return 1000;
  return DMN_dmnbat1_dmnrcode_idmapi(code);
}

}  // extern "C"
