// KQINCL: the shared blocks with load-time values.
//
// Each block below is defined with its documented start values as a constant
// initialiser (see block_init.h). These values hold from the loading of KQINCL until
// the block reset C_cinit or the start-up changes the fields it owns; fields that the
// reset does not name (UNITS, KQPF3, KQPRF, KQFILE before the system files are read,
// the parts blocks, KQVER, MD word 0, GPCOM2 words 0, 9, 18) keep them across a
// second start-up in the same process.
//
// Address words (V2V3MD_DEBUG_FILE, V2V3MD_DEBUG_OPT, the IMSG tables) hold reserved
// handles of kq/handle.h; C_cinit binds those handles to the texts in cinit.cpp.
#include "kq/blocks.h"
#include "kq/handle.h"
#include "src/kqincl/block_init.h"

using kq::incl::Init;

// Inside the extern "C" braces below, each line is a definition with C linkage.
#define KQ_LOADED_BLOCK(NAME) KQ_VISIBLE constinit kq_blk_##NAME NAME = Init<kq_blk_##NAME>()

extern "C" {

// --- Values that the code of the system reads -------------------------------------

KQ_LOADED_BLOCK(MD).w(0, 1000).blk;
KQ_LOADED_BLOCK(GPCOM2).w(0, 1).w(9, 1).w(18, 1).blk;
KQ_LOADED_BLOCK(UNITS).d(0, 25.4).d(8, 0.001).d(16, 0.1).d(24, 5e-05).d(32, 0.0).blk;
KQ_LOADED_BLOCK(CMPTOL).d(0, 0.00286481).d(8, 0.001).d(16, 0.00286481).blk;
KQ_LOADED_BLOCK(CMPOPT)
    .words(0, 4, 1).words(7, 10, 1).d(48, 0.00286481).d(56, 0.001).w(24, 1).w(25, 2).w(26, -1).blk;
KQ_LOADED_BLOCK(NTPOS).w(2, 1).w(3, 3).blk;
KQ_LOADED_BLOCK(DMCM2).w(1, 1).w(5, 1).w(6, 1).blk;
KQ_LOADED_BLOCK(MODAL).words(3, 7, 1).blk;
KQ_LOADED_BLOCK(LNCOM).w(1, 1).w(2, 2).words(3, 10, 1).w(11, 3).w(26, 5).blk;
KQ_LOADED_BLOCK(TYCOM).w(1, 2).w(2, 2).w(3, 3).blk;
KQ_LOADED_BLOCK(IUEKQ).w(12, 1).w(16, 1).w(33, 1).blk;
KQ_LOADED_BLOCK(DECPSP).d(8, 1.0).blk;
KQ_LOADED_BLOCK(MD_V2).h(0, 25).h(1, 2).blk;
KQ_LOADED_BLOCK(MDINF2).text(4, "30", false).blk;
KQ_LOADED_BLOCK(KQVER)
    .text(0, "400").text(6, "4.00").text(12, "400").text(18, "4.00").text(24, "97-02-21").text(33, "1997").blk;

// Keyboard rows of the code tables: lower case at 48, the same rows upper-cased at 96.
KQ_LOADED_BLOCK(ALT)
    .text(48, "zxcvbnm,./", false).byte(58, 0xFF).text(59, "asdfghjkl;:]", false)
    .text(71, "qwertyuiop@[", false).text(83, "1234567890-^\\", false)
    .text(96, "ZXCVBNM,./", false).byte(106, 0xFF).text(107, "ASDFGHJKL;:]", false)
    .text(119, "QWERTYUIOP@[", false).text(131, "1234567890-^\\", false).blk;

// Profile defaults, in millimetres.
KQ_LOADED_BLOCK(KQPRF)
    .h(0, 3).d(8, 10.0).d(16, 10.0).d(24, 1.0).d(32, 8.0).d(40, 10.0).d(48, 5.0)
    .d(56, 3.2).h(32, 2).h(33, -3).h(34, 3).d(72, 3.2).d(80, 2.286).d(88, 6.35).d(96, 9.906)
    .d(104, 2.54).d(112, 1.27).h(60, 5).d(128, 25.4).d(160, 4.0).d(168, 25.4)
    .w(45, 0).w(46, 4).w(47, 4).d(192, 0.001).d(200, 2.54).d(208, 3.0).d(216, 1.0)
    .d(224, 16.0).d(232, 8.0).d(240, 8.0).blk;
KQ_LOADED_BLOCK(KQPF2)
    .d(0, 2.286).d(8, 3.2).d(16, 4.8).w(6, 0).d(32, 2.286).d(40, 3.2).d(48, 4.8)
    .w(15, 1).w(16, 1).w(17, 1)
    .w(18, 1).w(21, 1).w(25, 1).w(26, 1).w(31, 1).w(34, 1).w(59, 1)
    .d(208, 0.1).w(54, 100).w(57, 3).text(232, "E,E").d(280, 50.0).w(72, 19).blk;
KQ_LOADED_BLOCK(KQPF3)
    .byte(136, 'R').byte(224, ' ').byte(147, '{').byte(148, ' ').byte(202, 'C').byte(203, ' ')
    .w(69, 0).w(70, 1).w(74, 1).w(84, -1).d(352, 5e-05).d(360, 0.01).w(92, 1).blk;

// File and volume settings: 49 blank volume codes, then the default paths.
KQ_LOADED_BLOCK(KQFILE)
    .fill(0, 49, ' ')
    .text(49, "C:\\KTOLVA\\$VSSKJ16.FNT").text(99, "C:\\KTOLVA\\$VSSKJ16.FNT")
    .text(149, "C:\\KTOLVA\\UHB.DAT").text(199, "C:\\KTOLVA\\FMT.DAT")
    .text(249, "C:\\KTOLVA").text(299, "C:\\KTOLVA").text(349, "C:\\KTOLVA").text(399, "C:\\KTOLVA")
    .text(449, "C:\\KTOLVA\\COM.DAT").text(499, "C").text(549, "C:\\KTOLVA\\KQVALUE.DAT")
    .text(599, "C:\\KTOLVA").text(649, "C:\\KTOLVA\\ACCESS.LST").text(699, "C:\\KTOLVA\\KQ2GAS01.OUT")
    .text(749, "C:\\KTOLVA\\KQCOLOR.TBL").text(1056, "C:\\KTOLVA").text(1106, "C:\\KTOLVA")
    .byte(1156, ' ').w(290, -1).w(291, -1).w(292, -1).byte(1176, ' ')
    .text(1184, "C:\\KTOLVA\\PDF.DAT").text(1234, "C:\\KTOLVA\\KQTOLFIT.TBL")
    .text(1288, "C:\\KTOLVA\\STROKTAB.DAT").byte(1338, ' ').blk;
KQ_LOADED_BLOCK(KQHC)
    .fill(0, 20, ' ').text(20, "C:\\KTOLVA").text(70, "C:\\KTOLVA")
    .text(370, "C:\\KTOLVA\\PLTCNFG.DAT").text(420, "C:\\KTOLVA\\OFIBAT.DAT")
    .text(470, "LP2").text(520, "LP2")
    .text(570, "PEN5,COM2,9600").text(620, "PEN5,COM2,9600").text(670, "PEN5,COM2,9600").blk;

// Parts blocks.
KQ_LOADED_BLOCK(PARTSCOM)
    .w(2, 100).byte(16, '.').w(5, 2).fill(28, 2, ' ').fill(36, 2, ' ')
    .byte(44, 'g').byte(45, ' ').byte(52, 'g').byte(53, ' ').byte(60, 'r').byte(61, ' ').byte(68, ' ')
    .w(22, 50).w(23, 20).w(33, 30).w(44, 30).w(55, 600).w(56, 400).w(66, 50).w(67, 20).blk;
KQ_LOADED_BLOCK(PARTSC2).text(64, "????????????????????", false).words(111, 117, 1).d(504, 1.0).blk;
KQ_LOADED_BLOCK(PARTSC3).text(12, "PV", false).blk;
KQ_LOADED_BLOCK(PARTSLIB).w(4, 50).w(5, 20).w(12, 32767).blk;
KQ_LOADED_BLOCK(TABLE)
    .w(104, 1).w(105, 1).w(106, 44).w(107, 34).w(113, 600).w(114, 400)
    .w(124, 50).w(125, 20).w(135, 50).w(136, 20).blk;
KQ_LOADED_BLOCK(HIDDEN).w(6, 158).w(7, 377).blk;

// --- Values that only outside libraries read --------------------------------------

KQ_LOADED_BLOCK(AtbsetColor).w(0, -1).blk;
KQ_LOADED_BLOCK(AtbsetMix).w(0, -1).blk;
KQ_LOADED_BLOCK(AtbsetType).w(0, -1).blk;
KQ_LOADED_BLOCK(DRWMODE).w(0, 3).blk;
KQ_LOADED_BLOCK(GREST).w(0, 1).blk;
KQ_LOADED_BLOCK(RECVR).w(1, 1).blk;
KQ_LOADED_BLOCK(SRPT2).w(1, 1).blk;
KQ_LOADED_BLOCK(ULOGON).w(1, 1).blk;
KQ_LOADED_BLOCK(Tolvptr).w(1, 1).blk;
KQ_LOADED_BLOCK(SUBCORE).w(1, 1000).blk;
KQ_LOADED_BLOCK(KB).w(2, 128).blk;
KQ_LOADED_BLOCK(KJWIN).w(2, 598).w(3, 733).w(4, 16).blk;
KQ_LOADED_BLOCK(IUE).w(4, 1).w(5, 21).w(6, 1).blk;
KQ_LOADED_BLOCK(IUEATN).w(1, 1).w(2, 2).w(3, 3).w(4, 4).w(5, 5).w(6, 6).w(7, 7).w(61, 13).blk;
KQ_LOADED_BLOCK(PARTSC1).w(0, 1).w(5, 1).w(13, 1).w(20, 1).blk;
KQ_LOADED_BLOCK(PDFILE).byte(12, ' ').byte(280, ' ').blk;
KQ_LOADED_BLOCK(PMNC).w(82, 16).w(83, 4).text(360, "PNFN", false).w(197, 1).blk;
KQ_LOADED_BLOCK(NDFSC).text(312, "..", false).blk;
KQ_LOADED_BLOCK(DMIFC).text(4, "..").text(7, ".D").text(10, ".M").text(13, "..").blk;
KQ_LOADED_BLOCK(DMQCK).d(8, 8.0).blk;
KQ_LOADED_BLOCK(PROFILE).d(8, 25.4).blk;
KQ_LOADED_BLOCK(KQPNT).d(0, 4.0 / 3.0).d(8, 16.0 / 11.0).d(16, 0.255).d(24, 1.0).blk;
KQ_LOADED_BLOCK(Scope).text(22, "KQ2WND_Kelso_Tolva_Window").blk;
KQ_LOADED_BLOCK(WARM).w(0, -1).text(4, "X:\\KTOLVA\\?.WRM").blk;
KQ_LOADED_BLOCK(V2V3MD_DEBUG_FILE).w(0, KQ_HANDLE_DEBUG_FILE).blk;
KQ_LOADED_BLOCK(V2V3MD_DEBUG_OPT).w(0, KQ_HANDLE_DEBUG_OPT).blk;

// View corners of the perspective set-up: groups of four equal doubles.
KQ_LOADED_BLOCK(PERSP)
    .d(0, 3800.856).d(8, 3800.856).d(16, 3800.856).d(24, 3800.856)
    .d(32, 2739.136).d(40, 2739.136).d(48, 2739.136).d(56, 2739.136)
    .d(64, 9251.442).d(72, 9251.442).d(80, 9251.442).d(88, 9251.442)
    .d(96, -2711.45).d(104, -2711.45).d(112, -2711.45).d(120, -2711.45).blk;

KQ_LOADED_BLOCK(FDMSP)
    .text(0, "UNITSTYPE*TOLERANCES*TRAILING LABEL PRIMARY DIMENSIONSECONDARY DIMENSION NON "
             "TOLERANCED*LIMITED (OVER UNDER)UPPER = LOWER = TEXT =  DECIMAL PLACES =MM*CM*METER*"
             "FEET',INCH\" OFF   ").blk;

}  // extern "C"
