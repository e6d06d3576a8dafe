// The drawing utilities' checks of a typed source drawing.
//
//   C_flut_chkpnfn, C_flut_wildck, C_flut_pnfnlex, C_flut_drwwld, C_flut_drwwld_os,
//   C_flut_pathck_os, C_osut_getdrv, C_flut_call_cb, C_flut_dupsave
//
// A path is checked by its names first (no "." or "..", no second drive) and then
// through the os layer's drive map, which finds the names case-folded and checks that
// the real path lies inside the drive's folder, so a link cannot lead out of it.
#include "platform/dm/keyin_checks.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "kq/kqidm.h"
#include "kq/kqparts_mode.h"
#include "kq/sjis.h"
#include "platform/dm/drawing_utils.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"

namespace {

// The longest drawing or file name; work[25] in C_flut_chkpnfn is this plus the closing NUL.
constexpr std::size_t kNameMax = 24;
// Counted after the double quotes are dropped, drive text included.
constexpr std::size_t kPathPartMax = 80;

// Callers must test the returned bool, not the code: an armed failure may carry code 0, and *code
// stays untouched when nothing is armed.
bool armed(const char* name, int32_t* code) {
  int32_t c = 0;
  if (!kq_fail_take(name, &c)) return false;
  *code = c;
  return true;
}

std::deque<int32_t>& dupsave_answers() {
  static std::deque<int32_t> answers;
  return answers;
}
// The answer C_flut_dupsave gives whenever its queue is empty; reading it does not use it up,
// unlike a queued one.
int32_t g_dupsave = 0;

std::deque<int32_t>& call_cb_answers() {
  static std::deque<int32_t> q;
  return q;
}

// Whether every character of the text is one a drawing name may hold; extra lists the
// further single bytes allowed.
bool name_characters(std::string_view s, const char* extra) {
  // Bytes are read unsigned, since the range tests below reach above 0x7F, where a signed char
  // would be negative.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = kq_sjis_char_len(p + i, s.size() - i);
    // A pair is stepped over whole. Its trail byte can be 0x5C, the code of a backslash, and would
    // be refused if looked at alone.
    if (n == 2) {
      i += 2;
      continue;
    }
    const unsigned char c = p[i];
    if (kq_sjis_lead(c)) return false;  // a lead byte without its trail byte
    // The range 0xA1 to 0xDF holds the single-byte katakana of Shift-JIS.
    const bool allowed = ((c > 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) && std::strchr(" \"*?:,/\\", c) == nullptr;
    // The zero test comes first because strchr finds the terminator of extra when asked for a NUL,
    // which would let that byte pass.
    if (!allowed && (c == 0 || std::strchr(extra, c) == nullptr)) return false;
    ++i;
  }
  return true;
}

// length is only an upper bound: a NUL before it ends the text, and a name filling all its bytes
// needs none. The view points into the caller's buffer, so it must not outlive it.
std::string_view text_of(int32_t length, const char* name) {
  if (name == nullptr || length <= 0) return {};
  return std::string_view(name, strnlen(name, static_cast<std::size_t>(length)));
}

// The record is read, given the new name and written back, so the selector fields beside the name
// are not wiped by a blank record. A failure armed on either the read or the write call also ends
// here as 1.
int32_t store_wild(int32_t kind, const char* pattern, bool os) {
  if (kind != 6 || pattern == nullptr) return 1;
  char record[256] = {};
  if ((os ? C_flut_wildrtrv_os(6, record) : C_flut_wildrtrv(6, record)) != 0) return 1;
  IDM_idm_idmmodel_putModelnameS(reinterpret_cast<IDM_SELECTOR*>(record), pattern);
  return (os ? C_flut_wildrplc_os(6, record) : C_flut_wildrplc(6, record)) != 0 ? 1 : 0;
}

}  // namespace

KQ_EXPORT int32_t C_flut_chkpnfn(int32_t length, const char* name, int32_t volume, const char* group,
                                 const char* current, char work[25]) {
  (void)group;
  (void)current;
  const std::string_view s = text_of(length, name);
  kq_trace("dwg", "C_flut_chkpnfn(%d, \"%.*s\", %d)", length, static_cast<int>(s.size()), s.data(), volume);
  // Cleared before the armed failure is taken, so that every refusal leaves an empty name.
  if (work != nullptr) std::memset(work, 0, kNameMax + 1);
  int32_t code = 0;
  if (armed("C_flut_chkpnfn", &code)) return code;
  if (work == nullptr || s.empty() || s.size() > kNameMax || !name_characters(s, "")) return 2005;
  std::memcpy(work, s.data(), s.size());
  return 0;
}

KQ_EXPORT int32_t C_flut_wildck(int32_t length, const char* name, int32_t volume, const char* group,
                                char pattern[256]) {
  (void)group;
  const std::string_view s = text_of(length, name);
  kq_trace("dwg", "C_flut_wildck(%d, \"%.*s\", %d)", length, static_cast<int>(s.size()), s.data(), volume);
  if (pattern != nullptr) std::memset(pattern, 0, 256);
  int32_t code = 0;
  if (armed("C_flut_wildck", &code)) return code;
  // At most 255 bytes, so the cleared last byte still ends the pattern. "ABC" is refused for want
  // of a '*', while "ABC*,01" goes on to the character check.
  if (pattern == nullptr || s.empty() || s.size() > 255 || s.find('*') == std::string_view::npos) return 1;
  if (!name_characters(s, "*,")) return 1;
  std::memcpy(pattern, s.data(), s.size());
  return 0;
}

KQ_EXPORT int32_t C_flut_pnfnlex(int32_t volume, const char* group, char fields[41], const char* pattern) {
  kq_trace("dwg", "C_flut_pnfnlex(%d, \"%s\", \"%s\")", volume, group ? group : "", pattern ? pattern : "");
  int32_t code = 0;
  if (armed("C_flut_pnfnlex", &code)) return code;
  if (fields == nullptr || pattern == nullptr) return 1;
  int32_t widths[9] = {};
  char names[8][2] = {};
  // Without an answer from the volume the name is taken as two fields, 16 + 4 = 20 places.
  if (C_flut_ptnflds(volume, group != nullptr ? group : "", widths, names) != 0) {
    widths[0] = 16;
    widths[1] = 4;
    widths[2] = 0;
  }
  const std::string_view s(pattern, strnlen(pattern, 255));
  // piece is where the current field starts in the pattern, at where it goes in fields.
  std::size_t piece = 0, at = 0;
  // With widths 16 and 4, "AB*,01" puts "AB*" and 13 blanks at 0, then "01" and 2 blanks at 16. A
  // third field would meet the width 0 and answer 1. Fields are written as they are reached, so an
  // answer of 1 can come after earlier ones were replaced.
  for (int32_t k = 0;; ++k) {
    if (k >= 8 || widths[k] <= 0) return 1;
    const std::size_t w = static_cast<std::size_t>(widths[k]);
    // Keeps the writing within the first 40 bytes; fields[40] is never touched, so any terminator
    // there is the caller's.
    if (at + w > 40) return 1;
    std::size_t end = s.find(',', piece);
    if (end == std::string_view::npos) end = s.size();
    if (end - piece > w) return 1;
    // An empty piece blanks its field: ",01" clears field 0, and "AB," clears field 1.
    std::memset(fields + at, ' ', w);
    std::memcpy(fields + at, s.data() + piece, end - piece);
    at += w;
    if (end == s.size()) break;
    piece = end + 1;
  }
  return 0;
}

// The pattern's characters are not checked here; C_flut_wildck is the call that does that.
KQ_EXPORT int32_t C_flut_drwwld(int32_t kind, const char* pattern) {
  kq_trace("dwg", "C_flut_drwwld(%d, \"%s\")", kind, pattern ? pattern : "");
  int32_t code = 0;
  if (armed("C_flut_drwwld", &code)) return code;
  return store_wild(kind, pattern, false);
}

KQ_EXPORT int32_t C_flut_drwwld_os(int32_t kind, const char* name) {
  kq_trace("dwg", "C_flut_drwwld_os(%d, \"%s\")", kind, name ? name : "");
  int32_t code = 0;
  if (armed("C_flut_drwwld_os", &code)) return code;
  return store_wild(kind, name, true);
}

KQ_EXPORT int32_t C_flut_pathck_os(const char* path_part, char drive[10], char path[256]) {
  if (drive != nullptr) std::memset(drive, 0, 10);
  if (path != nullptr) std::memset(path, 0, 256);
  // Copying stops at 81 bytes, one past the limit, which is enough for the length test below to
  // refuse an overlong part without reading all of it.
  std::string part;
  if (path_part != nullptr)
    for (const char* p = path_part; *p != '\0' && part.size() <= kPathPartMax; ++p)
      if (*p != '"') part += *p;
  kq_trace("dwg", "C_flut_pathck_os(\"%s\")", part.c_str());
  int32_t code = 0;
  if (armed("C_flut_pathck_os", &code)) return code;
  if (drive == nullptr || path == nullptr || part.empty() || part.size() > kPathPartMax) return 1;
  std::string d;
  std::string_view rest = part;
  if (const std::size_t colon = part.find(':'); colon != std::string::npos) {
    d = part.substr(0, colon);
    rest = std::string_view(part).substr(colon + 1);
    // Eight characters, the ':' and a NUL just fill drive[10].
    if (d.empty() || d.size() > 8 || rest.find(':') != std::string_view::npos) return 1;
    for (char& c : d) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 1;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Digits may follow but not lead: "A1:" passes this test, "1A:" does not.
    if (!(d[0] >= 'A' && d[0] <= 'Z')) return 1;
  }
  // Every name: not empty except around the separators at the ends, never "." or "..",
  // no control byte.
  std::size_t from = 0;
  // The text is cut at either separator, so "PARTS\..\X" is refused at its second name, before the
  // drive map is asked.
  while (from <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", from);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(from, end - from);
    if (name == "." || name == "..") return 1;
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7F) return 1;
    from = end + 1;
  }
  // A part without a drive has no folder to be measured against, so only its names are checked.
  // For a bare "A:" the drive's root is asked about.
  if (!d.empty()) {
    // The drive's folder must hold the path: the drive map refuses a name that leads out.
    const std::string full = d + ":" + std::string(rest.empty() ? "\\" : rest);
    // Only the result of the mapping matters; the mapped path is not handed back.
    char linux_path[4096];
    if (kq_os_linux_path(full.c_str(), linux_path, sizeof linux_path) != 0) return 1;
    std::memcpy(drive, d.data(), d.size());
    drive[d.size()] = ':';
  }
  // Both outputs are filled only after the last check, and at most 80 bytes into the cleared 256
  // leave the text terminated.
  std::memcpy(path, rest.data(), rest.size());
  return 0;
}

KQ_EXPORT int32_t C_osut_getdrv(const char* drive) {
  if (drive == nullptr) return 0;
  // Nine bytes hold an eight-character name and its ':', the longest drive text C_flut_pathck_os
  // gives.
  std::string name(drive, strnlen(drive, 9));
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name.empty()) return 0;
  // The volume table is asked first, so a volume named "C" wins over the letter rule, by which
  // "C:" gives 3.
  if (const int32_t no = IDM_idm_vvtbl_vvfind(name.c_str()); no != 0) return no;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return name[0] - 'A' + 1;
  return 0;
}

KQ_EXPORT int32_t C_flut_call_cb(int32_t operation, int32_t volume, const char* group, const char* user,
                                 const char* id, int32_t flags, char* buffer) {
  (void)buffer;
  kq_trace("dwg", "C_flut_call_cb(%d, %d, \"%s\", \"%s\", \"%.20s\", %d)", operation, volume, group ? group : "",
           user ? user : "", id ? id : "", flags);
  int32_t code = 0;
  if (armed("C_flut_call_cb", &code)) return code;
  // Other operations leave the queue alone, and so does an armed failure above, so a queued answer
  // waits for the next operation 2.
  if (operation != 2 || call_cb_answers().empty()) return 0;
  const int32_t answer = call_cb_answers().front();
  call_cb_answers().pop_front();
  return answer;
}

KQ_EXPORT void kq_flut_queue_call_cb(int32_t answer) { call_cb_answers().push_back(answer); }

KQ_EXPORT void kq_flut_call_cb_reset(void) {
  call_cb_answers().clear();
  dupsave_answers().clear();
  g_dupsave = 0;
}

KQ_EXPORT int32_t C_flut_dupsave(int32_t value2, int32_t volume, const char* group, const char* user,
                                 const char* id) {
  kq_trace("dwg", "C_flut_dupsave(%d, %d, \"%.4s\", \"%.6s\", \"%.20s\")", value2, volume, group ? group : "",
           user ? user : "", id ? id : "");
  int32_t code = 0;
  // An armed code of 0 is turned into 1, because 0 would let the filing replace the drawing.
  if (armed("C_flut_dupsave", &code)) return code != 0 ? code : 1;
  // With 1 queued and a standing answer of 0, the first call answers 1 and the next 0.
  if (dupsave_answers().empty()) return g_dupsave;
  const int32_t answer = dupsave_answers().front();
  dupsave_answers().pop_front();
  return answer;
}

KQ_EXPORT void kq_flut_queue_dupsave(int32_t answer) { dupsave_answers().push_back(answer); }

KQ_EXPORT void kq_flut_set_dupsave(int32_t answer) { g_dupsave = answer; }
