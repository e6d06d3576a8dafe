// Part analysis: the rows of local, global and reference parts (the Z row only with a
// contour), the turn angle with the header's direction element, the description window
// run with its hook, and the result-window buttons that end it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_windows.h"
#include "tests/kqfk2/analysis_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

constexpr double kPi = 3.141592653589793;
// View placement in the same five-value order as the turned axis further down: origin x and y,
// cosine and sine of the turn, scale. This one is unturned at scale 1.
const double kPax[5] = {0, 0, 1, 0, 1};
// Read in threes, these are the x, y and z unit vectors followed by a zero triple.
const double kPvu[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The element's last word holds the header's pointer. Tests keep both, because they analyse the
// element but write the part number and reference records to the header.
struct Part {
  El header, element;
};

// A part of a kind placed at (x, y) turned by deg at size s; the header's data word 25
// names a direction element when `direction` is not 0.
Part make_part(int32_t kind, double x, double y, double deg, double s, int32_t direction = 0, int32_t contour = 0) {
  Part p;
  std::vector<int32_t> hw(32, 0);
  hw[25] = direction;
  hw[28] = contour;
  // Starting the status at -1 makes a store that never sets it fail the check.
  int32_t st = -1, scratch = 0;
  auto th = typerec(kPartHeaderType, kind);
  // The header has to be stored first, because its pointer becomes part of the element's data
  // below.
  C_mgcrt_stoelm_l(th.data(), 32, hw.data(), &scratch, p.header.ep(), &st);
  EXPECT_EQ(st, 0);
  const double r = deg * kPi / 180;
  const double place[5] = {x, y, std::cos(r), std::sin(r), s};
  std::vector<int32_t> pw(12, 0);
  // The five doubles fill words 0 to 9 of the twelve; word 10 stays 0 and word 11 takes the header
  // pointer.
  std::memcpy(pw.data(), place, sizeof place);
  pw[11] = p.header.p;
  auto te = typerec(kPartElementType, kind);
  C_mgcrt_stoelm_l(te.data(), 12, pw.data(), &scratch, p.element.ep(), &st);
  EXPECT_EQ(st, 0);
  return p;
}

// PARTSSYS outlives a single test, so its first word is put back to 0 both before and after; a
// test that sets it to 1 must not change the next one.
class PartTest : public ResultRowsTest {
 protected:
  void SetUp() override {
    ResultRowsTest::SetUp();
    DLM_pop_SetEnabledFlag(136, 8, 1);  // two elements picked: the relation button
    PARTSSYS.w[0] = 0;
    // The local kinds are expected to show this library name, while kinds 11 and 21 show the name
    // stored on the part itself.
    std::memcpy(PARTSLIB.b + kPartsLibRecord2, "STATELIB", 8);
  }
  void TearDown() override {
    PARTSSYS.w[0] = 0;
    ResultRowsTest::TearDown();
  }
  // Splits the text into a part number and writes that number as five words into the header's
  // record. ASSERT only leaves this helper, so the calling test runs on after a failure here.
  void set_id(const Part& p, const char* text) {
    char t[64];
    std::snprintf(t, sizeof t, "%s", text);
    PartsPartId id;
    ASSERT_EQ(C_parts_divideid(3, t, &id), 0);
    ASSERT_EQ(C_mgrpl_repadta(p.header.ep(), 1, kRecPartId, 5, reinterpret_cast<const int32_t*>(id.number)), 0);
  }
};

TEST_F(PartTest, LocalAndGlobalPartRows) {
  El dir = make_doubles(2, {std::cos(kPi / 6), std::sin(kPi / 6), 0, 0, 1});  // 30 degrees
  const double axis[5] = {0, 0, std::cos(kPi / 3), std::sin(kPi / 3), 2};   // 60 degrees, scale 2
  struct Case {
    int32_t kind;
    bool contour;
    const char *kind_text, *library;
  } cases[] = {{10, true, "Local part", "STATELIB"},
               {10, false, "Local part", "STATELIB"},
               {11, false, "Global part", "OWNLIB  "},
               {20, true, "Local part", "STATELIB"},
               {21, false, "Global part", "OWNLIB  "}};
  for (const Case& c : cases) {
    // Gives each kind and contour pair its own trace number: kind 10 is 101 with a contour and 100
    // without.
    SCOPED_TRACE(c.kind * 10 + c.contour);
    C_fkan1_elmpop_clear(0);
    // turned 90 degrees, plus the header's 30-degree direction, in a 60-degree view: 60
    Part p = make_part(c.kind, 4, 6, 90, 3, dir.p, c.contour ? dir.p : 0);
    set_id(p, "A123-7");
    // The Z value is stored in the cases without a contour too, so their missing row depends on
    // the header's contour word and not on a missing value.
    ASSERT_EQ(C_parts_stzvalue(p.element.ep(), 12.5), 0);
    ASSERT_EQ(C_parts_stlibnam(p.element.ep(), "OWNLIB  "), 0);
    EXPECT_EQ(C_fkan1_anpart(p.element.ep(), axis, kPax, kPvu), 0);
    const size_t rows = c.contour ? 12 : 11;
    ASSERT_EQ(values().size(), rows);
    EXPECT_EQ(values()[0], c.kind_text);
    PartsPartId id{};
    C_parts_gtpartid(3, p.element.ep(), &id);
    char flat[22] = {};
    C_parts_flatid(3, id, flat);
    EXPECT_EQ(values()[1], flat);
    EXPECT_NE(std::string(flat).find("A123"), std::string::npos);
    EXPECT_EQ(values()[2], c.library);
    EXPECT_EQ(values()[3], "60d 0m 0s");
    // Size 3 seen in a view of scale 2.
    EXPECT_EQ(values()[4], "1.50000");
    size_t k = 5;
    if (c.contour) {
      EXPECT_EQ(labels()[k], "Z value");
      EXPECT_EQ(values()[k++], "12.50000");
    }
    // (4, 6) turned by -60 degrees, halved
    const double fx = (4 * axis[2] + 6 * axis[3]) / 2, fy = (-4 * axis[3] + 6 * axis[2]) / 2;
    // With cosine 0.5 and sine 0.86603 this is about (3.59808, -0.23205). The tolerance matches
    // the five decimals of the rows.
    EXPECT_NEAR(std::stod(values()[k]), fx, 1e-5);
    EXPECT_NEAR(std::stod(values()[k + 1]), fy, 1e-5);
    // These last three rows keep the model position, neither turned nor scaled by the view.
    EXPECT_EQ(values()[k + 3], "4.00000");
    EXPECT_EQ(values()[k + 4], "6.00000");
    EXPECT_EQ(values()[k + 5], "0.00000");
  }
}

TEST_F(PartTest, AReferencePartShowsItsSourceAndNeverOpensTheDescriptionWindow) {
  // The button test below sets the same word before its description window runs.
  PARTSSYS.w[0] = 1;
  Part p = make_part(30, 1, 2, 0, 1);
  int32_t words[13] = {};
  char* rec = reinterpret_cast<char*>(words);
  // Names go in at byte offsets 0, 4 and 12 of a zeroed record, so the six bytes of the user name
  // are followed by two zero bytes.
  std::memcpy(rec, "GRP1", 4);
  std::memcpy(rec + 4, "USER01", 6);
  std::memcpy(rec + 12, "DRAWING-ONE", 11);
  ASSERT_EQ(C_mgrpl_repadta(p.header.ep(), 1, kRecReferenceIndex, 13, words), 0);
  EXPECT_EQ(C_fkan1_anpart(p.element.ep(), kPax, kPax, kPvu), 0);
  ASSERT_EQ(values().size(), 12u);
  EXPECT_EQ(values()[0], "Reference part");
  EXPECT_EQ(values()[1], "GRP1");
  EXPECT_EQ(values()[2], "USER01");
  EXPECT_NE(values()[3].find("DRAWING"), std::string::npos);
  EXPECT_EQ(values()[4], "0d 0m 0s");
  EXPECT_EQ(trace_count("C_parts_unidescd"), 0);
  EXPECT_EQ(trace_count("pop make 140"), 0);
}

TEST_F(PartTest, TheHookEndsTheDescriptionWindowOnlyForTheRelationAndCloseButtons) {
  struct Case {
    int32_t kind, window, object, answer, flagged;
  } cases[] = {{10, 136, 8, -1, 1}, {10, 136, 10, -1, 1}, {10, 136, 3, 0, 0},
               {10, 140, 8, 0, 0},  {1, 136, 8, 0, 0},    {10, 136, 9, 0, 0}};
  for (const Case& c : cases) {
    popup_event(c.window, c.object, 4);
    int32_t record[4] = {};
    DLM_attn_attn(0x41 | 0x2000, record);
    // Overwritten after the attention call, which fills the record; window and object still come
    // from the queued event. Only kind 10 with button 8 or 10 of window 136 is expected to answer
    // -1.
    record[0] = c.kind;
    EXPECT_EQ(C_anpart_callback(record), c.answer) << c.window << "/" << c.object << " kind " << c.kind;
  }
}

TEST_F(PartTest, TheResultWindowsButtonsEndTheDescriptionWindow) {
  PARTSSYS.w[0] = 1;
  for (std::size_t at : {kPartsLibRecord1, kPartsLibRecord2}) {
    const int32_t fields = 3;
    // The count is an int32 inside a byte block, so it is copied in at byte 60 of both library
    // records.
    std::memcpy(PARTSLIB.b + at + 60, &fields, 4);
  }
  Part p = make_part(10, 0, 0, 0, 1);
  // the relation button while the description window waits: 10, the result window stays
  popup_event(136, 8, 4);
  EXPECT_EQ(C_fkan1_anpart(p.element.ep(), kPax, kPax, kPvu), KQ_ATTN_POPUP);
  EXPECT_EQ(trace_count("pop make 66"), 1) << "the description window ran";
  EXPECT_EQ(PARTSC3.w[5], 0) << "its mask was put back";
  EXPECT_NE(kq::pop::window(136), nullptr);
  // the close button: 10 and the result window closed too
  popup_event(136, 10, 4);
  EXPECT_EQ(C_fkan1_anpart(p.element.ep(), kPax, kPax, kPvu), KQ_ATTN_POPUP);
  EXPECT_EQ(kq::pop::window(136), nullptr);
}

}  // namespace
