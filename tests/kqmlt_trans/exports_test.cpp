// KQMLT exports the transfer buffer's calls and keeps its inside functions hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace {

// Reads the symbol names that the built libKQMLT.so exports and checks them against two fixed
// lists: the transfer calls that must be present and the inside functions that must be absent.
std::set<std::string> dynamic_symbols(const std::string& library) { return kqtest::exported_names(library); }

TEST(TransferExports, TransferCallsAreExportedAndInsideFunctionsHidden) {
  auto syms = dynamic_symbols(std::string(KQ_BINARY_DIR) + "/lib/libKQMLT.so");
  // An empty set would pass all the absence checks below, so the test stops here if no names were
  // read.
  ASSERT_FALSE(syms.empty());
  for (const char* name :
       {"C_trans_mbxopen", "C_trans_mbxclose", "C_trans_mbxwrite", "C_trans_mbxread",
        "C_trans_mbxmark", "C_trans_mbxskip", "C_trans_mbxputel", "C_trans_mbxputdt",
        "C_trans_mbxhead", "C_trans_mbxgetdt", "C_trans_modptr", "C_trans_stoptr"}) {
    EXPECT_TRUE(syms.count(name)) << name;
  }
  // An inside function that becomes visible fails under its own name, since the loop does not stop
  // at the first.
  for (const char* name :
       {"C_trans_mbxopenm", "C_trans_mbxopenf", "C_trans_mbxopenf_open", "C_trans_mbxclosm",
        "C_trans_mbxclosf", "C_trans_mbxwritm", "C_trans_mbxwritf", "C_trans_mbxreadm",
        "C_trans_mbxreadf", "C_trans_mbxalloc", "C_trans_mbxfree", "C_trans_mbxputel_pattarn"}) {
    EXPECT_FALSE(syms.count(name)) << name;
  }
}

}  // namespace
