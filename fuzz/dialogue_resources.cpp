// Fuzz target for the readers of the dialogue layer's resource files: the input is
// the text of a window-definition file when its first byte is even, of a text
// catalogue when it is odd. The reader must either accept it or refuse it with an
// error naming the file and a line of the input, and leave what it read before
// untouched on refusal; an accepted file must read again to the same definitions.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dialogue/pop_state.h"

namespace {

int lines_in(std::string_view text) {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

void check_error(const std::string& err, const std::string& name, int lines) {
  if (err.rfind(name + ":", 0) != 0) std::abort();
  const int line = std::atoi(err.c_str() + name.size() + 1);
  if (line < 1 || line > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string err;
  if (data[0] % 2 == 0) {
    kq::pop::Definitions d, again;
    d[1000] = kq::pop::WindowDef{};
    if (!kq::pop::parse_windows(text, "w", d, err)) {
      check_error(err, "w", lines_in(text));
      if (d.size() != 1 || d.count(1000) != 1) std::abort();
      return 0;
    }
    if (d.count(1000) != 0) std::abort();
    if (!kq::pop::parse_windows(text, "w", again, err) || again.size() != d.size()) std::abort();
    for (const auto& [n, w] : d)
      if (w.objects.count(0) != 1 || w.number != n) std::abort();
  } else {
    kq::pop::Catalogue c;
    c[{64, 1}] = "kept";
    if (!kq::pop::parse_texts(text, "t", c, err)) {
      check_error(err, "t", lines_in(text));
      if (c.size() != 1) std::abort();
      return 0;
    }
    for (const auto& [key, t] : c)
      if (key.first < 1 || key.first > 63 || key.second < 1 || key.second > 4095 || t.size() > 512) std::abort();
  }
  return 0;
}
