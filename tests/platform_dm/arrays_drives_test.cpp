// The drawing manager's memory arrays, user lists, drive checks, system volume and debug
// switch, as the batch tools' readers and walks use them.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "kq/kqut.h"
#include "tests/platform_dm/dm_fixture.h"

namespace {

using kqtest::StoreTest;
namespace fs = std::filesystem;

IDM_DWGREC named(const char* grp, const char* usr, const char* name) {
  IDM_DWGREC r = StoreTest::owner(grp, usr, name);
  return r;
}

std::vector<std::string> names_of(IDM_LIST& list) {
  std::vector<std::string> out;
  IDM_DWGREC r{};
  IDM_idm_memarray_open(&list);
  while (IDM_idm_memarray_readsp(&list, &r) == 1) out.push_back(IDM_idm_idmmodel_getModelname(1, &r));
  IDM_idm_memarray_close(&list);
  return out;
}

// Records written at the cursor are read back in order, the array grows as it is
// written, a shorter allocation drops the records beyond it, and reading ends with 0.
TEST_F(StoreTest, MemoryArraysKeepWhatIsWrittenAtTheCursor) {
  IDM_LIST list{};
  ASSERT_EQ(IDM_idm_idmmem_init(&list, 1), 1);
  EXPECT_EQ(IDM_idm_memarray_querytype(&list), 1);
  IDM_DWGREC three[3] = {named("G1", "U1", "A"), named("G1", "U1", "B"), named("G1", "U1", "C")};
  ASSERT_EQ(IDM_idm_memarray_open(&list), 1);
  ASSERT_EQ(IDM_idm_memarray_writes(&list, three, 3), 1);
  ASSERT_EQ(IDM_idm_memarray_writes(&list, &three[0], 1), 1);  // appended at the cursor
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"A", "B", "C", "A"}));
  // After close the cursor is at the start again: a write replaces the first record.
  IDM_DWGREC d = named("G2", "U3", "D");
  ASSERT_EQ(IDM_idm_memarray_writes(&list, &d, 1), 1);
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"D", "B", "C", "A"}));
  IDM_DWGREC back{};
  IDM_idm_memarray_open(&list);
  ASSERT_EQ(IDM_idm_memarray_readsp(&list, &back), 1);
  EXPECT_EQ(back.vol, 1);
  EXPECT_STREQ(IDM_idm_idmmodel_getGroup(1, &back), "G2");
  EXPECT_STREQ(IDM_idm_idmmodel_getUser(1, &back), "U3");
  ASSERT_EQ(IDM_idm_idmmem_reallocate(&list, 2), 1);
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"D", "B"}));
  ASSERT_EQ(IDM_idm_idmmem_reallocate(&list, 500), 1);
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"D", "B"})) << "growing keeps the count";
  // Refusals: no list, no records, a negative size.
  EXPECT_EQ(IDM_idm_memarray_writes(&list, nullptr, 1), 0);
  EXPECT_EQ(IDM_idm_memarray_writes(&list, &d, 0), 0);
  EXPECT_EQ(IDM_idm_memarray_writes(nullptr, &d, 1), 0);
  EXPECT_EQ(IDM_idm_memarray_readsp(nullptr, &back), 0);
  EXPECT_EQ(IDM_idm_idmmem_reallocate(&list, -1), 0);
  EXPECT_EQ(IDM_idm_idmmem_free(&list), 1);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(IDM_idm_memarray_readsp(&list, &back), 0);
}

// The users of a group, in name order, limited to those the account may list.
TEST_F(StoreTest, UserListsGiveTheUsersTheAccountMayList) {
  struct Case {
    const char *account, *password, *grp;
    int32_t result, error;
    std::vector<std::string> users;
  };
  const Case cases[] = {
      {"ADMIN", "SECRET", "G1", 1, 0, {"U1", "U2"}},
      {"ADMIN", "SECRET", "G2", 1, 0, {"U3"}},
      {"ADMIN", "SECRET", "G9", 0, kqdm::kNoGroup, {}},
      {"BOB", "X", "G1", 0, kqdm::kPermission, {}},
      {"BOB", "X", "G2", 1, 0, {"U3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.grp);
    logon(c.account, c.password);
    IDM_LIST list{};
    IDM_idm_idmmem_init(&list, 1);
    IDM_DWGREC rec = owner(c.grp, "");
    kqdm::set_error(0);
    EXPECT_EQ(IDM_idm_user_list(&rec, 0, &list), c.result);
    int32_t code = 0;
    IDM_idm_idmerr_get_error(&code);
    if (c.result == 0) {
      EXPECT_EQ(code, c.error);
    }
    std::vector<std::string> got;
    for (int32_t i = 0; c.result == 1 && i < list.count; ++i) {
      const auto* e = static_cast<const IDM_DWGREC*>(list.entries) + i;
      EXPECT_STREQ(IDM_idm_idmmodel_getGroup(1, e), c.grp);
      got.push_back(IDM_idm_idmmodel_getUser(1, e));
    }
    EXPECT_EQ(got, c.users);
    IDM_idm_idmmem_free(&list);
  }
  EXPECT_EQ(IDM_idm_user_list(nullptr, 0, nullptr), 0);
}

// Drives: a volume's folder is usable, anything else is not; the drive of a path
// written volume:path is that volume's number; the system volume is V1.
TEST_F(StoreTest, DrivesPathsAndTheSystemVolume) {
  const std::string folder = IDM_idm_vvtbl_vvname(1, 2);
  fs::create_directories(folder);
  const std::string file = (root / "plain.txt").string();
  { std::ofstream(file) << "x"; }
  struct Check {
    std::string path;
    int32_t unusable;
  };
  for (const Check& c : {Check{folder, 0}, Check{(root / "missing").string(), 1}, Check{file, 1}}) {
    EXPECT_EQ(CFU_init_chkdrv(c.path.c_str(), 8) != 0, c.unusable != 0) << c.path;
  }
  EXPECT_NE(CFU_init_chkdrv(nullptr, 8), 0);

  struct Drive {
    const char* path;
    int32_t volume;
  };
  for (const Drive& d : {Drive{"V1:A000", 1}, Drive{"V2:x\\y", 2}, Drive{"ZZ:A000", 0},
                         Drive{"v1:A000", 0}, Drive{"A000", 0}, Drive{":A000", 0}}) {
    EXPECT_EQ(CFU_osut_getdrv(d.path), d.volume) << d.path;
  }
  EXPECT_EQ(CFU_osut_getdrv(nullptr), 0);

  char svol[64];
  std::memset(svol, 'x', sizeof svol);
  EXPECT_EQ(CFU_init_GetSvol(svol), 0);
  EXPECT_STREQ(svol, "V1");
  EXPECT_NE(CFU_init_GetSvol(nullptr), 0);
}

// A system volume that names no volume of the table gives none.
TEST_F(StoreTest, NoSystemVolumeIsReportedAsNone) {
  TearDown();
  build("config passmode 1\nconfig sysvol 7\nvolume 1 V1 DEV1 v1\n");
  char svol[64] = "unchanged";
  EXPECT_NE(CFU_init_GetSvol(svol), 0);
  EXPECT_STREQ(svol, "");
}

// The debug bits come from the environment when the debug switch is read, and the
// privilege mode is the stored one of the account logged on.
TEST_F(StoreTest, DebugBitsAndPrivilegeMode) {
  ::setenv("KQ_DM_DEBUG", "5", 1);
  EXPECT_EQ(IDM_idm_idmdebug_set(), 1);
  EXPECT_EQ(IDM_idm_idmerr_query_debug(), 5);
  ::setenv("KQ_DM_DEBUG", "0", 1);
  EXPECT_EQ(IDM_idm_idmdebug_set(), 1);
  EXPECT_EQ(IDM_idm_idmerr_query_debug(), 0);
  ::unsetenv("KQ_DM_DEBUG");
  for (const char* who : {"ADMIN", "BOB"}) {
    logon(who, std::strcmp(who, "ADMIN") == 0 ? "SECRET" : "X");
    int32_t mode = -1;
    EXPECT_EQ(IDM_idm_system_getprivmode(&mode), 1);
    EXPECT_EQ(std::to_string(mode),
              query(std::string("SELECT priv_mode FROM accounts WHERE CAST(user_id AS TEXT) = '") + who + "'"))
        << who;
  }
}

}  // namespace

// The product-folder path of a volume: the folder alone, a file in it, a volume the
// table lacks and a path too long for the caller's buffer.
TEST_F(StoreTest, ProductFolderPathsAreDriveForm) {
  char out[KQ_RVPATH_MAX];
  EXPECT_EQ(C_func2_rvpath(out, 1, "KTOLVA", nullptr, 0), 0);
  EXPECT_STREQ(out, "V1:\\KTOLVA");
  EXPECT_EQ(C_func2_rvpath(out, 1, "KTOLVA", "KQATTRIB.TBL", 0), 0);
  EXPECT_STREQ(out, "V1:\\KTOLVA\\KQATTRIB.TBL");
  EXPECT_EQ(C_func2_rvpath(out, 1, "KTOLVA", "", 0), 0);
  EXPECT_STREQ(out, "V1:\\KTOLVA");
  EXPECT_EQ(C_func2_rvpath(out, 99, "KTOLVA", "X", 0), 1);
  EXPECT_STREQ(out, "");
  const std::string long_name(KQ_RVPATH_MAX, 'A');
  EXPECT_EQ(C_func2_rvpath(out, 1, "KTOLVA", long_name.c_str(), 0), 2);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(C_func2_rvpath(nullptr, 1, "KTOLVA", nullptr, 0), 2);
}
