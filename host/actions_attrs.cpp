// kqhost: the attribute table file and the attribute elements of the current model.
//
//   attr-table   reads the attribute table file (once while the libraries stay loaded)
//                and prints ATTDT: the code and line of the read, then one line per
//                index entry (table number, label, offsets, entries, double-byte flag)
//   attrs        prints every attribute element of the current model with its number,
//                kind, text (bytes above 0x7E as \xHH) and the positions of its carriers
#include <cstdio>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqfkgp4.h"
#include "kq/kqvmi.h"

namespace {

std::string shown(const char* text, int32_t length) {
  std::string out;
  for (int32_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char buf[8];
    if (c < 0x20 || c > 0x7E) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

KQ_HOST_ACTION(attr_table, "attr-table", "reads the attribute table file and prints ATTDT") {
  int32_t line = 0;
  C_fkgp4_attinit(&line);
  ctx.say("attr-table error %d line %d loaded %d tables %d current %d", ATTDT.error, line, ATTDT.loaded,
          ATTDT.ntab, ATTDT.curtab);
  for (int32_t i = 0; i < ATTDT.ntab && i < 50; ++i)
    ctx.say("table %d \"%s\" start %d end %d entries %d dbcs %d", ATTDT.tabno[i], ATTDT.label[i], ATTDT.start[i],
            ATTDT.end[i], ATTDT.nent[i], ATTDT.dbcs[i]);
  return 0;
}

KQ_HOST_ACTION(attrs, "attrs", "prints every attribute element with its carriers") {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, n = 0;
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    if (C_mgqry_getgt(next) == 3008) {
      int32_t number = 0, kind = 0, len = 0, owners = 0;
      char text[KQ_ATTRIBUTE_TEXT_MAX + 1] = {0};
      C_meqry_attqry(next, &number, &kind, nullptr, &len, &owners);
      if (len < 0 || len > KQ_ATTRIBUTE_TEXT_MAX) len = 0;
      C_meqry_attqry(next, nullptr, nullptr, text, &len, nullptr);
      std::string carriers;
      for (int32_t i = 1; i <= owners; ++i) {
        int32_t o[2] = {0, 0};
        if (C_meqry_atelst(next, 1, i, o) != 0) break;
        carriers += " " + std::to_string(o[1]);
      }
      ctx.say("attr %d: %d \"%s\" kind %d carriers%s", next[1], number, shown(text, len).c_str(), kind,
              carriers.c_str());
      ++n;
    }
    prev[0] = next[0];
    prev[1] = next[1];
  }
  C_mgoper_rsttrv(2);
  ctx.say("attrs %d", n);
  return 0;
}
