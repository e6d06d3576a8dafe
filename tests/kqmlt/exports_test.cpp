// The shared library KQMLT exports the model-table calls with C linkage and keeps the
// slot exchange hidden; the store's stand-in library exports its calls likewise.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace {

// Library file names are resolved under the lib directory of KQ_BINARY_DIR, so the libraries must
// be built there before these tests run.
std::set<std::string> exported(const std::string& lib) {
  return kqtest::exported_names(std::string(KQ_BINARY_DIR) + "/lib/" + lib);
}

TEST(Exports, ModelTableCallsAreExportedAndTheSwapIsNot) {
  auto names = exported("libKQMLT.so");
  // Stops the test on an empty set, since the loop over names below would then run zero times and
  // pass without checking anything.
  ASSERT_FALSE(names.empty());
  const char* expected[] = {
      "C_mltmi_miopen", "C_mltmi_miclos", "C_mltmi_micrnt", "C_mltmi_miactv", "C_mltmi_micsav",
      "C_mltmi_midsav", "C_mltmi_micopy", "C_mltmi_miexp",  "C_mltmi_miget",  "C_mltmi_miput",
      "C_mltmi_miinf2", "C_mltmi_miqin2", "C_mltmi_mifind", "C_mltmi_miattr", "C_mltmi_miqatr",
      "C_mltmi_miinit", "C_mltmi_mitrvs", "C_mltmi_mitrve", "C_mltmi_mistrv", "C_mltmi_migtrv",
      "C_mltmi_mifkfl", "C_mltmi_mistim", "C_mltmi_miqtim", "C_mltmi_mispwd", "C_mltmi_miqpwd",
      "C_mltmi_missec", "C_mltmi_miqsec", "C_mltmi_pviadd", "C_mltmi_pviget", "C_mltmi_pvidel",
      "C_mltmi_pvsauto", "C_mltmi_pvgauto", "C_mltmi_dwsiz", "C_mltmi_drmsec", "C_mltmi_drmatr",
      "C_mltmi_drmlog", "C_mltmi_drmplt", "C_mltmi_drmtxt", "C_mdlut_mdlsave", "C_mdlut_mdlrstr",
      "C_mdlut_mdlcopy", "C_mdlut_mdlopn", "C_mdlut_ChgActive"};
  // A set holds a name at most once, so count is 0 or 1; extra exports do not fail here.
  for (const char* n : expected) EXPECT_EQ(names.count(n), 1u) << n;
  for (const std::string& n : names) {
    EXPECT_EQ(n.find("miswap"), std::string::npos) << n;
    // rfind from position 0 can match only at the start: "_Z3foov" gives 0 and fails, while
    // "C_mltmi_miget" gives npos and passes.
    EXPECT_NE(n.rfind("_Z", 0), 0u) << "no C++ name is exported: " << n;
  }
}

TEST(Exports, StoreCallsAreExported) {
  auto names = exported("libkqplat_store.so");
  // An empty set needs no separate guard here, because each lookup would fail.
  for (const char* n : {"C_mgqry_ptrchk", "C_mgcrt_stoelm_l", "C_mgers_erasee", "C_meqry_stnexte",
                        "C_mgqry_nexte", "C_mgrpl_trelem", "C_merpl_addmem", "kq_store_check"})
    EXPECT_EQ(names.count(n), 1u) << n;
}

}  // namespace
