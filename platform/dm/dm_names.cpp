// Drawing manager stand-in: drawing-name fields, name forms and identification.
//
// An installation divides a drawing name into up to 8 fields, each of a width and a
// 2-character code (default: "PN" 16 and "FN" 4, a 20-character name), per volume and
// group in the name_fields table, else per volume, else the default. A name is keyed in
// its comma form ("PART1,SH1"); the store keeps the fixed-field form, each piece padded
// with blanks to its width. Patterns match field by field: "*" any run, "?" one
// character (a double-byte character counts as one); missing fields match anything.
//
// A new drawing's name never holds "*" or "?" (new_name_free): the batch programs and
// the listings read those as patterns, so a drawing so named could be reached only by a
// pattern that takes its neighbours too ("Q*" deletes every drawing starting with Q).
//
//   IDM_idm_system_pnfields, IDM_idm_system_setpnfield, IDM_idm_system_pnfnck,
//   IDM_idm_system_pnnewck, IDM_idm1_idmstr_filldwgname, IDM_idm1_idmstr_msgformat
#include <cstdio>
#include <cstring>

#include "platform/dm/dm_internal.h"

namespace kqdm {

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> split_commas(std::string_view s) {
  std::vector<std::string> parts;
  std::string cur;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    size_t n = sjis_char_len(p + i, s.size() - i);
    if (n == 1 && s[i] == ',') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(s.substr(i, n));
    }
    i += n;
  }
  parts.push_back(cur);
  return parts;
}

// True when the text holds a control byte (0x00-0x1F, 0x7F) or one of the single-byte
// characters of also, whole Shift-JIS characters stepped over: no drawing name holds
// one (a line break in a name would forge a line of every report that shows it).
bool holds_any(std::string_view s, const char* also) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t i = 0; i < s.size();) {
    const size_t n = sjis_char_len(p + i, s.size() - i);
    if (n == 1 && (p[i] < 0x20 || p[i] == 0x7F || (*also && std::strchr(also, p[i]) != nullptr))) return true;
    i += n;
  }
  return false;
}

// The field pieces of a fixed-form name, blanks trimmed.
std::vector<std::string> fixed_pieces(std::string_view fixed, const IDM_PNFIELDS& f) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  for (int32_t i = 0; i < f.count; ++i) {
    size_t w = static_cast<size_t>(f.width[i]);
    pieces.push_back(rtrim(std::string(pos < fixed.size() ? fixed.substr(pos, w) : std::string_view())));
    pos += w;
  }
  if (pos < fixed.size()) pieces.back() += rtrim(std::string(fixed.substr(pos)));
  return pieces;
}

// Glob match in Shift-JIS characters.
bool glob(const unsigned char* p, size_t pl, const unsigned char* s, size_t sl) {
  if (pl == 0) return sl == 0;
  if (p[0] == '*') {
    for (size_t k = 0;;) {
      if (glob(p + 1, pl - 1, s + k, sl - k)) return true;
      if (k >= sl) return false;
      k += sjis_char_len(s + k, sl - k);
    }
  }
  if (sl == 0) return false;
  size_t pn = sjis_char_len(p, pl), sn = sjis_char_len(s, sl);
  if (!(pn == 1 && p[0] == '?')) {
    if (pn != sn || std::memcmp(p, s, pn) != 0) return false;
  }
  return glob(p + pn, pl - pn, s + sn, sl - sn);
}

}  // namespace

void default_fields(IDM_PNFIELDS* f) {
  *f = IDM_PNFIELDS{};
  f->count = 2;
  f->width[0] = 16;
  std::memcpy(f->code[0], "PN", 3);
  f->width[1] = 4;
  std::memcpy(f->code[1], "FN", 3);
}

bool load_fields_db(Db* db, int32_t vol, std::string_view grp, IDM_PNFIELDS* f) {
  default_fields(f);
  if (!db) return true;
  for (std::string_view g : {grp, std::string_view()}) {
    Stmt q(db, "SELECT width, code FROM name_fields WHERE vol_no = ? AND grp = ? ORDER BY seq");
    q.integer(1, vol).blob(2, g);
    IDM_PNFIELDS t{};
    while (q.row() && t.count < 8) {
      // A field is 1 to 50 bytes wide (a whole name is at most 50): any other width
      // would make every name form of the volume meaningless.
      const int64_t width = q.col_int(0);
      if (width < 1 || width > 50) {
        note_damage("name_fields of volume " + std::to_string(vol) + " group \"" + std::string(g) + "\" field " +
                    std::to_string(t.count + 1) + " has width " + std::to_string(width));
        return false;
      }
      t.width[t.count] = static_cast<int32_t>(width);
      std::string code = q.col_blob(1);
      std::snprintf(t.code[t.count], 3, "%.2s", code.c_str());
      ++t.count;
    }
    if (t.count > 0) {
      *f = t;
      return true;
    }
  }
  return true;
}

void load_fields(int32_t vol, std::string_view grp, IDM_PNFIELDS* f) { load_fields_db(state().db, vol, grp, f); }

bool fixed_name(std::string_view comma, const IDM_PNFIELDS& f, std::string* out) {
  std::vector<std::string> parts = split_commas(comma);
  out->clear();
  bool fits = parts.size() <= static_cast<size_t>(f.count);
  for (int32_t i = 0; i < f.count; ++i) {
    std::string piece = i < static_cast<int32_t>(parts.size()) ? rtrim(parts[i]) : std::string();
    size_t w = static_cast<size_t>(f.width[i]);
    if (piece.size() > w) {
      fits = false;
      piece.resize(w);
    }
    piece.resize(w, ' ');
    *out += piece;
  }
  if (out->size() > 50) out->resize(50);
  size_t used = 0;
  for (const std::string& p : parts) used += p.size();
  return fits && used > 0 && !holds_any(comma, "");
}

bool new_name_free(std::string_view name) { return !holds_any(name, kWildcardChars); }

bool taken_name(std::string_view given, const IDM_PNFIELDS& f, std::string* out) {
  out->clear();
  if (given.size() > 50 || !new_name_free(given) || holds_any(given, ",/\\")) return false;
  // Split at the field widths and joined again: the one fixed-field form of the name,
  // which must give back the name as it came (blanks at the end aside).
  const std::string upper = upper_sjis(given);
  std::string fixed;
  if (!fixed_name(comma_name(upper, f), f, &fixed) || rtrim(fixed) != rtrim(upper)) return false;
  *out = fixed;
  return true;
}

std::string comma_name(std::string_view fixed, const IDM_PNFIELDS& f) {
  std::vector<std::string> pieces = fixed_pieces(fixed, f);
  while (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) out += (i ? "," : "") + pieces[i];
  return out;
}

bool pattern_match(std::string_view pattern, std::string_view fixed, const IDM_PNFIELDS& f) {
  // A name in the store's own fixed form (as the listings and the selection dialogs
  // hand it on) names that drawing, as its comma form does.
  if (rtrim(std::string(pattern)) == rtrim(std::string(fixed))) return true;
  std::vector<std::string> pat = split_commas(pattern);
  if (pat.size() > static_cast<size_t>(f.count)) return false;
  std::vector<std::string> pieces = fixed_pieces(fixed, f);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string p = i < pat.size() ? rtrim(pat[i]) : std::string("*");
    const auto* pp = reinterpret_cast<const unsigned char*>(p.data());
    const auto* sp = reinterpret_cast<const unsigned char*>(pieces[i].data());
    if (!glob(pp, p.size(), sp, pieces[i].size())) return false;
  }
  return true;
}

}  // namespace kqdm

using namespace kqdm;

// The installation's name fields for the record's volume and group.
KQ_EXPORT int32_t IDM_idm_system_pnfields(const IDM_DWGREC* rec, IDM_PNFIELDS* fields) {
  if (!rec || !fields) return 0;
  StoreCall call;
  load_fields(rec->vol, field_text(rec->group, 4), fields);
  return call.failed() ? call.fail() : 1;
}

// Makes the record's name fields the current ones.
KQ_EXPORT int32_t IDM_idm_system_setpnfield(const IDM_DWGREC* rec) {
  if (!rec) return 0;
  StoreCall call;
  load_fields(rec->vol, field_text(rec->group, 4), &state().fields);
  return call.failed() ? call.fail() : 1;
}

// 1 when the comma-form name fits the current fields; the name is rewritten in place
// to its normal comma form (upper case, pieces without trailing blanks) and, when out
// is given, the fixed-field form (at most 50 bytes and a NUL) is written there.
KQ_EXPORT int32_t IDM_idm_system_pnfnck(char* name, char* out) {
  if (!name) return 0;
  IDM_PNFIELDS& f = state().fields;
  if (f.count == 0) default_fields(&f);
  std::string fixed;
  bool fits = fixed_name(upper_sjis(name), f, &fixed);
  if (!fits) return 0;
  std::string normal = comma_name(fixed, f);
  std::memcpy(name, normal.c_str(), normal.size() + 1);  // never longer than the input
  if (out) std::memcpy(out, fixed.c_str(), fixed.size() + 1);
  return 1;
}

// 1 when the name may be given to a new drawing; else 0 with the last error 213.
KQ_EXPORT int32_t IDM_idm_system_pnnewck(const char* name) {
  if (!name) return set_error(kBadName), 0;
  if (!new_name_free(name)) return set_error(kBadName), 0;
  return 1;
}

// The fixed-field form of a comma-form name, into out (51 bytes). 1 when it fits.
KQ_EXPORT int32_t IDM_idm1_idmstr_filldwgname(const char* name, const IDM_PNFIELDS* fields, char* out) {
  if (!name || !out) return 0;
  IDM_PNFIELDS f{};
  if (fields && fields->count > 0 && fields->count <= 8) f = *fields;
  else default_fields(&f);
  std::string fixed;
  bool fits = fixed_name(name, f, &fixed);
  std::memcpy(out, fixed.c_str(), fixed.size() + 1);
  return fits ? 1 : 0;
}

// A drawing's identification "VOL :GRP ,USER  :name" (name in comma form); out needs 80.
KQ_EXPORT int32_t IDM_idm1_idmstr_msgformat(int32_t form, const void* rec, char* out) {
  if (!rec || !out || (form != 1 && form != 2)) return 0;
  const IDM_DWGREC* r = static_cast<const IDM_DWGREC*>(rec);
  const char* vname = IDM_idm_vvtbl_vvname(r->vol, 0);
  std::string group = field_text(r->group, 4), user = field_text(r->user, 6);
  IDM_PNFIELDS f{};
  load_fields(r->vol, group, &f);
  std::string name = comma_name(field_text(r->name, 50), f);
  std::snprintf(out, 80, "%-4.4s:%-4.4s,%-6.6s:%s", vname ? vname : "", group.c_str(), user.c_str(), name.c_str());
  return 1;
}
