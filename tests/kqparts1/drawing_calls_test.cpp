// Drawing calls and filing: volume and privilege checks, the open check, the call and
// filing result maps with each mode's messages (every utility result reached by
// injection), the call texts passed to the utilities, and the default callbacks.
#include <climits>
#include <cstring>
#include <string>

#include "kq/kqparts_core.h"
#include "platform/dm/drawing_calls.h"
#include "tests/kqparts1/popup_fixture.h"
#include "tests/support/dm_store.h"

using namespace kq::parts;

namespace {

// Drives drawing calls and filings against utilities whose results are forced with kq_fail_next,
// then checks the returned code, the output words and the trace. A call passes the open check
// first, then the utility for its mode, and on success the volume cut. A filing goes through
// C_drm_flfile, with a callback deciding about a drawing that already exists. The trace
// accumulates, so tests clear it before a step whose lines they count. Model numbers run on from
// 501 through all tests and are never reused.
int32_t next_model = 500;
int32_t make_model() { return ++next_model; }
// Models are mere numbers here, so closing has nothing to release.
void close_model(int32_t) {}

class DrawingCalls : public PartsWindows {
 protected:
  void SetUp() override {
    PartsWindows::SetUp();
    kq_drm_reset();
    kq_drm_set_model_maker(make_model, close_model);
    // Cleared last, so that lines traced by the set-up are not taken for a test's own.
    kq_trace_clear();
  }
  void TearDown() override {
    kq_drm_reset();
    PartsWindows::TearDown();
  }
  static PartsDwgCall call(const char* group, int32_t gl, const char* user, int32_t ul, const char* id,
                           int32_t* model) {
    PartsDwgCall c;
    std::memset(&c, 0, sizeof c);
    // The texts are cut to the 4, 6 and 40 bytes of their fields and get no terminator when they
    // fill them. The lengths are passed on as given, even when larger than the field: "GRPXYZ"
    // with 9 arrives as "GRPX" with 9, which lets a test see how the callee limits it.
    std::memcpy(c.group, group, std::min<std::size_t>(4, std::strlen(group)));
    std::memcpy(c.user, user, std::min<std::size_t>(6, std::strlen(user)));
    std::memcpy(c.drawing, id, std::min<std::size_t>(40, std::strlen(id)));
    c.group_length = gl;
    c.user_length = ul;
    c.model = model;
    return c;
  }
  static std::vector<std::string> lines(const std::string& source) { return traced(source); }
};

// Filings: the drawings' rows live in the drawing manager's store.
class DrawingFilings : public DrawingCalls {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so the store outlives the
  // reset of the drawing manager.
  kqtest::DmStore store_;
};

TEST_F(DrawingCalls, CallTextsAreCutAndPadded) {
  int32_t model = -1;
  EXPECT_EQ(C_parts_dwgcall(1, 2, call("GRPXYZ", 9, "USER01", 6, "ABCDEFGHIJKLMNOPQRSTUVWXY", &model)), 0);
  EXPECT_GT(model, 0);
  EXPECT_GE(kq_trace_find("dwg C_drm_drmchk(20, 2, \"GRPX\", \"USER01\", \"ABCDEFGHIJKLMNOPQRST\")", 0), 0)
      << "group length 9 counts as 4, the id is cut to 20";
  EXPECT_GE(kq_trace_find("dwg C_dwgut_dwgcall(0, 2, \"GRPX\", \"USER01\", \"ABCDEFGHIJKLMNOPQRST\", 2048)", 0), 0);
  EXPECT_GE(kq_trace_find("dwg C_drm_volcut(2)", 0), 0);
  EXPECT_EQ(C_parts_dwgclose(model), 0);
  EXPECT_EQ(C_parts_dwgclose(model), kCallFailed) << "closed already";
  kq_trace_clear();
  EXPECT_EQ(C_parts_dwgcall(1, 2, call("G", 1, "U", 1, "ABC", &model)), 0);
  EXPECT_GE(kq_trace_find("dwg C_dwgut_dwgcall(0, 2, \"G\", \"U\", \"ABC                 \", 2048)", 0), 0)
      << "3 characters and 17 blanks";
  EXPECT_TRUE(lines("msg").empty());
}

TEST_F(DrawingCalls, CallResultMapAndMessagesByMode) {
  struct Case {
    int32_t utility, code;
    const char* message;  // in modes 2 to 5; "" none
  };
  // Different results can share a text but not a code: 1 and 120 both show 430, with 2045 and 261.
  // "dialog" marks the row that brings up the error dialog in place of a single message.
  const Case cases[] = {
      {0, 0, ""},           {1, 2045, "msg 25/430 []"}, {10, 102, "msg 25/442 []"},  {20, 2044, "msg 25/424 []"},
      {40, 103, "msg 25/411 []"}, {50, 2021, "msg 25/414 []"}, {60, 2100, "msg 25/80 []"}, {65, 2039, "msg 25/418 []"},
      {120, 261, "msg 25/430 []"}, {200, 212, "dialog"},  {300, 109, "msg 25/455 []"}, {77, 2033, "msg 25/414 []"},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {1, 2, 5}) {
      SCOPED_TRACE(std::to_string(c.utility) + " mode " + std::to_string(mode));
      kq_trace_clear();
      kq_dialogue_reset();
      // Mode 1 reaches one utility and the other modes another, so the failure has to be armed on
      // the one this mode will call.
      if (c.utility != 0) kq_fail_next(mode == 1 ? "C_dwgut_dwgcall" : "C_dwgut_popcal_pre", c.utility);
      int32_t model = -1;
      EXPECT_EQ(C_parts_dwgcall(mode, 3, call("G", 1, "U", 1, "D", &model)), c.code);
      // The word starts at -1, so finding 0 after a failure proves that it was cleared and not
      // just left alone.
      EXPECT_EQ(model == 0, c.code != 0) << "the model word is set only on success";
      if (model > 0) C_parts_dwgclose(model);
      const auto msgs = lines("msg");
      const bool volcut = kq_trace_find("dwg C_drm_volcut(3)", 0) >= 0;
      EXPECT_EQ(volcut, c.code == 0);
      if (mode == 1 || std::string(c.message).empty()) {
        // The dialog row may trace messages of its own in mode 1, so only the other rows must be
        // silent.
        EXPECT_TRUE(msgs.empty() || std::string(c.message) == "dialog");
      } else if (std::string(c.message) == "dialog") {
        EXPECT_GE(kq_trace_find("dialog 7/3002", 0), 0) << "the parts error dialog";
      } else {
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0], c.message);
      }
    }
  }
}

TEST_F(DrawingCalls, OpenCheckAndBadModes) {
  struct Case {
    int32_t check, flags, code;
  };
  // The first case passes the check with 0 and is refused for its flags alone; the others are
  // refused for the check result.
  for (Case c : {Case{0, 2, 111}, Case{1, 0, 2045}, Case{20, 0, 2044}, Case{60, 0, 2100}, Case{65, 0, 2039},
                 Case{5, 0, 2033}}) {
    SCOPED_TRACE(c.check);
    kq_trace_clear();
    // The state is kept under the padded id, 6 letters and 14 blanks, the same 20 characters the
    // call sends.
    kq_drm_set_state("LOCKED              ", c.check, c.flags);
    int32_t model = -1;
    EXPECT_EQ(C_parts_dwgcall(1, 3, call("G", 1, "U", 1, "LOCKED", &model)), c.code);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(kq_trace_find("dwg C_dwgut_dwgcall", 0), -1) << "nothing called";
    EXPECT_TRUE(lines("msg").empty()) << "mode 1 is silent";
  }
  kq_trace_clear();
  int32_t model = -1;
  // The last state set in the loop, check result 5, still holds here.
  EXPECT_EQ(C_parts_dwgcall(2, 3, call("G", 1, "U", 1, "LOCKED", &model)), 2033);
  kq_drm_set_state("LOCKED              ", 0, 2);
  kq_trace_clear();
  EXPECT_EQ(C_parts_dwgcall(2, 3, call("G", 1, "U", 1, "LOCKED", &model)), 111);
  EXPECT_EQ(lines("msg"), std::vector<std::string>{"msg 25/444 []"});
  // The modes just outside 1 to 5. They are refused with 300 only after the open check has run,
  // and the model word is still cleared.
  for (int32_t mode : {0, 6}) {
    kq_trace_clear();
    EXPECT_EQ(C_parts_dwgcall(mode, 3, call("G", 1, "U", 1, "FREE", &model)), 300);
    EXPECT_GE(kq_trace_find("dwg C_drm_drmchk", 0), 0) << "after the open check";
    EXPECT_EQ(kq_trace_find("dwg C_dwgut", 0), -1);
    EXPECT_EQ(model, 0);
  }
  // no model can be made: 212 and nothing left open
  kq_drm_set_model_maker(nullptr, nullptr);
  EXPECT_EQ(C_parts_dwgcall(1, 3, call("G", 1, "U", 1, "FREE", &model)), kSystem);
  EXPECT_EQ(model, 0);
}

TEST_F(DrawingFilings, FilingResultMapAndMessagesByMode) {
  struct Case {
    int32_t utility, code;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, ""},             {80, 2060, ""},            {10, 102, "msg 25/441 []"},   {20, 2044, "msg 7/373 []"},
      {31, 2034, "msg 7/374 []"}, {40, 103, "msg 7/375 []"},   {60, 2100, "msg 7/376 []"},   {65, 2039, "msg 7/358 []"},
      {90, 2034, "msg 7/358 []"}, {110, 2034, "msg 7/377 []"}, {120, 2034, "msg 7/378 []"},  {130, 2034, "msg 7/379 []"},
      {131, 2034, "msg 7/380 []"}, {300, 109, "msg 7/377 []"}, {55, 2034, "msg 7/374 []"},   {200, 6, ""},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::to_string(c.utility) + " mode " + std::to_string(mode));
      kq_trace_clear();
      kq_dialogue_reset();
      if (c.utility != 0) kq_fail_next("C_drm_flfile", c.utility);
      int32_t result = -1, status = -1;
      // The mode is below 10, so no two cases meet: result 80 in mode 3 files drawing 803. An
      // existing drawing would bring in the callback and blur the result under test.
      const int32_t target = c.utility * 10 + mode;  // a new drawing each time
      EXPECT_EQ(C_parts_dwgfile(mode, 3, target, 2, 3, nullptr, &result, &status), c.code);
      // The raw utility result comes back beside the mapped code, so 31 and 55 remain
      // distinguishable though both map to 2034.
      EXPECT_EQ(result, c.utility);
      const auto msgs = lines("msg");
      // Modes 3 and 4 show the message while 1 and 2 stay silent. Result 80 has no text in any
      // mode, although its code is 2060.
      if ((mode == 3 || mode == 4) && std::string(c.message) != "") {
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0], c.message);
      } else {
        EXPECT_TRUE(msgs.empty() || c.utility == 200);
      }
      EXPECT_EQ(kq_trace_find("dialog 7/3002", 0) >= 0, c.utility == 200) << "the error dialog in every mode";
    }
  }
}

TEST_F(DrawingFilings, DefaultFilingCallbackAnswersQuestionZero) {
  // The store must be open before a drawing can be added; without it the add answers 1.
  ASSERT_TRUE(store_.open());
  ASSERT_EQ(kq_drm_add_drawing(1, 2, 3), 0);
  int32_t result = -1, status = -1;
  // mode 2: the existing drawing is kept (answer 1), the status seen is returned
  EXPECT_EQ(C_parts_dwgfile(2, 3, 1, 2, 3, nullptr, &result, &status), kFilingFailed);
  EXPECT_EQ(status, 31);
  EXPECT_EQ(kq_drm_filed(1, 2, 3), 0) << "answer 1 keeps the old drawing";
  EXPECT_GE(kq_trace_find("dwg question 0 answered 1", 0), 0);
  // mode 1 replaces (answer 2)
  EXPECT_EQ(C_parts_dwgfile(1, 3, 1, 2, 3, nullptr, &result, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kq_drm_filed(1, 2, 3), 1);
  // a caller's own callback: file status 0
  auto mine = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) -> int32_t { return 2; };
  EXPECT_EQ(C_parts_dwgfile(2, 3, 1, 2, 3, mine, &result, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kq_drm_filed(1, 2, 3), 2);
  EXPECT_EQ(store_.query("SELECT filings FROM drawing_rows WHERE b = 1 AND c = 2 AND d = 3"), "2")
      << "the row is the store's";
}

TEST_F(DrawingCalls, WithoutAStoreNothingIsFiled) {
  int32_t result = -1, status = -1;
  EXPECT_EQ(kq_drm_add_drawing(1, 2, 3), 1);
  EXPECT_EQ(C_parts_dwgfile(2, 3, 1, 2, 3, nullptr, &result, &status), kCall109);
  EXPECT_EQ(result, 300);
  // -1 means there is no such drawing, unlike 0 for one that exists but has not been filed again.
  EXPECT_EQ(kq_drm_filed(1, 2, 3), -1);
}

// Volume numbers outside 1-254 name no volume, at every door: they cannot be set, the
// volume information gives no information, path or kind, and the version-3 control
// record is read without wrapping a letter sum (a sanitizer build stops on one).
TEST_F(DrawingCalls, VolumeNumbersOutOfRangeNameNoVolume) {
  kq_drm_set_volume(1, 3, 1);
  kq_drm_set_volume(254, 3, 0);
  // Both ends of the integer range, where adding a letter would overflow, and the nearest numbers
  // outside the range, 0 and 255.
  for (const int32_t v : {INT32_MAX, INT32_MAX - 100, INT32_MIN, -1, 0, 255}) {
    SCOPED_TRACE(v);
    kq_drm_set_volume(v, 3, 1);
    char info[35], path[70];
    // Filled with 'x' so that an empty text afterwards must have been written by the call.
    std::memset(info, 'x', sizeof info);
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(C_drm_dcgethv(2, v, info, path), 0) << "kind 0: no volume";
    EXPECT_EQ(info[0], '\0');
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(C_drm_dcgethv(0, v, info, path), 1);
    EXPECT_EQ(C_drm_volchk(v), 1);
    EXPECT_EQ(C_parts_ckdwgvol(0x70003, v), kVolume);
    EXPECT_EQ(C_parts_dwgv3vol(v), kVolume);
  }
  // The volumes in range answer as before: 254 is 'T' (counting on from 'A' past 'Z').
  char info[35], path[70];
  EXPECT_EQ(C_drm_dcgethv(2, 254, info, path), 3);
  EXPECT_STREQ(info, "HOST254:");
  // The letter repeats every 26 volumes: 254 - 1 = 253 = 9 x 26 + 19, and 19 on from 'A' is 'T'.
  EXPECT_STREQ(path, "T:\\DWG");
  EXPECT_EQ(C_parts_dwgv3vol(1), kVersion3);
  EXPECT_EQ(C_parts_dwgv3vol(254), 0);
  char record[108] = {};
  record[0] = 'T';
  EXPECT_EQ(C_dwg_sctlmd(info, record), 0);
  EXPECT_EQ(record[2], '\0');
}

TEST_F(DrawingCalls, VolumeAndPrivilegeChecks) {
  kq_drm_set_volume(1, 3, 0);
  kq_drm_set_volume(2, 12, 0);
  kq_drm_set_volume(3, 5, 0);
  kq_drm_set_volume(4, 2, 1);
  EXPECT_EQ(C_parts_ckdwgvol(0x10001, 1), 0);
  EXPECT_EQ(C_parts_ckdwgvol(0x10001, 2), kVolume);
  EXPECT_EQ(C_parts_ckdwgvol(0x10003, 1), 0);
  // Kind 12 is refused for 0x10001 but accepted for 0x10003, so the same volume can pass one
  // operation and fail another.
  EXPECT_EQ(C_parts_ckdwgvol(0x10003, 2), 0);
  EXPECT_EQ(C_parts_ckdwgvol(0x10003, 3), kVolume) << "kinds 4, 5, 7 never";
  EXPECT_EQ(C_parts_ckdwgvol(0x10003, 9), kVolume) << "unknown volume";
  EXPECT_EQ(C_parts_dwgv3vol(4), kVersion3);
  EXPECT_EQ(C_parts_ckdwgvol(0x70001, 4), kVersion3);
  EXPECT_EQ(C_parts_dwgv3vol(1), 0);
  // Volume 1 passed above, so the refusal comes from the failed check alone.
  kq_fail_next("C_drm_volchk", 1);
  EXPECT_EQ(C_parts_ckdwgvol(0x30001, 1), kVolume);
  kq_fail_next("C_dwg_sctlmd", 1);
  EXPECT_EQ(C_parts_dwgv3vol(1), kVolume);
  kq_fail_next("C_drm_dcgethv", 0);  // the second question answers 0 only for a known volume
  EXPECT_EQ(C_parts_ckdwgvol(0x10001, 1), kVolume);

  // privileges: the operation map, refused and granted by the logged-on account
  const int32_t granted[] = {1, 4, 10};
  kq_drm_logon(granted, 3);
  struct Case {
    int32_t op, code;
    const char* asked;  // privilege asked, or null for none
  };
  const Case cases[] = {{1, 0, "1"}, {4, 0, "1"}, {5, 0, "1"}, {2, 0, "4"}, {14, 0, "10"}, {15, 0, "10"},
                        {0, kPrivilege, "0"}, {3, kPrivilege, "5"}, {7, kPrivilege, "11"}, {8, kPrivilege, "12"},
                        {9, kPrivilege, "13"}, {10, kPrivilege, "14"}, {11, kPrivilege, "2"}, {12, kPrivilege, "3"},
                        {6, kPrivilege, nullptr}, {13, kPrivilege, nullptr}, {99, kPrivilege, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    kq_trace_clear();
    // The 7, 8 and 9 must reach the privilege question unchanged and in this order. Operations 6,
    // 13 and 99 have no privilege to ask for and are refused without a question.
    EXPECT_EQ(C_parts_ckdwgprv(c.op, 7, 8, 9), c.code);
    if (c.asked == nullptr) {
      EXPECT_EQ(kq_trace_find("dwg C_drm_chkprv1", 0), -1) << "not asked";
    } else {
      EXPECT_GE(kq_trace_find(("dwg C_drm_chkprv1(" + std::string(c.asked) + ", 7, 8, 9)").c_str(), 0), 0);
    }
  }
}

}  // namespace
