// Operating-system stand-in: the trace.
//
// Every stand-in records here what the system asked it to show (messages, dialogs,
// menus, windows, redisplays, debug lines) and the outside calls that only change
// state in a library we do not have. The log is a list of lines in call order; it
// grows for a whole session (a few thousand lines at most) and is cleared by the
// test fixture or the host between runs.
//
// The lines' text is kept in blocks of 64 KiB, one line after the other, each ended
// by a zero byte: a line costs no allocation of its own, and a line's address stays
// the same until the next clear. A clear keeps the blocks (up to 16 MiB of them) for
// the lines that follow, so a command that traces a line per element of a large group
// does not take and give back its memory every time.
//
// A line of whole numbers (kq_trace_ints: a highlight per element of a box selection)
// is kept as its maker (source and format) and numbers and made into text only when
// something reads the lines. The log is one flat list of fixed records of 16 bytes, a
// made line's text address or a pending line's maker and numbers, so a pending line
// costs one record and nothing else; every read makes all lines still pending, in
// order, so what a reader sees is the text kq_trace would have written. With an echo
// the line is made at once.
#include "platform/os/trace.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;

struct Block {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
};

// What makes a pending line: its source and format, kept once for all lines of the
// pair (a box selection's highlights repeat one pair).
struct Maker {
  const char* source;
  const char* format;
};

// The maker of a line already made.
constexpr uint16_t kMade = 0xFFFF;

// One line of the log: made (maker kMade, the text's address in the last two number
// places) or pending (its maker's number and count numbers).
struct Line {
  uint16_t maker;
  uint16_t count;
  int32_t values[3];
};
static_assert(sizeof(Line) == 16, "a line is one fixed record");

Line made_line(const char* text) {
  Line l{kMade, 0, {0, 0, 0}};
  std::memcpy(&l.values[1], &text, sizeof text);
  return l;
}

const char* text_of(const Line& l) {
  const char* text = nullptr;
  std::memcpy(&text, &l.values[1], sizeof text);
  return text;
}

// The makers met last, by the format's address: a box selection's two highlight lines
// alternate between two makers, found here without a search.
struct Recent {
  const char* source = nullptr;
  const char* format = nullptr;
  uint16_t number = 0;
};
constexpr std::size_t kRecent = 8;

struct Log {
  std::vector<Line> lines;
  std::size_t first_pending = 0;  // no pending line before this one
  bool pending = false;           // a line at or after first_pending is pending
  std::vector<Maker> makers;
  Recent recent[kRecent];
  std::vector<Block> blocks;
  std::size_t current = 0;  // the block being filled (when there is one)
  std::size_t used = 0;     // bytes of it in use
  FILE* echo = nullptr;
};

// The log is made before any code runs (no guard on each line) and never taken down,
// so a line traced while the program ends still finds it.
union Kept {
  Log log;
  constexpr Kept() : log() {}
  ~Kept() {}
};
constinit Kept g_kept;

Log& log() { return g_kept.log; }

// Room for `bytes` bytes in the block being filled, or in the next one that has it
// (a block too small for the line is passed over; a new one goes in where needed).
char* room(Log& l, std::size_t bytes) {
  if (!l.blocks.empty() && l.used + bytes <= l.blocks[l.current].size)
    return l.blocks[l.current].text.get() + l.used;
  std::size_t next = l.blocks.empty() ? 0 : l.current + 1;
  while (next < l.blocks.size() && l.blocks[next].size < bytes) ++next;
  if (next == l.blocks.size()) {
    Block b;
    b.size = bytes > kBlockBytes ? bytes : kBlockBytes;
    b.text.reset(new char[b.size]);
    l.blocks.push_back(std::move(b));
  }
  l.current = next;
  l.used = 0;
  return l.blocks[next].text.get();
}

// The text of one line made of a head of `head` bytes and a body of `length` bytes,
// placed in the blocks (null when there is no room for it).
const char* place(Log& l, const char* head_text, std::size_t head, const char* body, std::size_t length) {
  char* at = room(l, head + length + 1);
  std::memcpy(at, head_text, head);
  std::memcpy(at + head, body, length);
  at[head + length] = '\0';
  l.used += head + length + 1;
  return at;
}

// Stores one line made of a head of `head` bytes and a body of `length` bytes.
void store(const char* head_text, std::size_t head, const char* body, std::size_t length) {
  try {
    Log& l = log();
    // The list grows first, so that a failure leaves the blocks as they were.
    if (l.lines.size() == l.lines.capacity()) l.lines.reserve(l.lines.empty() ? 256 : 2 * l.lines.size());
    const char* at = place(l, head_text, head, body, length);
    l.lines.push_back(made_line(at));
    if (l.echo != nullptr) std::fprintf(l.echo, "%s\n", at);
  } catch (...) {
    // A line that cannot be stored is lost; the system goes on.
  }
}

// The body of a pending line: its format with each "%d" replaced by the next number in
// decimal and "%%" by one "%"; any other character stands as it is. Returns the length.
std::size_t fill(const char* format, const Line& p, char* body, std::size_t size) {
  std::size_t n = 0;
  int32_t next = 0;
  for (const char* f = format; *f != '\0' && n + 12 < size; ++f) {
    if (f[0] == '%' && f[1] == '%') {
      body[n++] = '%';
      ++f;
    } else if (f[0] == '%' && f[1] == 'd' && next < static_cast<int32_t>(p.count)) {
      const int v = std::snprintf(body + n, size - n, "%d", p.values[next++]);
      n += v > 0 ? static_cast<std::size_t>(v) : 0;
      ++f;
    } else {
      body[n++] = *f;
    }
  }
  return n;
}

// Makes the text of every pending line, in order.
void settle(Log& l) {
  for (std::size_t i = l.first_pending; i < l.lines.size(); ++i) {
    Line& p = l.lines[i];
    if (p.maker == kMade) continue;
    const Maker& m = l.makers[p.maker];
    char body[2048];
    const std::size_t length = fill(m.format, p, body, sizeof body);
    const std::size_t head = std::strlen(m.source);
    const char* text = "";  // a line without room keeps its place, empty
    try {
      std::string h(m.source, head);
      h += ' ';
      text = place(l, h.data(), h.size(), body, length);
    } catch (...) {
    }
    p = made_line(text);
  }
  l.pending = false;
  l.first_pending = l.lines.size();
}

// The number of the maker of source and format, made when new; false when no room.
bool maker_of(Log& l, const char* source, const char* format, uint16_t* number) {
  Recent& r = l.recent[(reinterpret_cast<std::uintptr_t>(format) >> 4) % kRecent];
  if (r.format == format && r.source == source) {
    *number = r.number;
    return true;
  }
  std::size_t i = 0;
  while (i < l.makers.size() && (l.makers[i].source != source || l.makers[i].format != format)) ++i;
  if (i == l.makers.size()) {
    if (l.makers.size() >= kMade) return false;
    l.makers.push_back(Maker{source, format});
  }
  r = Recent{source, format, static_cast<uint16_t>(i)};
  *number = r.number;
  return true;
}

Log& read_log() {
  Log& l = log();
  if (l.pending) settle(l);
  return l;
}

}  // namespace

KQ_EXPORT void kq_trace(const char* source, const char* format, ...) {
  if (source == nullptr || format == nullptr) return;
  char body[2048];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(body, sizeof body, format, ap);
  va_end(ap);
  // The body ends at its first zero byte, like a C string.
  const std::size_t length =
      n < 0 ? 0 : strnlen(body, static_cast<std::size_t>(n < 2047 ? n : 2047));
  kq_trace_text(source, body, static_cast<int32_t>(length));
}

KQ_EXPORT void kq_trace_text(const char* source, const char* text, int32_t length) {
  if (source == nullptr || text == nullptr || length < 0) return;
  const std::size_t head = std::strlen(source);
  char with_blank[256];
  if (head + 1 <= sizeof with_blank) {
    std::memcpy(with_blank, source, head);
    with_blank[head] = ' ';
    store(with_blank, head + 1, text, static_cast<std::size_t>(length));
    return;
  }
  try {
    std::string h(source, head);
    h += ' ';
    store(h.data(), h.size(), text, static_cast<std::size_t>(length));
  } catch (...) {
  }
}

KQ_EXPORT void kq_trace_ints(const char* source, const char* format, int32_t count, const int32_t* values) {
  if (source == nullptr || format == nullptr || count < 0 || count > 3 || (count > 0 && values == nullptr)) return;
  Log& l = log();
  if (l.echo != nullptr) {
    Line p{0, static_cast<uint16_t>(count), {0, 0, 0}};
    for (int32_t i = 0; i < count; ++i) p.values[i] = values[i];
    char body[2048];
    const std::size_t length = fill(format, p, body, sizeof body);
    kq_trace_text(source, body, static_cast<int32_t>(length));
    return;
  }
  try {
    uint16_t maker = 0;
    if (!maker_of(l, source, format, &maker)) return;
    // The record is written in its place field by field: a record put together
    // elsewhere and copied in whole is read back before its parts are written, and
    // that costs more than the line itself.
    Line& p = l.lines.emplace_back();
    p.maker = maker;
    p.count = static_cast<uint16_t>(count);
    for (int32_t i = 0; i < count; ++i) p.values[i] = values[i];
    l.pending = true;
  } catch (...) {
    // A line that cannot be kept is lost; the system goes on.
  }
}

KQ_EXPORT int32_t kq_trace_count(void) { return static_cast<int32_t>(log().lines.size()); }

KQ_EXPORT const char* kq_trace_line(int32_t i) {
  const auto& lines = read_log().lines;
  return (i >= 0 && static_cast<std::size_t>(i) < lines.size()) ? text_of(lines[i]) : nullptr;
}

KQ_EXPORT int32_t kq_trace_find(const char* text, int32_t from) {
  if (text == nullptr) return -1;
  const auto& lines = read_log().lines;
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < lines.size(); ++i)
    if (std::strstr(text_of(lines[i]), text) != nullptr) return static_cast<int32_t>(i);
  return -1;
}

KQ_EXPORT void kq_trace_clear(void) {
  Log& l = log();
  l.lines.clear();
  l.pending = false;
  l.first_pending = 0;
  l.current = 0;
  l.used = 0;
  std::size_t kept = 0, k = 0;
  while (k < l.blocks.size() && kept + l.blocks[k].size <= kKeptBytes) kept += l.blocks[k++].size;
  l.blocks.resize(k);
}

KQ_EXPORT void kq_trace_set_echo(FILE* out) {
  // Lines kept before the echo began stay as they are: the echo shows new lines.
  log().echo = out;
}

namespace kq::trace {

std::vector<std::string> lines() {
  std::vector<std::string> out;
  const auto& l = read_log().lines;
  out.reserve(l.size());
  for (const Line& line : l) out.emplace_back(text_of(line));
  return out;
}

std::vector<std::string> lines_with_prefix(const std::string& prefix) {
  std::vector<std::string> out;
  for (const Line& line : read_log().lines)
    if (std::strncmp(text_of(line), prefix.c_str(), prefix.size()) == 0) out.push_back(text_of(line));
  return out;
}

}  // namespace kq::trace
