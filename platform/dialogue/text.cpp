// Dialogue stand-in: the texts of the message catalogue (dlg/texts.cat).
//
// Blocks are opened and closed as a stack, innermost last; a text is read from the
// innermost open block. Closing a block that is not the innermost is refused and
// changes nothing, so an unbalanced caller shows in the trace. A text the catalogue
// lacks reads as "T<block>.<number>", so every window still shows which text it asked
// for.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kq/sjis.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

namespace {

std::vector<int32_t>& blocks() {
  static std::vector<int32_t> b;
  return b;
}

void ensure_catalogue() {
  static bool tried = false;
  if (tried || !kq::pop::catalogue().empty()) return;
  tried = true;
  const char* root = kq_os_root();
  std::string folder = std::string(root != nullptr ? root : ".") + "/dlg";
  kq_pop_load(folder.c_str());
}

// A value that shows as zero in its digits ("-0.000") is shown without its sign; the
// field keeps its width.
void drop_negative_zero(char* buf) {
  char* minus = std::strchr(buf, '-');
  if (minus == nullptr) return;
  for (const char* q = minus + 1; *q != '\0'; ++q)
    if (*q != '0' && *q != '.') return;
  if (minus != buf && minus[-1] == ' ') {
    std::memmove(buf + 1, buf, static_cast<std::size_t>(minus - buf));
    buf[0] = ' ';
  } else {
    std::memmove(minus, minus + 1, std::strlen(minus));
  }
}

// A format text of the catalogue filled with typed values: each conversion "%[-][W][.P]C"
// (C one of d, f, e, g, s) takes the next value, "%%" is one '%'. The catalogue text is
// never handed to printf: each conversion is checked and rebuilt from its parts. A value
// whose type does not suit its conversion is written as the plain list writes it. False
// when the text holds no conversion (the values are then appended as a list).
bool fill_typed(const std::string& text, const int32_t* ins, std::string& out) {
  bool any = false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    const bool left = j < text.size() && text[j] == '-';
    if (left) ++j;
    int width = 0, precision = -1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width < 100) width = width * 10 + (text[j++] - '0');
    if (j < text.size() && text[j] == '.') {
      precision = 0;
      ++j;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && precision < 100)
        precision = precision * 10 + (text[j++] - '0');
    }
    const char c = j < text.size() ? text[j] : '\0';
    if (c != 'd' && c != 'f' && c != 'e' && c != 'g' && c != 's') {
      out += text[i];
      continue;
    }
    any = true;
    i = j;
    char conversion[32], buf[400];
    std::snprintf(conversion, sizeof conversion, "%%%s%d", left ? "-" : "", width);
    std::string s = conversion;
    if (precision >= 0) s += "." + std::to_string(precision);
    buf[0] = '\0';
    if (ins[0] == 0) continue;
    if (ins[0] == 3 && (c == 'f' || c == 'e' || c == 'g')) {
      double d;
      std::memcpy(&d, ins + 1, 8);
      std::snprintf(buf, sizeof buf, (s + c).c_str(), d);
      drop_negative_zero(buf);
      ins += 3;
    } else if (ins[0] == 2 && c == 'd') {
      std::snprintf(buf, sizeof buf, (s + c).c_str(), static_cast<int>(ins[1]));
      ins += 2;
    } else if (ins[0] == 1 && c == 's') {
      const char* t = nullptr;
      std::memcpy(&t, ins + 1, sizeof t);
      std::snprintf(buf, sizeof buf, (s + 's').c_str(), t != nullptr ? t : "");
      ins += 1 + sizeof(t) / 4;
    } else if (ins[0] >= 1 && ins[0] <= 3) {
      const int words = ins[0] == 2 ? 2 : ins[0] == 3 ? 3 : 1 + static_cast<int>(sizeof(char*) / 4);
      int32_t one[8] = {};
      std::memcpy(one, ins, sizeof(int32_t) * static_cast<std::size_t>(words));
      std::snprintf(buf, sizeof buf, "%s", kq::pop::format_inserts(one).c_str());
      ins += words;
    } else {
      static const int32_t kNone = 0;
      std::snprintf(buf, sizeof buf, "?");
      ins = &kNone;
    }
    out += buf;
  }
  return any;
}

// Reads text num of the innermost block into buffer, cut to max bytes.
int32_t read_text(const char* fn, int32_t num, int32_t max, char* buffer, const int32_t* inserts) {
  try {
    int32_t code = 0;
    if (buffer != nullptr && max >= 0) buffer[0] = '\0';
    if (kq_fail_take(fn, &code)) {
      kq_trace("text", "failed %s(%d)", fn, num);
      return code != 0 ? code : 1;
    }
    if (buffer == nullptr || max < 0 || num < 1) {
      kq_trace("text", "refused %s(%d): bad argument", fn, num);
      return 1;
    }
    if (blocks().empty()) {
      kq_trace("text", "refused %s(%d): no block open", fn, num);
      return 1;
    }
    const int32_t block = blocks().back();
    std::string text = kq::pop::catalogue_text(block, num, inserts);
    std::size_t n = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                    static_cast<std::size_t>(max));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    kq_trace("text", "%d/%d %s", block, num, kq::pop::shown(std::string_view(buffer, n)).c_str());
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // namespace

KQ_EXPORT int32_t DLM_text_setblock(int32_t block) {
  try {
    if (block < 1 || block > 63) {
      kq_trace("text", "refused setblock(%d)", block);
      return 1;
    }
    blocks().push_back(block);
    kq_trace("text", "block %d open", block);
    return 0;
  } catch (...) {
    return 1;
  }
}

KQ_EXPORT int32_t DLM_text_endblock(int32_t block) {
  if (blocks().empty() || blocks().back() != block) {
    kq_trace("text", "refused endblock(%d): innermost open block is %d", block, blocks().empty() ? 0 : blocks().back());
    return 1;
  }
  blocks().pop_back();
  kq_trace("text", "block %d closed", block);
  return 0;
}

KQ_EXPORT int32_t DLM_text_gettext(int32_t num, int32_t max, char* buffer) {
  return read_text("DLM_text_gettext", num, max, buffer, nullptr);
}

KQ_EXPORT int32_t DLM_text_gettextx(int32_t num, int32_t max, char* buffer, const int32_t* inserts, int32_t) {
  return read_text("DLM_text_gettextx", num, max, buffer, inserts);
}

void kq::pop::reset_blocks() { blocks().clear(); }

std::string kq::pop::catalogue_text(int32_t block, int32_t num, const int32_t* inserts) {
  ensure_catalogue();
  auto it = kq::pop::catalogue().find({block, num});
  std::string text = it != kq::pop::catalogue().end() ? it->second : "T" + std::to_string(block) + "." + std::to_string(num);
  if (inserts != nullptr && inserts[0] != 0) {
    std::string filled;
    if (fill_typed(text, inserts, filled)) text = filled;
    else text += " [" + kq::pop::format_inserts(inserts) + "]";
  }
  return text;
}
