// Drawing manager stand-in: request files.
//
// A request file is plain text, a concatenation of records with no header or trailer,
// so that two files joined byte for byte are a valid file holding both. A record is:
//   R <tab> status <tab> volume <tab> group <tab> user <tab> drawing
//   B <tab> hex of the 407-byte block, trailing zero bytes left off      (optional)
//   E <tab> hex of one 72-byte entry, trailing zero bytes left off       (0 to 10 lines)
// Field bytes below 0x20, 0x7F and the backslash are written as \xHH. Lines end in LF
// (a CR before it is dropped) and never exceed 1,024 bytes. The identity fields are at
// most 4, 4, 6 and 20 bytes; a longer field, an unknown line or bad hex is a read error.
// Failure injection: QUE_que_PutQueue takes its armed codes one a call, 1 letting that
// call through, any other failing it with 2 (nothing written).
//
//   QUE_que_FileOpen, QUE_que_GetQueue, QUE_que_PutQueue, QUE_que_FileClose
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dm/dm_internal.h"
#include "platform/os/fail.h"

namespace kqdm {
namespace {

constexpr int kMaxFiles = 16;
constexpr size_t kMaxLine = 1024;

struct QueFile {
  FILE* f = nullptr;
  std::string pending;  // a line read ahead
  bool has_pending = false;
};

QueFile g_files[kMaxFiles + 1];

QueFile* file_of(int32_t h) { return h >= 1 && h <= kMaxFiles && g_files[h].f ? &g_files[h] : nullptr; }

// 1 a line, 0 end of file, -1 a line too long or a read error.
int read_line(QueFile& q, std::string* line) {
  if (q.has_pending) {
    *line = q.pending;
    q.has_pending = false;
    return 1;
  }
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(q.f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() >= kMaxLine + 1) return -1;
    line->push_back(static_cast<char>(c));
  }
  if (std::ferror(q.f)) return -1;
  if (!any) return 0;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return line->size() > kMaxLine ? -1 : 1;
}

std::string escape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out->push_back(s[i]);
      continue;
    }
    if (i + 3 >= s.size() || s[i + 1] != 'x' || hexval(s[i + 2]) < 0 || hexval(s[i + 3]) < 0) return false;
    out->push_back(static_cast<char>(hexval(s[i + 2]) * 16 + hexval(s[i + 3])));
    i += 3;
  }
  return true;
}

std::string to_hex(const char* p, size_t n) {
  while (n > 0 && p[n - 1] == 0) --n;
  std::string out;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(p[i]));
    out += b;
  }
  return out;
}

bool from_hex(std::string_view s, char* out, size_t n) {
  if (s.size() % 2 != 0 || s.size() / 2 > n) return false;
  std::memset(out, 0, n);
  for (size_t i = 0; i < s.size(); i += 2) {
    int a = hexval(s[i]), b = hexval(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out[i / 2] = static_cast<char>(a * 16 + b);
  }
  return true;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    parts.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
    if (t == std::string::npos) break;
    start = t + 1;
  }
  return parts;
}

}  // namespace
}  // namespace kqdm

using namespace kqdm;

// mode 1 read, 2 write (new file), 3 append. A handle, or 0.
KQ_EXPORT int32_t QUE_que_FileOpen(const char* name, int32_t mode) {
  if (!name || !*name) return 0;
  const char* m = mode == 1 ? "rb" : mode == 2 ? "wb" : mode == 3 ? "ab" : nullptr;
  if (!m) return 0;
  for (int32_t h = 1; h <= kMaxFiles; ++h) {
    if (g_files[h].f) continue;
    // Written request files are never reached through a link at their name.
    const int flags = mode == 1 ? O_RDONLY
                      : mode == 2 ? O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW
                                  : O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
    const int fd = ::open(name, flags | O_CLOEXEC, 0666);
    FILE* f = fd >= 0 ? ::fdopen(fd, m) : nullptr;
    if (!f && fd >= 0) ::close(fd);
    if (!f) return 0;
    g_files[h] = QueFile{};
    g_files[h].f = f;
    return h;
  }
  return 0;
}

KQ_EXPORT int32_t QUE_que_FileClose(int32_t h) {
  QueFile* q = file_of(h);
  if (!q) return 0;
  int rc = std::fclose(q->f);
  *q = QueFile{};
  return rc == 0 ? 1 : 0;
}

// Reads the next request: 0 read, 1 end of file, 2 read error. identity gets 38 bytes
// (NUL-terminated fields at 0, 5, 10, 17); block 407 bytes, count and entries (10 x 72)
// when given.
KQ_EXPORT int32_t QUE_que_GetQueue(int32_t h, int32_t* status, char* identity, char* block, int32_t* count,
                                   char* entries) {
  QueFile* q = file_of(h);
  if (!q || !identity) return 2;
  std::string line;
  int r;
  do {
    r = read_line(*q, &line);
  } while (r == 1 && line.empty());
  if (r == 0) return 1;
  if (r < 0) return 2;
  std::vector<std::string> p = split_tabs(line);
  if (p.size() != 6 || p[0] != "R" || p[1].empty() || p[1].size() > 9) return 2;
  for (char c : p[1])
    if (c < '0' || c > '9') return 2;
  static constexpr size_t kOffset[4] = {QUE_ID_VOL, QUE_ID_GROUP, QUE_ID_USER, QUE_ID_DWG};
  static constexpr size_t kWidth[4] = {4, 4, 6, 20};
  std::memset(identity, 0, QUE_ID_SIZE);
  for (int i = 0; i < 4; ++i) {
    std::string v;
    if (!unescape(p[static_cast<size_t>(i) + 2], &v) || v.size() > kWidth[i] || v.find('\0') != std::string::npos)
      return 2;
    std::memcpy(identity + kOffset[i], v.data(), v.size());
  }
  if (status) *status = static_cast<int32_t>(std::strtol(p[1].c_str(), nullptr, 10));
  if (block) std::memset(block, 0, QUE_BLOCK_SIZE);
  if (entries) std::memset(entries, 0, QUE_ENTRY_SIZE * QUE_ENTRY_MAX);
  int32_t n = 0;
  for (;;) {
    r = read_line(*q, &line);
    if (r < 0) return 2;
    if (r == 0) break;
    if (line.rfind("B\t", 0) == 0) {
      char tmp[QUE_BLOCK_SIZE];
      if (!from_hex(std::string_view(line).substr(2), tmp, sizeof tmp)) return 2;
      if (block) std::memcpy(block, tmp, sizeof tmp);
    } else if (line.rfind("E\t", 0) == 0) {
      char tmp[QUE_ENTRY_SIZE];
      if (n >= QUE_ENTRY_MAX || !from_hex(std::string_view(line).substr(2), tmp, sizeof tmp)) return 2;
      if (entries) std::memcpy(entries + QUE_ENTRY_SIZE * static_cast<size_t>(n), tmp, sizeof tmp);
      ++n;
    } else {
      q->pending = line;
      q->has_pending = true;
      break;
    }
  }
  if (count) *count = n;
  return 0;
}

// Writes one request; 0 written, else 2.
KQ_EXPORT int32_t QUE_que_PutQueue(int32_t h, int32_t status, const char* identity, const char* block,
                                   int32_t count, const char* entries) {
  QueFile* q = file_of(h);
  int32_t armed = 1;
  if (kq_fail_take("QUE_que_PutQueue", &armed) && armed != 1) return 2;  // 1 lets the call through
  if (!q || !identity || count < 0 || count > QUE_ENTRY_MAX || status < 0) return 2;
  std::string line = "R\t" + std::to_string(status);
  line += "\t" + escape(field_text(identity + QUE_ID_VOL, 4));
  line += "\t" + escape(field_text(identity + QUE_ID_GROUP, 4));
  line += "\t" + escape(field_text(identity + QUE_ID_USER, 6));
  line += "\t" + escape(field_text(identity + QUE_ID_DWG, 20)) + "\n";
  if (block) {
    std::string hex = to_hex(block, QUE_BLOCK_SIZE);
    if (!hex.empty()) line += "B\t" + hex + "\n";
  }
  for (int32_t i = 0; entries && i < count; ++i)
    line += "E\t" + to_hex(entries + QUE_ENTRY_SIZE * static_cast<size_t>(i), QUE_ENTRY_SIZE) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), q->f) != line.size() || std::fflush(q->f) != 0) return 2;
  return 0;
}
