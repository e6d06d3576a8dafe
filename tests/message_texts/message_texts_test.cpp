// Every message, dialog and text number the libraries can show has a text in the
// bundled catalogue (share/dlg/texts.cat). The numbers are collected from the sources
// of src/, platform/ and host/ as the code writes them, at every call of the dialogue
// layer that takes a number (DLM_msg_pcmsgxb(block, n), DLM_msg_pcmsg(n) and its
// kin, the dialogs, the field clears, DLM_text_gettext(n)), and in the parts library
// also as packed literals (0x11c0001f, 0x21c447d3, 0x3200012d: class, block and
// number) and calls of its number helpers (line7(31), msg25(80), txt8(102), a
// `constexpr uint32_t NAME(n) { return BASE | n; }` or a function of a file that packs
// one of its parameters itself). A function that hands one of its parameters on to
// such a call in the number's place is such a call itself (kqty2's message(n), which
// shows block 24). A call's argument gives its numbers: a literal, the literals a
// conditional chooses between (`c ? 43 : 42`), an element of a table of the file
// (`kMsg[k]`: every number of the table), or, for a variable, every literal the same
// file assigns to it (`case 25: number = 34;`), following a parameter that hands its
// number on to the calls that pass it. A call without a block of its own shows the
// block the running command holds open: the one the file opens around it, else the one
// the library's commands run under (kBlocks). A packed block of 0 is block 7 for
// messages and dialogs and block 8 for texts, as the parts message helpers read it.
// A call the scan cannot read fails the test, as a number without a text does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"

namespace {

namespace fs = std::filesystem;

struct Use {
  int32_t block, number;
  std::string where;
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text without its comments (each comment's line breaks kept, so that lines still
// count), string and character literals left as they are.
std::string code_of(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const bool word_before = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    if (c == 'R' && !word_before && i + 1 < text.size() && text[i + 1] == '"') {
      // A raw string: R"delimiter( ... )delimiter".
      const std::size_t open = text.find('(', i + 2);
      const std::string close = ")" + text.substr(i + 2, open == std::string::npos ? 0 : open - i - 2) + "\"";
      const std::size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
      const std::size_t j = end == std::string::npos ? text.size() : end + close.size();
      out.append(text, i, j - i);
      i = j;
    } else if (c == '\'' && word_before && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
      ++i;  // a digit separator
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      out.append(text, i, j - i);
      i = j;
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (; i < stop; ++i)
        if (text[i] == '\n') out += '\n';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

int line_of(const std::string& text, std::size_t at) {
  int n = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) n += text[i] == '\n';
  return n;
}

// Block and number of a packed number; number 0 is a base, not a message.
bool decode(uint32_t v, int32_t* block, int32_t* number) {
  const uint32_t cls = (v >> 28) & 0x7;
  *number = static_cast<int32_t>(v & 0xfff);
  *block = static_cast<int32_t>((v >> 22) & 0x3f);
  if (cls < 1 || cls > 3 || *number == 0) return false;
  if (*block == 0) *block = cls == 3 ? 8 : 7;
  return true;
}

// The argument of a call starting at the '(' at open, up to its matching ')'.
std::string argument(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
    if (i - open > 4000) break;  // no call's arguments run this long: a parenthesis the scan misread
  }
  return "";
}

// The numbers an argument stands for (empty when it cannot be read).
// The arguments of a call, split at the commas outside parentheses.
std::vector<std::string> split(const std::string& args) {
  std::vector<std::string> out(1);
  int depth = 0;
  for (char c : args) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// within: the function whose call is read (never taken for a function that hands on).
std::vector<int32_t> numbers_of(const std::string& arg, const std::string& file, const std::string& within,
                                int depth = 0) {
  std::vector<int32_t> out;
  static const std::regex whole(R"(^\s*(\d+)u?\s*$)"), ident(R"(^\s*([A-Za-z_]\w*)\s*$)"),
      chosen(R"([?:]\s*(\d+))"), element(R"(^\s*([A-Za-z_]\w*)\s*\[[^\]]*\]\s*$)"), literal(R"(\d+)");
  std::smatch m;
  if (std::regex_match(arg, m, whole)) return {std::stoi(m[1])};
  if (std::regex_match(arg, m, element)) {
    // An element of a table of the file: every number of the table.
    const std::regex table("\\b" + m[1].str() + R"(\s*\[[^\]]*\]\s*=\s*\{([^}]*)\})");
    std::smatch t;
    if (!std::regex_search(file, t, table)) return out;
    const std::string list = t[1].str();
    for (std::sregex_iterator it(list.begin(), list.end(), literal), end; it != end; ++it)
      out.push_back(std::stoi(it->str()));
    return out;
  }
  if (arg.find('?') != std::string::npos) {
    for (std::sregex_iterator it(arg.begin(), arg.end(), chosen), end; it != end; ++it)
      out.push_back(std::stoi((*it)[1]));
    return out;
  }
  if (std::regex_match(arg, m, ident)) {
    const std::string name = m[1].str();
    const std::regex assigned("\\b" + name + R"(\s*=\s*(\d+)\s*[;,])");
    for (std::sregex_iterator it(file.begin(), file.end(), assigned), end; it != end; ++it)
      out.push_back(std::stoi((*it)[1]));
    if (out.empty() && depth < 2) {
      // A parameter of a function of the file that hands its number on: the numbers
      // its calls pass in that place.
      const std::regex defined(R"(\b(\w+)\s*\(([^()]*\bu?int32_t\s+))" + name + R"(\b[^()]*\)\s*\{)");
      for (std::sregex_iterator di(file.begin(), file.end(), defined), dend; di != dend; ++di) {
        const std::smatch& d = *di;
        const std::string fn = d[1].str();
        if (fn == within) continue;
        const std::size_t index = static_cast<std::size_t>(std::count(d[2].first, d[2].second, ','));
        const std::regex call("\\b" + fn + R"(\s*\()");
        for (std::sregex_iterator it(file.begin(), file.end(), call), end; it != end; ++it) {
          const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
          const std::vector<std::string> args = split(argument(file, open));
          if (args.size() <= index || args[index].find("int32_t") != std::string::npos) continue;
          for (int32_t n : numbers_of(args[index], file, fn, depth + 1)) out.push_back(n);
        }
      }
    }
  }
  return out;
}

// Block and number of a message of a block given by its number.
bool plain(int32_t block, int32_t number, int32_t* b, int32_t* n) {
  if (block < 1 || block > 63 || number < 1 || number > 4095) return false;
  *b = block;
  *n = number;
  return true;
}

// The dialogue calls that take a number: where the number is among the arguments, and
// where the block comes from (an argument, or the message or text block the running
// command holds open).
enum class From { Argument, MessageBlock, TextBlock, Packed };
struct Call {
  From from;
  std::size_t number;  // the argument holding the number
  std::size_t block;   // From::Argument: the argument holding the block
  uint32_t base;       // From::Packed: the class and block bits the number joins
  std::string scope;   // where the name means this call: a folder or file; empty everywhere
};

// The message and text blocks a library's commands hold open while the calls of a file
// run, when the file opens none around them: the parts entry opens 7 and text block 8;
// the boundary dialogue runs under block 24, which the contour definition and the
// analyses open before they call it; the analysis entry opens 16 (its texts are block
// 12, opened by the analyzers); show and erase 19; the group command 11, inside which
// the sets, attributes and cut and paste run.
struct Blocks {
  const char* folder;
  int32_t message, text;
};
constexpr Blocks kBlocks[] = {
    {"src/kqparts1/", 7, 8}, {"src/kqty2/", 24, 0}, {"src/kqfk2/fkan1/", 16, 12},
    {"src/kqfk2/fksh1/", 19, 0}, {"src/kqgp2/", 11, 0},
};

// The files that turn a packed message number into its block and number: their calls
// pass what the packing sites name (every packed number is collected where it is written).
const std::set<std::string> kDecoders = {"src/kqparts1/parts/messages.cpp", "src/kqparts1/parts/message_numbers.cpp"};

// The block an argument names: a literal, or a constant of the file or of a header of
// its library (`constexpr int32_t kBlock = 11;`).
std::vector<int32_t> block_of(const std::string& arg, const std::string& name, const std::string& text);

// Numbers the code computes, by the file and the argument that computes them.
struct Computed {
  const char* file;
  const char* argument;
  std::vector<int32_t> numbers;
};
const std::vector<Computed> kComputed = {
    // The summation's prompts for the first, second and third note (k 0 to 2).
    {"src/kqfk2/fkan1/mass_sum.cpp", "215 + k", {215, 216, 217}},
    // The part kinds' labels (kind_text's table in part_analysis.cpp).
    {"src/kqfk2/fkan1/result_window.cpp", "kind_text(element)", {73, 74, 75}},
    // The labels C_fkan1_elmpop_note is given (element_texts.cpp).
    {"src/kqfk2/fkan1/result_window.cpp", "label", {12, 68, 69, 72, 141, 142}},
    // The section note's 22 values: 78 + i for the first 13, 98, then 150 on.
    {"src/kqfk2/fkan1/section_note.cpp", "value_message(i)",
     {78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 98, 150, 151, 152, 153, 154, 155, 156, 157}},
    // The box state, which is the number of its prompt: first corner, second, adjusting.
    {"src/kqfk2/fksh1/erase_area.cpp", "GPCOM.w[76]", {34, 35, 36}},
    // The refusals of an erase pick (refusal()).
    {"src/kqfk2/fksh1/erase_pick.cpp", "msg", {30, 63, 64, 65, 66, 67, 68, 69}},
    // The failures of a paste (paste_failure_message()).
    {"src/kqgp2/fkgp2/paste_command.cpp", "message", {301, 307, 319, 332, 336, 337, 338}},
    // A set name the key-in refuses (read_set_name: 8 or 98).
    {"src/kqgp2/fkgp3/set_create.cpp", "r", {8, 98}},
    {"src/kqgp2/fkgp3/set_show.cpp", "r", {8, 98}},
};

// The block a call at `at` of a file runs under: the innermost block the file opens
// around it (DLM_msg_setblock / DLM_text_setblock up to the matching end), else the
// library's; 0 when none is known.
int32_t block_at(const std::string& name, const std::string& text, std::size_t at, bool texts) {
  static const std::regex msg(R"(\bDLM_msg_(set|end)block\s*\(\s*(\w+)\s*\))"),
      txt(R"(\bDLM_text_(set|end)block\s*\(\s*(\w+)\s*\))");
  std::vector<int32_t> open;
  for (std::sregex_iterator it(text.begin(), text.end(), texts ? txt : msg), end; it != end; ++it) {
    if (static_cast<std::size_t>(it->position()) >= at) break;
    const std::vector<int32_t> b = block_of((*it)[2].str(), name, text);
    if ((*it)[1] == "set") open.push_back(b.size() == 1 ? b[0] : 0);
    else if (!open.empty()) open.pop_back();
  }
  if (!open.empty()) return open.back();
  for (const Blocks& b : kBlocks)
    if (name.rfind(b.folder, 0) == 0) return texts ? b.text : b.message;
  return 0;
}

// The sources read, by path from the top of the tree.
std::map<std::string, std::string>& sources() {
  static std::map<std::string, std::string> files;
  return files;
}

std::string library_of(const std::string& name) {
  const std::size_t a = name.find('/'), b = a == std::string::npos ? a : name.find('/', a + 1);
  return b == std::string::npos ? name : name.substr(0, b + 1);
}

std::vector<int32_t> block_of(const std::string& arg, const std::string& name, const std::string& text) {
  std::vector<int32_t> b = numbers_of(arg, text, "");
  if (!b.empty()) return b;
  const std::string library = library_of(name);
  for (const auto& [other, words] : sources())
    if (other.rfind(library, 0) == 0 && other.size() > 2 && other.compare(other.size() - 2, 2, ".h") == 0 &&
        (b = numbers_of(arg, words, "")).size() == 1)
      return b;
  return b;
}

std::vector<Use> numbers_in_sources(std::vector<std::string>* unread) {
  std::map<std::string, std::string>& files = sources();
  files.clear();
  for (const char* top : {"src", "platform", "host"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(KQ_SOURCE_DIR) / top)) {
      const std::string ext = e.path().extension().string();
      const std::string name = fs::relative(e.path(), KQ_SOURCE_DIR).string();
      // The dialogue layer defines the calls; it passes on what it is given.
      if (name.rfind("platform/dialogue/", 0) == 0) continue;
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files[name] = code_of(read(e.path()));
    }
  }
  std::multimap<std::string, Call> calls = {
      {"DLM_msg_pcmsgxb", {From::Argument, 1, 0, 0, ""}},  {"DLM_msg_msgboxxb", {From::Argument, 1, 0, 0, ""}},
      {"DLM_msg_clrfldb", {From::Argument, 1, 0, 0, ""}},  {"DLM_msg_pcmsg", {From::MessageBlock, 0, 0, 0, ""}},
      {"DLM_msg_pcmsgi", {From::MessageBlock, 0, 0, 0, ""}}, {"DLM_msg_pcmsgd", {From::MessageBlock, 0, 0, 0, ""}},
      {"DLM_msg_pcmsgc", {From::MessageBlock, 0, 0, 0, ""}}, {"DLM_msg_pcmsga", {From::MessageBlock, 0, 0, 0, ""}},
      {"DLM_msg_msgbox", {From::MessageBlock, 0, 0, 0, ""}}, {"DLM_msg_clrfld", {From::MessageBlock, 0, 0, 0, ""}},
      {"DLM_text_gettext", {From::TextBlock, 0, 0, 0, ""}}, {"DLM_text_gettextx", {From::TextBlock, 0, 0, 0, ""}},
  };
  // The parts library's number helpers: `constexpr uint32_t NAME(n) { return BASE | n; }`
  // of the library, and a function of a file that packs one of its parameters itself.
  static const std::regex helper(
      R"(constexpr\s+uint32_t\s+(\w+)\s*\(\s*u?int32_t\s+\w+\s*\)\s*\{\s*return\s+0x([0-9a-fA-F]+)u?\s*\|)"),
      packing(R"(\b(\w+)\s*\(([^(){};]*?)\bu?int32_t\s+(\w+)\s*[,)][^{};]*\{[^{}]*?0x([1-3]0{7})u?\s*\|\s*(?:static_cast<uint32_t>\()?\s*\3\b)");
  for (const auto& [name, text] : files) {
    for (std::sregex_iterator it(text.begin(), text.end(), helper), end; it != end; ++it)
      calls.insert({(*it)[1], Call{From::Packed, 0, 0, static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16)), library_of(name)}});
    for (std::sregex_iterator it(text.begin(), text.end(), packing), end; it != end; ++it) {
      const std::string params = (*it)[2].str();
      calls.insert({(*it)[1], Call{From::Packed, static_cast<std::size_t>(std::count(params.begin(), params.end(), ',')), 0,
                                   static_cast<uint32_t>(std::stoul((*it)[4], nullptr, 16)), name}});
    }
  }
  // A function that hands one of its parameters to a call in the number's place is a
  // call of the same kind for its own callers in the library (kqty2's message(n),
  // C_bnd_msgbnd(n)); followed until no new one appears.
  // Whether a name already means a call where a file lies.
  const auto known = [&](const std::string& fn, const std::string& where) {
    for (auto [c, end] = calls.equal_range(fn); c != end; ++c)
      if (c->second.scope.empty() || where.rfind(c->second.scope, 0) == 0) return true;
    return false;
  };
  static const std::regex defined(R"(\b(\w+)\s*\(([^(){};]*)\)\s*(?:const\s*)?\{)"),
      param(R"(\bu?int32_t\s+(\w+)\s*$)"), blank(R"(\s)");
  // The calls inside such functions: their numbers are those their callers pass.
  std::set<std::pair<std::string, std::size_t>> inner;
  for (bool grown = true; grown;) {
    grown = false;
    std::vector<std::pair<std::string, Call>> found;
    for (const auto& [name, text] : files) {
      if (kDecoders.count(name) != 0) continue;
      // Only a file that makes one of the calls can define a function that hands on.
      bool calling = false;
      for (auto c = calls.begin(); c != calls.end() && !calling; ++c)
        calling = c->second.from != From::Packed && text.find(c->first) != std::string::npos;
      if (!calling) continue;
      for (std::sregex_iterator di(text.begin(), text.end(), defined), dend; di != dend; ++di) {
        const std::string fn = (*di)[1].str();
        if (known(fn, name) || fn == "if" || fn == "for" || fn == "while" || fn == "switch") continue;
        const std::vector<std::string> params = split((*di)[2].str());
        const std::size_t body = static_cast<std::size_t>(di->position() + di->length() - 1);
        std::size_t close = body;
        for (int depth = 0; close < text.size(); ++close) {
          if (text[close] == '{') ++depth;
          if (text[close] == '}' && --depth == 0) break;
        }
        const std::string inside = text.substr(body, close - body);
        bool taken = false;
        for (std::size_t p = 0; p < params.size() && !taken; ++p) {
          std::smatch pm;
          if (!std::regex_search(params[p], pm, param)) continue;
          for (auto c = calls.begin(); c != calls.end() && !taken; ++c) {
            if (c->second.from == From::Packed || inside.find(c->first) == std::string::npos) continue;
            if (!c->second.scope.empty() && name.rfind(c->second.scope, 0) != 0) continue;
            const std::regex call("\\b" + c->first + R"(\s*\()");
            for (std::sregex_iterator it(inside.begin(), inside.end(), call), end; it != end && !taken; ++it) {
              const std::vector<std::string> args =
                  split(argument(inside, static_cast<std::size_t>(it->position() + it->length() - 1)));
              if (args.size() <= c->second.number || std::regex_replace(args[c->second.number], blank, "") != pm[1].str())
                continue;
              Call w = c->second;
              w.number = p;
              // A function of the library's C_ names serves the whole library; any
              // other one its own folder (kqty2's bnd/ and kqgp2's fkgp4/ each have a
              // message(n) of their own).
              w.scope = fn.rfind("C_", 0) == 0 ? library_of(name) : name.substr(0, name.rfind('/') + 1);
              if (w.from == From::Argument && w.block != SIZE_MAX) {
                // The block the inner call names becomes the helper's own.
                const std::vector<int32_t> blk = block_of(args[c->second.block], name, text);
                if (blk.size() != 1) continue;
                w.base = static_cast<uint32_t>(blk[0]);
                w.block = SIZE_MAX;
              }
              found.push_back({fn, w});
              inner.insert({name, body + static_cast<std::size_t>(it->position())});
              taken = true;
            }
          }
        }
      }
    }
    for (const auto& [fn, w] : found) {
      if (known(fn, w.scope)) continue;
      calls.insert({fn, w});
      grown = true;
    }
  }
  std::vector<Use> uses;
  static const std::regex packed(R"(\b0x([1-3][0-9a-fA-F]{7})u?\b)");
  for (const auto& [name, text] : files) {
    if (name.rfind("src/kqparts1/", 0) == 0) {
      for (std::sregex_iterator it(text.begin(), text.end(), packed), end; it != end; ++it) {
        int32_t block = 0, number = 0;
        if (decode(static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)), &block, &number))
          uses.push_back({block, number, name + ":" + std::to_string(line_of(text, static_cast<std::size_t>(it->position())))});
      }
    }
    for (const auto& [h, use] : calls) {
      if (!use.scope.empty() && name.rfind(use.scope, 0) != 0) continue;
      if (text.find(h) == std::string::npos) continue;
      const std::regex call("\\b" + h + R"(\s*\()");
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
        const std::string all = argument(text, open);
        const std::string where = name + ":" + std::to_string(line_of(text, open));
        if (all.find("int32_t") != std::string::npos) continue;  // the function's own definition
        if (inner.count({name, static_cast<std::size_t>(it->position())}) != 0) continue;
        // A member or a namespace's own function of the same name is another function.
        if (it->position() > 0 && (text[static_cast<std::size_t>(it->position() - 1)] == '.' ||
                                   text[static_cast<std::size_t>(it->position() - 1)] == '>'))
          continue;
        const std::vector<std::string> args = split(all);
        if (args.size() <= use.number) continue;  // a function of the same name that takes fewer
        const std::string& arg = args[use.number];
        std::vector<int32_t> ns = numbers_of(arg, text, h);
        int32_t block = 0;
        if (use.from == From::Argument) {
          const std::vector<int32_t> b = use.block == SIZE_MAX ? std::vector<int32_t>{static_cast<int32_t>(use.base)}
                                                                : block_of(args[use.block], name, text);
          if (b.size() == 1) block = b[0];
        } else if (use.from != From::Packed) {
          block = block_at(name, text, open, use.from == From::TextBlock);
        }
        if (ns.empty()) {
          for (const Computed& c : kComputed)
            if (name == c.file && all.find(c.argument) != std::string::npos) ns = c.numbers;
        }
        if (ns.empty() || (use.from != From::Packed && block == 0)) {
          if (kDecoders.count(name) == 0) unread->push_back(where + " " + h + "(" + all + ")");
          continue;
        }
        for (int32_t n : ns) {
          int32_t b = 0, number = 0;
          const bool ok = use.from == From::Packed ? decode(use.base | static_cast<uint32_t>(n), &b, &number)
                                                   : plain(block, n, &b, &number);
          if (ok) uses.push_back({b, number, where});
        }
      }
    }
  }
  // Numbers the code computes: the parameter window's texts of the dimension classes
  // -4 to -1 (315 + class).
  for (int32_t n = 311; n <= 314; ++n) uses.push_back({8, n, "src/kqparts1/previews/parametric_window.cpp (315 + class)"});
  return uses;
}

TEST(MessageTexts, EveryNumberTheLibrariesShowHasACatalogueText) {
  const std::string folder = std::string(KQ_SOURCE_DIR) + "/share/dlg";
  ASSERT_EQ(kq_pop_load(folder.c_str()), 0) << kq_pop_load_error();
  const auto& texts = kq::pop::catalogue();
  std::vector<std::string> unread;
  const std::vector<Use> uses = numbers_in_sources(&unread);
  ASSERT_GT(uses.size(), 200u) << "the sources were read";
  EXPECT_TRUE(unread.empty()) << "numbers the scan cannot read: " << ::testing::PrintToString(unread);
  std::set<std::pair<int32_t, int32_t>> reported;
  std::string missing;
  for (const Use& u : uses) {
    if (texts.count({u.block, u.number}) != 0 || !reported.insert({u.block, u.number}).second) continue;
    missing += "  " + std::to_string(u.block) + "/" + std::to_string(u.number) + " (" + u.where + ")\n";
  }
  EXPECT_TRUE(missing.empty()) << "numbers without a text in share/dlg/texts.cat:\n" << missing;
}

// The prompt every list window shows (the tree, the library list, the view list and the
// format windows) speaks of no one window.
TEST(MessageTexts, TheListWindowsPromptFitsEveryWindow) {
  const std::string folder = std::string(KQ_SOURCE_DIR) + "/share/dlg";
  ASSERT_EQ(kq_pop_load(folder.c_str()), 0) << kq_pop_load_error();
  const auto& texts = kq::pop::catalogue();
  ASSERT_EQ(texts.count({8, 301}), 1u);
  const std::string prompt = texts.at({8, 301});
  for (const char* word : {"tree", "library", "view", "format"})
    EXPECT_EQ(prompt.find(word), std::string::npos) << prompt;
}

}  // namespace
