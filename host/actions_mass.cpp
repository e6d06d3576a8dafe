// kqhost: texts as the mass note writers make and read them.
//
//   mass-text X Y TEXT   makes a one-line text element through C_cptxt_maktxt (the text
//                        layout the note readers read), in the text mode of KANJI word 8
//   mass-texts           prints every text of the current model as the readers see it:
//                        position, text mode, length, and the text with bytes outside
//                        printable ASCII as \xNN
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/kqset_services.h"
#include "kq/kqut_analysis.h"
#include "kq/kqut_text.h"
#include "kq/kqvmi.h"

namespace {

std::string shown(const std::string& t) {
  std::string out;
  for (unsigned char c : t) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}

}  // namespace

KQ_HOST_ACTION(mass_text, "mass-text X Y TEXT", "makes a text as the note writers make it") {
  double at[2];
  if (args.size() != 3 || !kq::host::parse_double(args[0], at[0]) || !kq::host::parse_double(args[1], at[1]))
    return ctx.fail("need X Y TEXT");
  int32_t e[2] = {0, 0}, st = -1;
  C_cptxt_maktxt(0, nullptr, at, nullptr, static_cast<int32_t>(args[2].size()), args[2].data(), e, &st);
  if (st != 0) return ctx.fail("store status %d", st);
  ctx.say("element %d/%d", e[0], e[1]);
  return 0;
}

KQ_HOST_ACTION(mass_texts, "mass-texts", "prints the texts of the current model as the note readers see them") {
  (void)args;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nxtelm(1000, prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    int32_t n = 0, w[4] = {};
    if (kq_text_chars(next, nullptr, 0, &n) != 0) continue;  // not a text of the one layout
    std::string t(static_cast<size_t>(n), '\0');
    kq_text_chars(next, t.data(), n, &n);
    const int32_t code = C_mgqry_getsgt(next);  // the text mode it was made in
    C_mgqry_retrve_l(next, 4, 3, w);
    double p[2];
    std::memcpy(p, w, sizeof p);
    ctx.say("text %d/%d at %.6g %.6g mode %d length %d \"%s\"", next[0], next[1], p[0], p[1], code, n,
            shown(t).c_str());
  }
  return 0;
}
