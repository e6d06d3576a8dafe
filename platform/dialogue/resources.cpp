// Dialogue stand-in: the resource files of the product folder that the pop-up layer
// and the text catalogue read (dlg/windows.dlg and dlg/texts.cat).
//
// Both are plain text, one statement a line, '#' to the end of a line a comment, words
// separated by blanks, a double-quoted word may hold blanks (no escapes):
//
//   windows.dlg   window NUMBER X Y WIDTH HEIGHT "TITLE"      a definition; its frame
//                 OBJECT KIND X Y WIDTH HEIGHT [OPTION...] ["LABEL"]
//                 end                                         ends the definition
//     KIND   TA PBT RBT PA KEY LST DA; OPTION hidden, grey, multi (a list that keeps
//            several lines highlighted), nls (double-byte key-in), max=N (key-in length)
//   texts.cat     block NUMBER  /  NUMBER "TEXT"  /  end
//
// Windows are numbered 0-999 (0 is the drafting screen), objects 1-999 (object 0 is
// the frame of the window line), blocks 1-63, texts 1-4095 of at most 512 bytes. The
// readers check everything and stop at the first wrong line with "file:line: what";
// nothing read so far is kept then. Definitions are read once per folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"

namespace kq::pop {
namespace {

Definitions& defs() {
  static Definitions d;
  return d;
}
Catalogue& cat() {
  static Catalogue c;
  return c;
}
std::string& load_error() {
  static std::string e;
  return e;
}

struct Kind {
  const char* word;
  int32_t kind;
};
constexpr Kind kKinds[] = {{"TA", KQ_POP_TA},   {"PBT", KQ_POP_PBT}, {"RBT", KQ_POP_RBT}, {"PA", KQ_POP_PA},
                           {"KEY", KQ_POP_KEY}, {"LST", KQ_POP_LST}, {"DA", KQ_POP_DA}, {"SB", KQ_POP_SB}};

// Splits one line into words; false on an unclosed quote. Quoted words keep a
// leading '"' marker so that a label can be told from an option.
bool split(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      words.push_back("\"" + std::string(line.substr(i + 1, end - i - 1)));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

bool number(const std::string& w, int32_t lo, int32_t hi, int32_t& out) {
  if (w.empty() || w.size() > 9 || w[0] == '"') return false;
  std::size_t k = w[0] == '-' ? 1 : 0;
  if (k == w.size()) return false;
  for (std::size_t j = k; j < w.size(); ++j)
    if (w[j] < '0' || w[j] > '9') return false;
  long v = std::strtol(w.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool quoted(const std::string& w) { return !w.empty() && w[0] == '"'; }

// Walks the lines of text, calling fn(words, line number) for each non-empty one;
// stops at the first false.
template <typename Fn>
bool each_line(std::string_view text, const std::string& name, std::string& error, Fn fn) {
  int line_no = 0;
  std::size_t at = 0;
  std::vector<std::string> words;
  while (at <= text.size()) {
    std::size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    ++line_no;
    auto fail = [&](const std::string& what) {
      error = name + ":" + std::to_string(line_no) + ": " + what;
      return false;
    };
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
    if (!split(line, words)) return fail("a quote is not closed");
    if (!words.empty()) {
      std::string what = fn(words, line_no);
      if (!what.empty()) return fail(what);
    }
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return true;
}

std::string read_rect(const std::vector<std::string>& w, std::size_t from, Rect& r) {
  if (w.size() < from + 4) return "a rectangle needs X Y WIDTH HEIGHT";
  if (!number(w[from], -32768, 32767, r.x) || !number(w[from + 1], -32768, 32767, r.y) ||
      !number(w[from + 2], 0, 32767, r.w) || !number(w[from + 3], 0, 32767, r.h))
    return "a rectangle value is not a number in range";
  return "";
}

}  // namespace

bool parse_windows(std::string_view text, const std::string& name, Definitions& out, std::string& error) {
  Definitions read;
  WindowDef* open = nullptr;
  int open_line = 0;
  bool ok = each_line(text, name, error, [&](const std::vector<std::string>& w, int line) -> std::string {
    if (w[0] == "window") {
      if (open != nullptr) return "window " + std::to_string(open->number) + " has no end";
      WindowDef d;
      if (w.size() != 7 || !quoted(w[6])) return "window needs NUMBER X Y WIDTH HEIGHT \"TITLE\"";
      if (!number(w[1], 0, 999, d.number)) return "window number is not 0-999";
      if (read.count(d.number) != 0) return "window " + w[1] + " is defined twice";
      std::string r = read_rect(w, 2, d.frame);
      if (!r.empty()) return r;
      d.title = w[6].substr(1);
      d.line = line;
      Object frame;
      frame.kind = KQ_POP_FRAME;
      frame.rect = d.frame;
      frame.label = d.title;
      d.objects[0] = frame;
      open = &(read[d.number] = d);
      open_line = line;
      return "";
    }
    if (w[0] == "end") {
      if (open == nullptr || w.size() != 1) return "end without a window";
      open = nullptr;
      return "";
    }
    if (open == nullptr) return "object outside a window, or an unknown statement";
    int32_t n = 0;
    if (!number(w[0], 1, 999, n)) return "object number is not 1-999";
    if (open->objects.count(n) != 0) return "object " + w[0] + " is defined twice";
    if (w.size() < 6) return "object needs NUMBER KIND X Y WIDTH HEIGHT";
    Object o;
    bool known = false;
    for (const Kind& k : kKinds)
      if (w[1] == k.word) {
        o.kind = k.kind;
        known = true;
      }
    if (!known) return "unknown object kind " + w[1];
    std::string r = read_rect(w, 2, o.rect);
    if (!r.empty()) return r;
    for (std::size_t i = 6; i < w.size(); ++i) {
      const std::string& opt = w[i];
      if (quoted(opt)) {
        if (i + 1 != w.size()) return "the label must come last";
        o.label = opt.substr(1);
      } else if (opt == "hidden") {
        o.visible = false;
      } else if (opt == "grey") {
        o.enabled = false;
      } else if (opt == "multi" && o.kind == KQ_POP_LST) {
        o.multi = true;
      } else if (opt == "nls" && o.kind == KQ_POP_KEY) {
        o.nls = 1;
      } else if (opt.rfind("max=", 0) == 0 && o.kind == KQ_POP_KEY) {
        if (!number(opt.substr(4), 1, KQ_POP_KEYIN_MAX, o.keyin_max)) return "max= is not 1-256";
      } else {
        return "unknown option " + opt;
      }
    }
    open->objects[n] = o;
    return "";
  });
  if (ok && open != nullptr) {
    error = name + ":" + std::to_string(open_line) + ": window " + std::to_string(open->number) + " has no end";
    ok = false;
  }
  if (ok) out = std::move(read);
  return ok;
}

bool parse_texts(std::string_view text, const std::string& name, Catalogue& out, std::string& error) {
  Catalogue read;
  int32_t block = 0;
  int block_line = 0;
  bool ok = each_line(text, name, error, [&](const std::vector<std::string>& w, int line) -> std::string {
    if (w[0] == "block") {
      if (block != 0) return "block " + std::to_string(block) + " has no end";
      if (w.size() != 2 || !number(w[1], 1, 63, block)) return "block needs a number 1-63";
      block_line = line;
      return "";
    }
    if (w[0] == "end") {
      if (block == 0 || w.size() != 1) return "end without a block";
      block = 0;
      return "";
    }
    if (block == 0) return "text outside a block, or an unknown statement";
    int32_t n = 0;
    if (w.size() != 2 || !quoted(w[1])) return "text needs NUMBER \"TEXT\"";
    if (!number(w[0], 1, 4095, n)) return "text number is not 1-4095";
    if (w[1].size() - 1 > 512) return "text longer than 512 bytes";
    if (!read.emplace(std::make_pair(block, n), w[1].substr(1)).second) return "text " + w[0] + " is defined twice";
    return "";
  });
  if (ok && block != 0) {
    error = name + ":" + std::to_string(block_line) + ": block " + std::to_string(block) + " has no end";
    ok = false;
  }
  if (ok) out = std::move(read);
  return ok;
}

const Definitions& definitions() { return defs(); }
const Catalogue& catalogue() { return cat(); }

}  // namespace kq::pop

namespace {

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

KQ_EXPORT int32_t kq_pop_load(const char* folder) {
  using namespace kq::pop;
  try {
    std::string& err = load_error();
    err.clear();
    if (folder == nullptr) {
      err = "no folder";
      return -1;
    }
    std::string base = folder;
    std::string wtext, ttext;
    if (!read_file(base + "/windows.dlg", wtext) || !read_file(base + "/texts.cat", ttext)) {
      err = base + ": windows.dlg or texts.cat cannot be read";
      kq_trace("pop", "definitions not read: %s", err.c_str());
      return -1;
    }
    Definitions d;
    Catalogue c;
    if (!parse_windows(wtext, "windows.dlg", d, err) || !parse_texts(ttext, "texts.cat", c, err)) {
      kq_trace("pop", "definitions refused: %s", err.c_str());
      std::size_t colon = err.find(':');
      return colon == std::string::npos ? -1 : std::atoi(err.c_str() + colon + 1);
    }
    defs() = std::move(d);
    cat() = std::move(c);
    return 0;
  } catch (...) {
    return -1;
  }
}

KQ_EXPORT const char* kq_pop_load_error(void) { return kq::pop::load_error().c_str(); }
