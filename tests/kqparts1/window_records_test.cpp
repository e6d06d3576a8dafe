// Window records of the parts windows: the catalogue of window kind words, the
// registry, the parameter store, the extension mode, the placement rule, and the
// window list run side by side with std::list.
#include <cstdlib>
#include <list>
#include <random>

#include "tests/kqparts1/popup_fixture.h"

namespace {

// The field count lies 60 bytes into a library record, and the two records start at bytes 56 and
// 840 of the block.
void set_field_counts(int32_t one, int32_t two) {
  std::memcpy(PARTSLIB.b + 56 + 60, &one, 4);
  std::memcpy(PARTSLIB.b + 840 + 60, &two, 4);
}

}  // namespace

TEST_F(PartsWindows, KindWordsYieldTheirRecords) {
  // Different counts show which library record was used: ids 68 and 70 expect one column more than
  // the count (6 or 8), id 66 exactly the count (5).
  set_field_counts(5, 7);
  struct Case {
    int32_t kind;
    int32_t status;  // -1: 0 or 28
    int32_t id, mode;
    const unsigned char* data;
    int32_t columns;
  } cases[] = {
      {0x200004, -1, 70, 1, PARTSLIB.b + 56, 6},
      {0x200002, -1, 70, 2, PARTSLIB.b + 840, 8},
      {0x200001, -1, 68, 0, PARTSLIB.b + 840, 8},
      {0x200038, -1, 68, 3, PARTSLIB.b + 840, 8},  // 0x10 before 0x20 before 0x08
      {0x10030, 28, 67, 4, nullptr, 60},           // 0x10 before 0x20
      {0x10001, 0, 67, 0, nullptr, 60},            // now registered and mapped below
      {0x10004, 28, 69, 2, nullptr, 60},
      {0x40008, 28, 73, 3, nullptr, 80},
      {0x80004, -1, 66, 1, PARTSLIB.b + 56, 5},
      {0x100001, 28, 65, 0, nullptr, 60},
      {0x400040, 28, 72, 0, nullptr, 60},
      {0x1000000, 28, 75, 0, nullptr, 0},
      {0x2000008, 28, 101, 0, nullptr, 0},
      {0x4000001, 28, 127, 0, nullptr, 0},
      {0x20000, 24, 0, 0, nullptr, 0},
      {0x800001, 11, 0, 0, nullptr, 0},
      {0x4000002, 11, 0, 0, nullptr, 0},
      {0x8, 11, 0, 0, nullptr, 0},
  };
  // The rows share one registry and run in order, so a row can depend on what an earlier one
  // registered or mapped.
  for (const Case& c : cases) {
    PARTS_POP_WINFO r;
    // A status no row expects, so a call that leaves it unwritten fails the check.
    int32_t status = -9;
    PARTS_POP_get_winfo(&r, &status, c.kind);
    if (c.status == -1) {
      EXPECT_TRUE(status == 0 || status == 28) << std::hex << c.kind << " " << status;
    }
    else EXPECT_EQ(status, c.status) << std::hex << c.kind;
    EXPECT_EQ(r.id, c.id) << std::hex << c.kind;
    // Refused kind words give id 0, and their remaining fields are not compared.
    if (c.id == 0) continue;
    EXPECT_EQ(flag_mode(r.flags), c.mode) << std::hex << c.kind;
    EXPECT_EQ(flag_columns(r.flags), c.columns) << std::hex << c.kind;
    // A null in the table means the data pointer is not checked, not that it must be null.
    if (c.data != nullptr) {
      EXPECT_EQ(r.data, c.data) << std::hex << c.kind;
    }
    if (c.id == 67) {
      EXPECT_EQ(r.flags & 0xE, c.mode == 4 ? 0x6 : 0x2) << "tree options follow the mode";
      int32_t st = 0;
      // Mapping the record after the 0x10030 row is what lets the next row, 0x10001, expect status
      // 0 where the first one expected 28.
      PARTS_POP_set_map(&st, 67);  // as the administrator does after the display
    }
  }
  PARTS_POP_WINFO lib;
  int32_t st = 0;
  // Id 65 was registered by the 0x100001 row, so this lookup has to follow the loop.
  PARTS_POP_is_winfo(&lib, &st, 65);
  EXPECT_STREQ(lib.title, "LIBRARY-LIST");
  EXPECT_EQ(lib.x, 400);
  EXPECT_EQ(lib.h, 570);
  EXPECT_EQ(flag_rows(lib.flags), 10);
}

TEST_F(PartsWindows, ADescriptionWithoutValidFieldsIsNotRegistered) {
  set_word(PARTSCOM.b, 132, 5);  // rows outside 10..50: 30 are used
  // Both records get the same bad count, so the request is refused whichever of them it reads.
  for (int32_t count : {0, 21}) {
    set_field_counts(count, count);
    PARTS_POP_WINFO r;
    int32_t status = 0;
    PARTS_POP_get_winfo(&r, &status, 0x80001);
    EXPECT_EQ(status, 10) << count;
    EXPECT_EQ(PARTS_POP_registry_size(), 0) << count;
  }
  // With 3 and 12 the column count names the record: 12 here means record 2, and 3 after the mode
  // 1 request below means record 1.
  set_field_counts(3, 12);
  PARTS_POP_WINFO r;
  int32_t status = 0;
  PARTS_POP_get_winfo(&r, &status, 0x80001);
  EXPECT_EQ(status, 28);
  EXPECT_EQ(PARTS_POP_registry_size(), 1);
  EXPECT_EQ(flag_columns(r.flags), 12);
  EXPECT_EQ(flag_rows(r.flags), 30);
  EXPECT_EQ(r.flags & 0x2, 0x2) << "library record 2 in use";
  // Mapped and asked again in mode 1: refreshed from record 1, and unmapped.
  PARTS_POP_set_map(&status, 66);
  PARTS_POP_get_winfo(&r, &status, 0x80004);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(flag_columns(r.flags), 3);
  // Bit 0x2 marks record 2, as checked above, and 0x1 is the mapped mark; both must have been
  // cleared by the refresh.
  EXPECT_EQ(r.flags & 0x3, 0) << "unmapped, record 1";
  EXPECT_EQ(r.data, PARTSLIB.b + 56);
}

TEST_F(PartsWindows, RegistryRemakesAnUnmappedRecord) {
  PARTS_POP_WINFO r;
  int32_t status = 0;
  PARTS_POP_get_winfo(&r, &status, 0x1000000);
  ASSERT_EQ(PARTS_POP_registry_size(), 1);
  // Unmapped: the next request removes it and registers exactly the new one.
  PARTS_POP_get_winfo(&r, &status, 0x1000000);
  EXPECT_EQ(status, 28);
  // A size of 1 rather than 2 shows that the old record was replaced and not kept beside the new
  // one.
  EXPECT_EQ(PARTS_POP_registry_size(), 1);
  PARTS_POP_is_winfo(&r, &status, 75);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.id, 75);
  // The record still holds id 75 from the lookup before, so the 0 expected below shows that a
  // failed lookup clears it.
  PARTS_POP_is_winfo(&r, &status, 72);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(r.id, 0);
  PARTS_POP_set_map(&status, 72);
  EXPECT_EQ(status, 12);
  // A title in the block replaces the default.
  std::memcpy(PARTSCOM.b + 272, "MY-VIEWS-WITH-24-LETTERS", 24);
  // The 24 letters fill the title without a NUL in the block, so the record must add its own
  // terminator after them.
  PARTS_POP_get_winfo(&r, &status, 0x400000);
  EXPECT_STREQ(r.title, "MY-VIEWS-WITH-24-LETTERS");
}

TEST_F(PartsWindows, ParameterStoreClampsItsValues) {
  struct Case {
    int32_t in[3], out[3];
  } cases[] = {{{25, -3, 5}, {0, 0, 5}}, {{19, 1, 0}, {19, 1, 0}}, {{-1, 600, 400}, {0, 600, 400}}};
  // A position code out of range becomes 0, as 25 and -1 do, while 19 is kept. A negative second
  // value also becomes 0, and 600 and 400 pass unchanged.
  for (const Case& c : cases) {
    PARTS_POP_set_winparam(c.in[0], c.in[1], c.in[2]);
    int32_t got[3];
    PARTS_POP_get_winparam(got);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.out[i]) << c.in[0] << " " << i;
  }
  // Only the position code enters a record.
  PARTS_POP_set_winparam(7, 10, 10);
  PARTS_POP_WINFO r;
  int32_t status = 0;
  PARTS_POP_get_winfo(&r, &status, 0x100001);
  EXPECT_EQ(flag_position(r.flags), 7);
  EXPECT_EQ(status, 0);
}

TEST_F(PartsWindows, PlacementFollowsThePositionCode) {
  kq_pop_set_display(1280, 1024);
  // Codes 1 to 9 place the window within this rectangle, at 100,50 and 800 by 600. The right edge
  // gives x = 100 + 800 - 200 = 700, the bottom y = 50 + 600 - 100 = 550, and the centre x = 100 +
  // (800 - 200) / 2 = 400.
  ASSERT_EQ(DLM_pop_SetObjectSize(0, 0, 100, 50, 800, 600), 0);
  const int32_t w = 200, h = 100;
  struct Case {
    int32_t code, x, y;
  } cases[] = {
      {1, 100, 50},   {2, 100, 300},  {3, 100, 550},  {4, 400, 550},  {5, 700, 550},  {6, 700, 300},
      {7, 700, 50},   {8, 400, 50},   {9, 400, 300},  {11, 0, 0},     {12, 0, 462},   {13, 0, 924},
      {14, 540, 924}, {15, 1080, 924}, {16, 1080, 462}, {17, 1080, 0}, {18, 540, 0}, {19, 540, 462},
      {25, 540, 462},  // any other code: centred on the display
  };
  // Codes 11 to 19 repeat the same round on the whole display, from the top left down, along the
  // bottom, up the right side, then top centre and middle. There the right edge is 1280 - 200 =
  // 1080 and the bottom 1024 - 100 = 924.
  for (const Case& c : cases) {
    int32_t x = -1, y = -1;
    PARTS_POP_get_position(c.code, w, h, &x, &y);
    EXPECT_EQ(x, c.x) << c.code;
    EXPECT_EQ(y, c.y) << c.code;
  }
  // At the cursor, pushed back inside the display: 50 pixels from the right edge.
  struct Cursor {
    int32_t code, cx, cy, x, y;
  } cursor[] = {{0, 1230, 100, 1080, 100}, {10, 1230, 100, 1080, 100}, {0, 300, 1000, 300, 924}, {0, 10, 20, 10, 20}};
  // Each axis is corrected by itself: at 300,1000 the x stays 300, while y moves to 924 because
  // 1000 + 100 exceeds 1024. Codes 0 and 10 behave alike.
  for (const Cursor& c : cursor) {
    kq_pop_set_cursor(c.cx, c.cy);
    int32_t x = -1, y = -1;
    PARTS_POP_get_position(c.code, w, h, &x, &y);
    EXPECT_EQ(x, c.x) << c.code << " " << c.cx;
    EXPECT_EQ(y, c.y) << c.code << " " << c.cy;
  }
}

TEST_F(PartsWindows, ExtensionModeTakesOnlyExactNamesAndStays) {
  PARTS_POP_WINFO r;
  int32_t status = 0;
  const char* old = std::getenv("PARTS_POP_EXTEND");
  struct Step {
    const char* value;  // null: unset
    int32_t mode;
  } steps[] = {{nullptr, 0}, {"parts_pop_extspec", 0}, {"PARTS_POP_EXTSPEC", 2}, {nullptr, 2},
               {"PARTS_POP_EXTSPECX", 2}, {"PARTS_POP_EXTDEMO", 3}, {"PARTS_POP_EXTDEBUG", 1}};
  // The steps build on each other. A name in lower case leaves the mode at 0; once it is 2,
  // neither unsetting the variable nor a name with an extra letter changes it, but another exact
  // name does.
  for (const Step& s : steps) {
    if (s.value != nullptr) setenv("PARTS_POP_EXTEND", s.value, 1);
    else unsetenv("PARTS_POP_EXTEND");
    // The request comes between setting the variable and reading the mode, so a new value must
    // have been taken by the time it returns.
    PARTS_POP_get_winfo(&r, &status, 0x1000000);
    EXPECT_EQ(PARTS_POP_is_extend(), s.mode) << (s.value != nullptr ? s.value : "(unset)");
  }
  if (old != nullptr) setenv("PARTS_POP_EXTEND", old, 1);
  else unsetenv("PARTS_POP_EXTEND");
}

TEST_F(PartsWindows, ListDeletionReportsWhereTheNodeWas) {
  int32_t st = 0, pos = 0;
  const int32_t a = 1, b = 2, c = 3;
  PARTS_POP_LIST* first = PARTS_POP_new_list(&st, &a, 4);
  PARTS_POP_LIST* second = PARTS_POP_append_list(&st, first, &b, 4);
  // Appending through the first node again still puts the new one at the end, so the node passed
  // only identifies the list.
  PARTS_POP_LIST* third = PARTS_POP_append_list(&st, first, &c, 4);
  // Deletion returns the following node, or the previous one when the last is removed, or null
  // when none is left. The position is 1 for a sole node, 2 for the first, 3 for the last and 4
  // for one in between.
  EXPECT_EQ(PARTS_POP_delete_list(&st, &pos, second), third);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(PARTS_POP_delete_list(&st, &pos, third), first);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(PARTS_POP_delete_list(&st, &pos, first), nullptr);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(PARTS_POP_delete_list(&st, &pos, nullptr), nullptr);
  EXPECT_EQ(st, 6);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(PARTS_POP_new_list(&st, &a, 0), nullptr);
  EXPECT_EQ(st, 5);
  PARTS_POP_clear_list(&st, nullptr);
  EXPECT_EQ(st, 6);
}

TEST_F(PartsWindows, ListAgreesWithStdListUnderRandomProgramsAndOutOfMemory) {
  // The fixed seed makes every run repeat the same programs, so a failure can be reproduced.
  std::mt19937 rng(20261217);
  for (int program = 0; program < 50; ++program) {
    std::list<int32_t> plain;
    std::vector<PARTS_POP_LIST*> nodes;  // in list order
    // Some node of the list, or null while it is empty; it is the only handle passed to the
    // append, top and clear calls, which must work from wherever it points.
    PARTS_POP_LIST* any = nullptr;
    int32_t next = 0;
    for (int step = 0; step < 60; ++step) {
      int32_t st = -1, pos = 0;
      const int op = static_cast<int>(rng() % 5);
      if (op <= 1 || nodes.empty()) {
        // The number is used up even when the append fails, so values never repeat and a lost one
        // cannot be mistaken for a later one.
        const int32_t v = next++;
        const bool starve = rng() % 7 == 0;
        if (starve) kq_inject_fail("C_subcore_malloc", static_cast<int32_t>(rng() % 2));  // the node or its copy
        PARTS_POP_LIST* n = PARTS_POP_append_list(&st, any, &v, 4);
        // Drops an injected failure that was not used up, so it cannot hit a later step.
        kq_inject_clear();
        if (n == nullptr) {
          EXPECT_EQ(st, 1);
          EXPECT_TRUE(starve);
        } else {
          plain.push_back(v);
          nodes.push_back(n);
          any = n;
        }
      } else if (op <= 3) {
        const std::size_t k = rng() % nodes.size();
        PARTS_POP_LIST* rest = PARTS_POP_delete_list(&st, &pos, nodes[k]);
        // The sole node must be tested first, since its index is also 0. With three nodes, indexes
        // 0, 1 and 2 give 2, 4 and 3.
        const int32_t want = nodes.size() == 1 ? 1 : k == 0 ? 2 : k + 1 == nodes.size() ? 3 : 4;
        EXPECT_EQ(pos, want);
        auto it = plain.begin();
        std::advance(it, static_cast<long>(k));
        plain.erase(it);
        nodes.erase(nodes.begin() + static_cast<long>(k));
        any = rest;
        if (!nodes.empty()) {
          // The node is already erased from the vector, so index k now holds its follower.
          // Deleting B from A, B, C expects C at index 1; deleting C expects B at index k - 1 = 1.
          EXPECT_EQ(rest, pos == 3 ? nodes[k - 1] : nodes[k]);
        }
      } else {
        EXPECT_EQ(PARTS_POP_is_top_list(&st, any), nodes.empty() ? nullptr : nodes.front());
      }
      // Walk from the top and compare.
      int32_t st2 = 0;
      std::vector<int32_t> walked;
      for (PARTS_POP_LIST* n = PARTS_POP_is_top_list(&st2, any); n != nullptr; n = n->next) {
        int32_t v;
        // The appended value was a local of an earlier step, so reading it back here relies on the
        // node holding its own copy.
        std::memcpy(&v, n->payload, 4);
        walked.push_back(v);
        if (n->next != nullptr) {
          // Checking the back link at every step catches a deletion that mends only the forward
          // chain.
          EXPECT_EQ(n->next->prev, n);
        }
      }
      EXPECT_EQ(walked, std::vector<int32_t>(plain.begin(), plain.end()));
    }
    int32_t st = 0;
    // An emptied list leaves a null handle, which clear_list would answer with status 6.
    if (any != nullptr) PARTS_POP_clear_list(&st, any);
  }
}
