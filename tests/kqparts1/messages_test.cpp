// Message numbers and the parts message, text and dialog functions: decoders, insert
// lists as the dialogue layer receives them, batch mode, the text places of the
// running window, dialogs with their button mapping and fallback, the error dialog
// and the abort box.
#include "kq/kqparts1.h"
#include "src/kqparts1/parts/messages.h"
#include "tests/kqparts1/popup_fixture.h"

namespace {

// Checks the parts message layer by comparing return codes and the text lines left in the trace.
// Numbers are first taken apart, then sent through the message, text, dialog and abort functions,
// which share the same packed format. Texts also depend on the window number in PARTSC3.w[0], so
// the fixture makes window 67 before storing its number there. Injected failures and queued
// answers or attentions must be set up before the call that consumes them.
class PartsMessages : public PartsWindows {
 protected:
  // A running parts window 67 (as the administrator leaves it for its handlers).
  static void running_tree() {
    ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
    PARTSC3.w[0] = 67;
  }
  // Fills all ten slots whatever the count, so a count of 0 shows that the count decides and not
  // the contents. With fill 'A' the slots hold twenty A's, twenty B's and so on to J, with no
  // terminator inside the 20 bytes.
  static PartsTextInserts texts(int32_t count, char fill) {
    PartsTextInserts t{};
    t.count = count;
    for (int i = 0; i < 10; ++i) std::memset(t.text[i], fill + i, 20);
    return t;
  }
};

}  // namespace

TEST_F(PartsMessages, DecodersTakeNumbersApart) {
  struct Case {
    uint32_t number, cls;
    // The block sits from bit 22 up: 0x11C0001E gives 0x1C00000 >> 22 = 7. In 0x21C44BBA the
    // remaining bits split into button 0x40000, set 0x4000 and number 0xBBA = 3002. A text number
    // comes back whole in num.
    int32_t block, button, set, num, msgno, txtno;
  } cases[] = {
      {0x11C0001Eu, 0x10000000u, 7, 0, 0, 30, 30, 0},
      {0x164001BAu, 0x10000000u, 25, 0, 0, 442, 442, 0},
      {0x3200012Du, 0x30000000u, 8, 0, 0, 0x3200012D, 0, 301},
      {0x21C44BBAu, 0x20000000u, 7, 0x40000, 0x4000, 3002, 0, 0},
      {5u, 0u, 0, 0, 0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t block = -1, button = -1, set = -1, num = -1;
    EXPECT_EQ(C_parts_gtmsginf(c.number, &block, &button, &set, &num), c.cls) << std::hex << c.number;
    EXPECT_EQ(block, c.block) << std::hex << c.number;
    EXPECT_EQ(button, c.button) << std::hex << c.number;
    EXPECT_EQ(set, c.set) << std::hex << c.number;
    EXPECT_EQ(num, c.num) << std::hex << c.number;
    // Both readers return the block for every class, but store a number only for their own class
    // and 0 otherwise.
    int32_t n = -1;
    EXPECT_EQ(C_parts_gtmsgno(c.number, &n), c.block);
    EXPECT_EQ(n, c.msgno) << std::hex << c.number;
    EXPECT_EQ(C_parts_gttxtno(c.number, &n), c.block);
    EXPECT_EQ(n, c.txtno) << std::hex << c.number;
    int32_t z1 = -1, z2 = -1;
    // A number that is not a text comes back unchanged in the last argument, where a text gives
    // its low part.
    C_parts_gttxtinf(c.number, &block, &z1, &z2, &n);
    EXPECT_EQ(z1 | z2, 0);
    EXPECT_EQ(n, c.txtno != 0 ? c.txtno : static_cast<int32_t>(c.number));
  }
}

TEST_F(PartsMessages, TextReaderOpensOnlyOtherBlocks) {
  char buf[513];
  kq_trace_clear();
  C_parts_gttxtdat(0x3000012Du, buf);  // block 0 means block 8, held open
  EXPECT_STREQ(buf, "Choose an entry of the list.");
  EXPECT_EQ(traced("text"), std::vector<std::string>{"text 8/301 \"Choose an entry of the list.\""});
  kq_trace_clear();
  C_parts_gttxtdat(0x3300012Du, buf);
  EXPECT_STREQ(buf, "T12.301");
  EXPECT_EQ(traced("text"), (std::vector<std::string>{"text block 12 open", "text 12/301 \"T12.301\"", "text block 12 closed"}));
  // The class digit decides here: the block bits still say 8, yet class 1 yields an empty string.
  C_parts_gttxtdat(0x1200012Du, buf);  // not a text: nothing read
  EXPECT_STREQ(buf, "");
  // Ending the block succeeds only if it was still open, so this proves the reads above did not
  // close it; the next line opens it again.
  ASSERT_EQ(DLM_text_endblock(8), 0) << "block 8 is open as it was";
  ASSERT_EQ(DLM_text_setblock(8), 0);
}

TEST_F(PartsMessages, MessageLinesPassTheirInsertsAndBatchModeSilencesThem) {
  // The count of 12 exceeds the ten values held, and the expected line shows it cut to ten.
  PartsIntInserts ints{12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  C_parts_dspmsgi(0x11C0000Bu, ints);
  PartsRealInserts reals{2, {1.5, -2}};
  C_parts_dspmsgd(0x0000000Bu | 0x10000000u, reals);  // block 0 means 7
  // With a count of 0 the insert variant shows no line at all, which is why the expected list has
  // none for this call.
  ints.count = 0;
  C_parts_dspmsgi(0x11C0000Bu, ints);
  C_parts_dspmsg(0x21C44BBAu);  // a dialog number shows no message line
  C_parts_dspmsg(0x11C00000u);  // number 0 neither
  C_parts_dspmsgc(0x11C0000Du, texts(10, 'A'));
  PartsOneText one{};
  // A length beyond the 80 bytes of text is cut to 80.
  one.length = 100;
  std::memset(one.text, 'q', 80);
  C_parts_dspmsga(0x11C0000Du, one);
  one.length = 80;
  // The zero byte ends the insert at "short" although the length still says 80.
  std::memcpy(one.text, "short\0tail", 10);
  C_parts_dspmsga(0x11C0000Du, one);
  one.length = 80;
  std::memset(one.text, 'w', 79);
  // Left in, half a double-byte character would corrupt the line, so 79 bytes are expected.
  one.text[79] = '\x82';  // a lead byte whose trail was cut off
  C_parts_dspmsga(0x11C0000Du, one);
  C_parts_clrmsg(0x11C0000Du);
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += (i ? "|" : "") + std::string(20, static_cast<char>('A' + i));
  EXPECT_EQ(traced("msg"), (std::vector<std::string>{
                               "msg 7/11 [1|2|3|4|5|6|7|8|9|10]",
                               "msg 7/11 [1.5|-2]",
                               "msg 7/13 [" + ten + "]",
                               "msg 7/13 [" + std::string(80, 'q') + "]",
                               "msg 7/13 [short]",
                               "msg 7/13 [" + std::string(79, 'w') + "]",
                               "msg clear 7/13",
                           }));
  kq_trace_clear();
  kq_parts2_set_batch(1);
  // Without a running window the text call below would return 300 and could not show that batch
  // mode leaves texts alone.
  running_tree();
  C_parts_dspmsg(0x11C0000Bu);
  C_parts_dspmsgi(0x11C0000Bu, PartsIntInserts{1, {5}});
  EXPECT_EQ(C_parts_dspabort(21, 0x11C0000Bu), 0);
  EXPECT_EQ(C_parts_dsptxt(0x3200012Du), 0);
  EXPECT_TRUE(traced("msg").empty());
  EXPECT_EQ(kq_trace_find("C_subcore_abort", 0), -1);
  EXPECT_GE(kq_trace_find("pop label 67/0 \"Choose an entry of the list.\"", 0), 0) << "texts are shown in batch mode";
}

TEST_F(PartsMessages, TextsGoToTheirPlaceInTheRunningWindow) {
  struct Case {
    uint32_t number;
    int32_t object;
  } cases[] = {{0x3200012Du, 0}, {0x3200014Bu, 0}, {0x3200014Cu, 2}, {0x3200014Du, 0}, {0x3200014Eu, 16},
               {0x3200014Fu, 1}, {0x32000150u, 2},  {0x32000154u, 0}, {0x32000191u, 1}, {0x320001A1u, 24},
               {0x320001A4u, 3}, {0x320001A5u, 5},  {0x320001F4u, 0}, {0x3000014Eu, 0}, {0x3300014Eu, 0}};
  // Only the number is needed, since looking up a place does not touch the window; it comes back
  // in place[3].
  PARTSC3.w[0] = 100;
  for (const Case& c : cases) {
    int32_t place[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(C_parts_gttxtatr(c.number, place), 0);
    EXPECT_EQ(place[0] | place[1] | place[2], 0);
    EXPECT_EQ(place[3], 100);
    // The object table applies to an explicit block 8 only: 0x3200014E gives object 16, while the
    // same text with block 0 or 12 gives 0. Block 0 is not taken as 8 here, unlike in the text
    // reader.
    EXPECT_EQ(place[4], c.object) << std::hex << c.number;
  }
  PARTSC3.w[0] = 0;
  int32_t place[5];
  EXPECT_EQ(C_parts_gttxtatr(0x3200012Du, place), 300);
  EXPECT_EQ(C_parts_dsptxt(0x3200012Du), 300) << "no parts window runs";
  EXPECT_EQ(C_parts_clrtxt(0x3200012Du), 300);
  running_tree();
  EXPECT_EQ(C_parts_dsptxti(0x32000140u, PartsIntInserts{2, {7, 8}}), 0);
  EXPECT_GE(kq_trace_find("pop label 67/0 \"^^^^ parts found [7|8]\"", 0), 0);
  EXPECT_EQ(C_parts_dsptxtc(0x32000140u, texts(0, 'A')), 0);
  EXPECT_EQ(C_parts_clrtxt(0x32000150u), 0);
  EXPECT_GE(kq_trace_find("pop label 67/2 \"\"", 0), 0);
  // The injected failure is used up by the next call, so the 3003 after it comes from the missing
  // object itself.
  kq_fail_next("DLM_pop_SetLabel", 0);
  EXPECT_EQ(C_parts_dsptxt(0x3200012Du), 3003);
  EXPECT_EQ(C_parts_dsptxt(0x3200014Eu), 3003) << "window 67 has no object 16";
}

TEST_F(PartsMessages, DialogsMapButtonsBothWays) {
  kq_trace_clear();
  EXPECT_EQ(C_parts_dspdlg(0x21C44BBAu), 1);  // answered with its default, button 1
  EXPECT_EQ(traced("dialog"), std::vector<std::string>{"dialog 7/3002 set=4 default=4 -> 3"});
  // The layer's answer bit back to the button number (the stand-in answers bit 1 << (b - 1)).
  struct Case {
    // Layer button 3 answers bit 1 << 2 = 4, which is parts button 1; layer button 5 answers 16,
    // which is button 2.
    int32_t layer_button, parts_button;
  } cases[] = {{3, 1}, {5, 2}, {1, 3}, {2, 4}, {4, 5}, {6, 6}};
  for (const Case& c : cases) {
    kq_dialog_answer(c.layer_button);
    EXPECT_EQ(C_parts_dspdlg(0x21C44BBAu), c.parts_button) << c.layer_button;
  }
  struct Set {
    uint32_t number;
    const char* line;
  } sets[] = {{0x21C00BBAu, "dialog 7/3002 set=0 default=0"},  {0x21C88BBAu, "dialog 7/3002 set=20 default=16"},
              {0x21CCCBBAu, "dialog 7/3002 set=3 default=1"},  {0x21D10BBAu, "dialog 7/3002 set=19 default=2"},
              {0x21D54BBAu, "dialog 7/3002 set=24 default=8"}, {0x21D98BBAu, "dialog 7/3002 set=56 default=32"},
              {0x201DCBBAu, "dialog 7/3002 set=0 default=0"}};
  for (const Set& s : sets) {
    // Clearing per case keeps the trace to one dialog line. The comparison is by prefix, so the
    // answer at the end of the line does not matter. Set 0x8000 gives 20 = 4 + 16, offering
    // buttons 1 and 2; button and set 7 fall back to 0.
    kq_trace_clear();
    C_parts_dspdlg(s.number);
    ASSERT_EQ(traced("dialog").size(), 1u) << std::hex << s.number;
    EXPECT_EQ(traced("dialog")[0].rfind(s.line, 0), 0u) << traced("dialog")[0];
  }
  kq_trace_clear();
  EXPECT_EQ(C_parts_dspdlg(0x21C44000u), 0) << "number 0 shows nothing";
  EXPECT_TRUE(traced("dialog").empty());
}

TEST_F(PartsMessages, AnUnshownDialogAnswersWithTheNextAttention) {
  kq_attention yes{};
  yes.kind = KQ_ATTN_YES;
  kq_attention pick{};
  pick.kind = KQ_ATTN_PICK;
  // Queued first because the fallback takes the next attention as its answer.
  ASSERT_EQ(kq_attn_push(&pick), 0);
  kq_fail_next("DLM_msg_msgboxxb", 0);
  EXPECT_EQ(C_parts_dspdlg(0x21C44BBAu), 1) << "the kind of the attention";
  ASSERT_EQ(kq_attn_push(&yes), 0);
  kq_fail_next("DLM_msg_msgboxxb", 0);
  kq_trace_clear();
  EXPECT_EQ(C_parts_dspdlg(0x21C44BBAu), 4);
  EXPECT_EQ(traced("msg"), (std::vector<std::string>{"msg clear-line 2", "msg clear-line 3", "msg 7/30 []", "msg clear 7/30"}));
}

TEST_F(PartsMessages, ErrorDialogRaisesTheAbortFlagAndLeaves) {
  // The counters are read beforehand so that only the increase caused by this test is compared.
  const int32_t nine = kq_subcore_msgcount(9), eight = kq_subcore_msgcount(8);
  kq_trace_clear();
  // Code 3 returns the same 6 as the others but shows no dialog and leaves both counters alone.
  EXPECT_EQ(C_parts_dsperror(3), 6);
  EXPECT_TRUE(traced("dialog").empty());
  EXPECT_EQ(kq_subcore_msgcount(9), nine);
  EXPECT_EQ(kq_subcore_msgcount(8), eight);
  kq_dialog_answer(2);
  EXPECT_EQ(C_parts_dsperror(1), 6);
  EXPECT_EQ(C_parts_dsperror(2), 6);
  EXPECT_EQ(kq_subcore_msgcount(9), nine + 1);
  EXPECT_EQ(kq_subcore_msgcount(8), eight + 1);
  auto d = traced("dialog");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].rfind("dialog 7/3002 ", 0), 0u);
  EXPECT_EQ(d[1].rfind("dialog 7/3001 ", 0), 0u);
}

TEST_F(PartsMessages, AbortBoxOpensPollsAndCloses) {
  EXPECT_EQ(C_parts_dspabort(21, 0x11C0001Eu), 0);
  EXPECT_GE(kq_trace_find("call C_subcore_abort(0, 30)", 0), 0) << "the number part only";
  // The two queued answers serve the first two polls: 1 gives 0 and 2 gives 3002. The third poll
  // finds none left and gives 0 again.
  kq_subcore_abort_answer(1);
  kq_subcore_abort_answer(2);
  EXPECT_EQ(C_parts_dspabort(31, 0), 0);
  EXPECT_EQ(C_parts_dspabort(31, 0), 3002);
  EXPECT_EQ(C_parts_dspabort(31, 0), 0);
  EXPECT_EQ(C_parts_dspabort(11, 0), 0);
  EXPECT_EQ(C_parts_dspabort(99, 0), 300);
  kq_fail_next("C_subcore_abort", 0);
  EXPECT_EQ(C_parts_dspabort(21, 0x11C0001Eu), 3003);
  kq_fail_next("C_subcore_abort", 0);
  EXPECT_EQ(C_parts_dspabort(11, 0), 3003);
  // An unattended run (any non-zero IUEKQ word 0) shows no abort box.
  for (int32_t unattended : {1, 2, -1}) {
    IUEKQ.unattended = unattended;
    kq_trace_clear();
    EXPECT_EQ(C_parts_dspabort(21, 0x11C0001Eu), 0);
    // Code 99 gave 300 above; here it gives 0, so the unattended test comes before the code is
    // examined.
    EXPECT_EQ(C_parts_dspabort(99, 0), 0);
    EXPECT_EQ(kq_trace_find("C_subcore_abort", 0), -1) << unattended;
  }
}
