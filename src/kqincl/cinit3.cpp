// KQINCL: the third step of the block reset, C_cinit3.
//
// Resets the interactive blocks (wildcards, groups and sets, symbols, text defaults,
// the text window, the interactive environment's resource and trace words, double-
// byte text), presets the names kept for outside use in OS2ONLY, clears the access
// table of the access library and, last, empties the raster work-file table.
#include "kq/blocks.h"
#include "platform/dialogue/trace.h"
#include "src/kqincl/cinit.h"
#include "src/kqincl/outside_calls.h"

using kq::set16;
using kq::set32;
using kq::setd;

namespace kq::incl {

void C_cinit3() {
  kq::fill<0, 1796>(WILDEX);           // bytes 1796-1799 stay
  WILDEX.b[4] |= 0x02;                 // wildcard patterns enabled
  kq::fill<0, 88>(CRCOM);              // bytes 88-95 stay
  kq::fill<0, 496>(DMDTA);
  set32<40>(DMDTA, 2);
  setd<240>(GPCOM, 1.0);
  setd<248>(GPCOM, 1.0);
  kq::settext<3600, false>(GPCOM, "USER    ");  // application name of new sets
  set32<3840>(GPCOM, 0);
  set32<3844>(GPCOM, 0);
  set32<3848>(GPCOM, 0);
  set32<3864>(GPCOM, 1);
  for (int m = 0; m < 1000; ++m)
    for (int k = 0; k < 4; ++k) GPCOM.w[(3868 + 16 * m) / 4 + k] = 1;
  setd<0>(HCPRM, 1.0);
  setd<16>(HCPRM, 1.0);
  set32<8>(HCPRM, 1);
  for (int i = 28; i <= 1028; ++i) GPCOM2.w[i] = 1;
  kq::settext<0, false>(STFL, "x:\\KTOLVA\\PRPRPRPR.PRPz");  // no terminator: bytes 26-31 stay
  kq::settext<23, false>(STFL, "CSC");
  kq::fill<0, 304>(SYCOM);
  setd<192>(SYCOM, 1.0);
  setd<208>(SYCOM, 8.0);
  setd<264>(SYCOM, 1.0);
  setd<272>(SYCOM, 2.0);
  set32<280>(SYCOM, 1);
  set32<284>(SYCOM, 1);
  set32<288>(SYCOM, 4);
  set32<28>(SYDTA, 0);
  set32<88>(SYDTA, 0);
  set32<92>(SYDTA, 0);
  kq::set8<32>(SYDTA, 'C');            // symbol volume
  kq::settext<34, false>(SYDTA, "SYS ");    // symbol group
  kq::settext<38, false>(SYDTA, "SYMBOL");  // symbol user
  setd<120>(SYDTA, 8.0);
  setd<128>(SYDTA, 10.0);
  set32<140>(SYDTA, 1);
  set32<144>(SYDTA, 60);
  set32<20>(SYDTA, 1);
  kq::fill<44, 20>(SYDTA, ' ');        // symbol name
  set32<156>(SYDTA, 0);
  set32<152>(SYDTA, 0);
  set32<168>(SYDTA, 0);
  kq::fill<0, 80>(TXTDF);
  setd<0>(TXTDF, 4.0);
  setd<8>(TXTDF, 2.0);
  setd<16>(TXTDF, 1.0);
  setd<24>(TXTDF, 2.0);
  set32<60>(TXTDF, 1);
  set32<64>(TXTDF, 3);
  set32<2760>(FKOVY2, 0);
  set32<4>(FKOVY3, 0);
  set32<8>(FKOVY3, 0);
  set32<16>(FKOVY3, 1);
  set32<20>(FKOVY3, 0);
  set32<24>(FKOVY3, 0);
  set32<28>(FKOVY3, 0);
  set32<32>(FKOVY3, 0);
  kq::fill<0, 176>(TXWDW);
  set32<0>(TXWDW, 1);
  kq::settext<132>(TXWDW, "x:\\KTOLVA\\KQTEXT.TBL");
  kq::fill<0, 2684>(OS2ONLY);          // bytes 2684-2687 stay
  set16<2444>(OS2ONLY, static_cast<int16_t>(0x8000));
  kq::settext<60>(OS2ONLY, "\\SEM\\KQMODEL.SEM");
  kq::settext<77>(OS2ONLY, "\\SHAREMEM\\KQMODELA.SHR");
  set16<100>(OS2ONLY, 5);
  set16<104>(OS2ONLY, 1);
  set16<106>(OS2ONLY, 15);
  kq::settext<2368>(OS2ONLY, "TempName");
  set16<2568>(OS2ONLY, 1);
  kq::settext<2590>(OS2ONLY, "KELSO TOLVA/W");
  set32<2632>(OS2ONLY, 0);
  set32<0>(GEOMDAT, 0);
  set32<72>(GEOMDAT, 0);
  set32<0>(IUETIN, 0);
  set32<0>(IUERES_MNU, -1);            // no resource loaded
  kq::set8<4>(IUERES_MNU, 0);
  set32<0>(IUERES_MSG, -1);
  kq::set8<4>(IUERES_MSG, 0);
  set32<0>(IUERES_POP, -1);
  kq::set8<4>(IUERES_POP, 0);
  set32<0>(IUEPOP, 0);
  set32<4>(IUEPOP, 0);
  set32<0>(IUEBLK_MNU, 0);
  set32<0>(IUEBLK_MSG, 0);
  set32<216>(IUEMKQD, 0);
  set32<0>(IUETRACE, 0);
  set32<4>(IUETRACE, 0);

  kq_trace("call", "C_fkac1_clear_iuemtbl()");
  if (C_fkac1_clear_iuemtbl != nullptr) C_fkac1_clear_iuemtbl();

  constexpr int32_t kKanji[7] = {0, 0, 0, 1, 1, 0, 0};  // word 4: double-byte text allowed
  for (int i = 0; i < 7; ++i) KANJI.w[i] = kKanji[i];
  set32<112>(KANJI, 1);
  set32<200>(KANJI, 0);
  set32<72>(FKCST2, -1);
  set32<4>(MODAL, 0);

  int32_t scratch = 0;
  C_raster_kqrstr(0, &scratch, nullptr);
}

}  // namespace kq::incl
