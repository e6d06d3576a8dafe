// Random menu-attention scripts through the analysis command and the show, no-show and
// erase command: menu choices in every menu, field and item, in range and out (and in
// another owner's menu), mixed with picks, indicated points, key-ins, the yes key,
// pop-up events and the function key. When the queue runs dry every wait answers the
// function key, so a command that waits always ends; one that loops without waiting
// never does. Each script therefore runs in a child process under a time limit, and the
// command must end with its result (1), every menu and message block it opened closed
// again and the model sound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kq/kqfk2.h"
#include "tests/kqfk2/analysis_fixture.h"
#include "tests/platform_curves/curve_fixture.h"

namespace kqtest {
namespace {

// How a script ended in its child.
enum Outcome { kEnded = 0, kWrongResult = 1, kBlocksLeftOpen = 2, kStoreDamaged = 3, kHung = 100, kCrashed = 101 };

class MenuScripts : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    for (int i = 0; i < 4; ++i) elements_.push_back(make_point(10 * i, 5));
    elements_.push_back(make_line(0, 0, 40, 0));
    elements_.push_back(make_line(40, 0, 40, 30));
    elements_.push_back(make_line(40, 30, 0, 30));
    elements_.push_back(make_line(0, 30, 0, 0));
    elements_.push_back(make_circle(20, 15, 5));
    elements_.push_back(make_circle(60, 15, 8, 0.5, 2.5));
    elements_.push_back(make_doubles(1, {3, 3}, 2));
    elements_.push_back(make_text("NOTE"));
    elements_.push_back(make_doubles(2000, {0, 0, 1, 0, 1}));
  }

  kq_attention random_attention(std::mt19937& rng) const {
    std::uniform_int_distribution<int> kind(0, 99), small(-2, 9), field(-1, 5), menu_id(0, 12);
    std::uniform_real_distribution<double> coord(-20, 80);
    const int k = kind(rng);
    kq_attention a{};
    if (k < 45) {
      a = attn(KQ_ATTN_MENU);
      a.number = small(rng);
      a.object = field(rng);
      const int id = menu_id(rng);
      a.menu = id < 8 ? 0 : id - 7;  // mostly the current menu, else menus 1 to 5
    } else if (k < 62) {
      a = attn(KQ_ATTN_PICK);
      const El& e = elements_[size_t(rng() % elements_.size())];
      a.model = e.m;
      a.element = rng() % 10 == 0 ? 12 * int32_t(rng() % 40) + 1 : e.p;  // now and then no element's header
      a.x = coord(rng), a.y = coord(rng);
    } else if (k < 78) {
      a = attn(KQ_ATTN_POINT);
      a.x = coord(rng), a.y = coord(rng);
    } else if (k < 84) {
      a = attn(KQ_ATTN_KEYIN);
      static const char* const kTexts[] = {"10", "0.5", "-3", "abc", "", "1,2", "A=2*3", "1e400", "0", "9999999999"};
      std::strcpy(a.text, kTexts[rng() % 10]);
    } else if (k < 93) {
      a = attn(KQ_ATTN_YES);
    } else if (k < 98) {
      a = attn(KQ_ATTN_POPUP);
      static const int32_t kWindows[] = {104, 105, 106, 110, 1, 0};
      a.number = kWindows[rng() % 6];
      a.object = small(rng);
      a.detail = small(rng) + 1;
      a.line = small(rng);
    } else {
      a = attn(KQ_ATTN_FKEY);
    }
    return a;
  }

  // A script that starts by choosing one of the command's own items.
  std::vector<kq_attention> script(std::mt19937& rng, int32_t first_field, int32_t first_item) const {
    std::vector<kq_attention> s;
    kq_attention a = attn(KQ_ATTN_MENU);
    a.number = first_item;
    a.object = first_field;
    s.push_back(a);
    const int n = 4 + int(rng() % 40);
    for (int i = 0; i < n; ++i) s.push_back(random_attention(rng));
    return s;
  }

  // Runs the command on the script in a child process; how it ended.
  Outcome run(int32_t (*command)(), const std::vector<kq_attention>& s, unsigned seconds) {
    const int32_t menus = kq_dlg_block_depth(0), msgs = kq_dlg_block_depth(1);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(seconds);
      kq_attn_clear();
      for (const kq_attention& a : s) kq_attn_push(&a);
      const int32_t r = command();
      int code = kEnded;
      if (r != 1) code = kWrongResult;
      else if (kq_dlg_block_depth(0) != menus || kq_dlg_block_depth(1) != msgs) code = kBlocksLeftOpen;
      else if (kq_store_check(m) != 0) code = kStoreDamaged;
      _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return kCrashed;
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? kHung : kCrashed;
    return static_cast<Outcome>(WEXITSTATUS(status));
  }

  static std::string describe(const std::vector<kq_attention>& s) {
    std::ostringstream out;
    for (const kq_attention& a : s) {
      out << " [" << a.kind;
      if (a.kind == KQ_ATTN_MENU) out << " item " << a.number << " field " << a.object << " menu " << a.menu;
      if (a.kind == KQ_ATTN_PICK) out << " " << a.model << "/" << a.element;
      if (a.kind == KQ_ATTN_KEYIN) out << " '" << a.text << "'";
      if (a.kind == KQ_ATTN_POPUP) out << " w" << a.number << " o" << a.object << " d" << a.detail;
      out << "]";
    }
    return out.str();
  }

  // count scripts for each first item; every one must end.
  void every_script_ends(int32_t (*command)(), const std::vector<std::array<int32_t, 2>>& firsts, int count,
                         unsigned seed) {
    std::mt19937 rng(seed);
    int failures = 0;
    for (int i = 0; i < count && failures < 5; ++i) {
      const auto& first = firsts[size_t(i) % firsts.size()];
      const std::vector<kq_attention> s = script(rng, first[0], first[1]);
      const Outcome o = run(command, s, 20);
      EXPECT_EQ(o, kEnded) << "script " << i << ":" << describe(s);
      failures += o != kEnded;
    }
  }

  std::vector<El> elements_;
};

TEST_F(MenuScripts, EveryShowAndEraseScriptEnds) {
  // Menu 1 of block 19: field 1 items 1 to 3, field 2, field 3 items 1 to 7; and items
  // it does not have.
  std::vector<std::array<int32_t, 2>> firsts;
  for (int32_t item = 0; item <= 5; ++item) firsts.push_back({1, item});
  firsts.push_back({2, 1});
  for (int32_t item = 0; item <= 9; ++item) firsts.push_back({3, item});
  firsts.push_back({4, 1});
  firsts.push_back({-1, -1});
  every_script_ends(C_fksh1_mainsh, firsts, 800, 170);
}

TEST_F(MenuScripts, EveryAnalysisScriptEnds) {
  // Menu 1 of block 16: field 1 items 1 to 5, and items and fields it does not have.
  std::vector<std::array<int32_t, 2>> firsts;
  for (int32_t item = 0; item <= 7; ++item) firsts.push_back({1, item});
  firsts.push_back({2, 1});
  firsts.push_back({-1, -1});
  every_script_ends(C_fkan1_mainan, firsts, 800, 101);
}

// The loop the hardening round found: an item of field 1 the command has no branch for,
// then anything; the command asks again and ends.
TEST_F(MenuScripts, AnUnknownItemAsksAgain) {
  for (int32_t field : {1, 3, 4}) {
    kq_attention a = attn(KQ_ATTN_MENU);
    a.number = field == 1 ? 4 : 8;
    a.object = field;
    EXPECT_EQ(run(C_fksh1_mainsh, {a, attn(KQ_ATTN_POINT)}, 20), kEnded) << "field " << field;
    EXPECT_EQ(run(C_fksh1_mainsh, {a, a, attn(KQ_ATTN_YES)}, 20), kEnded) << "field " << field;
  }
  // In the running command: message 5 asks again after the unknown item.
  kq_attention a = attn(KQ_ATTN_MENU);
  a.number = 4;
  a.object = 1;
  push(a);
  push(attn(KQ_ATTN_POINT));
  EXPECT_EQ(C_fksh1_mainsh(), 1);
  int asked = 0;
  for (int n : messages()) asked += n == 5;
  EXPECT_GE(asked, 2);
}

}  // namespace
}  // namespace kqtest
