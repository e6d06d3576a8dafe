// Header fields of an RCB and the process-wide header ids.
#include <gtest/gtest.h>

#include <string>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

namespace {

// Owns one open RCB for the length of a test; the destructor closes it even when an ASSERT leaves
// the test early. It must not be copied, because both copies would close the same RCB.
struct FreshRCB {
  RCB* rcb;
  FreshRCB() {
    int32_t e = 0;
    rcb = rio_common_open(&e);
  }
  ~FreshRCB() { rioClose(rcb); }
};

}  // namespace

TEST(RioHeaderFields, TextFieldsKeepTheirLengthAndSayNoneWhenEmpty) {
  FreshRCB f;
  const std::string long_text(200, 'x');
  struct Case {
    int32_t (*set)(RCB*, const char*);
    const char* (*get)(RCB*);
    // Longest text the field keeps. The 200 characters of long_text exceed each limit in the
    // table, so every row exercises the cut.
    size_t max;
  };
  const Case cases[] = {
      {rio_set_srcdocid, rio_get_srcdocid, 118}, {rio_set_dstdocid, rio_get_dstdocid, 118},
      {rio_set_txtfilid, rio_get_txtfilid, 118}, {rio_set_figid, rio_get_figid, 121},
      {rio_set_srcgph, rio_get_srcgph, 120},     {rio_set_doccls, rio_get_doccls, 120},
      {rio_set_notes, rio_get_notes, 121},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.get(f.rcb), "NONE");
    EXPECT_STREQ(c.get(nullptr), "NONE");
    EXPECT_EQ(c.set(f.rcb, long_text.c_str()), 0);
    EXPECT_EQ(std::string(c.get(f.rcb)), long_text.substr(0, c.max));
    EXPECT_EQ(c.set(f.rcb, ""), 0);
    EXPECT_STREQ(c.get(f.rcb), "NONE");
    EXPECT_EQ(c.set(nullptr, "a"), kRioBadRCB);
  }
}

TEST(RioHeaderFields, CompanyAndExtraData) {
  FreshRCB f;
  EXPECT_STREQ(rio_get_company(nullptr), "    ");
  EXPECT_EQ(rio_set_company(f.rcb, "AB"), 0);
  // The length is given because STREQ would stop at the first zero byte: a short name is padded
  // with zeros to 4 bytes.
  EXPECT_EQ(std::string(rio_get_company(f.rcb), 4), std::string("AB\0\0", 4));
  EXPECT_EQ(rio_set_company(f.rcb, "LONGER"), 0);
  EXPECT_STREQ(rio_get_company(f.rcb), "LONG");
  const uint8_t a[3] = {1, 2, 3}, b[2] = {9, 8};
  EXPECT_EQ(rio_set_third_party_data(f.rcb, 3, a), 0);
  // A second call replaces the data instead of adding to it: length 3 becomes 2, and the first
  // byte 1 becomes 9.
  EXPECT_EQ(rio_set_third_party_data(f.rcb, 2, b), 0);
  ASSERT_EQ(f.rcb->extradatalen, 2);
  EXPECT_EQ(f.rcb->extradata[0], 9);
  EXPECT_EQ(rio_set_third_party_data(f.rcb, -1, b), kRioBadParam);
  EXPECT_EQ(f.rcb->extradatalen, 2);
  EXPECT_EQ(rio_set_third_party_data(nullptr, 2, b), kRioBadRCB);
}

TEST(RioHeaderFields, NumbersAndNullRCB) {
  FreshRCB f;
  struct Case { int32_t (*set)(RCB*, int32_t); int32_t (*get)(RCB*); };
  const Case cases[] = {
      {rio_set_source_id, rio_get_source_id},     {rio_set_xextent, rio_get_xextent},
      {rio_set_yextent, rio_get_yextent},         {rio_set_rtype, rio_get_rtype},
      {rio_set_orient_cols, rio_get_orient_cols}, {rio_set_orient_rows, rio_get_orient_rows},
      {rio_set_orientation, rio_get_orientation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(f.rcb, 270), 0);
    EXPECT_EQ(c.get(f.rcb), 270);
    EXPECT_EQ(c.set(nullptr, 1), kRioBadRCB);
    EXPECT_EQ(c.get(nullptr), 0);
  }
  EXPECT_EQ(rio_set_xres(f.rcb, 299.72), 0);
  // Exact comparison works because the value is kept as a double; through a float 299.72 would
  // come back changed.
  EXPECT_EQ(rio_get_xres(f.rcb), 299.72);
  EXPECT_EQ(rio_get_yres(nullptr), 0.0);
  EXPECT_EQ(rio_set_yres(nullptr, 1.0), kRioBadRCB);
  EXPECT_EQ(rio_set_reverse_bit_order(nullptr), kRioBadRCB);
  EXPECT_EQ(rio_set_reverse_bit_order(f.rcb), kRioWrongMode);  // no writing state
}

TEST(RioHeaderIds, SetGetAndUnset) {
  // The ids belong to the process, not to an RCB, so values left by another test would break the
  // first get below, which expects unset ids. The reset at the end protects later tests.
  rio_reset_header_ids();
  int16_t n = 9;
  using Get = int32_t (*)(int16_t*);
  using Set = int32_t (*)(int16_t);
  const std::pair<Set, Get> ids[] = {
      {rioSetHeaderMajorVersion, rioGetHeaderMajorVersion}, {rioSetHeaderMinorVersion, rioGetHeaderMinorVersion},
      {rioSetSystemID, rioGetSystemID},                     {rioSetPlatformID, rioGetPlatformID},
      {rioSetModuleID, rioGetModuleID},                     {rioSetModuleMajorVersion, rioGetModuleMajorVersion},
      {rioSetModuleMinorVersion, rioGetModuleMinorVersion},
  };
  for (auto [set, get] : ids) {
    EXPECT_EQ(get(&n), 0);
    // These calls return 1 for success and 0 for failure or an unset id, the reverse of the RCB
    // setters, where 0 is success.
    EXPECT_EQ(set(12), 1);
    EXPECT_EQ(get(&n), 1);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(get(nullptr), 0);
  }
  char id[8] = {};
  EXPECT_EQ(rioSetCompanyID(nullptr), 0);
  EXPECT_EQ(rioSetCompanyID("ABCDEFGHIJ"), 1);
  EXPECT_EQ(rioGetCompanyID(id), 1);
  // Seven characters and the terminator fill the 8 bytes of id, so the ten-letter name is cut
  // after G.
  EXPECT_STREQ(id, "ABCDEFG");
  EXPECT_EQ(rioGetCompanyID(nullptr), 0);
  rio_reset_header_ids();
}
