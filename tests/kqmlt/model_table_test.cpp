// Model table: slots and the slot limit, current and active model with the exchange
// of the working values, attributes and keys, copy, growth and word access.
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

// The model table is driven through the C_mltmi calls and judged twice: by what they return, and
// by the shared words in MD, MODEL and V2V3MD. Those blocks hold the values of whichever model is
// current, so a test that wants to see a model's own record first makes another model current and
// lets the exchange store them. Failure tests arm one allocation to fail and then compare the open
// count, areas and handles with their values before the call. The last test follows a model
// through activation, saving of its working values, and a full save and restore.
class ModelTable : public ModelTest {};

TEST_F(ModelTable, SlotLimitFollowsCloseOfTheTopSlotAndReopen) {
  for (int32_t k = 1; k <= 1000; ++k) ASSERT_EQ(C_mltmi_miopen(kLimit, kLimit), k);
  EXPECT_EQ(C_mltmi_miopen(kLimit, kLimit), 0) << "table full";
  EXPECT_EQ(MD.w[1], 1000);
  // Slot 999 is still open, so the limit in MD word 0 falls by exactly one. Opening again takes
  // slot 1000 and lifts the limit back, although the limit stood below that slot.
  ASSERT_EQ(C_mltmi_miclos(1000), 0);
  EXPECT_EQ(MD.w[0], 999);
  EXPECT_EQ(C_mltmi_miopen(kLimit, kLimit), 1000);
  EXPECT_EQ(MD.w[0], 1000);
  EXPECT_EQ(C_mltmi_miclos(500), 0);
  EXPECT_EQ(MD.w[0], 1000) << "closing a slot below the limit keeps it";
  EXPECT_EQ(C_mltmi_miopen(kLimit, kLimit), 500) << "lowest free slot";
}

TEST_F(ModelTable, FirstOpenMakesCurrentActiveAndBase) {
  MODEL.w[3] = 77;  // stale chain head of a model closed earlier
  MODEL.w[4] = 1200;
  int32_t n = C_mltmi_miopen(5000, 6000);
  // Limits and allocated size are separate values: the arguments 5000 and 6000 land in words 18
  // and 19, while words 30 and 31 report areas of 16384 words, more than either limit.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(MD.w[2], 1);
  EXPECT_EQ(MD.w[3], 1);
  EXPECT_EQ(MD.w[4], 1);
  EXPECT_EQ(MODEL.w[18], 5000);
  EXPECT_EQ(MODEL.w[19], 6000);
  EXPECT_EQ(MODEL.w[30], 16384);
  EXPECT_EQ(MODEL.w[31], 16384);
  EXPECT_EQ(MODEL.w[3], 0) << "no erased chain taken over";
  EXPECT_EQ(MODEL.w[4], 0);
  EXPECT_EQ(MD4H.area, kq_md_area(1, 0));
  EXPECT_EQ(reinterpret_cast<void*>(MD2D.area), reinterpret_cast<void*>(kq_md_area(1, 1)));
  int32_t second = C_mltmi_miopen(1, 2);
  EXPECT_EQ(MD.w[2], 1) << "a second open changes nothing current";
  // A fresh slot gets these attributes from the open itself, not from its arguments: 1 for
  // attribute 3, 100 for attribute 5 and -12 for attribute 4.
  EXPECT_EQ(C_mltmi_miqatr(second, 3), 1);
  EXPECT_EQ(C_mltmi_miqatr(second, 5), 100);
  EXPECT_EQ(C_mltmi_miqatr(second, 4), -12);
}

TEST_F(ModelTable, OpenFailsCleanlyAtEachAllocation) {
  int32_t keep = open_model();
  // The failure index counts from zero, so 0 to 3 hit the four allocations of one open in turn. At
  // 3, three allocations have already succeeded and must be given back.
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Counted afresh in each round, so that a leaked handle is reported under the allocation that
    // caused it.
    uint32_t handles = kq_handle_count();
    kq_inject_fail("C_subcore_malloc", k);
    EXPECT_EQ(C_mltmi_miopen(kLimit, kLimit), 0);
    EXPECT_EQ(MD.w[1], 1);
    EXPECT_EQ(MD.w[0], 1000);
    EXPECT_EQ(kq_handle_count(), handles);
    kq_inject_clear();
  }
  EXPECT_EQ(MD.w[2], keep);
}

TEST_F(ModelTable, CurrentSwitchExchangesTheWorkingValues) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(111, 222);
  const int model_words[] = {2, 3, 4, 5, 6, 16, 18, 19, 21, 26, 27, 30, 31};
  // Each word gets a value of its own, so two words exchanged with each other or stored in the
  // wrong place show up when a is loaded again.
  for (int w : model_words) MODEL.w[w] = 1000 + w;
  for (int w = 2; w <= 6; ++w) V2V3MD.w[w] = 2000 + w;
  ASSERT_EQ(C_mltmi_micrnt(b), 0);
  EXPECT_EQ(MD.w[2], b);
  EXPECT_EQ(MODEL.w[18], 111);
  EXPECT_EQ(MODEL.w[19], 222);
  EXPECT_EQ(MODEL.w[30], 16384);
  EXPECT_EQ(MODEL.w[3], 0);
  EXPECT_EQ(V2V3MD.w[4], 0);
  // The base pointers must follow the switch, or access by word through them would still reach the
  // areas of a.
  EXPECT_EQ(MD4H.area, kq_md_area(b, 0));
  EXPECT_EQ(MD4D.area, kq_md_area(b, 1));
  EXPECT_EQ(C_mltmi_miqatr(a, 6), 1004) << "record word 8 holds MODEL word 4";
  EXPECT_EQ(C_mltmi_miqatr(a, 7), 1002);
  ASSERT_EQ(C_mltmi_micrnt(a), 0);
  for (int w : model_words) EXPECT_EQ(MODEL.w[w], 1000 + w) << "MODEL word " << w;
  for (int w = 2; w <= 6; ++w) EXPECT_EQ(V2V3MD.w[w], 2000 + w);
  EXPECT_EQ(C_mltmi_micrnt(0), 0);
  EXPECT_EQ(MD.w[2], a) << "micrnt(0) keeps the current model";
  // Zero is accepted as a request for no change, but a number with no open model is refused.
  EXPECT_EQ(C_mltmi_micrnt(999), 1);
}

TEST_F(ModelTable, ActivatingTheActiveModelDoesNotMakeItCurrent) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(kLimit, kLimit);
  ASSERT_EQ(C_mltmi_micrnt(b), 0);
  // Here a is active and b is current. Activating a finds nothing to change and returns before
  // touching the current model, so code that needs a as current must call micrnt itself.
  EXPECT_EQ(C_mltmi_miactv(a), 0);
  EXPECT_EQ(MD.w[2], b);
  EXPECT_EQ(C_mltmi_miactv(b), 0);
  EXPECT_EQ(MD.w[3], b);
  EXPECT_EQ(MD.w[2], b);
  // Unlike micrnt, activation refuses zero.
  EXPECT_EQ(C_mltmi_miactv(0), 1);
}

TEST_F(ModelTable, ActivationSetsUpTheSymbolSheetOfAModelWithElements) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(kLimit, kLimit);
  C_mltmi_micrnt(b);
  make_point(1, 2);
  // Making a current again stores the header end of b, positive since the point was added, in b's
  // record, where the activation below can find it.
  C_mltmi_micrnt(a);
  SYDTA.w[0] = 0;
  ASSERT_EQ(C_mltmi_miactv(b), 0);
  EXPECT_EQ(SYDTA.w[0], 1500) << "intsym ran for a model whose header end is positive";
  // Cleared again, since the 1500 from the activation of b would otherwise look like a second run.
  SYDTA.w[0] = 0;
  int32_t c = C_mltmi_miopen(kLimit, kLimit);
  ASSERT_EQ(C_mltmi_miactv(c), 0);
  EXPECT_EQ(SYDTA.w[0], 0) << "an empty model does not";
}

TEST_F(ModelTable, KeysAreUniqueAmongOpenModels) {
  int32_t a = open_model();
  int32_t b = C_mltmi_miopen(kLimit, kLimit);
  EXPECT_EQ(C_mltmi_miattr(a, 1, 7001), 0);
  // The uniqueness test does not exempt the model being set, so a caller that writes back an
  // unchanged positive key gets 1.
  EXPECT_EQ(C_mltmi_miattr(a, 1, 7001), 1) << "its own key again";
  EXPECT_EQ(C_mltmi_miattr(b, 1, 7001), 1);
  EXPECT_EQ(C_mltmi_miattr(b, 1, -5), 0);
  EXPECT_EQ(C_mltmi_miattr(a, 1, -5), 0) << "keys of 0 and below skip the test";
  // Both models carry -5 by now; the search gives the one in the lower slot.
  EXPECT_EQ(C_mltmi_mifind(-5), a);
  EXPECT_EQ(C_mltmi_mifind(0), 0);
  struct Case { int32_t attr, value, record_word; };
  // Attribute numbers are not record positions: attribute 5 lives in word 3 and attribute 8 in
  // word 5. Reading the raw record as well catches a setter and a query that agree on the wrong
  // word.
  const Case cases[] = {{2, 9, 1}, {3, 0, 2}, {4, 44, 4}, {5, 150, 3}, {8, 88, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(C_mltmi_miattr(b, c.attr, c.value), 0);
    EXPECT_EQ(C_mltmi_miqatr(b, c.attr), c.value) << "attribute " << c.attr;
    EXPECT_EQ(reinterpret_cast<int32_t*>(kq_md_info(b))[c.record_word], c.value);
  }
  EXPECT_EQ(C_mltmi_miattr(b, 6, 5), 0) << "attributes 6 and 7 are not set";
  EXPECT_EQ(C_mltmi_miqatr(b, 9), -1);
  EXPECT_EQ(C_mltmi_miqatr(1000, 1), -1);
}

TEST_F(ModelTable, CopyKeepsAttributesButNotKeyAndParentAndOwnsItsPreview) {
  int32_t a = open_model();
  make_line(0, 0, 10, 0);
  C_mltmi_miattr(a, 1, 42);
  C_mltmi_miattr(a, 2, 3);
  C_mltmi_miattr(a, 3, 0);
  C_mltmi_miattr(a, 5, 17);
  C_mltmi_miattr(a, 4, 5);
  C_mltmi_miattr(a, 8, 6);
  auto* image = static_cast<unsigned char*>(C_mltmi_pviadd(a, 100, 1, 50));
  ASSERT_NE(image, nullptr);
  // Fills the image up to its last byte, 100 * 50 / 8 + 1060 = 1685, so that byte 1684 of the copy
  // proves the whole length was taken over.
  std::memset(image, 0xAB, 1685);
  int32_t c = C_mltmi_micopy(a);
  ASSERT_NE(c, 0);
  // A copy that kept 42 would break the uniqueness of keys, so it starts with key 0 and parent 0.
  EXPECT_EQ(C_mltmi_miqatr(c, 1), 0);
  EXPECT_EQ(C_mltmi_miqatr(c, 2), 0);
  // Zero is telling here, because a freshly opened model would answer 1.
  EXPECT_EQ(C_mltmi_miqatr(c, 3), 0);
  EXPECT_EQ(C_mltmi_miqatr(c, 5), 17);
  EXPECT_EQ(C_mltmi_miqatr(c, 4), 5);
  EXPECT_EQ(C_mltmi_miqatr(c, 8), 6);
  int32_t s = 0, f = 0, t = 0;
  auto* copy_image = static_cast<unsigned char*>(C_mltmi_pviget(c, &s, &f, &t));
  ASSERT_NE(copy_image, nullptr);
  EXPECT_NE(copy_image, image);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(t, 50);
  EXPECT_EQ(copy_image[1684], 0xAB);
  EXPECT_EQ(std::memcmp(kq_md_area(c, 0), kq_md_area(a, 0), 16384 * 4), 0);
  expect_store_ok(c);
  int32_t e[2] = {c, 1};
  EXPECT_EQ(C_mgqry_getgt(e), 2) << "the copy holds the line";
}

// A copy of grown areas equals them over their whole capacity: the words written past
// the fresh size and the zero words between and after them alike.
TEST_F(ModelTable, CopyOfGrownAreasEqualsThemOverTheirCapacity) {
  int32_t a = open_model();
  make_line(0, 0, 10, 0);
  // Both sizes lie above the fresh 16384 words, so the copy has to grow its own areas before it
  // can take the contents.
  ASSERT_EQ(C_mltmi_miexp(a, 0, 40000), 0);
  ASSERT_EQ(C_mltmi_miexp(a, 1, 30001), 0);
  const int32_t one[1] = {-7};
  // The first word past the fresh size, one in the middle and the last word of 40000. A copy that
  // stopped at 16384 words would lose all three.
  for (int32_t at : {16384, 25000, 39999}) ASSERT_EQ(C_mltmi_miput(a, 0, at, 1, one), 0);
  ASSERT_EQ(C_mltmi_miput(a, 1, 30000, 1, one), 0);
  int32_t c = C_mltmi_micopy(a);
  ASSERT_NE(c, 0);
  for (int32_t area : {0, 1}) {
    ASSERT_EQ(kq_md_capacity(c, area), kq_md_capacity(a, area));
    EXPECT_EQ(std::memcmp(kq_md_area(c, area), kq_md_area(a, area),
                          static_cast<size_t>(kq_md_capacity(a, area)) * 4),
              0)
        << "area " << area;
  }
  // The comparison above would also pass if both areas held the same leftover values; this word
  // was never written, so it has to be zero.
  EXPECT_EQ(kq_md_area(c, 0)[30000], 0);
}

TEST_F(ModelTable, CopyFailuresLeaveNoModelOpen) {
  int32_t a = open_model();
  C_mltmi_miexp(a, 0, 20000);  // the copy must grow its header area
  C_mltmi_pviadd(a, 1, 1, 1);
  const char* calls[] = {"C_subcore_malloc", "C_subcore_realloc"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    kq_inject_fail(call, 0);
    EXPECT_EQ(C_mltmi_micopy(a), 0);
    EXPECT_EQ(MD.w[1], 1);
    kq_inject_clear();
  }
  // The preview copy failing still gives a copy, without a preview.
  kq_inject_fail("C_subcore_malloc", 4);
  // Failure index 4 lets the four allocations of the open pass and hits the fifth, the one for the
  // preview. The model itself is complete by then, so the copy is still returned.
  int32_t c = C_mltmi_micopy(a);
  ASSERT_NE(c, 0);
  int32_t s = -1, f = -1, t = -1;
  EXPECT_EQ(C_mltmi_pviget(c, &s, &f, &t), nullptr);
  EXPECT_EQ(s + f + t, 0);
}

TEST_F(ModelTable, GrowthIsExactAndAFailureLeavesTheSlot) {
  int32_t a = open_model();
  // One word more than the fresh size is enough to show that the capacity becomes the requested
  // size, with no rounding up.
  ASSERT_EQ(C_mltmi_miexp(a, 1, 16385), 0);
  EXPECT_EQ(kq_md_capacity(a, 1), 16385);
  // Reallocation may move the area, so the base pointer of the current model has to be set again
  // after growth.
  EXPECT_EQ(MD4D.area, kq_md_area(a, 1));
  EXPECT_EQ(MODEL.w[31], 16384) << "growth leaves MODEL word 31 to the caller";
  // A request below the present capacity succeeds and does not shrink the area.
  EXPECT_EQ(C_mltmi_miexp(a, 0, 100), 0);
  EXPECT_EQ(kq_md_capacity(a, 0), 16384);
  int32_t* before = kq_md_area(a, 0);
  kq_inject_fail("C_subcore_realloc", 0);
  EXPECT_EQ(C_mltmi_miexp(a, 0, 30000), 1);
  EXPECT_EQ(kq_md_area(a, 0), before);
  EXPECT_EQ(kq_md_capacity(a, 0), 16384);
  EXPECT_EQ(C_mltmi_miexp(a, 7, 30000), 0) << "another area changes nothing";
  EXPECT_EQ(C_mltmi_miexp(55, 0, 30000), 1);
}

TEST_F(ModelTable, WordAccessChecksModelAreaAndRange) {
  int32_t a = open_model();
  // One word longer than a fresh area, so that the call with 16385 words has a buffer of that
  // length behind it.
  std::vector<int32_t> buf(16385, 3);
  struct Case { int32_t model, area, index, count, want; };
  // Index plus count may reach the capacity but not pass it: 16383 + 1 = 16384 is accepted, 16384
  // + 1 is not. In the last case the sum would wrap to -2 in 32 bits and slip past a plain
  // comparison, so the range test must not add the two that way.
  const Case cases[] = {
      {a, 0, 0, 16384, 0}, {a, 0, 0, 16385, 1}, {a, 1, 16383, 1, 0}, {a, 1, 16384, 1, 1},
      {a, 2, 0, 1, 1},     {a, 0, -1, 2, 1},    {a, 0, 2, -1, 1},    {a + 1, 0, 0, 1, 1},
      {a, 0, 0x7fffffff, 0x7fffffff, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << " " << c.index << " " << c.count);
    EXPECT_EQ(C_mltmi_miput(c.model, c.area, c.index, c.count, buf.data()), c.want);
    EXPECT_EQ(C_mltmi_miget(c.model, c.area, c.index, c.count, buf.data()), c.want);
  }
  int32_t w[2] = {11, 12};
  ASSERT_EQ(C_mltmi_miput(a, 1, 5, 2, w), 0);
  // miput counts words from 0 and kq_md4d from 1, so index 5 is read back as 6.
  EXPECT_EQ(kq_md4d(6), 11);
  EXPECT_EQ(kq_md4d(7), 12);
}

TEST_F(ModelTable, InformationItemsAndSavedDrawingManagementRecords) {
  int32_t a = open_model();
  int32_t v[3] = {5, 6, 7}, r[3] = {0, 0, 0};
  EXPECT_EQ(C_mltmi_miqin2(a, 11, r), 0);
  EXPECT_EQ(r[0], 3) << "model type at open";
  EXPECT_EQ(C_mltmi_miinf2(a, 15, v), 0);
  EXPECT_EQ(C_mltmi_miqin2(a, 15, r), 0);
  EXPECT_EQ(r[2], 7);
  EXPECT_EQ(C_mltmi_miinf2(a, 16, v), 0) << "another item changes nothing";
  EXPECT_EQ(C_mltmi_miinf2(a + 1, 11, v), 1);
  // One byte serves as a marker: mode 1 stores the block with the model and mode 2 loads it back.
  // Loading before any save returns 3 and must leave the block as it is.
  DRMCM.b[10] = 'Q';
  EXPECT_EQ(C_mltmi_midsav(2, a), 3) << "nothing saved";
  EXPECT_EQ(DRMCM.b[10], 'Q');
  EXPECT_EQ(C_mltmi_midsav(1, a), 0);
  DRMCM.b[10] = 'R';
  EXPECT_EQ(C_mltmi_midsav(2, a), 0);
  EXPECT_EQ(DRMCM.b[10], 'Q');
  EXPECT_EQ(MIMG1.w[2007], a);
  EXPECT_EQ(C_mltmi_midsav(9, a), 0);
}

TEST_F(ModelTable, ClosingTheCurrentModelLeavesNoDanglingBaseWords) {
  int32_t a = open_model();
  ASSERT_EQ(C_mltmi_miclos(a), 0);
  // No other model is open to take over, so the current, active and base words all go to 0 and
  // both area pointers to null; otherwise later word access would reach areas the model has given
  // up.
  EXPECT_EQ(MD.w[2], 0);
  EXPECT_EQ(MD.w[3], 0);
  EXPECT_EQ(MD.w[4], 0);
  EXPECT_EQ(MD4H.area, nullptr);
  EXPECT_EQ(MD4D.area, nullptr);
  EXPECT_EQ(C_mltmi_miclos(a), 1);
}

// The working values saved (micsav 1) or loaded (micsav 2) right after an activation:
// of a model that the activation made current, and of the active model, which an
// activation leaves as it is while another model is current. Neither model's areas
// nor working values change, both stay whole, and a save and restore of the model
// gives the same content back.
TEST_F(ModelTable, SavingWorkingValuesAfterAnActivationKeepsEveryModelWhole) {
  struct Case {
    const char* what;
    bool already_active;
  };
  for (const Case& c : {Case{"made active and current", false}, Case{"active, another current", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run inside one test, so the state is reset here to give each the same slots and
    // an active model a.
    reset_model_state();
    const int32_t a = open_model();
    make_line(0, 0, 5, 5);  // a data block of 12 words at index 1
    make_circle(1, 1, 2);
    const int32_t b = C_mltmi_miopen(kLimit, kLimit);
    ASSERT_EQ(C_mltmi_micrnt(b), 0);
    make_point(1, 1);  // b's used data end (6) lies inside a's first block
    // Without this activation a stays active from its opening while b is current, which is the
    // second case. With it, activating a is a real change and makes a current too.
    if (!c.already_active) {
      ASSERT_EQ(C_mltmi_miactv(b), 0);
    }
    ASSERT_EQ(C_mltmi_miactv(a), 0);
    EXPECT_EQ(MD.w[2], c.already_active ? b : a);
    const int32_t current = MD.w[2];
    auto words = [](int32_t m) {
      std::vector<int32_t> w(static_cast<size_t>(C_mltmi_miqatr(m, 6)));
      C_mltmi_miget(m, 0, 0, static_cast<int32_t>(w.size()), w.data());
      return w;
    };
    const std::vector<int32_t> a_header = words(a), b_header = words(b);
    EXPECT_EQ(C_mltmi_micsav(1, a), 0);
    EXPECT_EQ(C_mltmi_micsav(2, a), 0);
    EXPECT_EQ(MD.w[2], current);
    expect_store_ok(a);
    expect_store_ok(b);
    EXPECT_EQ(C_mltmi_miqatr(a, 6), 24);
    EXPECT_EQ(words(a), a_header);
    EXPECT_EQ(words(b), b_header);
    // Loading b brings its stored words back into MODEL. Its point holds two doubles, 4 words, and
    // a block has 2 more, giving 6. Had that 6 been stored for a, it would end inside a's first
    // block of 12 words.
    C_mltmi_micrnt(b);
    EXPECT_EQ(MODEL.w[5], 6) << "b keeps its own used data end";
    // Save and restore of a: the same areas and a whole model.
    C_mltmi_micrnt(a);
    std::vector<int32_t> a_data(static_cast<size_t>(MODEL.w[5]));
    C_mltmi_miget(a, 1, 0, static_cast<int32_t>(a_data.size()), a_data.data());
    ASSERT_EQ(C_mdlut_mdlsave(a, 7001), 0);
    // Changes the model after the save, so that a restore which did nothing would fail the
    // comparisons below.
    make_point(7, 7);
    ASSERT_EQ(C_mdlut_mdlrstr(a, 7001), 0);
    EXPECT_EQ(words(a), a_header);
    std::vector<int32_t> restored(a_data.size());
    C_mltmi_miget(a, 1, 0, static_cast<int32_t>(restored.size()), restored.data());
    EXPECT_EQ(restored, a_data);
    EXPECT_EQ(MODEL.w[5], static_cast<int32_t>(a_data.size()));
    expect_store_ok(a);
  }
}

}  // namespace
