// KQPARTS1: drawing-id and part-id texts.
//
//   C_parts_divideid / flatid      a keyed part id to its record and back
//   C_parts_convnesc / findnesc    escapes of the part-id texts
//   C_parts_sameid / spaceid / spacedsc   comparisons and blank tests
//   C_parts_cvtdwid                drawing ids by the volume's field pattern
//   C_parts_divdesc / descdata     description fields by the library's fields
//   C_parts_unique / fnwilchr / chkdwgid  host stamp, free wildcard, first-byte test
//
// Texts are bytes. A Shift-JIS double-byte character (a lead byte followed by its
// trail byte) is copied as a pair and never taken for a separator or an escape; a
// lead byte left alone at the end of a text is copied alone (never with the byte
// after the text). A backslash escapes the character after it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqut.h"
#include "kq/sjis.h"
#include "platform/dm/drawing_utils.h"
#include "platform/os/sys.h"
#include "src/kqparts1/parts/catalogue_passes.h"

using namespace kq::parts;

namespace {

constexpr char kEsc = '\\';

char separator() {
  char sep = '.';
  C_parts_paglval(31, 8, &sep);
  return sep;
}

std::size_t char_len(const char* p, std::size_t left) {
  return kq_sjis_char_len(reinterpret_cast<const unsigned char*>(p), left);
}

std::size_t bounded_len(const char* p, int32_t length) {
  if (p == nullptr || length <= 0) return 0;
  return strnlen(p, static_cast<std::size_t>(length));
}

// Unescapes n bytes of in into out (room for n + 1); returns the length.
std::size_t unescape(const char* in, std::size_t n, char* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < n;) {
    if (in[i] == kEsc) {
      if (++i >= n) break;  // a trailing lone backslash is dropped
    }
    const std::size_t c = char_len(in + i, n - i);
    std::memcpy(out + o, in + i, c);
    o += c;
    i += c;
  }
  out[o] = '\0';
  return o;
}

// Offset of the first unescaped c in n bytes, or n.
std::size_t find_unescaped(char c, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    if (p[i] == kEsc) {
      i += 1;
      if (i < n) i += char_len(p + i, n - i);
      continue;
    }
    const std::size_t len = char_len(p + i, n - i);
    if (len == 1 && p[i] == c) return i;
    i += len;
  }
  return n;
}

int32_t store_piece(const char* in, std::size_t n, char* field, std::size_t width, int32_t* used) {
  char buf[64];
  const std::size_t len = unescape(in, n, buf);
  if (len > width) return kBadIdText;
  std::memcpy(field, buf, len);
  *used = static_cast<int32_t>(len);
  return kOk;
}

// One part of a part id, in text form, appended at out; returns the new length.
std::size_t flat_part(const char* field, int32_t used, std::size_t width, bool trim, bool escape, char sep,
                      char* out, std::size_t o) {
  char buf[17];
  std::memset(buf, ' ', width);
  std::memcpy(buf, field, static_cast<std::size_t>(std::clamp<int32_t>(used, 0, static_cast<int32_t>(width))));
  std::size_t n = width;
  if (trim)
    while (n > 0 && buf[n - 1] == ' ') --n;
  for (std::size_t i = 0; i < n;) {
    const std::size_t c = char_len(buf + i, n - i);
    if (escape && c == 1 && (buf[i] == kEsc || buf[i] == sep)) out[o++] = kEsc;
    std::memcpy(out + o, buf + i, c);
    o += c;
    i += c;
  }
  return o;
}

// The volume's drawing-id field pattern; the widths of all fields stay within the
// 40-byte drawing id.
struct Pattern {
  int32_t count = 0;
  int32_t width[8] = {};
  char name[8][2] = {};
};

Pattern pattern() {
  Pattern p;
  int32_t widths[9] = {};
  char names[8][2] = {};
  char group[4];
  unsigned char volume = 0;
  C_parts_paglval(31, 1, &volume);
  C_parts_paglval(31, 2, group);
  if (C_flut_ptnflds(volume, group, widths, names) == 0) {
    int32_t total = 0;
    for (int32_t i = 0; i < 8 && widths[i] > 0 && total + widths[i] <= 40; ++i) {
      p.width[i] = widths[i];
      std::memcpy(p.name[i], names[i], 2);
      total += widths[i];
      p.count = i + 1;
    }
  }
  if (p.count == 0) {
    p = Pattern{};
    p.count = 2;
    p.width[0] = 16;
    p.width[1] = 4;
    std::memcpy(p.name[0], "PN", 2);
    std::memcpy(p.name[1], "FN", 2);
  }
  return p;
}

void append(char* text, std::size_t* o, const char* p, std::size_t n) {
  std::memcpy(text + *o, p, n);
  *o += n;
  text[*o] = '\0';
}

const char* status_pair(unsigned char c) {
  switch (c) {
    case '2': return "PW";
    case '3': return "RO";
    case '4': return "LK";
    case '5': return "RL";
    case '6': return "RP";
    case 'I': return "IS";
    case 'A': return "AE";
    case 'P': return "PC";
    case 'M': return "KQ";
    default: return "  ";
  }
}

const char* status_kind(const unsigned char* r) {
  if (r[4] == '3' && r[5] >= '0' && r[5] <= '9') return r[3] == '1' ? "3R" : "  ";
  if (r[4] == 'S' && r[5] == 'D') return "SD";
  if (r[4] == 0xFF) return "??";
  if (r[4] & 0x20) return "23";
  if (r[10] & 0x80) return "2D";
  if (r[5] != ' ') return "2S";
  return "";
}

}  // namespace

KQ_EXPORT int32_t C_parts_convnesc(int32_t mode, int32_t length, const char* input, char* output) {
  if ((mode != 1 && mode != 2) || output == nullptr) return 0;
  const std::size_t n = bounded_len(input, length);
  if (mode == 1) return static_cast<int32_t>(unescape(input, n, output));
  std::size_t o = 0;
  for (std::size_t i = 0; i < n;) {
    const std::size_t c = char_len(input + i, n - i);
    if (c == 1 && input[i] == kEsc) output[o++] = kEsc;
    std::memcpy(output + o, input + i, c);
    o += c;
    i += c;
  }
  output[o] = '\0';
  return static_cast<int32_t>(o);
}

KQ_EXPORT int32_t C_parts_findnesc(char c, int32_t length, const char* text) {
  const std::size_t n = bounded_len(text, length);
  const std::size_t at = find_unescaped(c, text, n);
  return at < n ? static_cast<int32_t>(at + 1) : 0;
}

KQ_EXPORT int32_t C_parts_divideid(int32_t mode, char* text, PartsPartId* out) {
  if (mode < 1 || mode > 3) return kBadArgument;
  if (out == nullptr) return kBadArgument;
  std::memset(out->number, ' ', 16);
  std::memset(out->sub, ' ', 4);
  out->number_length = out->sub_length = 0;
  if (text == nullptr) return kOk;
  // Full-width forms become single bytes (the text only shrinks: the caller's buffer
  // may be no longer than the text), then trailing blanks go.
  int32_t len = 0;
  C_func1_kjchng(3, text, &len);
  const int32_t trimmed = C_tool1_txtrlen(10, text);
  text[trimmed] = '\0';
  const std::size_t n = static_cast<std::size_t>(trimmed);
  if (n > (mode == 1 ? 32u : mode == 2 ? 8u : 41u)) return kBadIdText;
  if (mode == 1) return store_piece(text, n, out->number, 16, &out->number_length);
  if (mode == 2) return store_piece(text, n, out->sub, 4, &out->sub_length);
  const char sep = separator();
  const std::size_t at = find_unescaped(sep, text, n);
  if (at == n) return store_piece(text, n, out->number, 16, &out->number_length);
  if (find_unescaped(sep, text + at + 1, n - at - 1) != n - at - 1) return kBadIdText;
  if (const int32_t rc = store_piece(text, at, out->number, 16, &out->number_length); rc != kOk) return rc;
  return store_piece(text + at + 1, n - at - 1, out->sub, 4, &out->sub_length);
}

KQ_EXPORT int32_t C_parts_flatid(int32_t mode, PartsPartId id, char* text) {
  if (text == nullptr) return 0;
  text[0] = '\0';
  const int32_t base = mode & 0xFFFF;
  if ((mode & ~0x3FFFF) != 0 || base < 1 || base > 3) return 0;
  const bool trim = (mode & 0x10000) != 0, escape = (mode & 0x20000) != 0;
  const char sep = separator();
  std::size_t o = 0;
  if (base & 1) o = flat_part(id.number, id.number_length, 16, trim, escape, sep, text, o);
  if (base == 3) text[o++] = sep;
  if (base & 2) o = flat_part(id.sub, id.sub_length, 4, trim, escape, sep, text, o);
  text[o] = '\0';
  return static_cast<int32_t>(o);
}

KQ_EXPORT int32_t C_parts_sameid(int32_t mask, PartsPartId a, PartsPartId b) {
  if ((mask & 1) && std::memcmp(a.number, b.number, 16) != 0) return 0;
  if ((mask & 2) && std::memcmp(a.sub, b.sub, 4) != 0) return 0;
  return 1;
}

KQ_EXPORT int32_t C_parts_spaceid(int32_t mask, PartsPartId id) {
  auto blank = [](const char* p, int32_t used, int32_t width) {
    const int32_t n = std::clamp(used, 0, width);
    return std::all_of(p, p + n, [](char c) { return c == ' '; });
  };
  if ((mask & 1) && !blank(id.number, id.number_length, 16)) return 0;
  if ((mask & 2) && !blank(id.sub, id.sub_length, 4)) return 0;
  return 1;
}

KQ_EXPORT int32_t C_parts_spacedsc(const PartsDescription* d) {
  if (d == nullptr) return 1;
  return std::all_of(d->text, d->text + 256, [](char c) { return c == ' '; }) ? 1 : 0;
}

// Modes 0 and 1 write at most 48 characters and a terminator (the caller gives 49
// bytes); mode 2 at most 40, modes 7 and 8 at most 255.
KQ_EXPORT int32_t C_parts_cvtdwid(int32_t mode, const char* record, char* text) {
  if (text == nullptr) return kBadArgument;
  text[0] = '\0';
  const auto* r = reinterpret_cast<const unsigned char*>(record);
  std::size_t o = 0;
  if (mode >= 3 && mode <= 6) {
    if (r == nullptr) return kOk;
    const char* s = mode == 3 ? (r[0] == 'P' ? "P" : " ")
                  : mode == 4 ? (r[2] == 'O' ? "O" : " ")
                  : mode == 5 ? status_pair(r[1])
                              : status_kind(r);
    append(text, &o, s, std::strlen(s));
    return kOk;
  }
  if (mode == 8) {
    char pat[256];
    if (C_flut_wildrtrv_os(6, pat) != 0) return kSystem;
    const char* name = IDM_idm_idmmodel_getModelnameS(pat);
    append(text, &o, name, strnlen(name, 255));
    return kOk;
  }
  if (mode < 0 || mode > 7) return kOk;
  const Pattern p = pattern();
  if (mode == 0) {
    std::size_t col = 0;
    for (int32_t i = 0; i < p.count; ++i) col += static_cast<std::size_t>(p.width[i]) + 1;
    std::memset(text, ' ', col);
    text[col] = '\0';
    std::size_t at = 0;
    for (int32_t i = 0; i < p.count; ++i) {
      std::memcpy(text + at, p.name[i], std::min<std::size_t>(2, static_cast<std::size_t>(p.width[i]) + 1));
      at += static_cast<std::size_t>(p.width[i]) + 1;
    }
    return kOk;
  }
  if (mode == 1) {
    std::size_t from = 0;
    for (int32_t i = 0; i < p.count; ++i) {
      if (i > 0) append(text, &o, ",", 1);
      const std::size_t w = static_cast<std::size_t>(p.width[i]);
      if (r != nullptr) append(text, &o, record + from, strnlen(record + from, w));
      from += w;
    }
    return kOk;
  }
  if (mode == 2) {
    const char* in = record != nullptr ? record : "";
    const std::size_t n = strnlen(in, 255);
    std::size_t piece = 0;
    for (int32_t k = 0;; ++k) {
      std::size_t end = piece;
      while (end < n && in[end] != ',') end += char_len(in + end, n - end);
      end = std::min(end, n);
      const std::size_t len = end - piece;
      if (k >= p.count || len > static_cast<std::size_t>(p.width[k])) {
        text[0] = '\0';
        return kFieldTooLong;
      }
      append(text, &o, in + piece, len);
      std::memset(text + o, ' ', static_cast<std::size_t>(p.width[k]) - len);
      o += static_cast<std::size_t>(p.width[k]) - len;
      text[o] = '\0';
      if (end >= n) break;
      piece = end + 1;
    }
    return kOk;
  }
  // mode 7: the wildcard name per field
  char pat[256];
  if (C_flut_wildrtrv(6, pat) != 0) return kSystem;
  const char* name = IDM_idm_idmmodel_getModelnameS(pat);
  const std::size_t n = name != nullptr ? strnlen(name, 255) : 0;
  std::size_t piece = 0;
  bool left = n > 0;
  for (int32_t i = 0; i < p.count; ++i) {
    if (i > 0) append(text, &o, ",", 1);
    const std::size_t w = static_cast<std::size_t>(p.width[i]);
    std::size_t len = 0;
    if (left) {
      std::size_t end = piece;
      while (end < n && name[end] != ',') end += char_len(name + end, n - end);
      end = std::min(end, n);
      len = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(name + piece), end - piece, w);
      append(text, &o, name + piece, len);
      left = end < n;
      piece = end + 1;
    } else {
      append(text, &o, "*", 1);
      len = 1;
    }
    std::memset(text + o, ' ', w - std::min(w, len));
    o += w - std::min(w, len);
    text[o] = '\0';
  }
  return kOk;
}

KQ_EXPORT void C_parts_divdesc(const PartsDescription* d, const PartsLibrary* lib, char (*texts)[257]) {
  if (lib == nullptr || texts == nullptr) return;
  const int32_t fields = std::clamp<int32_t>(lib->count, 0, 20);
  const int32_t entries = d != nullptr ? std::clamp<int32_t>(d->count, 0, 20) : 0;
  for (int32_t i = 0; i < fields; ++i) {
    std::memset(texts[i], 0, 257);
    const PartsLibField& f = lib->field[i];
    int32_t start = f.start, length = f.length;
    for (int32_t e = 0; e < entries; ++e)
      if (d->entry[e].field == f.field) {
        start = d->entry[e].start;
        length = d->entry[e].length;
        break;
      }
    if (d == nullptr) continue;
    start = std::clamp<int32_t>(start, 1, 256);
    length = std::clamp<int32_t>(length, 0, 256 - start + 1);
    char buf[257] = {};
    std::memcpy(buf, d->text + start - 1, static_cast<std::size_t>(length));
    const std::size_t n = strnlen(buf, static_cast<std::size_t>(length));
    std::memcpy(texts[i], buf, kq_sjis_whole_len(reinterpret_cast<const unsigned char*>(buf), n));
  }
}

KQ_EXPORT void C_parts_descdata(const PartsLibrary* lib, const PartsDescription* d, char line[256]) {
  if (line == nullptr) return;
  std::memset(line, ' ', 256);
  if (lib == nullptr) return;
  static char texts[20][257];
  C_parts_divdesc(d, lib, texts);
  const int32_t fields = std::clamp<int32_t>(lib->count, 0, 20);
  for (int32_t i = 0; i < fields; ++i) {
    const int32_t start = std::clamp<int32_t>(lib->field[i].start, 1, 256);
    const std::size_t room = static_cast<std::size_t>(std::min<int32_t>(
        std::clamp<int32_t>(lib->field[i].length, 0, 256), 256 - start + 1));
    const auto* t = reinterpret_cast<const unsigned char*>(texts[i]);
    const std::size_t n = kq_sjis_cut_len(t, strnlen(texts[i], 256), room);
    std::memcpy(line + start - 1, texts[i], n);
  }
}

// The 19-byte process stamp of host and pid: the host name cut or blank padded to 14
// characters, then the pid. A host name longer than 14 characters ends in 4 characters
// of a hash of the whole name, so hosts that share a prefix still differ; a pid from
// 100000 on is "x" and 4 base-62 digits (never all digits), so no two live processes
// of one host share a stamp (pids stay below 62^4). A later stamp of the same process
// (generation 1 on, after a commit was left to the journal under the one before) is a
// letter other than "x" for its generation and the pid in 4 base-62 digits.
namespace {
const char kStampDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The lead characters of the later stamps of one process: neither a digit nor "x", so
// they never meet a first stamp, and one a generation.
const char kStampLeads[] = "yzabcdefghijklmnopqrstuvwABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kStampGenerations = static_cast<int>(sizeof kStampLeads) - 1;
int g_stamp_generation = 0;
}  // namespace

void kq_parts_stamp_of(const char* host, long pid, int generation, char out[20]) {
  const std::size_t len = std::strlen(host);
  char name[15];
  std::snprintf(name, sizeof name, "%-14.14s", host);
  if (len > 14) {
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < len; ++i) h = (h ^ static_cast<unsigned char>(host[i])) * 16777619u;
    for (int i = 13; i >= 10; --i, h /= 62) name[i] = kStampDigits[h % 62];
  }
  if (pid < 0) pid = -pid;
  if (generation <= 0 && pid < 100000L) {
    std::snprintf(out, 20, "%s%05ld", name, pid);
    return;
  }
  char tail[6] = "x0000";
  if (generation > 0) tail[0] = kStampLeads[std::min(generation, kStampGenerations) - 1];
  unsigned long v = static_cast<unsigned long>(pid);
  for (int i = 4; i >= 1; --i, v /= 62) tail[i] = kStampDigits[v % 62];
  std::snprintf(out, 20, "%s%s", name, tail);
}

void kq_parts_stamp(const char* host, long pid, char out[20]) { kq_parts_stamp_of(host, pid, 0, out); }

namespace {
char g_host_pid[20];
}  // namespace

int32_t kq_parts_stamp_retire() {
  if (g_stamp_generation >= kStampGenerations) return 1;
  ++g_stamp_generation;
  g_host_pid[0] = '\0';
  return 0;
}

KQ_EXPORT void C_parts_unique(int32_t mode, char* text) {
  if (text == nullptr) return;
  text[0] = '\0';
  if (mode != 1) return;
  if (g_host_pid[0] == '\0') {
    char host[256] = {};
    if (SYS_env_gethost(host, sizeof host) != 0) host[0] = '\0';
    host[sizeof host - 1] = '\0';
    kq_parts_stamp_of(host, static_cast<long>(SYS_proc_getpid()), g_stamp_generation, g_host_pid);
  }
  std::memcpy(text, g_host_pid, 20);
}

KQ_EXPORT char C_parts_fnwilchr(const char* text) {
  bool used[128] = {};
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 128) used[c] = true;
  }
  for (int c = ' '; c <= '~'; ++c)
    if (!used[c]) return static_cast<char>(c);
  return 0;
}

bool kq_parts_dwgid_registrable(const char* id20) {
  return id20 != nullptr && id20[0] != '\0' && C_parts_chkdwgid(id20) == 0;
}

KQ_EXPORT int32_t C_parts_chkdwgid(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  const auto c = static_cast<unsigned char>(name[0]);
  return (c < 32 || (c >= 127 && c <= 160) || c >= 224) ? 1 : 0;
}
