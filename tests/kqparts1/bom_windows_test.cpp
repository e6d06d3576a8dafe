// The bill-of-materials windows: the BOM window's modes, switches and execute, the
// format list and its cache, the four information lines, and drawing area 6 freed on
// every end (also when the display fails).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/kqparts1.h"
#include "kq/kqparts_windows.h"
#include "platform/dm/parts_bom.h"
#include "src/kqparts1/lists/list_windows.h"
#include "tests/kqparts1/popup_fixture.h"

namespace {

struct Column {
  int32_t code;
  double width;
  int32_t align;
};

std::vector<unsigned char> format(const std::string& name, const std::vector<Column>& cols, int32_t count = -1) {
  std::vector<unsigned char> f(KQ_BOM_FORMAT, 0);
  auto put = [&](std::size_t at, const std::string& s) { std::memcpy(f.data() + at, s.data(), s.size()); };
  put(0, "Seq");
  put(50, "Part identifier");
  put(100, "Qty");
  put(150, name);
  put(212, "Name");
  const int32_t n = count < 0 ? static_cast<int32_t>(cols.size()) : count;
  std::memcpy(f.data() + 2216, &n, 4);
  for (std::size_t i = 0; i < cols.size(); ++i) {
    std::memcpy(f.data() + 2224 + 24 * i, &cols[i].code, 4);
    std::memcpy(f.data() + 2224 + 24 * i + 8, &cols[i].width, 8);
    std::memcpy(f.data() + 2224 + 24 * i + 16, &cols[i].align, 4);
  }
  return f;
}

void press(int32_t w, int32_t o) {
  kq_attention a{};
  a.kind = 10;
  a.number = w;
  a.object = o;
  kq_attn_push(&a);
}
void yes_key() {
  kq_attention a{};
  a.kind = 4;
  kq_attn_push(&a);
}

class BomWindows : public PartsWindows {
 protected:
  void SetUp() override {
    PartsWindows::SetUp();
    kq_parts2_bom_reset();
    PARTS_POP_forget_bomformats();
    TABLE.w[150] = TABLE.w[151] = 0;
  }
  void TearDown() override {
    PARTS_POP_forget_bomformats();
    kq_parts2_bom_reset();
    PartsWindows::TearDown();
  }
  static int count_lines(const std::string& prefix) {
    return static_cast<int>(kq::trace::lines_with_prefix(prefix).size());
  }
};

TEST_F(BomWindows, FormatInformationLinesHaveColumnsOfTheLongestTitle) {
  const auto f = format("F1", {{10000, 5, 1}, {1001, 1e20, 2}, {0, 8, 3}});
  kq_parts2_add_bomformat(f.data());
  const int32_t w = PARTS_POP_calc_itemsize(f.data());
  EXPECT_EQ(w, 17);  // "Part identifier" is 15, plus 2
  // An unknown item counts with the column before it; none before the first.
  EXPECT_EQ(PARTS_POP_calc_itemsize(format("F", {{555, 1, 1}}).data()), 11);
  kq_trace_clear();
  press(103, 14);
  PARTS_POP_REQUEST req{};
  req.w[3] = 1;
  int32_t signal = 0;
  PARTS_POP_REQUEST list{};
  list.w[3] = 1;
  ASSERT_EQ(DLM_pop_MakeWindow(102), 0);
  ASSERT_EQ(PARTS_POP_list_bomformat(&signal, 102, 1, &list), 1);
  DLM_pop_CloseWindow(102);
  EXPECT_EQ(C_parts_winadmin(0x2000004, 0, 0, 0, 0, &req), 3001);
  const auto adds = kq::trace::lines_with_prefix("pop list-add 103/13");
  ASSERT_EQ(adds.size(), 4u);
  auto padded = [&](const std::string& s) { return s + std::string(static_cast<std::size_t>(w) - s.size(), ' '); };
  EXPECT_NE(adds[1].find("\"" + padded("SEQNO") + padded("PARTSID") + padded("FIELD[ 1]")), std::string::npos)
      << adds[1];
  // A width wider than its column is cut to it.
  EXPECT_NE(adds[2].find(padded("5.00") + std::string(1, '1') + std::string(16, '0') + padded("8.00")),
            std::string::npos)
      << adds[2];
  EXPECT_NE(adds[3].find("L" + std::string(16, ' ') + "C" + std::string(16, ' ') + "R"), std::string::npos);
  // A column count past the 58 the record holds is taken as 58.
  const auto wide = format("WIDE", {{10000, 1, 1}}, 1000);
  EXPECT_EQ(PARTS_POP_calc_itemsize(wide.data()), 11);
}

TEST_F(BomWindows, OneFormatGreysChooseAndDropsTheYesKeyAndFormatsAreLoadedOnce) {
  kq_parts2_add_bomformat(format("ONLY", {{10000, 5, 1}}).data());
  kq_trace_clear();
  yes_key();
  press(102, 4);
  EXPECT_EQ(C_parts_dspform(0, 1), 3001);
  EXPECT_EQ(count_lines("pop grey 102/2"), 1);
  EXPECT_EQ(count_lines("attn 4 skipped"), 1);
  EXPECT_EQ(kq_parts2_bom_format(), 0);
  // Two formats: the yes key takes the highlighted one; the formats were read once.
  PARTS_POP_forget_bomformats();
  kq_parts2_add_bomformat(format("SECOND", {{1001, 5, 1}}).data());
  kq_trace_clear();
  yes_key();
  EXPECT_EQ(C_parts_dspform(1, 2), 0);
  EXPECT_EQ(kq_parts2_bom_format(), 2);
  press(102, 2);
  EXPECT_EQ(C_parts_dspform(1, 1), 0);
  EXPECT_EQ(kq_parts2_bom_format(), 1);
  EXPECT_EQ(count_lines("parts2 C_parts_gtbomdt"), 1);
  // Format numbers 0 and beyond the formats: no window; outside the cache: signal 5.
  EXPECT_EQ(C_parts_dspform(0, 0), 3003);
  EXPECT_EQ(C_parts_dspform(0, 3), 3003);
  int32_t signal = 0;
  EXPECT_EQ(PARTS_POP_get_bomformat(&signal, 3), nullptr);
  EXPECT_EQ(signal, 5);
}

TEST_F(BomWindows, ExecuteWithBothSwitchesOffStaysAndSwitch20ShowsText417) {
  const char* ids[] = {"P1", "P2"};
  const int32_t qty[] = {3, 1};
  kq_parts2_set_bom_rows(ids, qty, 2);
  int32_t value = 0;
  press(100, 18);
  EXPECT_EQ(C_parts_dspbom(&value), 3001);
  EXPECT_EQ(TABLE.w[150], 1);  // both switches on once the window's record is made
  EXPECT_EQ(TABLE.w[151], 1);
  TABLE.w[150] = TABLE.w[151] = 0;
  kq_trace_clear();
  press(100, 25);  // both switches off: nothing happens
  press(100, 20);  // details on: text 417 with the value 0
  press(100, 18);
  EXPECT_EQ(C_parts_dspbom(&value), 3001);
  EXPECT_EQ(count_lines("parts2 C_parts_tbldetl"), 0);
  EXPECT_EQ(count_lines("parts2 C_parts_tbloutpt"), 0);
  EXPECT_EQ(count_lines("parts2 bom row"), 2);
  bool shown = false;
  for (const auto& l : kq::trace::lines_with_prefix("pop label 100/"))
    shown = shown || l.find("[0]") != std::string::npos;  // text 417 with its one insert
  EXPECT_TRUE(shown);
  EXPECT_EQ(count_lines("text 8/417"), 1);
  EXPECT_EQ(count_lines("pop free-area 100/6"), 1);
  EXPECT_EQ(TABLE.w[150], 1);  // the switches keep their values
  // Execute with details on: the details, and the window ends with 0.
  kq_trace_clear();
  press(100, 25);
  EXPECT_EQ(C_parts_dspbom(&value), 0);
  EXPECT_EQ(count_lines("parts2 C_parts_tbldetl(0)"), 1);
  EXPECT_EQ(count_lines("pop free-area 100/6"), 1);
  // A failing display frees the area through the clean-up.
  kq_trace_clear();
  kq_fail_next("DLM_pop_DisplayWindow", 1);
  EXPECT_EQ(C_parts_dspbom(&value), 3003);
  EXPECT_EQ(count_lines("pop free-area 100/6"), 1);
  // The table cannot be built: no window, nothing drawn.
  kq_fail_next("C_parts_mkbomtbl", 1);
  EXPECT_EQ(C_parts_dspbom(&value), 3003);
}

TEST_F(BomWindows, AnotherWindowsEventRestartsTheEditModeInsteadOfLooping) {
  kq_trace_clear();
  press(65, 1);  // not this window's (and dropped: window 65 is not made)
  press(100, 15);
  press(100, 18);
  int32_t value = 0;
  EXPECT_EQ(C_parts_dspbom(&value), 3001);
  EXPECT_EQ(count_lines("parts2 C_parts_tbladd(100)"), 1);
}

}  // namespace
