// The attribute sub-command run with queued attentions: add to a group (one shared
// element, a carrier skipped), the greyed menu items, the text reader (blanks, the 256
// and 512 byte limits, a broken double-byte text), edit (refused, in place, the same
// number), delete by number, the list window (texts sharing a prefix), the table
// window (an entry chosen, the same message after a failed read), bad input, model full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfkgp4.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "platform/dialogue/popup.h"
#include "platform/os/trace.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"
#include "tests/kqmlt/model_fixture.h"
#include "tests/platform_os/fresh_root.h"

using namespace kqtest;

namespace {

// The model is checked at every attention the commands take (after each change).
int32_t g_checked_model = 0;
// Holds the reason of the first failed check only, since later ones may just follow from it.
std::string g_check_failure;
void check_model(const kq_attention*) {
  if (g_checked_model != 0 && g_check_failure.empty() && kq_store_check(g_checked_model) != 0)
    g_check_failure = kq_store_check_reason();
}

// Each test queues its attentions first and then runs the command, which takes them in order. None
// of the tests queues a function key: KQ_ATTN_FKEY is what the command returns once the queue has
// run dry.
class AttribCommand : public ModelTest {
 protected:
  FreshRoot root{true};
  int32_t m = 0;
  void SetUp() override {
    ModelTest::SetUp();
    kq_fkgp4_reset();
    KQFILE.b[6] = 1;
    kq_pop_load(KQ_SOURCE_DIR "/share/dlg");
    m = open_model();
    C_group_cltmplst();
    GPCOM.w[31] = GPCOM.w[32] = 0;
    kq_trace_clear();
    g_checked_model = m;
    g_check_failure.clear();
    // The observer goes in last, when g_checked_model already names an open model.
    kq_attn_set_observer(check_model);
  }
  void TearDown() override {
    // The observer must be gone before the base class takes the model down, or a later attention
    // would check a model that no longer exists.
    kq_attn_set_observer(nullptr);
    g_checked_model = 0;
    EXPECT_EQ(g_check_failure, "") << "the model was inconsistent at an attention";
    // Attentions left over by a command that ended early must not reach the next test.
    kq_attn_clear();
    kq_fkgp4_reset();
    C_group_cltmplst();
    ModelTest::TearDown();
  }
  static void push(kq_attention a) { kq_attn_push(&a); }
  // in_menu stays 0 for the command's own menu. The tests pass 13, 14 and 16 for the menus that
  // are open while adding, editing and querying.
  static void menu(int32_t item, int32_t field, int32_t in_menu = 0) {
    kq_attention a{};
    a.kind = KQ_ATTN_MENU;
    a.number = item;
    a.object = field;
    a.menu = in_menu;
    push(a);
  }
  static void key(const std::string& text) {
    kq_attention a{};
    a.kind = KQ_ATTN_KEYIN;
    // A text longer than KQ_ATTN_TEXT_MAX is cut without notice, so a case that tests a length
    // limit has to fit within it.
    std::memcpy(a.text, text.data(), std::min<std::size_t>(text.size(), KQ_ATTN_TEXT_MAX));
    push(a);
  }
  static void yes() {
    kq_attention a{};
    a.kind = KQ_ATTN_YES;
    push(a);
  }
  // Carries the model as well as the element, so a test can pick an element of a model other than
  // the current one.
  static void pick(const El& e) {
    kq_attention a{};
    a.kind = KQ_ATTN_PICK;
    a.model = e.m;
    a.element = e.p;
    push(a);
  }
  static void popup(int32_t w, int32_t o, int32_t detail, int32_t line) {
    kq_attention a{};
    a.kind = KQ_ATTN_POPUP;
    a.number = w;
    a.object = o;
    a.detail = detail;
    a.line = line;
    push(a);
  }
  // Looks for an attribute with the same number and text before making one, so that two calls with
  // equal arguments give two carriers of one shared element. Tests that depend on sharing set it
  // up this way.
  El attach(const El& e, int32_t number, const std::string& text) {
    El att;
    // The status starts at 1, so a call that never sets it fails the expectation.
    int32_t st = 1;
    if (C_meqry_fndatt(number, 1, text.data(), static_cast<int32_t>(text.size()), att.ep()) != 0 || att.p == 0) {
      C_mecrt_makatt(e.ep(), number, text.data(), static_cast<int32_t>(text.size()), 1, att.ep(), &st);
      EXPECT_EQ(st, 0);
    } else {
      C_merpl_addatt(att.ep(), 1, 256, e.ep(), &st);
      EXPECT_EQ(st, 0);
    }
    return att;
  }
  // number/text of each attribute e carries, in order.
  static std::vector<std::string> attrs(const El& e) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= C_meqry_attcnt(e.ep()); ++i) {
      El a;
      C_meqry_getatt(e.ep(), 1, i, a.ep());
      int32_t number = 0, kind = 0, len = 0, owners = 0;
      char text[1024] = {0};
      C_meqry_attqry(a.ep(), &number, &kind, text, &len, &owners);
      // The text is taken by its reported length, and the number is put in front so that one
      // comparison covers number, text and order.
      out.push_back(std::to_string(number) + "/" + std::string(text, static_cast<std::size_t>(len)));
    }
    return out;
  }
  static El att_of(const El& e, int32_t i) {
    El a;
    C_meqry_getatt(e.ep(), 1, i, a.ep());
    return a;
  }
  static bool shown_message(int32_t number, int32_t from = 0) {
    // The blank after the number ends the match: without it a search for message 12 would also
    // find 122.
    return kq_trace_find(("msg 11/" + std::to_string(number) + " ").c_str(), from) >= 0;
  }
  // The first trace line at or after from that highlights e (-1 none).
  static int32_t lit_at(const El& e, int32_t from = 0) {
    // The whole line is compared, not a prefix, so element 1/2 is not mistaken for 1/23.
    const std::string want = "redraw setbrtb2(1) " + std::to_string(e.m) + "/" + std::to_string(e.p);
    for (int32_t i = from; i < kq_trace_count(); ++i)
      if (want == kq_trace_line(i)) return i;
    return -1;
  }
};

TEST_F(AttribCommand, AddToAGroupOfThreeSharesOneElementAndSkipsTheCarrier) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5), l3 = make_line(0, 9, 10, 9);
  // l1 already carries 5/A. Keying the same number and text must find this element again and not
  // make a second one.
  const El shared = attach(l1, 5, "A");
  for (const El& e : {l1, l2, l3}) C_group_addtmp(e.ep());
  menu(1, 1);      // add
  key("5");        // the number
  key("A");        // the text
  yes();           // attach to the rest of the group
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  for (const El& e : {l1, l2, l3}) {
    EXPECT_EQ(attrs(e), std::vector<std::string>{"5/A"});
    // Equal pointers, not just equal texts, prove that the three lines share the element.
    EXPECT_EQ(att_of(e, 1).p, shared.p);
  }
  EXPECT_LT(lit_at(l1, 0), 0) << "the carrier is not offered again";
  EXPECT_GE(lit_at(l2, 0), 0);
  expect_store_ok(m);
}

TEST_F(AttribCommand, ItemsTwoToFourGreyUntilTheFirstAttribute) {
  El l1 = make_line(0, 0, 10, 0);
  menu(2, 1);  // edit: greyed, dropped
  menu(1, 1);
  key("7");
  key("X");
  pick(l1);
  yes();
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  // The trace names the field first and then the item: item 2 of field 1 was dropped because the
  // model had no attribute yet.
  EXPECT_GE(kq_trace_find("attn menu 1/2 dropped: greyed", 0), 0);
  EXPECT_EQ(attrs(l1), std::vector<std::string>{"7/X"});
  for (int32_t item = 2; item <= 4; ++item) EXPECT_EQ(kq_menu_item_enabled(12, 1, item), 1) << item;
  expect_store_ok(m);
}

TEST_F(AttribCommand, KeyedTexts) {
  const std::string kanji = "\x82\xA0";
  struct Case {
    const char* what;
    std::string keyed;
    int32_t result, length, kind;
  } cases[] = {
      {"trailing blanks", "AB   ", 0, 2, 1},
      {"blanks only", "     ", 0, 0, 0},
      {"300 characters", std::string(300, 'x'), 0, 256, 1},
      {"double-byte trailing blank", kanji + kanji + "\x81\x40", 0, 4, 11},
      {"the reserved text", "AB*[Z[D$@[", 3, 0, 0},
      {"a lone lead byte at the end", kanji + "\x82", 3, 0, 0},
      {"mixed, widened within 512 bytes", "AB" + [&] {
         // AB and 255 double-byte characters are 512 bytes as keyed. Widening A and B to two bytes
         // each makes 514, so the last character has to go to come back to 512.
         std::string s;
         for (int i = 0; i < 255; ++i) s += kanji;
         return s;
       }(), 0, 512, 11},
  };
  for (const Case& c : cases) {
    key(c.keyed);
    // Takes the key-in off the queue, making it the current attention, whose text C_fkgp4_attdat
    // then reads.
    DLM_attn_attn(0x200000, nullptr);
    char text[600] = {0};
    int32_t length = -1, kind = -1;
    EXPECT_EQ(C_fkgp4_attdat(3, text, &length, &kind), c.result) << c.what;
    // A refused text leaves no length or kind worth comparing.
    if (c.result != 0) continue;
    EXPECT_EQ(length, c.length) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
    if (kind == 11) {
      // Characters start at even offsets in a widened text. A first byte below 0x81 would be a
      // single-byte character left as it was.
      for (int32_t i = 0; i < length; i += 2) EXPECT_TRUE(static_cast<unsigned char>(text[i]) >= 0x81) << c.what << " " << i;
    }
  }
}

TEST_F(AttribCommand, EditRefusesANumberCarriedAlready) {
  El l1 = make_line(0, 0, 10, 0);
  attach(l1, 5, "A");
  attach(l1, 6, "A");
  menu(2, 1);
  pick(l1);
  menu(1, 3, 14);  // change the number of 5/A
  // Changing 5/A to number 6 would give l1 the attribute 6/A twice, so the command answers with
  // message 122 and leaves both as they were.
  key("6");
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  EXPECT_TRUE(shown_message(122));
  EXPECT_EQ(attrs(l1), (std::vector<std::string>{"5/A", "6/A"}));
  expect_store_ok(m);
}

TEST_F(AttribCommand, EditOfTheSecondOfThreeStaysSecond) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5);
  attach(l1, 1, "A");
  const El b = attach(l1, 2, "B");
  attach(l1, 3, "C");
  // l2 shares the element 2/B with l1, so the edit cannot simply rewrite it: l1 needs an element
  // of its own with number 9, put in the same second place.
  attach(l2, 2, "B");
  menu(2, 1);
  pick(l1);
  menu(1, 2, 14);  // next: 2/B
  menu(1, 3, 14);  // its number
  key("9");
  menu(1, 3, 14);  // the same again: shows 9/B at index 1, number to 9 is nothing
  key("9");
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  EXPECT_EQ(attrs(l1), (std::vector<std::string>{"1/A", "9/B", "3/C"}));
  EXPECT_EQ(attrs(l2), std::vector<std::string>{"2/B"});
  EXPECT_EQ(att_of(l2, 1).p, b.p) << "the other carrier keeps the old element";
  // The second search starts one line after the first hit, so it needs a separate showing of
  // number 9.
  const int32_t last = kq_trace_find("msg 11/119 [9]", 0);
  EXPECT_GE(last, 0);
  EXPECT_GE(kq_trace_find("msg 11/119 [9]", last + 1), 0) << "index 1 is shown again";
  expect_store_ok(m);
}

TEST_F(AttribCommand, DeleteByNumberEverywhereThenTheCommandEnds) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5), l3 = make_line(0, 9, 10, 9);
  attach(l1, 7, "A");
  attach(l2, 7, "B");
  attach(l3, 7, "A");
  attach(l3, 8, "Z");
  // Number 7 stands on three lines with two different texts. Deleting goes by number alone, so 7/A
  // and 7/B both go while 8/Z stays for the second round.
  key("7");
  yes();
  key("8");
  yes();
  EXPECT_EQ(C_fkgp4_attdel(), 0) << "no attribute left: the command ends by itself";
  EXPECT_GE(kq_trace_find("msg 11/125 ", 0), 0);
  kq_attn_clear();
  for (const El& e : {l1, l2, l3}) EXPECT_TRUE(attrs(e).empty());
  // C_fkgp4_attchk answers 1 when the model holds no attribute, the state in which the command has
  // nothing left to delete.
  EXPECT_EQ(C_fkgp4_attchk(), 1);
  expect_store_ok(m);
}

TEST_F(AttribCommand, ListWindowRowsHighlightOnlyTheirOwnCarriers) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5);
  attach(l1, 5, "A");   // a prefix of the other text, earlier in the model
  attach(l2, 5, "AB");
  menu(4, 1);           // query
  menu(1, 2, 16);       // the list window
  // Rows count from 1. The longer text is chosen first, because a comparison that stopped at the
  // length of the shorter one would light the carrier of 5/A here.
  popup(45, 2, 13, 2);  // row "5 AB"
  popup(45, 2, 13, 1);  // row "5 A"
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  const int32_t row2 = kq_trace_find("pop event 45/2", 0);
  ASSERT_GE(row2, 0);
  const int32_t row1 = kq_trace_find("pop event 45/2", row2 + 1);
  ASSERT_GT(row1, row2);
  const int32_t on2 = lit_at(l2, row2);
  // Searched from row2 and not from row1: if l1 were lit too early, that line would be found first
  // and the last comparison would fail.
  const int32_t on1 = lit_at(l1, row2);
  EXPECT_TRUE(on2 > row2 && on2 < row1);
  EXPECT_GT(on1, row1) << "row 2 must not light the carrier of 5/A";
  expect_store_ok(m);
}

TEST_F(AttribCommand, TableWindowEntryAndTheSameMessageAfterAFailedRead) {
  // The index names table 1, and the lines below TABLE 1 are its entries, each a number and a
  // text. The second row is therefore 12 WELDED, which supplies both number and text.
  root.write("v1/KTOLVA/KQATTRIB.TBL", "INDEX\n   1 ONE\nTABLE  1\n      5 A\n     12 WELDED\n");
  El l1 = make_line(0, 0, 10, 0);
  menu(1, 1);
  menu(1, 1, 13);        // open the table window
  popup(44, 2, 13, 2);   // entry 12 WELDED
  yes();                 // the text as chosen
  pick(l1);
  yes();
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  EXPECT_EQ(attrs(l1), std::vector<std::string>{"12/WELDED"});
  EXPECT_EQ(ATTDT.pickno, 12);
  EXPECT_GE(kq_trace_find("list-mode 44/8 4", 0), 0) << "both lists take one line at a time";
  EXPECT_GE(kq_trace_find("list-mode 44/2 4", 0), 0);

  // A table file in error: the message at each attempt, even after the file is mended.
  kq_fkgp4_reset();
  // Index number 0 is not accepted. The error is on the second line of the file, which is the 2
  // the message shows.
  root.write("v1/KTOLVA/KQATTRIB.TBL", "INDEX\n   0 ZERO\n");
  kq_trace_clear();
  EXPECT_EQ(C_fkgp4_pptblopn(), -1);
  root.write("v1/KTOLVA/KQATTRIB.TBL", "INDEX\n   1 ONE\nTABLE  1\n      5 A\n");
  // The failed read is remembered, so mending the file changes nothing until the next reset. The
  // message must still come again, three times for three attempts.
  EXPECT_EQ(C_fkgp4_pptblopn(), -1);
  EXPECT_EQ(C_fkgp4_pptblopn(), -1);
  int32_t n = 0;
  for (int32_t at = kq_trace_find("msg 11/141 [2]", 0); at >= 0; at = kq_trace_find("msg 11/141 [2]", at + 1)) ++n;
  EXPECT_EQ(n, 3);

  // No file at all: 138 without a line, at each attempt as well.
  kq_fkgp4_reset();
  std::filesystem::remove(root.path() / "v1/KTOLVA/KQATTRIB.TBL");
  kq_trace_clear();
  EXPECT_EQ(C_fkgp4_pptblopn(), -1);
  EXPECT_EQ(C_fkgp4_pptblopn(), -1);
  // The inner search finds the first message and the outer one starts a line later. With no
  // message at all the inner -1 becomes 0, and the outer search fails too.
  EXPECT_GE(kq_trace_find("msg 11/138 []", kq_trace_find("msg 11/138 []", 0) + 1), 0);
}

TEST_F(AttribCommand, BadInputAttachesNothing) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5);
  El set;
  int32_t scratch = 0, sst = 1;
  C_mecrt_makset(3012, 0, 0, &scratch, set.ep(), &sst);  // a set is offered: key-ins are read
  ASSERT_EQ(sst, 0);
  int32_t est = 1;
  // l2 keeps its old model and pointer after the erase, so picking it later hands the command a
  // dead element.
  C_mgers_erasee(l2.ep(), &est);
  ASSERT_EQ(est, 0);
  const int32_t other = C_mltmi_miopen(kLimit, kLimit);
  C_mltmi_micrnt(other);
  const int32_t there[2] = {other, 0}, here[2] = {m, 0};
  // Both the store's target and the current model are switched for making the foreign line, and
  // both must be back on m before the command runs.
  C_mecrt_ststoelm(there);
  const El foreign = make_line(0, 0, 1, 1);
  ASSERT_EQ(foreign.m, other);
  C_mecrt_ststoelm(here);
  C_mltmi_micrnt(m);
  menu(1, 1);
  // One above the highest number, one below the lowest, and a value too long for 32 bits: each
  // must bring message 121 and leave the command asking for the number.
  key("32768");   // 121
  key("-1");      // 121
  key("99999999999999999999");  // 121
  key("4");
  key("T");
  pick(l2);       // erased: asked again
  pick(foreign);  // another model: asked again
  key("@77");     // no such set: 22
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  int32_t n121 = 0;
  for (int32_t at = kq_trace_find("msg 11/121 ", 0); at >= 0; at = kq_trace_find("msg 11/121 ", at + 1)) ++n121;
  EXPECT_EQ(n121, 3);
  EXPECT_TRUE(shown_message(22));
  EXPECT_TRUE(attrs(l1).empty());
  // Number 4 and text T were accepted, yet no carrier followed. No attribute element may be left
  // behind without one.
  EXPECT_EQ(C_fkgp4_attchk(), 1);
  C_mltmi_miclos(other);
  expect_store_ok(m);
}

TEST_F(AttribCommand, ModelFullKeepsTheCarriersAsTheyWere) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5);
  attach(l1, 3, "OLD");
  // Making a new attribute element: no header room left.
  for (const El& e : {l1, l2}) C_group_addtmp(e.ep());
  const int32_t hlimit = MODEL.w[18], dlimit = MODEL.w[19];
  // Setting the header limit to the amount in use makes the next new element fail. The saved limit
  // goes back right after the command, before the model is compared.
  MODEL.w[18] = MODEL.w[4];
  menu(1, 1);
  key("4");
  key("NEW");
  yes();
  yes();  // acknowledges the failure
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  MODEL.w[18] = hlimit;
  EXPECT_EQ(attrs(l1), std::vector<std::string>{"3/OLD"});
  EXPECT_TRUE(attrs(l2).empty());
  expect_store_ok(m);
  // Attaching the existing 3/OLD to l2: no data room for l2's list.
  C_group_cltmplst();
  C_group_addtmp(l2.ep());
  // The same trick with the data limit. 3/OLD is found and needs no header, so the failure now
  // comes while the attribute is being attached to l2.
  MODEL.w[19] = MODEL.w[5];
  menu(1, 1);
  key("3");
  key("OLD");
  yes();
  yes();
  C_fkgp4_attrib();
  MODEL.w[19] = dlimit;
  EXPECT_EQ(attrs(l1), std::vector<std::string>{"3/OLD"});
  // A failed attach must be undone on both sides, or l2 would name an attribute that does not list
  // it as a carrier.
  EXPECT_TRUE(attrs(l2).empty());
  expect_store_ok(m);
}

TEST_F(AttribCommand, QueryByNumberByPickAndAll) {
  El l1 = make_line(0, 0, 10, 0), l2 = make_line(0, 5, 10, 5), l3 = make_line(0, 9, 10, 9);
  attach(l1, 5, "A");
  attach(l1, 6, "B");
  attach(l2, 5, "A");
  menu(4, 1);
  key("5");         // every carrier of number 5
  key("40000");     // outside 0-32767: 123
  pick(l1);         // its attributes one at a time
  menu(1, 1, 16);   // the next one
  menu(1, 3, 16);   // every element that carries an attribute
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  // The message carries the number and the count of carriers: l1 and l2 both have number 5. They
  // are highlighted before it appears, which the comparisons with by_number check.
  const int32_t by_number = kq_trace_find("msg 11/148 [5|2]", 0);
  ASSERT_GE(by_number, 0);
  EXPECT_GT(lit_at(l1, 0), 0);
  EXPECT_LT(lit_at(l1, 0), by_number);
  EXPECT_LT(lit_at(l2, 0), by_number);
  EXPECT_GE(kq_trace_find("msg 11/123 ", by_number), 0);
  // Picking l1 shows 5|2 again, because its first attribute is the element shared with l2. The
  // search must start after the earlier message to find this second one.
  const int32_t first = kq_trace_find("msg 11/148 [5|2]", by_number + 1);
  ASSERT_GT(first, by_number);
  const int32_t second = kq_trace_find("msg 11/148 [6|1]", first);
  ASSERT_GT(second, first);
  // Any highlight after the second attribute will do here: it belongs to the last menu choice,
  // which lights the carriers.
  const int32_t all = kq_trace_find("setbrtb2(1)", second + 1);
  ASSERT_GT(all, second);
  EXPECT_LT(lit_at(l3, 0), 0) << "l3 carries nothing";
  for (const El& e : {l1, l2, l3}) EXPECT_EQ(C_mgqry_getbrtb(e.ep()), 0) << "highlights off at the end";
  expect_store_ok(m);
}

TEST_F(AttribCommand, ASetNamedByTheKeyInCarriesTheAttribute) {
  El set;
  int32_t scratch = 0, st = 1;
  C_mecrt_makset(3012, 0, 0, &scratch, set.ep(), &st);
  ASSERT_EQ(st, 0);
  char name[20];
  // Names are fields of 20 characters padded with blanks, without an ending nul.
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "PUMP", 4);
  ASSERT_EQ(C_merpl_putnam(set.ep(), name), 0);
  menu(1, 1);
  key("3");
  key("X");
  // The number and the text are already in, so this third key-in is read as the name of a set and
  // not as more text.
  key("PUMP");  // the set offered is named by its name
  yes();
  EXPECT_EQ(C_fkgp4_attrib(), KQ_ATTN_FKEY);
  EXPECT_EQ(attrs(set), std::vector<std::string>{"3/X"});
  EXPECT_EQ(GPCOM.w[32], set.p) << "the set named becomes the current set";
  expect_store_ok(m);
}

}  // namespace
