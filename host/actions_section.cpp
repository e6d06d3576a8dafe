// kqhost: the section properties' work block.
//
//   scton    prints the section work block by field: step, totstart, segmode, regno,
//            massmode, clsadd, lang, weight factor, reference point, the 14 results and
//            the 8 moduli with their labels
#include "host/session.h"
#include "kq/blocks.h"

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
