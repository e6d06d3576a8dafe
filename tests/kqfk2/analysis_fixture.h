// Fixture of the analysis tests: a fresh active model shown in drawing window 1 with
// the window definitions read, the pick loop's library-lifetime state and the variable
// store cleared; helpers to make views, axis elements and text elements and to read the
// trace.
#ifndef KQ_TESTS_KQFK2_ANALYSIS_FIXTURE_H
#define KQ_TESTS_KQFK2_ANALYSIS_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "kq/kqfk2.h"
#include "kq/kqut.h"
#include "kq/kqut_analysis.h"
#include "kq/kqvmi_views.h"
#include "platform/dialogue/pop_state.h"
#include "platform/dialogue/popup.h"
#include "platform/os/fail.h"
#include "src/kqfk2/fkan1/analysis.h"
#include "tests/kqgp2/group_fixture.h"

namespace kqtest {

inline void popup_event(int32_t w, int32_t o, int32_t detail, int32_t line = 0, const std::string& text = "") {
  kq_attention a = attn(KQ_ATTN_POPUP);
  a.number = w;
  a.object = o;
  a.detail = detail;
  a.line = line;
  text.copy(a.text, KQ_ATTN_TEXT_MAX);
  push(a);
}

inline void pick_at(const El& e, double x, double y) {
  kq_attention a = attn(KQ_ATTN_PICK);
  a.model = e.m;
  a.element = e.p;
  a.x = x;
  a.y = y;
  push(a);
}

// The trace lines of one message ("msg current/N [...]"), as their insert texts.
inline std::vector<std::string> message_inserts(int n) {
  std::vector<std::string> out;
  const std::string head = "msg current/" + std::to_string(n) + " [";
  for (const std::string& l : kq::trace::lines())
    if (l.rfind(head, 0) == 0) out.push_back(l.substr(head.size(), l.size() - head.size() - 1));
  return out;
}

inline const kq::pop::Object* object(int32_t w, int32_t o) {
  const kq::pop::Window* win = kq::pop::window(w);
  if (win == nullptr) return nullptr;
  auto it = win->objects.find(o);
  return it == win->objects.end() ? nullptr : &it->second;
}

class AnalysisTest : public GroupTest {
 protected:
  void SetUp() override {
    GroupTest::SetUp();
    ASSERT_EQ(kq_pop_load(KQ_SOURCE_DIR "/share/dlg"), 0) << kq_pop_load_error();
    kq_fkan1_reset();
    C_adm_varini();
    std::memset(&SCTON, 0, sizeof SCTON);
  }
  void TearDown() override {
    kq_fkan1_reset();
    C_fkan1_elmpop_del();
    C_adm_varini();
    GroupTest::TearDown();
  }
  // The temporary elements left in the current model (class 8: the work bit).
  int32_t temporaries() const {
    int32_t n = 0;
    for (int32_t p = 1; p <= MODEL.w[4]; p += 12) {
      El e{m, p};
      n += live(e) && C_mgqry_getwrkb(e.ep()) != 0;
    }
    return n;
  }
  // A view with a two-character name and its own frame (data doubles 0-4).
  El make_view(const char* name, std::vector<double> frame = {0, 0, 1, 0, 1}) {
    frame.resize(10, 0.0);
    El v = make_doubles(3005, frame);
    kq_store_set_view_name(v.ep(), name);
    return v;
  }
  // e made inside container c (the store target goes back to the top level after).
  template <class F>
  El inside(const El& c, F make) {
    C_mecrt_ststoelm(c.ep());
    El e = make();
    El top{m, 0};
    C_mecrt_ststoelm(top.ep());
    return e;
  }
  El make_text(const std::string& text, int32_t code = 0) {
    const int32_t saved = KANJI.w[8];
    KANJI.w[8] = code;
    const double at[2] = {0, 0};
    El e;
    int32_t st = -1;
    C_cptxt_maktxt(0, nullptr, at, nullptr, static_cast<int32_t>(text.size()), text.data(), e.ep(), &st);
    KANJI.w[8] = saved;
    EXPECT_EQ(st, 0);
    return e;
  }
};

// The result window open, ready for an analyzer's rows (double-byte text allowed).
class ResultRowsTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    int32_t w = 0;
    ASSERT_EQ(C_fkan1_elmpop_make(0, &w), 0);
    KANJI.w[4] = 1;
  }
  void TearDown() override {
    kq_inject_clear();
    AnalysisTest::TearDown();
  }
  const std::vector<std::string>& labels() { return object(136, 3)->lines; }
  const std::vector<std::string>& values() { return object(136, 3)->second; }
};

}  // namespace kqtest

#endif
