// Drawing manager stand-in: the text helpers of the manager's string module.
//
// Texts are Shift-JIS bytes. A double-byte character (lead 0x81-0x9F or 0xE0-0xFC and a
// trail byte) is always stepped over whole, so upper-casing and character replacement
// never touch a trail byte that happens to look like an ASCII letter. EUC-JP and
// Shift-JIS are converted through iconv with the CP932 table (which also maps the
// full-width minus and the other vendor characters of the message texts).
//
//   IDM_idm1_idmstr_strupr, _strccpy, _chrsearch, _replace, _euctosj, _sjtoeuc,
//   IDM_idm1_strblnks_Strip_BlanksB
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kq/sjis.h"
#include "platform/dm/dm_internal.h"

namespace kqdm {

size_t sjis_char_len(const unsigned char* p, size_t left) { return kq_sjis_char_len(p, left); }

std::string upper_sjis(std::string_view s) {
  std::string out(s);
  size_t i = 0;
  while (i < out.size()) {
    size_t n = sjis_char_len(reinterpret_cast<const unsigned char*>(out.data()) + i, out.size() - i);
    if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    i += n;
  }
  return out;
}

std::string field_text(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(p, n);
}

namespace {

// Converts with iconv; false on an invalid or unconvertible sequence.
bool convert(const char* to, const char* from, std::string_view in, std::string* out) {
  out->clear();
  bool ascii = true;
  for (unsigned char c : in) ascii = ascii && c < 0x80;
  if (ascii) {
    out->assign(in);
    return true;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 2 + 8, '\0');
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char* op = buf.data();
  size_t ol = buf.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || il != 0) return false;
  buf.resize(buf.size() - ol);
  *out = buf;
  return true;
}

}  // namespace
}  // namespace kqdm

using namespace kqdm;

// Upper-cases the single-byte letters of s in place; double-byte characters stay whole.
KQ_EXPORT char* IDM_idm1_idmstr_strupr(char* s) {
  if (!s) return s;
  std::string u = upper_sjis(s);
  std::memcpy(s, u.data(), u.size());
  return s;
}

// Copies s into d up to (not including) the stop character or the end; returns the count.
// d must hold the source length plus one.
KQ_EXPORT int32_t IDM_idm1_idmstr_strccpy(char* d, const char* s, int32_t stop) {
  if (!d || !s) return 0;
  int32_t n = 0;
  while (s[n] != 0 && static_cast<unsigned char>(s[n]) != static_cast<unsigned char>(stop)) {
    d[n] = s[n];
    ++n;
  }
  d[n] = 0;
  return n;
}

// Position of the first single-byte character c in s, or -1.
KQ_EXPORT int32_t IDM_idm1_idmstr_chrsearch(const char* s, int32_t c) {
  if (!s) return -1;
  size_t len = std::strlen(s);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < len;) {
    size_t n = sjis_char_len(p + i, len - i);
    if (n == 1 && p[i] == static_cast<unsigned char>(c)) return static_cast<int32_t>(i);
    i += n;
  }
  return -1;
}

// Every single-byte character `from` in s becomes `to`; returns how many were replaced.
KQ_EXPORT int32_t IDM_idm1_idmstr_replace(char* s, int32_t from, int32_t to) {
  if (!s || from == 0) return 0;
  size_t len = std::strlen(s);
  unsigned char* p = reinterpret_cast<unsigned char*>(s);
  int32_t count = 0;
  for (size_t i = 0; i < len;) {
    size_t n = sjis_char_len(p + i, len - i);
    if (n == 1 && p[i] == static_cast<unsigned char>(from)) {
      p[i] = static_cast<unsigned char>(to);
      ++count;
    }
    i += n;
  }
  return count;
}

// EUC-JP to Shift-JIS. out must hold strlen(in) + 1 bytes. Returns the length, or -1
// (out empty) when in is not valid EUC-JP.
KQ_EXPORT int32_t IDM_idm1_idmstr_euctosj(const char* in, char* out) {
  if (!in || !out) return -1;
  std::string r;
  if (!convert("CP932", "EUC-JP", in, &r) || r.size() > std::strlen(in)) {
    out[0] = 0;
    return -1;
  }
  std::memcpy(out, r.c_str(), r.size() + 1);
  return static_cast<int32_t>(r.size());
}

// Shift-JIS to EUC-JP. out must hold 2 * strlen(in) + 1 bytes. Returns the length or -1.
KQ_EXPORT int32_t IDM_idm1_idmstr_sjtoeuc(const char* in, char* out) {
  if (!in || !out) return -1;
  std::string r;
  if (!convert("EUC-JP", "CP932", in, &r) || r.size() > 2 * std::strlen(in)) {
    out[0] = 0;
    return -1;
  }
  std::memcpy(out, r.c_str(), r.size() + 1);
  return static_cast<int32_t>(r.size());
}

// Strips trailing blanks in place.
KQ_EXPORT char* IDM_idm1_strblnks_Strip_BlanksB(char* s) {
  if (!s) return s;
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
  return s;
}
