// Choosing a view of another drawing: the view name keyed in, the search of the called
// model's views by name, and the view list with its volume and read-right checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_calls.h"
#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "src/kqparts1/commands/commands.h"
#include "tests/kqparts1/source_values_fixture.h"
#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts::cmd;

namespace {

class ViewChoice : public PartStructTest {
 protected:
  SavedSourceValues saved_values_;
  void SetUp() override {
    PartStructTest::SetUp();
    kq_dialogue_reset();
    kq_trace_clear();
    kq_drm_reset();
  }
  void TearDown() override {
    kq_drm_reset();
    PartStructTest::TearDown();
  }
  static void key(const char* text) {
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    std::snprintf(a.text, sizeof a.text, "%s", text);
    kq_attn_push(&a);
    int32_t record[4] = {};
    DLM_attn_attn(12, record);
  }
  static bool traced(const char* text) { return kq_trace_find(text, 0) >= 0; }
};

TEST_F(ViewChoice, KeyedViewNames) {
  const struct {
    const char* text;
    int32_t result;
    const char* name;
  } cases[] = {{"V1", 0, "V1"}, {"v", 0, "V "}, {"nv  ", 0, "NV"}, {"V12", 2, ""}, {"", 2, ""},
               {"   ", 2, ""}, {"\x82\xa0", 2, ""}, {"A\x82", 2, ""}, {"\t1", 2, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    key(c.text);
    kq_trace_clear();
    uint32_t kept = 0;
    char name[3];
    EXPECT_EQ(C_parts_mnlocal_atnkey(&kept, name), c.result);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(kept, c.result == 0 ? 0u : 0x11c0001fu);
  }
}

TEST_F(ViewChoice, ViewFoundByItsName) {
  model();
  El views[3];
  const char* names[] = {"V1", "V12", "B"};
  for (int i = 0; i < 3; ++i) {
    views[i] = container(3005);
    kq_store_set_view_name(views[i].ep(), names[i]);
    kq_cel_add(MD.current, 0, views[i].p);
  }
  int32_t view[2] = {};
  EXPECT_EQ(C_parts_mnlocal_srchvwid("V1", view), 0);
  EXPECT_EQ(view[1], views[0].p);
  EXPECT_EQ(C_parts_mnlocal_srchvwid("B ", view), 0);
  EXPECT_EQ(view[1], views[2].p);
  // A view named by more than two characters is never the two-character name.
  EXPECT_EQ(C_parts_mnlocal_srchvwid("V2", view), 28);
  EXPECT_EQ(view[1], 0);
}

TEST_F(ViewChoice, ViewListChecksTheVolumeAndTheReadRight) {
  model();  // a called drawing without views
  const unsigned char one = 1;
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&one));
  char old[3] = "OV";
  C_parts_paglval(21, 6, old);
  uint32_t kept = 0;
  int32_t view[2] = {};
  EXPECT_EQ(C_parts_mnview(&kept, view), 2001);  // volume 1 unknown
  EXPECT_EQ(kept, 0x164001a5u);
  kq_drm_set_volume(1, 2, 0);
  EXPECT_EQ(C_parts_mnview(&kept, view), 2038);  // no read right
  EXPECT_EQ(kept, 0x11c00165u);
  const int32_t rights[] = {0, 1};
  kq_drm_logon(rights, 2);
  kq_trace_clear();
  // Nothing to list: 2022 with message 25/430, and the view name put back.
  EXPECT_EQ(C_parts_mnview(&kept, view), 2022);
  EXPECT_EQ(kept, 0x164001aeu);
  char name[3] = {};
  C_parts_paglval(31, 6, name);
  EXPECT_EQ(std::string(name, 2), "OV");
}

}  // namespace

namespace {

TEST_F(ViewChoice, NamingTheSourceSavesTheIdOfItsFileMode) {
  const unsigned char one = 1;
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&one));
  kq_drm_set_volume(1, 2, 0);
  const int32_t rights[] = {0, 1};
  kq_drm_logon(rights, 2);
  kq_attention a{};
  a.kind = KQ_ATTN_KEYIN;
  std::snprintf(a.text, sizeof a.text, "%s", "U3/DWG-7");
  kq_attn_push(&a);
  uint32_t kept = 0;
  int32_t named = 0;
  char id[21] = "X", file[25] = "KEPT";
  EXPECT_EQ(C_parts_mnlocal_model(0, &kept, &named, id, file), 0);
  EXPECT_EQ(named, 1);
  EXPECT_STREQ(id, "DWG-7");
  EXPECT_STREQ(file, "KEPT");
  // A function key names nothing.
  named = 0;
  a.kind = KQ_ATTN_FKEY;
  kq_attn_push(&a);
  EXPECT_EQ(C_parts_mnlocal_model(0, &kept, &named, id, file), 6);
  EXPECT_EQ(named, 0);
}

TEST_F(ViewChoice, TreeOfTheSourceDrawingReportsItsFailure) {
  model();
  uint32_t kept = 0;
  int32_t element[2] = {7, 7};
  PartsPartId id{};
  // The source volume is unknown: any other status shows 7/30.
  EXPECT_EQ(C_parts_mnlclist(&kept, element, &id), 2001);
  EXPECT_EQ(element[1], 0);
  EXPECT_EQ(kept, 0x11c0001eu);
  // No source drawing's parts were set up: nothing to show, message 7/26 kept.
  const unsigned char one = 1;
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&one));
  kq_drm_set_volume(1, 2, 0);
  const int32_t rights[] = {0, 1};
  kq_drm_logon(rights, 2);
  EXPECT_EQ(C_parts_mnlclist(&kept, element, &id), 2022);
  EXPECT_EQ(kept, 0x11c0001au);
}

}  // namespace
