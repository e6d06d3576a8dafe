// The drawing-id list (C_dwg_list): the store's drawings of a group and user and, in
// name order beside them, the drawings filed there by name that have a file; the
// pattern, the pages and the list right apply to both alike.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dm/drawing_calls.h"
#include "platform/dm/parts_libraries.h"
#include "tests/platform_dm/dm_fixture.h"

using namespace kqtest;

namespace {

// A drawing's bytes: the model number as text (enough for the filing to write a file).
int32_t encode(int32_t model, unsigned char** bytes, int32_t* length) {
  const std::string text = "model " + std::to_string(model);
  *bytes = static_cast<unsigned char*>(std::malloc(text.size()));
  std::memcpy(*bytes, text.data(), text.size());
  *length = static_cast<int32_t>(text.size());
  return 0;
}

int32_t decode(const unsigned char*, int32_t, int32_t* model) {
  *model = 1;
  return 0;
}

struct Listed {
  int32_t result = -1, count = 0, last1 = 0;
  std::vector<std::string> ids;     // bytes 0-19, NULs and blanks at the end dropped
  std::vector<std::string> status;  // bytes 20-31
};

class DrawingList : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    folder_ = root / "named";
    fs::create_directories(folder_);
    kq_drm_reset();
    kq_drm_set_volume(1, 3, 0);
    kq_drm_set_volume_folder(1, folder_.c_str());
    kq_drm_set_model_io(encode, decode);
  }
  void TearDown() override {
    kq_drm_reset();
    StoreTest::TearDown();
  }
  static Listed list(const char* group, const char* user, const char* pattern, int32_t first, int32_t last1) {
    Listed l;
    unsigned char entries[26 * KQ_DWG_ENTRY];
    char info[35] = "HOST1:", path[70] = "A:\\DWG";
    l.last1 = last1;
    l.result = C_dwg_list(info, path, group, user, pattern, 0, 1, &first, &l.last1, &l.count, entries);
    for (int32_t i = 0; i < l.count; ++i) {
      const char* e = reinterpret_cast<const char*>(entries + KQ_DWG_ENTRY * static_cast<std::size_t>(i));
      std::string id(e, strnlen(e, 20));
      while (!id.empty() && id.back() == ' ') id.pop_back();
      l.ids.push_back(id);
      l.status.emplace_back(e + 20, 12);
    }
    return l;
  }
  fs::path folder_;
};

TEST_F(DrawingList, DrawingsFiledByNameAreListedBesideTheStoresInNameOrder) {
  logon("ADMIN", "SECRET");
  for (const char* id : {"AB", "B1", "N1"}) ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U1", id, 0, nullptr), 0) << id;
  for (const char* id : {"N2", "N1"}) ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U2", id, 0, nullptr), 0) << id;
  ASSERT_EQ(C_drm_flfilen(7, 1, "G9", "U9", "FAR", 0, nullptr), 0);
  // Filed while drawings are no files: no file, so it cannot be called and is not listed.
  kq_drm_set_model_io(nullptr, nullptr);
  ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U2", "NOFILE", 0, nullptr), 0);
  kq_drm_set_model_io(encode, decode);
  const std::string blanks(12, ' ');
  struct Case {
    const char *group, *user, *pattern;
    int32_t first, last1, result, count;
    std::vector<std::string> ids;
  } cases[] = {
      // A249 is the store's last A; AB filed by name comes before the store's B1, which
      // is listed once although a drawing was filed by its name too.
      {"G1", "U1", "", 249, 254, 40, 5, {"A248", "A249", "AB", "B1", "N1"}},
      {"G1", "U1", "B*", 1, 5, 40, 1, {"B1"}},
      {"G1", "U1", "A*", 251, 253, 40, 1, {"AB"}},  // A000-A249, then AB
      {"G1", "U1", "N?", 1, 3, 40, 1, {"N1"}},     // only a drawing filed by name
      {"G1", "U1", "Z*", 1, 5, 2, 0, {}},
      {"G1", "U2", "", 1, 5, 40, 2, {"N1", "N2"}},  // no drawing of the store there
      {"G9", "U9", "", 1, 5, 40, 1, {"FAR"}},       // a group and user the store does not hold
      {"G9", "U8", "", 1, 5, 99, 0, {}},            // nothing there at all: as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "/" + c.user + " " + c.pattern);
    const Listed l = list(c.group, c.user, c.pattern, c.first, c.last1);
    EXPECT_EQ(l.result, c.result);
    EXPECT_EQ(l.count, c.count);
    EXPECT_EQ(l.ids, c.ids);
    for (const std::string& s : l.status) EXPECT_EQ(s, blanks);
  }
  // A page inside the list stands (0); one past its end gives its length.
  const Listed inside = list("G1", "U1", "", 250, 252);
  EXPECT_EQ(inside.result, 0);
  EXPECT_EQ(inside.ids, (std::vector<std::string>{"A249", "AB", "B1"}));
  const Listed past = list("G1", "U1", "", 250, 260);
  EXPECT_EQ(past.result, 40);
  EXPECT_EQ(past.last1, 253);
  EXPECT_EQ(past.count, 4);
}

TEST_F(DrawingList, DrawingsFiledByNameNeedTheListRight) {
  for (const char* id : {"N1", "N2"}) ASSERT_EQ(C_drm_flfilen(7, 1, "G1", "U2", id, 0, nullptr), 0) << id;
  ASSERT_EQ(C_drm_flfilen(7, 1, "G9", "U9", "FAR", 0, nullptr), 0);
  // Nobody logged on, then an account with rights on G2 only.
  EXPECT_EQ(list("G1", "U2", "", 1, 5).result, 3);
  logon("BOB", "X");
  const Listed refused = list("G1", "U2", "", 1, 5);
  EXPECT_EQ(refused.result, 3);
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(list("G9", "U9", "", 1, 5).result, 99) << "an owner the store does not hold, no right there";
  const Listed own = list("G2", "U3", "", 1, 5);
  EXPECT_EQ(own.result, 40);
  EXPECT_EQ(own.ids, std::vector<std::string>{"C1"});
}

}  // namespace
