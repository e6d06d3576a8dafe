// Fixture of the show, no-show and erase tests: a fresh model that is current and
// active, the dialogue reset, the temporary group and the command's shared words
// cleared, attentions queued through small helpers.
#ifndef KQ_TESTS_KQFK2_SHOW_FIXTURE_H
#define KQ_TESTS_KQFK2_SHOW_FIXTURE_H

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqvmi_show.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/os/trace.h"
#include "tests/kqmlt/model_fixture.h"

namespace kqtest {

// Puts the program's global state into a known condition around each test and offers short calls
// to drive it and look at the outcome. A test queues attentions with push and its wrappers before
// it runs a command, then reads the temporary group, an element's header or the trace. Most of the
// state lives in global blocks and stores outside the fixture, so SetUp resets it and TearDown
// clears the queue, the group and the collected store again before the base class finishes.
class ShowErase : public ModelTest {
 protected:
  int32_t m = 0;
  void SetUp() override {
    ModelTest::SetUp();
    kq_dialogue_reset();
    kq_attn_clear();
    m = open_model();
    MD.w[3] = m;
    C_group_cltmplst();
    C_group_sbclrtmp();
    C_group_setgrpmd(0, 0);
    std::memset(&GPCOM, 0, sizeof GPCOM);
    std::memset(&GPCOM2, 0, sizeof GPCOM2);
    // Must follow the memset, which would wipe it.
    GPCOM2.w[0] = 1;
    std::memset(&KQPF2, 0, sizeof KQPF2);
    std::memset(&SYCOM, 0, sizeof SYCOM);
    kq_store_collected_clear();
    C_mgoper_rstrvs();
    // Comes last, so that traced and times see nothing left by the set-up.
    kq_trace_clear();
  }
  void TearDown() override {
    kq_attn_clear();
    C_group_cltmplst();
    C_group_sbclrtmp();
    kq_store_collected_clear();
    ModelTest::TearDown();
  }
  static void push(kq_attention a) { kq_attn_push(&a); }
  static void pick(const El& e) {
    kq_attention a{};
    a.kind = KQ_ATTN_PICK;
    a.model = e.m;
    a.element = e.p;
    push(a);
  }
  static void point(double x, double y) {
    kq_attention a{};
    a.kind = KQ_ATTN_POINT;
    a.x = x;
    a.y = y;
    push(a);
  }
  static void yes() {
    kq_attention a{};
    a.kind = KQ_ATTN_YES;
    push(a);
  }
  static void menu(int32_t item, int32_t field, int32_t in_menu = 0) {
    kq_attention a{};
    a.kind = KQ_ATTN_MENU;
    a.number = item;
    a.object = field;
    a.menu = in_menu;
    push(a);
  }
  static void fkey() {
    kq_attention a{};
    a.kind = KQ_ATTN_FKEY;
    push(a);
  }
  // Walks the group by feeding each returned pair back as the previous one, starting from {0, 0}.
  // Only the second word is kept, so entries that differ only in the first count once.
  static std::set<int32_t> group() {
    std::set<int32_t> out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_group_nxttmp(prev, next) == 0 && next[1] != 0) {
      out.insert(next[1]);
      prev[0] = next[0], prev[1] = next[1];
    }
    return out;
  }
  static bool live(const El& e) {
    // Starts as a failure, so a status left unwritten does not read as live.
    int32_t st = 1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
  static int32_t shown(const El& e) {
    int32_t h[20], len = 0;
    return C_mgqry_rtrvhd(e.ep(), h, &len) == 0 ? h[2] : -1;
  }
  static int32_t bright(const El& e) { return C_mgqry_getbrtb(e.ep()); }
  static bool traced(const char* text) { return kq_trace_find(text, 0) >= 0; }
  static int32_t times(const char* text) {
    int32_t n = 0;
    // Each search resumes one past the last hit, which keeps the loop moving.
    for (int32_t i = kq_trace_find(text, 0); i >= 0; i = kq_trace_find(text, i + 1)) ++n;
    return n;
  }
  // An element of any type with its doubles (made as the fixture's helper does).
  static El make(int32_t gt, int32_t sgt, std::vector<double> d) { return make_doubles(gt, std::move(d), sgt); }
};

}  // namespace kqtest

#endif
