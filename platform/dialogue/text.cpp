// Dialogue stand-in: the texts of the message catalogue (dlg/texts.cat).
//
// Blocks are opened and closed as a stack, innermost last; a text is read from the
// innermost open block. Closing a block that is not the innermost is refused and
// changes nothing, so an unbalanced caller shows in the trace. A text the catalogue
// lacks reads as "T<block>.<number>", so every window still shows which text it asked
// for.
#include <cstring>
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
    ensure_catalogue();
    const int32_t block = blocks().back();
    auto it = kq::pop::catalogue().find({block, num});
    std::string text = it != kq::pop::catalogue().end() ? it->second
                                                        : "T" + std::to_string(block) + "." + std::to_string(num);
    if (inserts != nullptr && inserts[0] != 0) text += " [" + kq::pop::format_inserts(inserts) + "]";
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
