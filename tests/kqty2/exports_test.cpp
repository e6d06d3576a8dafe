// KQTY2 exports exactly the boundary calls built so far, with C linkage; the finder's
// primitives stay inside the library. The curve library's calls come from the utility
// stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace {

// Checks which symbols the built shared libraries offer to their callers. The helper turns a
// library's file name into a path in the build tree's lib directory, and the tests compare the
// names found there with lists kept in the source. The first test demands an exact match, so a
// call added to or dropped from that library must be changed in the list too. The second only asks
// that the listed names are present, each in the library it is expected to come from.
std::set<std::string> exported(const std::string& lib) {
  return kqtest::exported_names(std::string(KQ_BINARY_DIR) + "/lib/" + lib);
}

TEST(Kqty2Exports, ExactlyTheBoundaryCallsBuilt) {
  const std::set<std::string> want = {
      "C_bnd_gettoler", "C_bnd_getbndmx", "C_ptvpt",        "C_bnd_getlnend", "C_bnd_getcrend",
      "C_bnd_getlsgmt", "C_bnd_getbaypt", "C_bnd_getptbay", "C_crpt3",        "C_cktlsc",
      "C_cktlsl",       "C_getcr",        "C_bnd_crxcr2",   "C_bnd_chktoler", "C_bnd_chkdistp",
      "C_bnd_chkcnct",  "C_bnd_chklnonp", "C_bnd_chkcrinp", "C_bnd_chkcronp", "C_bnd_chkelon",
      "C_bnd_chkelon2", "C_bnd_chkelonp", "C_bnd_nextbnd",  "C_intsc_lnxlna", "C_calbnd",
      "C_bnd_calpt",    "C_crspnt",       "C_bnd_getpxcr",  "C_bnd_getmlxpt",
      "C_bnd_getrelpt", "C_bnd_getpoint", "C_bnd_getendp",  "C_bnd_getdirs",  "C_bnd_getlxcr",
      "C_bnd_getcxcr",  "C_bnd_getcxcr2", "C_abf_AutBndry", "C_bnd_create", "C_bnd_msgbnd", "C_bnd_msgcbnd", "C_bnd_msgbdi", "C_bnd_RsltIsavd", "C_bnd_lstattn", "C_bnd_bndchain", "C_bnd_bndgroup",
      "C_bnd_bndcnt",   "C_bnd_bndbrte",  "C_bnd_bndbrtgp", "C_bnd_bndclear", "C_bnd_setbnbit",
      "C_bnd_makbnd",   "C_bnd_makeline", "C_bnd_cvtmltln", "C_bnd_relbnd",   "C_bnd_cvtbnd",
      "C_bnd_cvttoln",  "C_bnd_cvttocr",  "C_bnd_cvttext",  "C_bnd_cvtsmbl",  "C_bnd_makcont",
      "C_bnd_cvtlnspl"};
  // Set equality fails both ways, for a listed call the library lacks and for a symbol that leaks
  // out of it. The order of the list does not matter.
  EXPECT_EQ(exported("libKQTY2.so"), want);
}

TEST(Kqty2Exports, CurveLibraryComesFromTheUtilityLayer) {
  auto names = exported("libkqplat_util.so");
  // The count in a set is 1 for a present name and 0 for an absent one; further exports are no
  // error here. EXPECT lets the loop run on, and the streamed name tells which call is missing.
  for (const char* n : {"C_splin_spinfo", "C_splin_getbay", "C_splin_blnbay", "C_splin_baypt",
                        "C_splin_sparcl", "C_splin_spalng", "C_splin_prjrp", "C_splin_ptxrp",
                        "C_splin_intrp", "C_intsc_spxln2", "C_intsc_spxcr2", "C_intsc_lnxln",
                        "C_intsc_lnxln2", "C_intsc_lnxcr2", "C_intsc_lnxcr3", "C_intsc_crxcr",
                        "C_intsc_ptxln", "C_func1_atanx", "C_func1_nint", "C_geom_ptlpt",
                        "C_geom_v2dist", "C_geom_v2sto", "C_geom_nearpt", "C_func2_zsetb",
                        "C_tool1_dpsto", "C_intsc_point", "C_splin_rpxrp2", "C_intsc_mltxmlt"})
    EXPECT_EQ(names.count(n), 1u) << n;
  EXPECT_EQ(exported("libkqplat_store.so").count("C_mgqry_nextall2"), 1u);
  for (const char* n : {"C_disp_bright", "C_fkof1_offutl", "SSR_ssr_GetNoteInfo"})
    EXPECT_EQ(names.count(n), 1u) << n;
  EXPECT_EQ(exported("libkqplat_dialogue.so").count("SSR_ssr_ssr"), 1u);
  EXPECT_EQ(exported("libKQPARTS1.so").count("C_parts_chkshopa"), 1u);
}

}  // namespace
