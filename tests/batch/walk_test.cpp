// The run frame's pieces in process: a rename the drawing manager refuses before any
// judge call is a failure, the judge protocol's bookkeeping, and the walks going from
// level to level through the program's own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "batch/run_helper.h"
#include "platform_dm/dm_fixture.h"
#include "src/batch/dwgretitle/dwgretitle.h"

using kqtest::StoreTest;

TEST_F(StoreTest, ARenameRefusedBeforeAnyJudgeCallIsAFailure) {
  ::setenv("KQ_XLANG", "12", 1);
  char none[4] = "";
  DMN_dmnbat1_dmnlog_init(1, 1, DMN_dmnbat1_renammsg_message, none);
  DMN_dmnbat1_renamprm_settbl();
  ASSERT_EQ(DMN_dmnbat1_renamprm_init(), 1);
  std::vector<std::string> ws = {"FROM=V1:G1,U1", "DWG=B1", "NAME=B2"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  ASSERT_EQ(DMN_dmnbat1_renamprm_setparm(3, p.data()), 1);
  logon("ADMIN", "SECRET");
  IDM_DWGREC rec = owner("G1", "U1");
  IDM_idm_system_kqsocket(2);  // the connection is gone: the manager refuses at once
  ::testing::internal::CaptureStdout();
  int32_t result = DMN_dmnbat1_dwgretitle_dwg(&rec);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 1141);
  EXPECT_EQ(DMN_dmnbat1_dwgretitle_exit(result), 200);
  EXPECT_NE(out.find(" Has not been connected with network"), std::string::npos) << out;
  DMN_dmnbat1_renamprm_term();
  IDM_idm_system_kqsocket(1);
  EXPECT_EQ(count("name = CAST('B1                  ' AS BLOB)"), 1);
}

namespace {
IDM_DWGREC g_entry;
}

TEST_F(StoreTest, TheJudgeProtocolCountsDoneDrawingsAndRecordsErrors) {
  ::setenv("KQ_XLANG", "12", 1);
  char none[4] = "";
  DMN_dmnbat1_dmnlog_init(1, 1, nullptr, none);
  g_entry = owner("G1", "U1");
  IDM_PNFIELDS f{};
  kqdm::default_fields(&f);
  IDM_idm1_idmstr_filldwgname("B1", &f, g_entry.name);
  struct Case {
    int32_t code, answer, count, error;
    const char* line;
  } cases[] = {
      {0, 1, 1, 1000, "V1  :G1  ,U1    :B1  done\n"},
      {1, 1, 2, 0, "V1  :G1  ,U1    :B1  done\n"},
      {254, 0, 2, 1254, "V1  :G1  ,U1    :B1  already\n"},
      {243, 0, 2, 1243, "V1  :G1  ,U1    :B1  Read only\n"},
      {999, 0, 2, 0, "V1  :G1  ,U1    :B1 \n"},  // a code without a message: the identification only
  };
  DMN_dmnbat1_status_set_count(0);
  for (const Case& c : cases) {
    int32_t code = c.code;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(DMN_dmnbat1_judge_protocol(&g_entry, &code, " done", " already"), c.answer) << c.code;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line) << c.code;
    EXPECT_EQ(DMN_dmnbat1_status_get_count(), c.count) << c.code;
    EXPECT_EQ(DMN_dmnbat1_status_get_error(), c.error) << c.code;
  }
}

TEST_F(StoreTest, TheLogsWorkFileLivesInTheWorkVolume) {
  ::setenv("KQ_DM_NOW", "0", 1);  // day 1 of 1970 in UTC: the numbers start at 1
  ::setenv("TZ", "UTC", 1);
  tzset();
  auto folder = root / "v1" / "KTOLVA";
  kqtest::fs::create_directories(folder);
  char name[1100];
  for (int i = 1; i < 1001; ++i) {
    std::snprintf(name, sizeof name, "%s/IDM%04d.WRK", folder.c_str(), i);
    std::ofstream(name) << "\n";
  }
  char file[1100] = "";
  EXPECT_EQ(DMN_dmnbat1_dmnlog_init(4, 1, nullptr, file), 1102);
  kqtest::fs::remove(folder / "IDM0777.WRK");
  EXPECT_EQ(DMN_dmnbat1_dmnlog_init(4, 1, nullptr, file), 1);
  EXPECT_EQ(std::string(file), (folder / "IDM0777.WRK").string());
  EXPECT_EQ(DMN_dmnbat1_dmnlog_print("to the work file"), 1);
  DMN_dmnbat1_dmnlog_term();
  EXPECT_EQ(kqtest::read_file(file), "to the work file\n");
  ::unsetenv("KQ_DM_NOW");
  char none[4] = "";
  DMN_dmnbat1_dmnlog_init(1, 1, nullptr, none);
}

#include "src/batch/dwgpurge/dwgpurge.h"

namespace {
// A walk whose steps record the levels they were asked for and go on into the library's
// walks of the same walk; the operation counts the drawings handed to it and changes
// nothing.
DMN_WALK g_walk;
std::vector<std::string> g_steps;
int32_t g_drawings = 0;

std::string who(const IDM_DWGREC* r) {
  std::string s = std::string(IDM_idm_idmmodel_getGroup(1, r)) + "," + IDM_idm_idmmodel_getUser(1, r);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}
int32_t step_from() {
  g_steps.push_back("from");
  return DMN_dmnbat1_walk_from(&g_walk);
}
int32_t step_group(IDM_DWGREC* r) {
  g_steps.push_back("group " + who(r));
  return DMN_dmnbat1_walk_group(&g_walk, r);
}
int32_t step_user(IDM_DWGREC* r) {
  g_steps.push_back("user " + who(r));
  return DMN_dmnbat1_walk_user(&g_walk, r);
}
int32_t count_page(IDM_LIST* page, IDM_JUDGE) {
  g_drawings += page->count;
  return 1;
}
}  // namespace

TEST_F(StoreTest, TheWalksGoThroughTheProgramsSteps) {
  ::setenv("KQ_XLANG", "12", 1);
  char none[4] = "";
  DMN_dmnbat1_dmnlog_init(1, 1, DMN_dmnbat1_delmsg_message, none);
  DMN_dmnbat1_delparm_settbl();
  ASSERT_EQ(DMN_dmnbat1_delparm_init(), 1);
  DMN_dmnbat1_delparm_default();
  std::vector<std::string> ws = {"FROM=V1:G1,U1", "BY=G"};
  std::vector<char*> p;
  for (std::string& w : ws) p.push_back(w.data());
  ASSERT_EQ(DMN_dmnbat1_delparm_setparm(2, p.data()), 1);
  logon("ADMIN", "SECRET");
  g_walk = DMN_WALK{};
  g_walk.k_from = 3;  // dwgpurge's FROM, DWG, BY, DM and QUE
  g_walk.k_dwg = 4;
  g_walk.k_by = 6;
  g_walk.k_dm = 2;
  g_walk.k_que = 8;
  g_walk.operation = count_page;
  g_walk.judge = DMN_dmnbat1_delmsg_judge;
  g_walk.summary_msg = 201;
  g_walk.source_msg = 204;
  g_walk.from = step_from;
  g_walk.group = step_group;
  g_walk.user = step_user;
  g_steps.clear();
  g_drawings = 0;
  ::testing::internal::CaptureStdout();
  DMN_dmnbat1_walk_process(&g_walk);
  ::testing::internal::GetCapturedStdout();
  const std::vector<std::string> want = {"from", "group G1,U1", "user G1,U1", "user G1,U2"};
  EXPECT_EQ(g_steps, want);
  EXPECT_EQ(g_drawings, 251);  // A000-A249 and B1 of U1; U2 has none
  EXPECT_EQ(count("1"), 252) << "the counting operation changed nothing";
  DMN_dmnbat1_delparm_term();
}

// The device check of a volume: a volume whose folder is there is ready (1000); one whose
// folder has gone gives the drawing manager's device code converted to a result, as for
// any drawing-manager failure.
TEST_F(StoreTest, TheDeviceCheckOfAVolume) {
  EXPECT_EQ(DMN_dmnbat1_check_device(1), 1000);
  const std::string folder = IDM_idm_vvtbl_vvname(1, 2);
  ASSERT_FALSE(folder.empty());
  std::error_code ec;
  kqtest::fs::rename(folder, folder + ".gone", ec);
  ASSERT_FALSE(ec) << folder;
  int32_t code = 0;
  EXPECT_EQ(IDM_idm1_client_devcheck(IDM_idm_vvtbl_vvname(1, 1), folder.c_str(), &code), 0);
  EXPECT_NE(code, 0);
  const int32_t result = DMN_dmnbat1_check_device(1);
  EXPECT_NE(result, 1000);
  EXPECT_EQ(result, DMN_dmnbat1_dmnrcode_idmapi(code));
  kqtest::fs::rename(folder + ".gone", folder, ec);
}
