// KQINCL: the second step of the block reset, C_cinit2, and C_cinit21.
//
// Resets the drafting working blocks (arcs, colours, ditto stack, line widths and
// styles, plot schedule names, model control words, the model-size words of V2V3MD),
// sets the model type the parts function needs through the model-type converter, and
// ends with C_cinit21, which resets the part colour state of the parts library.
// Rows run in the order below; the outside results are ignored.
#include "kq/blocks.h"
#include "platform/dialogue/trace.h"
#include "src/kqincl/cinit.h"
#include "src/kqincl/outside_calls.h"

using kq::set16;
using kq::set32;
using kq::setd;

namespace kq::incl {

void C_cinit2() {
  kq::fill<0, 160>(ARCOM);
  set32<240>(COLR, 0);
  set32<256>(COLR, 0);
  set32<260>(COLR, 0);
  set32<344>(COLR, 0);
  set32<348>(COLR, 0);
  set32<0>(DITSV, 0);                  // depth of the ditto stack
  set32<4>(DITSV, 10);
  set32<4816>(DITSV, 1);
  set16<0>(DITSV_V2, 0);
  set16<2>(DITSV_V2, 10);
  set16<408>(DITSV_V2, 1);
  kq::fill<0, 232>(LWLS2);
  set32<24>(LWLS2, 3);
  // Plot schedule files: the second copy names the same folder with an "HC" file name.
  kq::fill<0, 1024>(MDFIL);
  kq::settext<292>(MDFIL, "C:\\KTOLVA\\KQPLOT.SCH");
  kq::settext<313>(MDFIL, "C:\\KTOLVA\\KQPLOT.SCH");
  kq::set8<323>(MDFIL, 'H');
  kq::set8<324>(MDFIL, 'C');
  kq::fill<0, 464>(MLCOM);
  set32<0>(MLCOM, 1);
  set32<4>(MLCOM, 1);
  kq::set8<8>(MLCOM, 1);
  kq::set8<9>(MLCOM, 1);
  kq::fill<0, 40>(OFCM1);
  set32<0>(OFCM1, 1);
  kq::fill<0, 112>(SETSV);
  set32<4>(SETSV, 10);
  kq::fill<0, 368>(SYPRM);
  set32<100>(SYPRM, 1);
  set32<104>(SYPRM, 1);
  set32<344>(SYPRM, 1);
  set32<348>(SYPRM, 1);
  setd<360>(SYPRM, 1.0);
  kq::fill<0, 80>(TYWTH);
  set32<40>(TYWTH, 1);
  kq::fill<0, 4084>(COLR2);
  set32<32>(COLR2, 1);
  set32<36>(COLR2, 4);
  set32<40>(COLR2, 3);
  set32<44>(COLR2, 2);
  set32<64>(COLR2, 1);
  kq::fill<0, 92>(RCSSR);              // the 23 numbered switches; bytes 92-95 stay
  set32<0>(ACCESS, 1);
  set32<1648>(ACCESS, 1);
  set32<1760>(ACCESS, 0);
  set32<1764>(ACCESS, 0);
  set32<96>(GEOTOL, 0);
  set32<0>(DECPSP, 0);
  setd<8>(DECPSP, 1.0);
  set32<72>(MODEL, 64);                // header-area limit
  set32<116>(MODEL, 1);
  set16<36>(MODEL_V2, 64);
  set32<0>(MDLCTL, 0);
  set32<4>(MDLCTL, 14);

  kq_trace("call", "C_sgldbl_chgmdtyp(3)");
  if (C_sgldbl_chgmdtyp != nullptr) C_sgldbl_chgmdtyp(3);

  set32<24032>(V2V3MD, 2147483647);    // configured model size: unlimited
  set32<24036>(V2V3MD, 0);
  set32<24040>(V2V3MD, 1);
  set32<24028>(V2V3MD, 64);
  set32<8>(V2V3MD, 1);
  set32<12>(V2V3MD, 1);
  set32<20>(V2V3MD, 1);
  set32<24>(V2V3MD, 1);
  set32<24052>(V2V3MD, 0);
  set32<24056>(V2V3MD, 0);
  set32<24060>(V2V3MD, 0);
  set32<24064>(V2V3MD, 0);
  set32<24068>(V2V3MD, 0);
  set32<30080>(V2V3MD, 0);
  set32<30084>(V2V3MD, 0);
  set32<30088>(V2V3MD, 0);
  set32<30092>(V2V3MD, 0);
  set32<30096>(V2V3MD, 0);
  set32<30116>(V2V3MD, 1);
  set32<30120>(V2V3MD, 1);
  set32<30124>(V2V3MD, 1);
  set32<30132>(V2V3MD, 1);
  set32<16>(MDCVT, 0);
  set32<20>(MDCVT, 0);
  set32<24>(MDCVT, 0);
  set32<28>(MDCVT, 0);
  set32<32>(MDCVT, 1);
  set32<36>(MDCVT, 1);
  kq::fill<0, 36624>(CCSPC);
  kq::fill<1084, 39>(KQHC);            // three fields of 3, 15 and 21 bytes
  C_cinit21();
}

void C_cinit21() {
  kq_trace("call", "C_parts_stpartcl(1)");
  if (C_parts_stpartcl != nullptr) C_parts_stpartcl(1);
}

}  // namespace kq::incl
