// kqhost: named sets and the set-start marks as the set commands leave them.
//
//   sets [show]  every named set of the current model in position order: position,
//           number, name, sub type, plain members, nested sets, parents, the erase-protect
//           bit of the set, of its member 0 and the number of its protected plain members,
//           and the member positions (nested sets as set:POS); then the current
//           set (GPCOM.setptr); with show, the current set's plain members (nested sets
//           flattened) are highlighted, every other highlight taken off, for model-svg
//   marks   MRKDT (the seven marks with their types) and the mark walk: the elements
//           drawn after the marks, class by class
#include <cstring>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"

namespace {

std::string trimmed(const char* name, size_t n) {
  std::string s(name, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int32_t mark_class(int32_t gt) {
  if (gt >= 1 && gt <= 3) return gt;
  if (gt >= 991 && gt <= 993) return gt - 990;
  if (gt < 1000) return 4;
  if (gt < 2000) return 5;
  if (gt < 3000) return 6;
  return 7;
}

}  // namespace

namespace {
void highlight_members(const int32_t* set, int depth) {
  int32_t type = 0, sub = 0, count = 0, parents = 0;
  C_meqry_qryset(set, &type, &sub, &count, &parents);
  for (int32_t i = 2; i <= count && depth < 16; ++i) {
    int32_t m[2] = {0, 0};
    C_meqry_getmem(set, 1, i, m);
    if (C_mgqry_getgt(m) == 3012) highlight_members(m, depth + 1);
    else C_mgrpl_setbrtb(1, m);
  }
}
}  // namespace

KQ_HOST_ACTION(sets, "sets [show]", "prints the named sets of the current model") {
  if (args.size() > 1 || (args.size() == 1 && args[0] != "show")) return ctx.fail("usage: sets [show]");
  int32_t prev[2] = {0, 0}, s[2] = {0, 0}, n = 0;
  while (C_mgqry_nxtelm(3012, prev, s) == 0 && s[1] != 0) {
    int32_t type = 0, sub = 0, count = 0, parents = 0, number = 0;
    C_meqry_qryset(s, &type, &sub, &count, &parents);
    C_meqry_setchk(1, s, &number);
    char name[20];
    C_meqry_getnam(s, name);
    int32_t nested = 0, guarded = 0;
    std::string list;
    int32_t zero[2] = {0, 0};
    for (int32_t i = 1; i <= count; ++i) {
      int32_t m[2] = {0, 0};
      C_meqry_getmem(s, 1, i, m);
      if (i == 1) {
        zero[0] = m[0];
        zero[1] = m[1];
        continue;
      }
      if (C_mgqry_getgt(m) == 3012) {
        ++nested;
        list += " set:" + std::to_string(m[1]);
      } else {
        list += " " + std::to_string(m[1]);
        guarded += C_mgqry_getersb(m);
      }
    }
    ctx.say("set %d number=%d name=\"%s\" sub=%d plain=%d nested=%d parents=%d protect=%d/%d/%d members:%s",
            s[1], number, trimmed(name, 20).c_str(), sub, count - nested - 1, nested, parents, C_mgqry_getersb(s),
            C_mgqry_getersb(zero), guarded, list.c_str());
    prev[0] = s[0];
    prev[1] = s[1];
    ++n;
  }
  ctx.say("sets %d", n);
  char name[20];
  C_meqry_getnam(GPCOM.setptr, name);
  ctx.say("current set %d/%d \"%s\" counts %d %d %d", GPCOM.setptr[0], GPCOM.setptr[1],
          C_mgqry_getgt(GPCOM.setptr) == 3012 ? trimmed(name, 20).c_str() : "", GPCOM.setinf[0], GPCOM.setinf[1],
          GPCOM.setinf[2]);
  if (!args.empty()) {
    C_disp_allbrt(1);
    if (C_mgqry_getgt(GPCOM.setptr) == 3012) highlight_members(GPCOM.setptr, 0);
  }
  return 0;
}

KQ_HOST_ACTION(marks, "marks", "prints the set-start marks and what was drawn after them") {
  (void)args;
  ctx.say("marks flag=%d context=%d/%d", GPCOM.mrkflg, GPCOM.mrkctx[0], GPCOM.mrkctx[1]);
  for (int k = 0; k < 7; ++k) {
    const int32_t* m = MRKDT.mark[k];
    ctx.say("mark %d %d/%d type=%d", k + 1, m[0], m[1], m[1] != 0 ? C_mgqry_getgt(m) : 0);
  }
  // The walk: class by class, the elements above the mark of their class.
  int32_t n = 0;
  for (int32_t cls = 1; cls <= 7; ++cls) {
    const int32_t* mark = MRKDT.mark[cls - 1];
    if (mark[1] == 0) continue;
    int32_t prev[2] = {0, 0}, e[2] = {0, 0};
    std::string list;
    while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
      prev[0] = e[0];
      prev[1] = e[1];
      if (e[0] == mark[0] && e[1] > mark[1] && mark_class(C_mgqry_getgt(e)) == cls && C_parts_modelm(e) != 0) {
        list += " " + std::to_string(e[1]);
        ++n;
      }
    }
    if (!list.empty()) ctx.say("new class %d:%s", cls, list.c_str());
  }
  ctx.say("new elements %d", n);
  return 0;
}
