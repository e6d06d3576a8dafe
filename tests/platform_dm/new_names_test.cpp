// A new drawing's name never holds "*" or "?": the store's one check
// (IDM_idm_system_pnnewck), and each way a drawing gets a new name refusing such a name
// with the store left as it was: a rename, a drawing made by the administration
// command, a filing by name.
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/drawing_calls.h"
#include "tests/platform_dm/dm_fixture.h"

using namespace kqtest;

namespace {

std::vector<int32_t> g_codes;

int32_t record_code(void*, int32_t, int32_t, int32_t, int32_t* code) {
  g_codes.push_back(code ? *code : -1);
  return code && *code == 0 ? 1 : 0;
}

IDM_LIST one_drawing(IDM_DWGREC* rec, const char* name) {
  IDM_PNFIELDS f{};
  kqdm::default_fields(&f);
  *rec = StoreTest::owner("G1", "U1");
  IDM_idm1_idmstr_filldwgname(name, &f, rec->name);
  return IDM_LIST{1, 1, 1, 0, rec};
}

}  // namespace

TEST(NewNameCheck, RefusesExactlyTheWildcardCharacters) {
  struct Case {
    const char* name;
    int32_t ok;
  } const cases[] = {
      {"A1", 1},         {"PLAN,SH1", 1}, {"A-B_C.D", 1}, {"\x90\x7D\x96\xCA" "1", 1},  // 図面1
      {"Q*", 0},         {"*", 0},        {"A?B", 0},     {"?", 0},
      {"\x90\x7D*", 0},  // a wildcard after a double-byte character
  };
  for (const Case& c : cases) EXPECT_EQ(IDM_idm_system_pnnewck(c.name), c.ok) << c.name;
  EXPECT_EQ(IDM_idm_system_pnnewck(nullptr), 0);
}

TEST_F(StoreTest, ARenameToANameWithAWildcardIsRefusedAndChangesNothing) {
  logon("ADMIN", "SECRET");
  const std::string before = query("SELECT hex(name) || protect FROM drawings ORDER BY dwg_id");
  for (const char* to : {"Q*", "B?", "*"}) {
    g_codes.clear();
    IDM_DWGREC a{}, b{};
    IDM_LIST from = one_drawing(&a, "B1"), into = one_drawing(&b, to);
    EXPECT_EQ(IDM_idm_model_rename(&from, &into, record_code), 0) << to;
    EXPECT_EQ(g_codes, (std::vector<int32_t>{kqdm::kBadName})) << to;
  }
  EXPECT_EQ(query("SELECT hex(name) || protect FROM drawings ORDER BY dwg_id"), before);
  // The same rename to a plain name goes through.
  IDM_DWGREC a{}, b{};
  IDM_LIST from = one_drawing(&a, "B1"), into = one_drawing(&b, "Q1");
  EXPECT_EQ(IDM_idm_model_rename(&from, &into, record_code), 1);
  EXPECT_EQ(count("CAST(name AS TEXT) LIKE 'Q1 %'"), 1);
}

TEST_F(StoreTest, TheAdministrationCommandMakesNoDrawingWithAWildcard) {
  for (const char* name : {"Q*", "A?", "PLAN,S*"}) {
    std::string message;
    EXPECT_NE(kqdm::admin::run_command(kqdm::state().db, root.string(),
                                       kqdm::admin::split_words(std::string("drawing V1 G1 U1 ") + name), &message),
              0)
        << name;
    EXPECT_NE(message.find("may not hold * or ?"), std::string::npos) << message;
  }
  EXPECT_EQ(count("1"), 252);
  EXPECT_EQ(count("instr(CAST(name AS TEXT), '*') > 0 OR instr(CAST(name AS TEXT), '?') > 0"), 0);
}

TEST_F(StoreTest, AFilingByNameGivesNoDrawingAWildcardName) {
  logon("ADMIN", "SECRET");
  kq_drm_reset();
  const fs::path folder = root / "named";
  fs::create_directories(folder);
  kq_drm_set_volume(1, 3, 0);
  kq_drm_set_volume_folder(1, folder.c_str());
  EXPECT_EQ(C_drm_flfilen(7, 1, "G1", "U1", "Q*", 0, nullptr), 300);
  EXPECT_EQ(C_drm_flfilen(7, 1, "G1", "U1", "A?", 0, nullptr), 300);
  ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U1", "Q1", 0, nullptr), 0);
  EXPECT_EQ(query("SELECT CAST(dwg AS TEXT) FROM drawing_names ORDER BY n"), "Q1");
  kq_drm_reset();
}
