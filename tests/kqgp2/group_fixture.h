// Fixture of the group command and group edit tests: a fresh active model shown in
// drawing window 1, the dialogue, the outside group library's stand-in and the group
// edit's library-lifetime values reset; helpers to queue attentions and read the
// messages shown.
#ifndef KQ_TESTS_GROUP_FIXTURE_H
#define KQ_TESTS_GROUP_FIXTURE_H

#include <set>
#include <string>
#include <vector>

#include "kq/kqctpst.h"
#include "kq/kqgp1.h"
#include "kq/kqgp2.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"
#include "src/kqgp2/fkgp2/group_edit_internal.h"
#include "tests/kqmlt/model_fixture.h"

KQ_EXPORT int32_t C_sgldbl_chgmdtyp(int32_t type);

namespace kqtest {

inline kq_attention attn(int32_t kind) {
  kq_attention a{};
  a.kind = kind;
  return a;
}
inline void push(const kq_attention& a) { kq_attn_push(&a); }
// A menu choice: item of a field, in the current menu (menu 0) or a named one.
inline void menu(int32_t item, int32_t field = 1, int32_t in_menu = 0) {
  kq_attention a = attn(KQ_ATTN_MENU);
  a.number = item;
  a.object = field;
  a.menu = in_menu;
  push(a);
}
inline void pick(const El& e) {
  kq_attention a = attn(KQ_ATTN_PICK);
  a.model = e.m;
  a.element = e.p;
  push(a);
}
inline void point(double x, double y) {
  kq_attention a = attn(KQ_ATTN_POINT);
  a.x = x;
  a.y = y;
  push(a);
}
inline void key(const std::string& text) {
  kq_attention a = attn(KQ_ATTN_KEYIN);
  text.copy(a.text, KQ_ATTN_TEXT_MAX);
  push(a);
}
inline void yes() { push(attn(KQ_ATTN_YES)); }
inline void end_key() { push(attn(KQ_ATTN_FKEY)); }

// The numbers of the messages shown, in order.
inline std::vector<int> messages() {
  std::vector<int> out;
  for (const std::string& l : kq::trace::lines_with_prefix("msg current/")) out.push_back(std::stoi(l.substr(12)));
  return out;
}
// True when wanted appears in seq in order (not necessarily adjacent).
inline bool in_order(const std::vector<int>& seq, const std::vector<int>& wanted) {
  size_t k = 0;
  for (int v : seq)
    if (k < wanted.size() && v == wanted[k]) ++k;
  return k == wanted.size();
}
inline int count_of(const std::vector<int>& seq, int v) {
  int n = 0;
  for (int x : seq) n += x == v;
  return n;
}
inline int trace_count(const std::string& text) {
  int n = 0;
  for (const std::string& l : kq::trace::lines()) n += l.find(text) != std::string::npos;
  return n;
}

inline bool live(const El& e) {
  int32_t st = 1;
  C_mgqry_ptrchk(e.ep(), &st);
  return st == 0;
}

// Live elements of a model by position.
inline std::vector<El> elements_of(int32_t m) {
  std::vector<El> out;
  int32_t all[2] = {m, 0};
  C_meqry_stnexte(all);
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
    out.push_back(El{next[0], next[1]});
    prev[0] = next[0];
    prev[1] = next[1];
  }
  return out;
}

// The used words of both areas of a model.
inline std::vector<int32_t> areas(int32_t m) {
  auto* rec = reinterpret_cast<int32_t*>(kq_md_info(m));
  const bool cur = m == MD.w[2];
  const int32_t used[2] = {cur ? MODEL.w[4] : rec[8], cur ? MODEL.w[5] : rec[9]};
  std::vector<int32_t> out;
  for (int area = 0; area < 2; ++area) {
    const int32_t* a = kq_md_area(m, area);
    out.insert(out.end(), a, a + std::min(used[area], kq_md_capacity(m, area)));
  }
  return out;
}

// Line end points from the stored form (a, b, c, u1, u2).
inline std::vector<double> line_ends(const El& e) {
  double d[5] = {0, 0, 0, 0, 0};
  C_mgqry_retrve(e.ep(), 5, 0, d);
  const double a = d[0], b = d[1], c = d[2];
  return {c * a + d[3] * b, c * b - d[3] * a, c * a + d[4] * b, c * b - d[4] * a};
}

class GroupTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    kq_dialogue_reset();
    kq_gp1_reset();
    kq_gp2_edit_reset();
    std::memset(&CPST, 0, sizeof CPST);
    std::memset(&STRTBL, 0, sizeof STRTBL);
    std::memset(&GPCOM, 0, sizeof GPCOM);
    for (int w : {9, 17, 19}) GPCOM2.w[w] = 0;
    C_group_setgrpmd(0, 0);
    C_sgldbl_chgmdtyp(3);
    m = open_model();
    C_mltmi_miactv(m);
    El top{m, 0};
    C_mecrt_ststoelm(top.ep());
    kq_dwm_open(1, m);
  }
  void TearDown() override {
    kq_attn_set_observer(nullptr);
    C_group_cltmplst();
    kq_dialogue_reset();
    ModelTest::TearDown();
  }
  // Opens a second model shown in window 2; the first stays active.
  int32_t second_window() {
    int32_t m2 = C_mltmi_miopen(kLimit, kLimit);
    C_mltmi_micrnt(m2);
    El top{m2, 0};
    C_mecrt_ststoelm(top.ep());
    kq_dwm_open(2, m2);
    C_mltmi_miactv(m);
    return m2;
  }
  // Every way out leaves no block open, no traversal push and no counter save behind.
  void expect_balanced(int opens = 1) {
    EXPECT_EQ(kq_dlg_block_opens(0), opens);
    EXPECT_EQ(kq_dlg_block_closes(0), opens);
    EXPECT_EQ(kq_dlg_block_opens(1), opens);
    EXPECT_EQ(kq_dlg_block_closes(1), opens);
    EXPECT_EQ(kq_dlg_block_depth(0) + kq_dlg_block_depth(1), 0);
    EXPECT_EQ(kq_pdu_state(1), 0) << "selection counters saved and not restored";
    EXPECT_EQ(C_mltmi_mistrv(2), 1) << "traversal push left on the stack";
  }
  int32_t m = 0;
};

}  // namespace kqtest

#endif
