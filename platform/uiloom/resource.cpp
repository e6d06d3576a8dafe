// Window toolkit: the resource file parser (format in resource.h).
//
// Two passes: the first reads every line into windows, objects and strings, keeping
// text references as string numbers; the second resolves the references and checks
// the links between objects (menus, groups), so a file may use a string before it
// declares it.
#include "platform/uiloom/resource.h"

#include <cstdlib>
#include <set>

namespace kq::ui {

namespace {

// Five digits at most, so every number up to this bound passes the six-character limit in
// parse_number.
constexpr int kMaxNumber = 99999;
constexpr int kMaxCoord = 10000;
// Counted in bytes, after a trailing carriage return has been dropped.
constexpr std::size_t kMaxLine = 8192;

// Either number or text counts, as literal says. A number stays unresolved until the second pass,
// when every string line has been read.
struct TextRef {
  bool literal = false;
  int number = 0;
  std::string text;
};

// Holds what the second pass still needs: the unresolved label, and the line to name if a
// reference fails. has_label tells a missing label from an empty one.
struct PendingObject {
  ObjectDef def;
  TextRef label;
  bool has_label = false;
  int line = 0;
};

struct PendingWindow {
  WindowDef def;
  TextRef title;
  bool has_title = false;
  int line = 0;
  std::vector<PendingObject> objects;
};

// Accepts plain digits only: no sign, no blank, no empty text. out is written only on success, so
// a caller's default survives a refusal.
bool parse_number(std::string_view s, int lo, int hi, int& out) {
  // Six digits reach 999999 at most, so the sum below cannot overflow an int. Leading zeros count
  // towards the length.
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// Reads exactly n comma-separated numbers. out may be partly filled when it returns false.
bool parse_list(std::string_view s, int n, int* out) {
  for (int i = 0; i < n; ++i) {
    std::size_t comma = s.find(',');
    // The last part takes all that remains, so a surplus comma reaches parse_number and is
    // refused: with n = 2, "40,30,5" leaves "30,5" as the second part.
    std::string_view part = i + 1 < n ? s.substr(0, comma) : s;
    if ((i + 1 < n && comma == std::string_view::npos) || !parse_number(part, 0, kMaxCoord, out[i])) return false;
    if (i + 1 < n) s.remove_prefix(comma + 1);
  }
  return true;
}

// Splits a declaration into words; a quoted value ("...") may hold blanks.
bool split(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A "#" opens a comment only where a word would start; inside a word, as in a#b, it is an
    // ordinary character.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        // The quotes stay in the word, so label="Save as" comes out as one word and parse_text_ref
        // can still tell a literal from a number.
        w.append(line.substr(i, close - i + 1));
        i = close + 1;
      } else {
        w += line[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return true;
}

// Literals are taken as they stand, without unescape; a backslash in them stays a backslash.
bool parse_text_ref(std::string_view v, TextRef& ref) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    ref.literal = true;
    ref.text = std::string(v.substr(1, v.size() - 2));
    // A word such as "a"b"c" starts and ends with a quote but is several pieces run together; the
    // inner quotes give it away.
    return ref.text.find('"') == std::string::npos;
  }
  // Set again because a repeated key reuses the same ref, and a number must replace an earlier
  // literal.
  ref.literal = false;
  return parse_number(v, 1, kMaxNumber, ref.number);
}

// Goes left to right and consumes both characters of a pair, so \\n gives a backslash and an n,
// not a line break. Any other backslash, including one at the end, is kept.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
      out += s[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool kind_of(std::string_view w, Kind& k) {
  static const std::pair<const char*, Kind> kinds[] = {
      {"button", Kind::Button}, {"label", Kind::Label},   {"field", Kind::Field},
      {"password", Kind::Password}, {"text", Kind::Text}, {"list", Kind::List},
      {"radiogroup", Kind::RadioGroup}, {"radio", Kind::Radio}, {"menu", Kind::Menu},
      {"item", Kind::Item}, {"separator", Kind::Separator}};
  for (const auto& [name, kind] : kinds)
    if (w == name) {
      k = kind;
      return true;
    }
  return false;
}

// Always returns false, so a caller can set the error and leave in one statement.
bool fail(std::string& error, int line, const std::string& why) {
  error = "line " + std::to_string(line) + ": " + why;
  return false;
}

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Button: return "button";
    case Kind::Label: return "label";
    case Kind::Field: return "field";
    case Kind::Password: return "password";
    case Kind::Text: return "text";
    case Kind::List: return "list";
    case Kind::RadioGroup: return "radiogroup";
    case Kind::Radio: return "radio";
    case Kind::Menu: return "menu";
    case Kind::Item: return "item";
    case Kind::Separator: return "separator";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

// The pointer points into the windows vector, so it holds only while that vector is neither
// changed nor destroyed. Null when no window has the number.
const WindowDef* ResourceDef::window(int number) const {
  for (const WindowDef& w : windows)
    if (w.number == number) return &w;
  return nullptr;
}

// out is cleared first and filled along the way, so after a failure it may hold part of the file.
// error is written only on failure.
bool parse_resource(std::string_view text, ResourceDef& out, std::string& error) {
  out = ResourceDef{};
  std::vector<PendingWindow> windows;
  // Points into windows, and is null between declarations. A new window is added only while it is
  // null, so growth of the vector cannot leave it dangling.
  PendingWindow* current = nullptr;
  std::vector<std::string> words;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLine) return fail(error, line_no, "line too long");
    if (line.find('\0') != std::string_view::npos) return fail(error, line_no, "NUL byte");
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::string_view body = line.substr(first);
    // Handled before split, because the text is the raw rest of the line: quotes, "#" and runs of
    // blanks belong to it.
    if (body.substr(0, 7) == "string " || body == "string") {
      // A bare "string" has six characters, and substr(7) on it would throw; the minimum gives an
      // empty rest, refused as a bad number.
      std::string_view rest = body.substr(std::min<std::size_t>(7, body.size()));
      std::size_t sp = rest.find(' ');
      int n = 0;
      if (!parse_number(rest.substr(0, sp), 1, kMaxNumber, n)) return fail(error, line_no, "bad string number");
      if (out.strings.count(n)) return fail(error, line_no, "string " + std::to_string(n) + " twice");
      // One blank ends the number and further ones belong to the text. For "string 12 Hello" rest
      // is "12 Hello" and sp is 2. With no blank after the number the string is empty but still
      // declared.
      out.strings[n] = sp == std::string_view::npos ? std::string() : unescape(rest.substr(sp + 1));
      continue;
    }
    if (!split(body, words)) return fail(error, line_no, "quote not closed");
    if (words.empty()) continue;
    const std::string& head = words[0];
    if (head == "window") {
      if (current) return fail(error, line_no, "window inside a window");
      windows.emplace_back();
      current = &windows.back();
      current->line = line_no;
      if (words.size() < 2 || !parse_number(words[1], 1, kMaxNumber, current->def.number))
        return fail(error, line_no, "bad window number");
      // The new window is already in the vector, so it must be left out of the comparison with
      // itself.
      for (const PendingWindow& w : windows)
        if (&w != current && w.def.number == current->def.number) return fail(error, line_no, "window twice");
      for (std::size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "modal") {
          current->def.modal = true;
        } else if (w.rfind("title=", 0) == 0) {
          if (!parse_text_ref(std::string_view(w).substr(6), current->title)) return fail(error, line_no, "bad title");
          current->has_title = true;
        } else if (w.rfind("size=", 0) == 0) {
          int wh[2];
          // parse_list allows 0, which suits a position but not a window's size, hence the extra
          // tests.
          if (!parse_list(std::string_view(w).substr(5), 2, wh) || wh[0] == 0 || wh[1] == 0)
            return fail(error, line_no, "bad size");
          current->def.width = wh[0];
          current->def.height = wh[1];
        } else {
          return fail(error, line_no, "unknown window key " + w);
        }
      }
      continue;
    }
    if (head == "end") {
      if (!current || words.size() != 1) return fail(error, line_no, "end without a window");
      current = nullptr;
      continue;
    }
    Kind kind;
    if (!kind_of(head, kind)) return fail(error, line_no, "unknown declaration " + head);
    if (!current) return fail(error, line_no, "object outside a window");
    PendingObject obj;
    obj.def.kind = kind;
    obj.line = line_no;
    std::size_t i = 1;
    // A separator keeps number 0. Since declared numbers start at 1, separators never clash in the
    // duplicate check, which covers the objects of all kinds in the window.
    if (kind != Kind::Separator) {
      if (words.size() < 2 || !parse_number(words[1], 1, kMaxNumber, obj.def.number))
        return fail(error, line_no, "bad object number");
      for (const PendingObject& o : current->objects)
        if (o.def.number == obj.def.number) return fail(error, line_no, "object " + words[1] + " twice");
      i = 2;
    }
    for (; i < words.size(); ++i) {
      std::string_view w = words[i];
      if (w == "on") {
        obj.def.on = true;
      } else if (w == "default") {
        obj.def.is_default = true;
      } else if (w.substr(0, 6) == "label=") {
        if (!parse_text_ref(w.substr(6), obj.label)) return fail(error, line_no, "bad label");
        obj.has_label = true;
      } else if (w.substr(0, 3) == "at=") {
        int g[4];
        if (!parse_list(w.substr(3), 4, g)) return fail(error, line_no, "bad geometry");
        obj.def.x = g[0], obj.def.y = g[1], obj.def.w = g[2], obj.def.h = g[3];
      } else if (w.substr(0, 5) == "menu=") {
        if (!parse_number(w.substr(5), 1, kMaxNumber, obj.def.menu)) return fail(error, line_no, "bad menu");
      } else if (w.substr(0, 4) == "max=") {
        if ((kind != Kind::Field && kind != Kind::Password) || !parse_number(w.substr(4), 1, 10000, obj.def.max_chars))
          return fail(error, line_no, "bad max");
      } else if (w.substr(0, 6) == "group=") {
        if (!parse_number(w.substr(6), 1, kMaxNumber, obj.def.group)) return fail(error, line_no, "bad group");
      } else {
        return fail(error, line_no, "unknown key " + std::string(w));
      }
    }
    // 0 can only mean that the key was absent, as menu= and group= accept nothing below 1.
    if ((kind == Kind::Item || kind == Kind::Separator) && obj.def.menu == 0)
      return fail(error, line_no, "item without menu=");
    if (kind == Kind::Radio && obj.def.group == 0) return fail(error, line_no, "radio without group=");
    current->objects.push_back(std::move(obj));
  }
  // Names the line that opened the window, since the end of the file would not show which one was
  // left open.
  if (current) return fail(error, current->line, "window without end");

  // Copies the text, so windows and objects do not depend on the strings map afterwards.
  auto resolve = [&](const TextRef& ref, std::string& into) {
    if (ref.literal) {
      into = ref.text;
      return true;
    }
    auto it = out.strings.find(ref.number);
    if (it == out.strings.end()) return false;
    into = it->second;
    return true;
  };
  for (PendingWindow& pw : windows) {
    if (pw.has_title && !resolve(pw.title, pw.def.title)) return fail(error, pw.line, "title string not found");
    // Collected over the whole window before any check, so an item may stand before its menu and a
    // radio before its group. The sets are made afresh per window: a menu of another window does
    // not count.
    std::set<int> menus, groups;
    for (const PendingObject& o : pw.objects) {
      if (o.def.kind == Kind::Menu) menus.insert(o.def.number);
      if (o.def.kind == Kind::RadioGroup) groups.insert(o.def.number);
    }
    for (PendingObject& o : pw.objects) {
      if (o.has_label && !resolve(o.label, o.def.label)) return fail(error, o.line, "label string not found");
      if ((o.def.kind == Kind::Item || o.def.kind == Kind::Separator) && !menus.count(o.def.menu))
        return fail(error, o.line, "menu not in the window");
      if (o.def.kind == Kind::Radio && !groups.count(o.def.group)) return fail(error, o.line, "group not in the window");
      // Added in file order, which places menu items and separators.
      pw.def.objects.push_back(o.def);
    }
    out.windows.push_back(std::move(pw.def));
  }
  return true;
}

}  // namespace kq::ui
