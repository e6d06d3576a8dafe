// Every message, dialog and text number the parts library can show has a text in the
// bundled catalogue (share/dlg/texts.cat). The numbers are collected from the sources
// of src/kqparts1 as the code writes them: packed literals (0x11c0001f, 0x21c447d3,
// 0x3200012d: class, block and number), and the calls of the number helpers
// (line7(31), msg25(80), txt8(102), text_no(...)), where a helper is any
// `constexpr uint32_t NAME(n) { return BASE | n; }` of the library or a function of a
// file that packs one of its parameters itself (`show(window, object, n)`). A helper's
// argument gives its numbers: a literal, the literals a conditional chooses between
// (`c ? 43 : 42`), an element of a table of the file (`kMsg[k]`: every number of the
// table), or, for a variable, every literal the same file assigns to it
// (`case 25: number = 34;`), following a parameter that hands its number on to the
// calls that pass it. A block of 0 is block 7 for messages and dialogs and block 8 for
// texts, as the message helpers read it.
#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<Use> numbers_in_sources(std::vector<std::string>* unread) {
  const fs::path top = fs::path(KQ_SOURCE_DIR) / "src" / "kqparts1";
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
      files[fs::relative(e.path(), KQ_SOURCE_DIR).string()] = read(e.path());
  }
  // The number helpers: name -> base and the place of the number among the arguments.
  struct Helper {
    uint32_t base;
    std::size_t index;
    std::string file;  // a file's own helper; empty for the library's
  };
  std::multimap<std::string, Helper> helpers;
  static const std::regex helper(
      R"(constexpr\s+uint32_t\s+(\w+)\s*\(\s*u?int32_t\s+\w+\s*\)\s*\{\s*return\s+0x([0-9a-fA-F]+)u?\s*\|)"),
      packing(R"(\b(\w+)\s*\(([^(){};]*?)\bu?int32_t\s+(\w+)\s*[,)][^{};]*\{[^{}]*?0x([1-3]0{7})u?\s*\|\s*(?:static_cast<uint32_t>\()?\s*\3\b)");
  for (const auto& [name, text] : files) {
    for (std::sregex_iterator it(text.begin(), text.end(), helper), end; it != end; ++it)
      helpers.insert({(*it)[1], Helper{static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16)), 0, ""}});
    // A function that packs one of its parameters itself: show(window, object, n).
    for (std::sregex_iterator it(text.begin(), text.end(), packing), end; it != end; ++it) {
      const std::string params = (*it)[2].str();
      helpers.insert({(*it)[1], Helper{static_cast<uint32_t>(std::stoul((*it)[4], nullptr, 16)),
                                       static_cast<std::size_t>(std::count(params.begin(), params.end(), ',')),
                                       name}});
    }
  }
  std::vector<Use> uses;
  static const std::regex packed(R"(\b0x([1-3][0-9a-fA-F]{7})u?\b)");
  for (const auto& [name, text] : files) {
    for (std::sregex_iterator it(text.begin(), text.end(), packed), end; it != end; ++it) {
      int32_t block = 0, number = 0;
      if (decode(static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)), &block, &number))
        uses.push_back({block, number, name + ":" + std::to_string(line_of(text, static_cast<std::size_t>(it->position())))});
    }
    for (const auto& [h, use] : helpers) {
      if (!use.file.empty() && use.file != name) continue;
      const std::regex call("\\b" + h + R"(\s*\()");
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
        const std::string all = argument(text, open);
        const std::string where = name + ":" + std::to_string(line_of(text, open));
        if (all.find("int32_t") != std::string::npos) continue;  // the helper's own definition
        const std::vector<std::string> args = split(all);
        if (args.size() <= use.index) continue;  // a function of the same name that takes fewer
        const std::string& arg = args[use.index];
        const std::vector<int32_t> ns = numbers_of(arg, text, h);
        if (ns.empty()) unread->push_back(where + " " + h + "(" + all + ")");
        for (int32_t n : ns) {
          int32_t block = 0, number = 0;
          if (decode(use.base | static_cast<uint32_t>(n), &block, &number)) uses.push_back({block, number, where});
        }
      }
    }
  }
  // Numbers the code computes: the parameter window's texts of the dimension classes
  // -4 to -1 (315 + class).
  for (int32_t n = 311; n <= 314; ++n) uses.push_back({8, n, "src/kqparts1/previews/parametric_window.cpp (315 + class)"});
  return uses;
}

TEST(MessageTexts, EveryNumberThePartsLibraryShowsHasACatalogueText) {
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
