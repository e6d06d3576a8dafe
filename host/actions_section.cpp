// kqhost: the section properties' work block.
//
//   scton    prints the section work block by field: step, totstart, segmode, regno,
//            massmode, clsadd, lang, weight factor, reference point, the 14 results and
//            the 8 moduli with their labels
//   bound-words  prints the boundary control words (mask, active, accept in and out,
//            closed, last automatic failure)
//   temporaries  prints the temporary work elements (class 8: boundary copies, hidden
//            region copies, the centroid mark) with their hidden bit and work word, and
//            the boundary registry's pairs
//   texts    prints every text element of the current model: position, place, code and
//            its characters in UTF-8
#include <cstring>
#include <vector>

#include "host/session.h"
#include "host/text_utf8.h"
#include "kq/kqut_text.h"
#include "kq/blocks.h"
#include "kq/kqset_services.h"
#include "kq/kqvmi.h"

KQ_HOST_ACTION(scton, "scton", "prints the section work block by field") {
  (void)args;
  ctx.say("scton step %d totstart %d segmode %d regno %d massmode %d clsadd %d lang %d", SCTON.step,
          SCTON.totstart, SCTON.segmode, SCTON.regno, SCTON.massmode, SCTON.clsadd, SCTON.lang);
  ctx.say("scton wtfact %.10g refpt %.10g %.10g", SCTON.wtfact, SCTON.refpt[0], SCTON.refpt[1]);
  static const char* const kResults[14] = {"AREA",  "XBAR",  "YBAR",  "IY-Y",  "IX-Y",  "IX-X",  "RY-Y",
                                           "RX-X",  "ZETA",  "IPY-Y", "IPX-X", "RPY-Y", "RPX-X", "LEN"};
  static const char* const kModuli[8] = {"MD_X1", "MD_X2", "MD_Y1", "MD_Y2", "MD_PX1", "MD_PX2", "MD_PY1", "MD_PY2"};
  for (int i = 0; i < 14; ++i) ctx.say("scton %s = %.10g", kResults[i], SCTON.results[i]);
  for (int i = 0; i < 8; ++i) ctx.say("scton %s = %.10g", kModuli[i], SCTON.moduli[i]);
  return 0;
}

// In the order the texts were made (the text class walk), so that a note reads in its
// own order although its texts take whatever records were erased before them.
KQ_HOST_ACTION(texts, "texts", "prints the text elements of the current model in UTF-8, in the order made") {
  (void)args;
  int32_t prev[2] = {0, 0}, next[2] = {0, 0}, count = 0;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(5, 0, 0, 0, 0, 0, 0, 0, 0);
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    int32_t n = 0;
    if (kq_text_chars(next, nullptr, 0, &n) != 0) continue;
    std::string raw(static_cast<size_t>(n), '\0');
    kq_text_chars(next, raw.data(), n, &n);
    int32_t pos[4];
    C_mgqry_retrve_l(next, 4, 3, pos);
    double at[2];
    std::memcpy(at, pos, sizeof at);
    // The text's code is its sub type: mode 10 or more is double-byte text.
    const int32_t code = C_mgqry_getsgt(next);
    const std::string s = kq::host::text_utf8(raw.data(), n, code);
    ctx.say("text %d/%d at %.6g %.6g code %d bytes %d \"%s\"", next[0], next[1], at[0], at[1], code, n, s.c_str());
    ++count;
  }
  C_mgoper_rsttrv(2);
  ctx.say("texts %d", count);
  return 0;
}

KQ_HOST_ACTION(bound_words, "bound-words", "prints the boundary control words (BOUND 11070 to 11075)") {
  (void)args;
  ctx.say("bound mask 0x%X active %d accin %d accout %d closed %d autoerr %d", static_cast<unsigned>(BOUND.mask),
          BOUND.active, BOUND.accin, BOUND.accout, BOUND.closed, BOUND.autoerr);
  return 0;
}

KQ_HOST_ACTION(temporaries, "temporaries", "prints the temporary work elements and the boundary registry pairs") {
  (void)args;
  const int32_t m = MD.w[2];
  int32_t count = 0;
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(8, 0, 0, 0, 0, 0, 0, 0, 0);
  int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2] = {0, 0};
  C_meqry_stnexte(all);
  while (C_mgqry_nexte3(prev, next) == 0 && next[1] != 0) {
    prev[0] = next[0], prev[1] = next[1];
    ctx.say("temporary %d/%d type %d/%d hidden %d work %d", next[0], next[1], C_mgqry_getgt(next), C_mgqry_getsgt(next),
            C_mgqry_gethidb(next), C_mgqry_getwork(next));
    ++count;
  }
  C_mgoper_rsttrv(2);
  for (int32_t i = 0; i < BOUND2.count && i < 5000; ++i)
    if (BOUND2.copy[i][1] != 0)
      ctx.say("pair %d copy %d/%d source %d/%d", i, BOUND2.copy[i][0], BOUND2.copy[i][1], BOUND3.source[i][0],
              BOUND3.source[i][1]);
  ctx.say("temporaries %d", count);
  return 0;
}
