// The drawing-id window's pages (C_parts_getitems, drawing-id family) with a drawing
// filed by its name beside the example store's drawings of V1:G1,U1: its line in name
// order, the id in the name fields and blank status letters, the name pattern
// (global value 5) applied to it as to the store's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kq/kqidm.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"
#include "tests/platform_os/fresh_root.h"

namespace {

int32_t encode(int32_t, unsigned char** bytes, int32_t* length) {
  *bytes = static_cast<unsigned char*>(std::malloc(4));
  std::memcpy(*bytes, "KQD0", 4);
  *length = 4;
  return 0;
}

int32_t decode(const unsigned char*, int32_t, int32_t* model) {
  *model = 1;
  return 0;
}

std::vector<std::string> page(const char* pattern, int32_t* result) {
  char value[21] = {};
  std::snprintf(value, sizeof value, "%s", pattern);
  C_parts_paglval(21, 5, value);
  int32_t count = 0;
  *result = C_parts_getitems(0x20000, 0, 0, 1, "G1", "U1", PartsLibrary{}, 1, 10, &count);
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= count; ++i) lines.push_back(kq_parts_page_line(i));
  return lines;
}

TEST(DrawingIdPages, ADrawingFiledByNameHasItsLineAmongTheStores) {
  FreshRoot root(true);
  ASSERT_TRUE(root.dm_open());
  kq_parts_lists_forget();
  kq_drm_reset();
  kq_drm_set_volume(1, 2, 0);
  const int32_t right = 0;
  kq_drm_logon(&right, 1);
  IDM_LOGON admin{};
  std::snprintf(admin.userid, sizeof admin.userid, "ADMIN");
  std::snprintf(admin.password, sizeof admin.password, "KQADMIN");
  ASSERT_EQ(IDM_idm_system_setprivilege(&admin), 1);
  const std::filesystem::path folder = root.path() / "named";
  std::filesystem::create_directories(folder);
  kq_drm_set_volume_folder(1, folder.c_str());
  kq_drm_set_model_io(encode, decode);
  int32_t result = -1;
  const std::vector<std::string> before = page("", &result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(before.size(), 6u);
  ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U1", "SRC1", 0, nullptr), 0);
  const std::vector<std::string> after = page("", &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(after.size(), 7u);
  // SAFE1 < SRC1 < the Shift-JIS name: the new line comes sixth, laid out as the store's
  // (its id in the name fields, blank status letters), and the store's keep theirs.
  EXPECT_EQ(after[0], "     A1              ,        23 ");
  EXPECT_EQ(after[5], "     SRC1            ,        23 ");
  std::vector<std::string> stores = after;
  stores.erase(stores.begin() + 5);
  EXPECT_EQ(stores, before);
  // The pattern takes it as it takes the store's drawings.
  const std::vector<std::string> s = page("S*", &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NE(s[0].find("SAFE1"), std::string::npos) << s[0];
  EXPECT_EQ(s[1], after[5]);
  page("X*", &result);
  EXPECT_EQ(result, 2046) << "nothing matches";
  char none[21] = {};
  C_parts_paglval(21, 5, none);
  kq_drm_reset();
}

}  // namespace
