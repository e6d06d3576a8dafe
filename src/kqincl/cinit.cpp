// KQINCL: the block reset, C_cinit, and its first step.
//
// C_cinit puts the working fields of the shared blocks into their start state. The
// start-up calls it before anything reads a block; it runs in three steps, in order:
// its own resets (this file), C_cinit2 (cinit2.cpp, which ends with C_cinit21) and
// C_cinit3 (cinit3.cpp). Every step is a store of fixed values at fixed offsets, so it
// can run again and gives the same bytes; fields it does not name keep what they hold.
// It allocates nothing and opens no file. It also binds the reserved handles that
// load-time values of blocks name (kq/handle.h), which is idempotent as well.
#include "kq/kqincl.h"
#include "src/kqincl/cinit.h"

using kq::set32;
using kq::setd;

namespace {

// Step 1 rows in order.
void reset_own() {
  // Per model slot m: the active-view check word, word 4 of the 20-byte detail check
  // record and both words of the active-view detail pair.
  for (int m = 0; m < 1000; ++m) {
    AVWCHK.w[m] = 0;
    DTLCHK.w[5 * m + 4] = 0;
    AVWDTL.w[2 * m] = 0;
    AVWDTL.w[2 * m + 1] = 0;
  }
  set32<112>(PTCOM, 1);
  set32<116>(PTCOM, 4);
  set32<120>(PTCOM, 3);
  kq::fill<0, 56>(DTCOM);
  setd<176>(KQPF2, 1.5707963267948966);
  set32<0>(EXCOL, 0);                 // extended-colour switch
  set32<44280>(BOUND, 0x1F87);        // boundary search mask
  set32<44284>(BOUND, 0);             // definition active
  set32<44288>(BOUND, 1);             // accept a loop containing the pick point
  set32<44292>(BOUND, 1);             // accept one that does not
  set32<40016>(BOUND2, 0);            // entries of the boundary registry
  setd<48>(NTGEO, 1.5);
  set32<712>(NTCOM, 0);
  set32<48>(NTSPC, 0);
  set32<52>(NTSPC, 0);
  set32<56>(NTSPC, 0);
  set32<60>(NTSPC, 0);
  set32<64>(NTSPC, 1);
  set32<68>(NTSPC, 0);
  set32<0>(SFNT2, 1);
  set32<42308>(IOBF2, 0);             // parts-transfer flag
  set32<289664>(OFIBT, 0);
}

}  // namespace

KQ_EXPORT void C_cinit(void) {
  kq::incl::bind_handles();
  reset_own();
  kq::incl::C_cinit2();
  kq::incl::C_cinit3();
}
