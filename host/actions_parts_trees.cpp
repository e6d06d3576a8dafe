// kqhost actions that open the description and search windows of the parts trees
// directly through the window administrator (the tree windows open them from their
// buttons; these run them on their own):
//
//   parts-desc edit|read POS     window 66 on the part at POS: edit writes the typed
//                                texts back on OK, read shows them only
//   parts-search MODE [POS]      the search window of kind word 0x200000 + MODE: 1 the
//                                model search (68, starting from the part at POS), 2 the
//                                import search of another drawing (70), 4 the import
//                                search of the global library (70)
//
// Each holds text block 8 open as the parts entry does, prints the administrator code
// and what the request hands back (element and part id); the description action also
// prints the part's description as it reads afterwards.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "platform/dialogue/popup.h"

using namespace kq::host::part_args;

namespace {

// The 532-byte request record the administrator fills (words 1-2 an element, the part
// id from byte 16).
union Request {
  int32_t w[133];
  char b[532];
};

std::string text_of(const char* p, std::size_t n) {
  std::string s(p, strnlen(p, n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int32_t administer(int32_t kind, Request& req) {
  DLM_text_setblock(8);
  const int32_t r = C_parts_winadmin(kind, 0, 0, 0, 0, &req);
  DLM_text_endblock(8);
  return r;
}

}  // namespace

KQ_HOST_ACTION(parts_desc, "parts-desc edit|read POS", "opens the description window of a part") {
  int32_t e[2];
  if (args.size() != 2 || (args[0] != "edit" && args[0] != "read") || !position(args[1], e))
    return ctx.fail("need edit|read POS");
  if (!active_current(ctx)) return 1;
  Request req{};
  req.w[1] = e[0];
  req.w[2] = e[1];
  const bool edit = args[0] == "edit";
  const int32_t r = administer(edit ? 0x80001 : 0x80004, req);
  PartsDescription d{};
  const int32_t rr = C_parts_gtdesc(1, e, &d);
  ctx.say("parts-desc %s %d -> %d, reads %d \"%s\"", args[0].c_str(), e[1], r, rr, text_of(d.text, 256).c_str());
  return 0;
}

KQ_HOST_ACTION(parts_search, "parts-search 1|2|4 [POS]", "opens a search window of the parts trees") {
  long long mode = 0;
  int32_t e[2] = {0, 0};
  if (args.empty() || args.size() > 2 || !number(args[0], mode) || (mode != 1 && mode != 2 && mode != 4) ||
      (args.size() == 2 && !position(args[1], e)))
    return ctx.fail("need 1|2|4 [POS]");
  Request req{};
  std::memset(req.b + 16, ' ', 21);
  req.w[1] = e[0];
  req.w[2] = e[1];
  const int32_t r = administer(0x200000 + static_cast<int32_t>(mode), req);
  ctx.say("parts-search %lld -> %d element %d/%d id \"%s\"", mode, r, req.w[1], req.w[2], text_of(req.b + 16, 16).c_str());
  return 0;
}
