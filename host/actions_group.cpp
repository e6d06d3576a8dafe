// kqhost: the group command and the group edit, driven by queued attentions.
//
//   group                    runs the group command (C_fkgp3_maingp) and prints its result
//   cut | paste              (no arguments) the cut or paste command alone, with menu and
//                            message block 11 held open and the traversal setting pushed
//                            around it, as the group command does
//   window-open W MODEL      opens drawing window W showing model MODEL
//   window W                 queues the user's change to drawing window W (kind 6, event -4)
//   strtbl [SRC/DSP[/AUX]...]  prints the stored display table; with entries, the next
//                            trap lays them out as the stored display
//   menus [MENU...]          prints the lit and greyed items (menus 1, 26, 27, 28 by default)
#include <string>
#include <vector>

#include "host/actions_group.h"
#include "kq/blocks.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqmlt.h"
#include "kq/md_slot.h"
#include "platform/dialogue/dialogue.h"

namespace {

using kq::host::Args;
using kq::host::Context;

bool num(const std::string& s, long long& v) { return kq::host::parse_int(s, v); }

// Menu and message block 11 and the traversal setting held around a host entry that
// opens none of its own.
int run_entry(Context& ctx, const char* name, int32_t (*entry)(void)) {
  DLM_menu_setblock(11);
  DLM_msg_setblock(11);
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(1, 0, 1);
  const int32_t r = entry();
  C_mltmi_mistrv(2);
  DLM_msg_endblock(11);
  DLM_menu_endblock(11);
  ctx.say("%s: %d", name, r);
  return 0;
}

}  // namespace

namespace kq::host {
int run_cut_command(Context& ctx) { return run_entry(ctx, "cut", C_fkgp2_cpcut); }
int run_paste_command(Context& ctx) { return run_entry(ctx, "paste", C_fkgp2_cppast); }
}  // namespace kq::host

KQ_HOST_ACTION(group, "group", "runs the group command on the queued attentions") {
  if (!args.empty()) return ctx.fail("group takes no arguments");
  ctx.say("group: %d", C_fkgp3_maingp());
  return 0;
}

KQ_HOST_ACTION(window_open, "window-open W MODEL", "opens a drawing window showing a model") {
  long long w = 0, m = 0;
  if (args.size() != 2 || !num(args[0], w) || !num(args[1], m) || w < 1 || w > 0x7fffffff)
    return ctx.fail("need W MODEL");
  if (m < 1 || m > 1000 || !kq_md_valid(static_cast<int32_t>(m))) return ctx.fail("no model %lld", m);
  if (kq_dwm_open(static_cast<int32_t>(w), static_cast<int32_t>(m)) != 0) return ctx.fail("window %lld not opened", w);
  ctx.say("window %lld shows model %lld", w, m);
  return 0;
}

KQ_HOST_ACTION(window, "window W", "queues the change to another drawing window") {
  long long w = 0;
  if (args.size() != 1 || !num(args[0], w) || w < 1 || w > 0x7fffffff) return ctx.fail("need W");
  return kq_dwm_focus(static_cast<int32_t>(w)) == 0 ? 0 : ctx.fail("not queued");
}

KQ_HOST_ACTION(strtbl, "strtbl [SRC/DSP[/AUX]...]", "prints (or prepares) the stored display table") {
  if (!args.empty()) {
    if (args.size() > 200) return ctx.fail("at most 200 entries");
    std::vector<int32_t> src, dsp, aux;
    for (const std::string& a : args) {
      long long v[3] = {0, 0, 0};
      size_t at = 0;
      for (int k = 0; k < 3 && at <= a.size(); ++k) {
        const size_t slash = a.find('/', at);
        const std::string part = a.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (!num(part, v[k]) || v[k] < 0 || v[k] > 0x7fffffff) return ctx.fail("bad entry %s", a.c_str());
        if (slash == std::string::npos) break;
        at = slash + 1;
      }
      src.push_back(static_cast<int32_t>(v[0]));
      dsp.push_back(static_cast<int32_t>(v[1]));
      aux.push_back(static_cast<int32_t>(v[2]));
    }
    kq_gp1_stored_display(static_cast<int32_t>(src.size()), src.data(), dsp.data(), aux.data());
    ctx.say("stored display of %zu entries prepared", src.size());
    return 0;
  }
  const int32_t n = STRTBL.count < 0 ? 0 : (STRTBL.count > 200 ? 200 : STRTBL.count);
  std::string line;
  for (int32_t i = 0; i < n; ++i)
    line += " " + std::to_string(STRTBL.src[i]) + "/" + std::to_string(STRTBL.dsp[i]) + "/" +
            std::to_string(STRTBL.aux[i]);
  ctx.say("STRTBL count %d:%s", STRTBL.count, line.c_str());
  return 0;
}

KQ_HOST_ACTION(menus, "menus [MENU...]", "prints the lit and greyed items of menus") {
  std::vector<long long> list;
  for (const std::string& a : args) {
    long long m = 0;
    if (!num(a, m) || m < 0 || m > 0x7fffffff) return ctx.fail("bad menu %s", a.c_str());
    list.push_back(m);
  }
  if (list.empty()) list = {1, 26, 27, 28};
  for (long long m : list) {
    char text[1024];
    if (kq_menu_describe(static_cast<int32_t>(m), text, sizeof text) != 0) ctx.say("menu %lld: none", m);
    else ctx.say("menu %lld: %s", m, text);
  }
  return 0;
}
